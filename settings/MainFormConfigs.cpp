#include "settings/MainFormConfigs.h"

#include <QEvent>
#include <QWidget>

#include "platform/QtErrors.h"

namespace {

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

// Owns the deferred work of the configuration object: a queued call dies
// with it. Holds a window-state request until the main window is shown.
class TMainFormConfig::TDeferredReceiver final : public QObject {
public:
    explicit TDeferredReceiver(TMainFormConfig& Config) : FConfig(Config) {}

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
        QMetaObject::invokeMethod(this, [this, State] { FConfig.ApplyWindowState(State); }, Qt::QueuedConnection);
    }

    TMainFormConfig& FConfig;
    int FPendingState = CStateNormal;
};

TMainFormConfig::TMainFormConfig(QWidget& MainWindow, QAction& AnchorItem, std::string ConfigPath)
    : FMainWindow(MainWindow), FConfigPath(std::move(ConfigPath)),
      FReceiver(std::make_unique<TDeferredReceiver>(*this)), FRecentMenu(AnchorItem)
{
    FRecentMenu.OnOpenFile = [this](const std::string& FileName) {
        if (OnOpenFile)
            OnOpenFile(FileName);
    };
    FRecentMenu.OnError = [this](const std::exception& Error) {
        if (OnError)
            OnError(Error);
        else
            ReportMessage(&FMainWindow, QString::fromUtf8(Error.what()));
    };
}

TMainFormConfig::~TMainFormConfig()
{
    FMainWindow.removeEventFilter(FReceiver.get());
}

IXmlElement TMainFormConfig::ConfigRoot()
{
    if (FRoot)
        return FRoot;
    FDocument = LoadConfigDocument(FConfigPath);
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
    const IXmlNodeList Recent = Root->SelectNodes("recent");
    // The menu is rebuilt once, after the list, also when an entry without a
    // file ends the reading.
    std::vector<std::string> Files;
    try {
        for (int32_t I = 0; I < Recent->GetCount(); ++I)
            Files.push_back(Recent->GetItem(I)->GetRequiredAttribute("file"));
    } catch (...) {
        FRecentMenu.SetFiles(Files);
        RebuildRecentMenu();
        throw;
    }
    FRecentMenu.SetFiles(Files);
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

    RemoveChildElements(Root, "recent");
    for (const std::string& FileName : FRecentMenu.Files())
        Root->AppendElement("recent")->SetAttribute("file", FileName);

    if (!FConfigPath.empty())
        SaveConfigDocument(FDocument, FConfigPath);
}

void TMainFormConfig::AddRecentFile(const std::string& FileName)
{
    FRecentMenu.Put(FileName);
    RebuildRecentMenu();
}

void TMainFormConfig::RebuildRecentMenu()
{
    FRecentMenu.Rebuild();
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
