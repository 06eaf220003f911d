#include "settings/RecentMenus.h"

#include <QAction>
#include <QApplication>
#include <QFontMetrics>
#include <QMenu>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <system_error>

#include "platform/Exceptions.h"
#include "platform/QtErrors.h"
#include "platform/QtText.h"

// --- TDestroyNotifier ---

TDestroyNotifier::TDestroyNotifier(const std::vector<QObject*>& Components, TDestroyEvent OnDestroy)
    : OnDestroy(std::move(OnDestroy))
{
    for (QObject* Component : Components)
        Watch(Component);
}

void TDestroyNotifier::Watch(QObject* Component)
{
    if (Component != nullptr)
        connect(Component, &QObject::destroyed, this, [this](QObject* Destroyed) { Notification(Destroyed); });
}

void TDestroyNotifier::Notification(QObject* Component)
{
    if (OnDestroy)
        OnDestroy(Component);
}

// --- Path shortening ---

void DropFirstDirectory(std::string& Directory)
{
    // Without this case "/" would lose its slash and get it back below, and the loop in
    // ShortenPathToWidth would never end.
    if (Directory == "/") {
        Directory.clear();
        return;
    }
    const bool Rooted = !Directory.empty() && Directory.front() == '/';
    if (Rooted)
        Directory.erase(0, 1);
    // Only the marker of an earlier step is dropped here, not a hidden
    // directory whose name begins with a dot.
    if (Directory.starts_with(".../"))
        Directory.erase(0, 4);
    // With "/a/b/" the first call gives "/.../b/"; the second drops the marker and gives "/.../".
    const size_t Slash = Directory.find('/');
    if (Slash != std::string::npos)
        Directory = ".../" + Directory.substr(Slash + 1);
    else
        Directory.clear();
    if (Rooted)
        Directory.insert(0, 1, '/');
}

std::string ShortenPathToWidth(const std::string& Path, const QFontMetrics& Metrics, int MaxWidth)
{
    std::string Result = Path;
    const size_t Split = Path.rfind('/');
    std::string Directory = Split == std::string::npos ? std::string() : Path.substr(0, Split + 1);
    const std::string Name = Split == std::string::npos ? Path : Path.substr(Split + 1);
    // Ends at the latest with an empty directory, so the bare name is returned even when it is
    // wider than MaxWidth.
    while (!Directory.empty() && Metrics.horizontalAdvance(PathToQString(Result)) > MaxWidth) {
        // DropFirstDirectory would turn "/.../" into "/", and the file would seem to lie in the
        // root directory.
        if (Directory == "/.../")
            Directory = ".../";
        else
            DropFirstDirectory(Directory);
        Result = Directory + Name;
    }
    return Result;
}

bool SamePathIgnoringCase(const std::string& A, const std::string& B)
{
    // A byte-wise code-page comparison would take two different UTF-8
    // letters for one.
    return A == B || PathToQString(A).compare(PathToQString(B), Qt::CaseInsensitive) == 0;
}

// --- Recency ---

int64_t RecentFileTimeNow()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(system_clock::now().time_since_epoch()).count();
}

std::vector<TRecentFile> MergeRecentFiles(const std::vector<TRecentFile>& Stored, const std::vector<TRecentFile>& Own)
{
    std::vector<const TRecentFile*> All;
    All.reserve(Stored.size() + Own.size());
    for (const TRecentFile& Entry : Stored)
        All.push_back(&Entry);
    for (const TRecentFile& Entry : Own)
        All.push_back(&Entry);
    // Equal times keep Stored before Own, and the walk below starts at the end, so Own wins a tie.
    // Entries with time 0 count as the oldest. Stored a:5, b:7 and Own A:9 sort to a, b, A; the
    // walk takes A and b, skips a, and the result is b:7, A:9.
    std::stable_sort(All.begin(), All.end(),
                     [](const TRecentFile* A, const TRecentFile* B) { return A->Opened < B->Opened; });
    std::vector<const TRecentFile*> Newest;
    for (auto It = All.rbegin(); It != All.rend() && Newest.size() < CMaxRecentFiles; ++It)
        if (std::none_of(Newest.begin(), Newest.end(),
                         [&](const TRecentFile* Entry) { return SamePathIgnoringCase(Entry->FileName, (*It)->FileName); }))
            Newest.push_back(*It);
    std::vector<TRecentFile> Result;
    for (auto It = Newest.rbegin(); It != Newest.rend(); ++It)
        Result.push_back(**It);
    return Result;
}

// --- TRecentFilesMenu ---

TRecentFilesMenu::TRecentFilesMenu(QAction& AnchorItem)
    : FAnchorItem(AnchorItem), FReceiver(std::make_unique<QObject>()),
      FNotifier(std::make_unique<TDestroyNotifier>(std::vector<QObject*>{}, [this](QObject* Component) {
          // Only the address is compared: when destroyed is emitted, the QAction part of the
          // object is already gone.
          std::erase(FCreatedItems, Component);
      }))
{
    RebuildNow();
}

TRecentFilesMenu::~TRecentFilesMenu() = default;

void TRecentFilesMenu::Put(const std::string& FileName, int64_t Opened)
{
    // Removing first lets a listed file move to the end without pushing the oldest entry out of a
    // full list.
    Remove(FileName);
    if (FFiles.size() >= CMaxRecentFiles) {
        FFiles.erase(FFiles.begin());
        FOpened.erase(FOpened.begin());
    }
    FFiles.push_back(FileName);
    FOpened.push_back(Opened);
}

