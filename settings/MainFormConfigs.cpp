#include "settings/MainFormConfigs.h"

#include <QEvent>
#include <QGuiApplication>
#include <QMargins>
#include <QScreen>
#include <QWidget>

#include <algorithm>
#include <charconv>
#include <unordered_set>

#include "platform/QtErrors.h"
#include "settings/SettingValues.h"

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

// Names in the configuration document.
constexpr std::string_view CPlacementElement = "placement";
constexpr std::string_view CRecentElement = "recent";
constexpr std::string_view CRecentFileAttribute = "file";
constexpr std::string_view COpenedAttribute = "opened";

// The first "placement" child of Root; none, or a new last one with Create.
IXmlElement PlacementOf(const IXmlElement& Root, bool Create)
{
    const IXmlNode Node = Root->SelectSingleNode(CPlacementElement);
    IXmlElement Placement = Node ? Node->AsElement() : nullptr;
    if (!Placement && Create)
        Placement = Root->AppendElement(CPlacementElement);
    return Placement;
}

// Every attribute of Element (none for no element) as text.
std::map<std::string, std::string> ValuesOf(const IXmlElement& Element)
{
    std::map<std::string, std::string> Values;
    if (Element)
        for (int32_t I = 0; I < Element->GetAttributeCount(); ++I)
            Values[Element->GetAttributeName(I)] = Element->GetAttribute(Element->GetAttributeNameID(I));
    return Values;
}

// The values of Own that differ from Loaded (new, changed or gone since) go
// into Target; the others keep what Target holds.
void MergeValues(const IXmlElement& Target, const IXmlElement& Own, const std::map<std::string, std::string>& Loaded)
{
    for (int32_t I = 0; I < Own->GetAttributeCount(); ++I) {
        const int32_t NameID = Own->GetAttributeNameID(I);
        const std::string& Name = Own->GetAttributeName(I);
        const auto Was = Loaded.find(Name);
        if (Was == Loaded.end() || Was->second != Own->GetAttribute(NameID))
            Target->SetVariantAttribute(Name, Own->GetVariantAttribute(NameID, Variant()));
    }
    for (const auto& [Name, Text] : Loaded)
        if (!Own->HasAttribute(Name))
            Target->RemoveAttribute(Name);
}

// When a "recent" element's file was opened; 0 when not stored or no number.
int64_t OpenedTime(const IXmlNode& Recent)
{
    const std::string Text = Recent->GetAttribute(COpenedAttribute);
    int64_t Time = 0;
    const auto [End, Error] = std::from_chars(Text.data(), Text.data() + Text.size(), Time);
    return Error == std::errc() && End == Text.data() + Text.size() && Time > 0 ? Time : 0;
}

// The "recent" elements of Root that name a file, in document order.
std::vector<TRecentFile> StoredRecentFiles(const IXmlElement& Root)
{
    std::vector<TRecentFile> Files;
    const IXmlNodeList Recent = Root->SelectNodes(CRecentElement);
    for (int32_t I = 0; I < Recent->GetCount(); ++I) {
        const IXmlNode Item = Recent->GetItem(I);
        if (Item->HasAttribute(CRecentFileAttribute))
            Files.push_back({Item->GetAttribute(CRecentFileAttribute), OpenedTime(Item)});
    }
    return Files;
}

// An entry as stored: the same key means the same entry, unchanged.
std::string RecentKey(const TRecentFile& File)
{
    return File.FileName + '\n' + std::to_string(File.Opened);
}

// The area Rect and Other have in common, in pixels (0 when none).
long long OverlapArea(const QRect& Rect, const QRect& Other)
{
    const QRect Common = Rect.intersected(Other);
    return Common.isEmpty() ? 0 : static_cast<long long>(Common.width()) * Common.height();
}

// The squared distance between two points, in a range no screen reaches beyond.
long long SquaredDistance(QPoint A, QPoint B)
{
    const long long X = static_cast<long long>(A.x()) - B.x();
    const long long Y = static_cast<long long>(A.y()) - B.y();
    return X * X + Y * Y;
}

// The frame (title bar, borders) allowed for around a shown window whose
// frame the window manager has not told yet.
constexpr QMargins CAssumedFrame(4, 30, 4, 4);

