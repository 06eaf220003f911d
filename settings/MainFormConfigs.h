// The main window's settings: the configuration file (window placement,
// recent files, named values on its root element) and the File menu's list of
// recently opened files.
#pragma once

#include <QObject>
#include <QString>

#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/Exceptions.h"
#include "xml/XmlNodes.h"

class QAction;
class QFontMetrics;
class QMenu;
class QWidget;

// A configuration file that exists but cannot be loaded: "Cannot load
// configuration file \"%s\". %s" with the file name and the reason.
class EConfigError : public Exception {
public:
    using Exception::Exception;
};

// Calls a callback with each watched object while that object is destroyed.
class TDestroyNotifier final : public QObject {
public:
    using TDestroyEvent = std::function<void(QObject* Component)>;

    // Watches every object of Components (may be empty); OnDestroy may be unset.
    TDestroyNotifier(const std::vector<QObject*>& Components, TDestroyEvent OnDestroy);
    // Watches one more object; watching it twice reports it twice.
    void Watch(QObject* Component);

    TDestroyEvent OnDestroy;

private:
    void Notification(QObject* Component);
};

// The name of a new configuration file in the user's configuration directory.
inline constexpr std::string_view CConfigFileName = "lextant.config";

// Where the configuration lives: ProgramFile with its extension replaced by
// ".config" when such a file exists (a portable install), otherwise
// CConfigFileName in ConfigDirectory. Both arguments and the result are
// file-system byte strings.
std::string ChooseConfigPath(const std::string& ProgramFile, const std::string& ConfigDirectory);
// ChooseConfigPath for this program and the user's configuration directory
// ($XDG_CONFIG_HOME, by default ~/.config).
std::string DefaultConfigPath();

// Drops the first directory of a directory part ending in "/": "/a/b/" gives
// "/.../b/", "/.../b/" gives "/.../", ".../" and "/" give "".
void DropFirstDirectory(std::string& Directory);
// Path shortened directory by directory from the front until it is at most
// MaxWidth pixels wide in Metrics ("/.../b/f", "/.../f", ".../f", then "f");
// a path that fits is returned whole, the bare file name when nothing fits.
std::string ShortenPathToWidth(const std::string& Path, const QFontMetrics& Metrics, int MaxWidth);

// The widest a recent-files caption's path may be, in pixels of the
// application's default font.
inline constexpr int CRecentPathWidth = 400;
// The most recent files kept; the menu numbers them 1 to 9.
inline constexpr size_t CMaxRecentFiles = 9;

// Settings of the main window, kept in an XML configuration file: the window
// placement, the recent files shown as numbered items above the anchor menu
// item, and named values that other parts keep as attributes of the root.
class TMainFormConfig final {
public:
    using TOpenFileEvent = std::function<void(const std::string& FileName)>;

    // Does not read the file; puts the first recent-files separator into the
    // anchor's menu at once. ConfigPath is where the file is read and written;
    // with an empty one the settings live in memory only.
    TMainFormConfig(QWidget& MainWindow, QAction& AnchorItem, std::string ConfigPath = DefaultConfigPath());
    TMainFormConfig(const TMainFormConfig&) = delete;
    TMainFormConfig& operator=(const TMainFormConfig&) = delete;
    // The created menu items stay with their menu.
    ~TMainFormConfig();

    // The document's root element, the file loaded on first use (a new
    // "config" document without a file or a root). A file that cannot be
    // opened gives the file-open error, one that cannot be read or parsed
    // EConfigError; the file is left alone and the next call tries again.
    IXmlElement ConfigRoot();
    // Applies the stored placement (the window state follows from the event
    // loop once the window is shown) and reads the recent files; throws the
    // load, conversion or missing-"file" error, keeping what was read before it.
    void LoadConfig();
    // Stores placement and recent files into the document and replaces the
    // file; throws the load or file-creation error.
    void SaveConfig();
    // Makes FileName the newest recent file (an entry naming the same path
    // when letter case is ignored leaves; at most CMaxRecentFiles stay) and
    // rebuilds the menu.
    void AddRecentFile(const std::string& FileName);
    // Recreates the recent-files items; while a recent item's click is being
    // handled the rebuild waits for the event loop after the click, so the
    // item stays valid.
    void RebuildRecentMenu();

    // The recent files, oldest first.
    const std::vector<std::string>& RecentFiles() const { return FRecentFiles; }
    const std::string& ConfigPath() const { return FConfigPath; }

    // Called with the path of a chosen recent item; may be unset.
    TOpenFileEvent OnOpenFile;
    // Called with an error that OnOpenFile raised; unset, it goes to the
    // program's reporter (platform/QtErrors.h).
    std::function<void(const std::exception& Error)> OnError;

private:
    class TDeferredReceiver;

    // AddRecentFile without the menu rebuild.
    void PutRecentFile(const std::string& FileName);
    void RebuildNow();
    void RecentItemClick(QAction* Item);
    void ReportClickError(const std::exception& Error);
    void ApplyWindowState(int State);

    QWidget& FMainWindow;
    QAction& FAnchorItem;
    std::string FConfigPath;
    std::unique_ptr<TDeferredReceiver> FReceiver;
    std::unique_ptr<TDestroyNotifier> FNotifier;
    std::vector<QAction*> FCreatedItems;
    std::vector<std::string> FRecentFiles;
    IXmlDocument FDocument;
    IXmlElement FRoot;
    int FClickDepth = 0;
    bool FRebuildPending = false;
};