// The order of Files alone decides which entry is newer; Opened is stored but not compared, so
// Files must come oldest first.
void TRecentFilesMenu::SetFiles(const std::vector<TRecentFile>& Files)
{
    // Newest first: an entry the same as a newer one would have left the list.
    std::vector<const TRecentFile*> Newest;
    for (auto It = Files.rbegin(); It != Files.rend() && Newest.size() < CMaxRecentFiles; ++It)
        if (std::none_of(Newest.begin(), Newest.end(),
                         [&](const TRecentFile* Entry) { return SamePathIgnoringCase(Entry->FileName, It->FileName); }))
            Newest.push_back(&*It);
    FFiles.clear();
    FOpened.clear();
    for (auto It = Newest.rbegin(); It != Newest.rend(); ++It) {
        FFiles.push_back((*It)->FileName);
        FOpened.push_back((*It)->Opened);
    }
}

bool TRecentFilesMenu::Remove(const std::string& FileName)
{
    const auto Same = std::find_if(FFiles.begin(), FFiles.end(),
                                   [&](const std::string& Entry) { return SamePathIgnoringCase(Entry, FileName); });
    if (Same == FFiles.end())
        return false;
    // FOpened goes first, since erasing from FFiles invalidates the iterator that gives the index.
    FOpened.erase(FOpened.begin() + (Same - FFiles.begin()));
    FFiles.erase(Same);
    return true;
}

std::vector<TRecentFile> TRecentFilesMenu::Entries() const
{
    std::vector<TRecentFile> Result;
    for (size_t I = 0; I < FFiles.size(); ++I)
        Result.push_back({FFiles[I], FOpened[I]});
    return Result;
}

void TRecentFilesMenu::Rebuild()
{
    if (FClickDepth == 0) {
        RebuildNow();
        return;
    }
    // The clicked item is still in use until its click has been handled,
    // including any event loop run inside the handling (a message box's);
    // ItemClick rebuilds once that is over.
    FRebuildPending = true;
}

void TRecentFilesMenu::RebuildNow()
{
    const QFontMetrics Metrics(QApplication::font());

    // Each deletion takes the item out of its menu and, through the
    // notifier, out of FCreatedItems.
    const std::vector<QAction*> Old = FCreatedItems;
    for (auto It = Old.rbegin(); It != Old.rend(); ++It)
        delete *It;
    FCreatedItems.clear();

    QMenu* Menu = nullptr;
    for (QObject* Object : FAnchorItem.associatedObjects())
        if ((Menu = qobject_cast<QMenu*>(Object)) != nullptr)
            break;
    // Items belong to the menu they are inserted into.
    QObject* Owner = Menu != nullptr ? static_cast<QObject*>(Menu) : FReceiver.get();

    const auto Add = [&](QAction* Item) {
        FCreatedItems.push_back(Item);
        FNotifier->Watch(Item);
    };
    const auto AddSeparator = [&] {
        QAction* Separator = new QAction(Owner);
        Separator->setSeparator(true);
        Add(Separator);
    };

    AddSeparator();
    if (!FFiles.empty()) {
        const size_t Count = FFiles.size();
        for (size_t Index = 0; Index < Count; ++Index) {
            const std::string Caption = ShortenPathToWidth(FFiles[Index], Metrics, CRecentPathWidth);
            // "&" in a path is shown as it is, not as an access key; a TAB
            // would start a shortcut column, a line break a second line.
            QString Text = PathToQString(Caption);
            Text.replace(QLatin1Char('&'), QLatin1String("&&"));
            for (const char Control : {'\t', '\n', '\r'})
                Text.replace(QLatin1Char(Control), QLatin1Char(' '));
            // The number is the item's access key (the list holds at most nine).
            Text.prepend(QStringLiteral("&%1 ").arg(Count - Index));
            QAction* Item = new QAction(Text, Owner);
            Item->setData(static_cast<int>(Index));
            QObject::connect(Item, &QAction::triggered, FReceiver.get(), [this, Item] { ItemClick(Item); });
            Add(Item);
        }
        AddSeparator();
    }

    if (Menu != nullptr) {
        QAction* Before = &FAnchorItem;
        for (QAction* Item : FCreatedItems) {
            Menu->insertAction(Before, Item);
            Before = Item;
        }
    }
}

void TRecentFilesMenu::ItemClick(QAction* Item)
{
    const int Tag = Item->data().toInt();
    if (!OnOpenFile || Tag < 0 || static_cast<size_t>(Tag) >= FFiles.size())
        return;
    // Copied, because the handler may change FFiles, for instance through Put.
    const std::string FileName = FFiles[static_cast<size_t>(Tag)];
    {
        const TCounterGuard Guard(FClickDepth);
        bool Failed = true;
        try {
            OnOpenFile(FileName);
            Failed = false;
        } catch (const std::exception& Error) {
            ReportClickError(Error);
        } catch (...) {
            ReportClickError(Exception("Unknown error"));
        }
        // The report named the file; a file that is gone leaves the list.
        std::error_code Error;
        // When the check itself fails, for example for lack of access, the entry stays, as nothing
        // shows that the file is gone. The guard still counts this click, so Rebuild only marks
        // the rebuild as pending.
        if (Failed && !std::filesystem::exists(FileName, Error) && !Error && Remove(FileName))
            Rebuild();
    }
    // Tested after the guard's block has ended. A click nested in another one still finds the
    // outer count here and leaves the pending rebuild to the outer click.
    if (FClickDepth == 0 && FRebuildPending) {
        FRebuildPending = false;
        // The menu goes on using the item until the trigger has returned.
        QMetaObject::invokeMethod(FReceiver.get(), [this] { RebuildNow(); }, Qt::QueuedConnection);
    }
}

void TRecentFilesMenu::ReportClickError(const std::exception& Error)
{
    Guarded(QApplication::activeWindow(), [&] {
        if (OnError)
            OnError(Error);
        else
            ReportMessage(QApplication::activeWindow(), QString::fromUtf8(Error.what()));
    });
}