// The available areas of the screens (without panels and docks).
std::vector<QRect> AvailableScreenAreas()
{
    std::vector<QRect> Areas;
    for (const QScreen* Screen : QGuiApplication::screens())
        Areas.push_back(Screen->availableGeometry());
    return Areas;
}

} // namespace

QRect FitToScreens(const QRect& Wanted, const std::vector<QRect>& Screens, QSize Minimum)
{
    if (Screens.empty())
        return Wanted;
    // A rectangle of no or negative size still has a place: its top left corner.
    const QRect Area(Wanted.topLeft(), QSize(std::max(Wanted.width(), 1), std::max(Wanted.height(), 1)));
    const QRect* Best = &Screens.front();
    long long BestOverlap = -1;
    long long BestDistance = 0;
    for (const QRect& Screen : Screens) {
        const long long Overlap = OverlapArea(Area, Screen);
        const long long Distance = SquaredDistance(Area.center(), Screen.center());
        if (Overlap > BestOverlap || (Overlap == BestOverlap && Overlap == 0 && Distance < BestDistance)) {
            Best = &Screen;
            BestOverlap = Overlap;
            BestDistance = Distance;
        }
    }
    const QRect& Screen = *Best;
    const int Width = std::clamp(Wanted.width(), std::min(Minimum.width(), Screen.width()), Screen.width());
    const int Height = std::clamp(Wanted.height(), std::min(Minimum.height(), Screen.height()), Screen.height());
    const int Left = std::clamp(Wanted.x(), Screen.left(), Screen.left() + Screen.width() - Width);
    const int Top = std::clamp(Wanted.y(), Screen.top(), Screen.top() + Screen.height() - Height);
    return QRect(Left, Top, Width, Height);
}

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
        QMetaObject::invokeMethod(
            this,
            [this, State] {
                FConfig.FitShownWindow();
                FConfig.ApplyWindowState(State);
            },
            Qt::QueuedConnection);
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
    // The stamp before the load: a change that comes between the two is
    // seen at the save.
    const std::optional<TConfigFileStamp> Stamp = ConfigFileStamp(FConfigPath);
    FDocument = LoadConfigDocument(FConfigPath);
    FRoot = FDocument->GetDocumentElement();
    FLoadedStamp = Stamp;
    TakeSnapshot();
    return FRoot;
}

void TMainFormConfig::TakeSnapshot()
{
    FLoadedValues = ValuesOf(FRoot);
    FLoadedPlacement = ValuesOf(PlacementOf(FRoot, false));
}

std::vector<std::string> TMainFormConfig::LoadConfig()
{
    const IXmlElement Root = ConfigRoot();
    std::vector<std::string> Warnings;
    if (const IXmlElement Placement = PlacementOf(Root, false)) {
        TSettingValues Values(Placement, FConfigPath, std::string(CPlacementElement) + " ");
        const QRect Current = NormalRect(FMainWindow);
        const int CurrentRight = Current.x() + Current.width();
        const int CurrentBottom = Current.y() + Current.height();
        const int Left = Values.GetInt("Left", Current.x());
        const int Top = Values.GetInt("Top", Current.y());
        const int Width = Values.GetInt("Width", CurrentRight - Left);
        const int Height = Values.GetInt("Height", CurrentBottom - Top);
        const int State = Values.GetInt("State", StoredState(FMainWindow));
        // The frame is not known before the window is shown: it is fitted
        // again then (FitShownWindow).
        FMainWindow.setGeometry(FitToScreens(QRect(Left, Top, Width, Height), AvailableScreenAreas(),
                                             QSize(CMinPlacementWidth, CMinPlacementHeight)));
        FReceiver->RequestState(State);
        Warnings = Values.Warnings();
    }
    const IXmlNodeList Recent = Root->SelectNodes(CRecentElement);
    // The menu is rebuilt once, after the list, also when an entry without a
    // file ends the reading.
    std::vector<TRecentFile> Files;
    try {
        for (int32_t I = 0; I < Recent->GetCount(); ++I) {
            const IXmlNode Item = Recent->GetItem(I);
            Files.push_back({Item->GetRequiredAttribute(CRecentFileAttribute), OpenedTime(Item)});
        }
    } catch (...) {
        FRecentMenu.SetFiles(Files);
        RebuildRecentMenu();
        throw;
    }
    FRecentMenu.SetFiles(Files);
    RebuildRecentMenu();
    return Warnings;
}

