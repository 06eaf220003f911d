#include "settings/MainFormConfigs.h"

#include <QAction>
#include <QApplication>
#include <QCoreApplication>
#include <QEvent>
#include <QFontMetrics>
#include <QMenu>
#include <QStandardPaths>
#include <QWidget>

#include <algorithm>
#include <filesystem>
#include <system_error>

#include "platform/QtErrors.h"
#include "platform/QtText.h"

namespace {

// Equal paths when letter case is ignored, compared as the names the file
// system's bytes stand for (a byte-wise code-page comparison would take two
// different UTF-8 letters for one).
bool SamePathIgnoringCase(const std::string& A, const std::string& B)
{
    return A == B || PathToQString(A).compare(PathToQString(B), Qt::CaseInsensitive) == 0;
}

// A file in the sense of "a file exists there": anything but a directory.
bool FileExists(const std::string& Path)
{
    std::error_code Error;
    const auto Status = std::filesystem::status(Path, Error);
    return !Error && std::filesystem::exists(Status) && !std::filesystem::is_directory(Status);
}

// Window states as stored: 0 normal, 1 minimized, 2 maximized.
constexpr int CStateNormal = 0;
constexpr int CStateMinimized = 1;
constexpr int CStateMaximized = 2;

int StoredState(const QWidget& Window)
{
    const Qt::WindowStates State = Window.windowState();
    if (State & Qt::WindowMinimized)
        return CStateMinimized;
    if (State & Qt::WindowMaximized)
        return CStateMaximized;
    return CStateNormal;
}

// The window's normal (not minimized, not maximized) rectangle.
QRect NormalRect(const QWidget& Window)
{
    const QRect Normal = Window.normalGeometry();
    return Normal.isValid() ? Normal : Window.geometry();
}

} // namespace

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

// --- Configuration file location ---

std::string ChooseConfigPath(const std::string& ProgramFile, const std::string& ConfigDirectory)
{
    const std::filesystem::path Beside = std::filesystem::path(ProgramFile).replace_extension(".config");
    if (!ProgramFile.empty() && FileExists(Beside.string()))
        return Beside.string();
    std::string Result = ConfigDirectory;
    if (!Result.empty() && Result.back() != '/')
        Result += '/';
    Result += CConfigFileName;
    return Result;
}

std::string DefaultConfigPath()
{
    return ChooseConfigPath(QStringToPath(QCoreApplication::applicationFilePath()),
                            QStringToPath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)));
}

// --- Path shortening ---

void DropFirstDirectory(std::string& Directory)
{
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
    while (!Directory.empty() && Metrics.horizontalAdvance(PathToQString(Result)) > MaxWidth) {
        if (Directory == "/.../")
            Directory = ".../";
        else
            DropFirstDirectory(Directory);
        Result = Directory + Name;
    }
    return Result;
}

// --- TMainFormConfig ---

// Owns the deferred work of the configuration object: a queued call dies
// with it. Holds a window-state request until the main window is shown.
class TMainFormConfig::TDeferredReceiver final : public QObject {
public:
    explicit TDeferredReceiver(TMainFormConfig& Config) : FConfig(Config) {}

    // Runs Action from the event loop (dropped if this object goes first).
    template <class F>
    void Post(F&& Action)
    {
        QMetaObject::invokeMethod(this, std::forward<F>(Action), Qt::QueuedConnection);
    }

    // Sets the window state from the event loop once the window is shown.
    void RequestState(int State)
    {
        FPendingState = State;
        if (FConfig.FMainWindow.isVisible())
            PostState();
        else
            FConfig.FMainWindow.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        if (Watched == &FConfig.FMainWindow && Event->type() == QEvent::Show) {
            FConfig.FMainWindow.removeEventFilter(this);
            PostState();
        }
        return false;
    }

private:
    void PostState()
    {
        const int State = FPendingState;
        Post([this, State] { FConfig.ApplyWindowState(State); });
    }

