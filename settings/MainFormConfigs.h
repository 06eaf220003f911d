// The main window's settings: its placement, the recent files and named
// values on the configuration file's root element. The file itself is in
// settings/ConfigFiles.h, the recent-files menu in settings/RecentMenus.h.
#pragma once

#include <QRect>
#include <QSize>

#include <exception>
#include <functional>
#include <map>
#include <optional>
#include <memory>
#include <string>
#include <vector>

#include "settings/ConfigFiles.h"
#include "settings/RecentMenus.h"
#include "xml/XmlNodes.h"

class QAction;
class QWidget;

// The smallest client area a placement at start gives the main window, in
// pixels: room for the menu bar, a few lines of text and the contents.
inline constexpr int CMinPlacementWidth = 300;
inline constexpr int CMinPlacementHeight = 200;

// Wanted (a window's client rectangle) moved and sized to lie within one of
// the screens' available rectangles Screens: the one it overlaps most, else
// the one nearest to its centre. Its size is at most that screen's and at
// least Minimum (as far as the screen holds it). No screens: Wanted as it is.
QRect FitToScreens(const QRect& Wanted, const std::vector<QRect>& Screens, QSize Minimum);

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
    // Applies the stored placement, fitted to the screens (FitToScreens; the
    // window state follows from the event loop once the window is shown), and
    // reads the recent files. A placement value that is no integer keeps its
    // default alone: the returned warnings name each (SettingValues.h).
    // Throws the load or missing-"file" error, keeping what was read before it.
    std::vector<std::string> LoadConfig();
    // Stores placement and recent files into the document and replaces the
    // file; throws the load or file-creation error. The file is read again
    // first, so that another instance's changes since this one loaded it stay:
    // a named value or placement value this instance has not changed keeps
    // what the file now holds; recent entries another writer added are merged
    // with this instance's by recency (MergeRecentFiles), and entries it took
    // out stay out. After the save ConfigRoot is the root of what was written.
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
    const std::vector<std::string>& RecentFiles() const { return FRecentMenu.Files(); }
    const std::string& ConfigPath() const { return FConfigPath; }

    // Called with the path of a chosen recent item; may be unset.
    TOpenFileEvent OnOpenFile;
    // Called with an error that OnOpenFile raised; unset, it goes to the
    // program's reporter (platform/QtErrors.h).
    std::function<void(const std::exception& Error)> OnError;

private:
    class TDeferredReceiver;

    void ApplyWindowState(int State);
    // Fits the shown window, its frame now known, to the screens (FitToScreens).
    void FitShownWindow();
    // Remembers the root's and the placement's values as they are now, to
    // tell later which of them this instance changed.
    void TakeSnapshot();

    using TValues = std::map<std::string, std::string>;

    QWidget& FMainWindow;
    std::string FConfigPath;
    std::unique_ptr<TDeferredReceiver> FReceiver;
    TRecentFilesMenu FRecentMenu;
    IXmlDocument FDocument;
    IXmlElement FRoot;
    TValues FLoadedValues;
    TValues FLoadedPlacement;
    // The file as it was at the load or the last save.
    std::optional<TConfigFileStamp> FLoadedStamp;
};