void TMainFormConfig::SaveConfig()
{
    const IXmlElement Root = ConfigRoot();
    const IXmlElement Placement = PlacementOf(Root, true);
    const QRect Normal = NormalRect(FMainWindow);
    Placement->SetIntAttribute("State", StoredState(FMainWindow));
    Placement->SetIntAttribute("Left", Normal.x());
    Placement->SetIntAttribute("Top", Normal.y());
    Placement->SetIntAttribute("Width", Normal.width());
    Placement->SetIntAttribute("Height", Normal.height());

    // What another instance stored since this one loaded the file stays,
    // unless this instance changed the same value. The file is read again
    // only when it has changed since; the lock keeps another instance from
    // replacing it between that read and the save.
    const TConfigFileLock Lock(FConfigPath);
    IXmlDocument Target = FDocument;
    IXmlElement TargetRoot = Root;
    std::vector<TRecentFile> Added;
    std::vector<TRecentFile> Own = FRecentMenu.Entries();
    const std::optional<TConfigFileStamp> Stamp = ConfigFileStamp(FConfigPath);
    if (Stamp && Stamp != FLoadedStamp) {
        Target = LoadConfigDocument(FConfigPath);
        TargetRoot = Target->GetDocumentElement();
        MergeValues(TargetRoot, Root, FLoadedValues);
        MergeValues(PlacementOf(TargetRoot, true), Placement, FLoadedPlacement);
        // Entries the file did not hold at the load were added by another
        // writer; entries it held then and holds no more were taken out by
        // one. This instance's own changes are the other way round. The
        // document still holds the recent entries as loaded.
        std::unordered_set<std::string> Loaded;
        for (const TRecentFile& File : StoredRecentFiles(Root))
            Loaded.insert(RecentKey(File));
        std::unordered_set<std::string> Now;
        for (TRecentFile& File : StoredRecentFiles(TargetRoot)) {
            std::string Key = RecentKey(File);
            if (!Loaded.contains(Key))
                Added.push_back(std::move(File));
            Now.insert(std::move(Key));
        }
        std::erase_if(Own, [&](const TRecentFile& File) {
            const std::string Key = RecentKey(File);
            return Loaded.contains(Key) && !Now.contains(Key);
        });
    }
    const std::vector<TRecentFile> Merged = MergeRecentFiles(Added, Own);
    RemoveChildElements(TargetRoot, CRecentElement);
    for (const TRecentFile& File : Merged) {
        const IXmlElement Item = TargetRoot->AppendElement(CRecentElement);
        Item->SetAttribute(CRecentFileAttribute, File.FileName);
        if (File.Opened > 0)
            Item->SetAttribute(COpenedAttribute, std::to_string(File.Opened));
    }

    if (!FConfigPath.empty())
        SaveConfigDocument(Target, FConfigPath);
    FDocument = Target;
    FRoot = TargetRoot;
    FLoadedStamp = ConfigFileStamp(FConfigPath);
    TakeSnapshot();
    if (Merged.size() != FRecentMenu.Files().size() ||
        !std::equal(Merged.begin(), Merged.end(), FRecentMenu.Files().begin(),
                    [](const TRecentFile& File, const std::string& Name) { return File.FileName == Name; })) {
        FRecentMenu.SetFiles(Merged);
        RebuildRecentMenu();
    }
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

void TMainFormConfig::FitShownWindow()
{
    const QRect Frame = FMainWindow.frameGeometry();
    const QRect Client = FMainWindow.geometry();
    QMargins Margins(Client.left() - Frame.left(), Client.top() - Frame.top(), Frame.right() - Client.right(),
                     Frame.bottom() - Client.bottom());
    // A window manager may tell the frame only later (or never, when the
    // window did not move): then a usual title bar and borders are allowed for.
    if (Margins.isNull())
        Margins = CAssumedFrame;
    const QSize Minimum(CMinPlacementWidth + Margins.left() + Margins.right(),
                        CMinPlacementHeight + Margins.top() + Margins.bottom());
    const QRect Fitted = FitToScreens(Client.marginsAdded(Margins), AvailableScreenAreas(), Minimum);
    if (Fitted != Client.marginsAdded(Margins))
        FMainWindow.setGeometry(Fitted.marginsRemoved(Margins));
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