    TMainFormConfig& FConfig;
    int FPendingState = CStateNormal;
};

TMainFormConfig::TMainFormConfig(QWidget& MainWindow, QAction& AnchorItem, std::string ConfigPath)
    : FMainWindow(MainWindow), FAnchorItem(AnchorItem), FConfigPath(std::move(ConfigPath)),
      FReceiver(std::make_unique<TDeferredReceiver>(*this)),
      FNotifier(std::make_unique<TDestroyNotifier>(std::vector<QObject*>{}, [this](QObject* Component) {
          std::erase(FCreatedItems, Component);
      }))
{
    RebuildNow();
}

TMainFormConfig::~TMainFormConfig()
{
    FMainWindow.removeEventFilter(FReceiver.get());
}

IXmlElement TMainFormConfig::ConfigRoot()
{
    if (FRoot)
        return FRoot;
    FDocument = CreateXmlDocument({}, "1.0", "windows-1251");
    if (!FConfigPath.empty() && FileExists(FConfigPath)) {
        try {
            FDocument->Load(FConfigPath);
        } catch (const EFOpenError&) {
            throw; // already names the file
        } catch (const Exception& Error) {
            throw EConfigError("Cannot load configuration file \"" + FConfigPath + "\". " + Error.Message());
        }
    }
    if (!FDocument->GetDocumentElement())
        FDocument = CreateXmlDocument("config", "1.0", "windows-1251");
    FRoot = FDocument->GetDocumentElement();
    return FRoot;
}

void TMainFormConfig::LoadConfig()
{
    const IXmlElement Root = ConfigRoot();
    const IXmlNode PlacementNode = Root->SelectSingleNode("placement");
    if (const IXmlElement Placement = PlacementNode ? PlacementNode->AsElement() : nullptr) {
        const QRect Current = NormalRect(FMainWindow);
        const int CurrentRight = Current.x() + Current.width();
        const int CurrentBottom = Current.y() + Current.height();
        const int Left = Placement->GetIntAttribute("Left", Current.x());
        const int Top = Placement->GetIntAttribute("Top", Current.y());
        const int Width = Placement->GetIntAttribute("Width", CurrentRight - Left);
        const int Height = Placement->GetIntAttribute("Height", CurrentBottom - Top);
        // Every attribute is read before anything changes, so a value that is
        // no integer leaves the window as it was.
        const int State = Placement->GetIntAttribute("State", StoredState(FMainWindow));
        FMainWindow.setGeometry(Left, Top, Width, Height);
        FReceiver->RequestState(State);
    }
    FRecentFiles.clear();
    const IXmlNodeList Recent = Root->SelectNodes("recent");
    // The menu is rebuilt once, after the list, also when an entry without a
    // file ends the reading.
    try {
        for (int32_t I = 0; I < Recent->GetCount(); ++I)
            PutRecentFile(Recent->GetItem(I)->GetRequiredAttribute("file"));
    } catch (...) {
        RebuildRecentMenu();
        throw;
    }
    RebuildRecentMenu();
}

void TMainFormConfig::SaveConfig()
{
    const IXmlElement Root = ConfigRoot();
    const IXmlNode PlacementNode = Root->SelectSingleNode("placement");
    IXmlElement Placement = PlacementNode ? PlacementNode->AsElement() : nullptr;
    if (!Placement)
        Placement = Root->AppendElement("placement");
    const QRect Normal = NormalRect(FMainWindow);
    Placement->SetIntAttribute("State", StoredState(FMainWindow));
    Placement->SetIntAttribute("Left", Normal.x());
    Placement->SetIntAttribute("Top", Normal.y());
    Placement->SetIntAttribute("Width", Normal.width());
    Placement->SetIntAttribute("Height", Normal.height());

    const IXmlNodeList Recent = Root->SelectNodes("recent");
    for (int32_t I = 0; I < Recent->GetCount(); ++I)
        Root->RemoveChild(Recent->GetItem(I));
    for (const std::string& FileName : FRecentFiles)
        Root->AppendElement("recent")->SetAttribute("file", FileName);

    if (FConfigPath.empty())
        return;
    // The directory is made on the first save; when that fails, the save
    // below reports why the file cannot be created.
    const std::filesystem::path Directory = std::filesystem::path(FConfigPath).parent_path();
    if (!Directory.empty()) {
        std::error_code Ignored;
        std::filesystem::create_directories(Directory, Ignored);
    }
    FDocument->Save(FConfigPath);
}

