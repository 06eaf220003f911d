// The File menu's list of recently opened files: numbered items above an
// anchor item, their captions shortened to a width, and the click on one.
#pragma once

#include <QObject>

#include <cstdint>
#include <exception>
#include <functional>
#include <memory>
#include <string>
#include <vector>

class QAction;
class QFontMetrics;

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

// Drops the first directory of a directory part ending in "/": "/a/b/" gives
// "/.../b/", "/.../b/" gives "/.../", ".../" and "/" give "".
void DropFirstDirectory(std::string& Directory);
// Path shortened directory by directory from the front until it is at most
// MaxWidth pixels wide in Metrics ("/.../b/f", "/.../f", ".../f", then "f");
// a path that fits is returned whole, the bare file name when nothing fits.
std::string ShortenPathToWidth(const std::string& Path, const QFontMetrics& Metrics, int MaxWidth);

// Equal paths when letter case is ignored, compared as the names the file
// system's bytes stand for.
bool SamePathIgnoringCase(const std::string& A, const std::string& B);

// The widest a recent-files caption's path may be, in pixels of the
// application's default font.
inline constexpr int CRecentPathWidth = 400;
// The most recent files kept; the menu numbers them 1 to 9.
inline constexpr size_t CMaxRecentFiles = 9;

// One recent file: its path and when it was opened (milliseconds since
// 1970 UTC; 0 when unknown, older than any known time).
struct TRecentFile {
    std::string FileName;
    int64_t Opened = 0;
};

// Now, as a TRecentFile's time.
int64_t RecentFileTimeNow();

// The recent files of two lists, merged by recency, oldest first: every entry
// of Stored (another writer's, oldest first) and of Own (this instance's,
// oldest first) by its time, Stored's before Own's among equal times; of
// entries naming the same path when letter case is ignored the newest stays;
// at most CMaxRecentFiles stay, the newest.
std::vector<TRecentFile> MergeRecentFiles(const std::vector<TRecentFile>& Stored, const std::vector<TRecentFile>& Own);

// The recent files and their menu items: a separator, then one item per file
// (the newest numbered 1) and a second separator when there are files, all
// inserted above the anchor item in the anchor's menu.
class TRecentFilesMenu final {
public:
    using TOpenFileEvent = std::function<void(const std::string& FileName)>;

    // Puts the first separator into the anchor's menu at once.
    explicit TRecentFilesMenu(QAction& AnchorItem);
    TRecentFilesMenu(const TRecentFilesMenu&) = delete;
    TRecentFilesMenu& operator=(const TRecentFilesMenu&) = delete;
    // The created menu items stay with their menu.
    ~TRecentFilesMenu();

    // Makes FileName, opened at Opened, the newest file (an entry naming the
    // same path when letter case is ignored leaves; at most CMaxRecentFiles
    // stay), without rebuilding the menu.
    void Put(const std::string& FileName, int64_t Opened = RecentFileTimeNow());
    // The files that Put of each of Files in turn (oldest first) leaves,
    // without rebuilding the menu; looks only at the newest entries it needs.
    void SetFiles(const std::vector<TRecentFile>& Files);
    // Takes the entry naming FileName (letter case ignored) out of the list;
    // false when there is none. The menu is not rebuilt.
    bool Remove(const std::string& FileName);
    // Recreates the items; while an item's click is being handled the
    // rebuild waits for the event loop after the click, so the item stays valid.
    void Rebuild();

    // The files, oldest first.
    const std::vector<std::string>& Files() const { return FFiles; }
    // The files with their times, oldest first.
    std::vector<TRecentFile> Entries() const;

    // Called with the path of a chosen item; may be unset. When it fails and
    // the file no longer exists, the entry leaves the list after the report.
    TOpenFileEvent OnOpenFile;
    // Called with an error that OnOpenFile raised; unset, it goes to the
    // program's reporter.
    std::function<void(const std::exception& Error)> OnError;

private:
    void RebuildNow();
    void ItemClick(QAction* Item);
    void ReportClickError(const std::exception& Error);

    QAction& FAnchorItem;
    // Owns the items when the anchor is in no menu, and the queued rebuild.
    std::unique_ptr<QObject> FReceiver;
    std::unique_ptr<TDestroyNotifier> FNotifier;
    std::vector<QAction*> FCreatedItems;
    std::vector<std::string> FFiles;
    std::vector<int64_t> FOpened;
    int FClickDepth = 0;
    bool FRebuildPending = false;
};