void TMainFormConfig::AddRecentFile(const std::string& FileName)
{
    PutRecentFile(FileName);
    RebuildRecentMenu();
}

void TMainFormConfig::PutRecentFile(const std::string& FileName)
{
    const auto Same = std::find_if(FRecentFiles.begin(), FRecentFiles.end(),
                                   [&](const std::string& Entry) { return SamePathIgnoringCase(Entry, FileName); });
    if (Same != FRecentFiles.end())
        FRecentFiles.erase(Same);
    if (FRecentFiles.size() >= CMaxRecentFiles)
        FRecentFiles.erase(FRecentFiles.begin());
    FRecentFiles.push_back(FileName);
}

void TMainFormConfig::RebuildRecentMenu()
{
    if (FClickDepth == 0) {
        RebuildNow();
        return;
    }
    // The clicked item is still in use until its click has been handled,
    // including any event loop run inside the handling (a message box's);
    // RecentItemClick rebuilds once that is over.
    FRebuildPending = true;
}

void TMainFormConfig::RebuildNow()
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
    if (!FRecentFiles.empty()) {
        const size_t Count = FRecentFiles.size();
        for (size_t Index = 0; Index < Count; ++Index) {
            const std::string Caption = std::to_string(Count - Index) + " " +
                                        ShortenPathToWidth(FRecentFiles[Index], Metrics, CRecentPathWidth);
            // "&" in a path is shown as it is, not as an access key; a TAB
            // would start a shortcut column, a line break a second line.
            QString Text = PathToQString(Caption);
            Text.replace(QLatin1Char('&'), QLatin1String("&&"));
            for (const char Control : {'\t', '\n', '\r'})
                Text.replace(QLatin1Char(Control), QLatin1Char(' '));
            QAction* Item = new QAction(Text, Owner);
            Item->setData(static_cast<int>(Index));
            QObject::connect(Item, &QAction::triggered, FReceiver.get(), [this, Item] { RecentItemClick(Item); });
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

void TMainFormConfig::RecentItemClick(QAction* Item)
{
    const int Tag = Item->data().toInt();
    if (!OnOpenFile || Tag < 0 || static_cast<size_t>(Tag) >= FRecentFiles.size())
        return;
    const std::string FileName = FRecentFiles[static_cast<size_t>(Tag)];
    {
        const TCounterGuard Guard(FClickDepth);
        try {
            OnOpenFile(FileName);
        } catch (const std::exception& Error) {
            ReportClickError(Error);
        } catch (...) {
            ReportClickError(Exception("Unknown error"));
        }
    }
    if (FClickDepth == 0 && FRebuildPending) {
        FRebuildPending = false;
        // The menu goes on using the item until the trigger has returned.
        FReceiver->Post([this] { RebuildNow(); });
    }
}

void TMainFormConfig::ReportClickError(const std::exception& Error)
{
    Guarded(&FMainWindow, [&] {
        if (OnError)
            OnError(Error);
        else
            ReportMessage(&FMainWindow, QString::fromUtf8(Error.what()));
    });
}

void TMainFormConfig::ApplyWindowState(int State)
{
    Qt::WindowStates States = FMainWindow.windowState() & ~(Qt::WindowMinimized | Qt::WindowMaximized);
    if (State == CStateMinimized)
        States |= Qt::WindowMinimized;
    else if (State == CStateMaximized)
        States |= Qt::WindowMaximized;
    FMainWindow.setWindowState(States);
}
