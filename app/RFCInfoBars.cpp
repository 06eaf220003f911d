#include "app/RFCInfoBars.h"

#include <QAction>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QMetaMethod>
#include <QPainter>
#include <QScrollArea>
#include <QStringList>
#include <QVBoxLayout>

#include <algorithm>

#include <filesystem>

#include "platform/QtText.h"
#include "platform/TextFiles.h"
#include "rfcindex/RFCIndexFiles.h"
#include "references/RfcFiles.h"
#include "settings/Settings.h"

namespace {

// How many documents a line of the bar lists as links, and how many more
// its tooltip names: an entry may list thousands.
constexpr size_t CMaxListedDocuments = 50;
constexpr size_t CMaxToolTipDocuments = 150;
// The lines of text the bar's lists have room for, whatever the entry: the
// bar keeps its height from one document to the next, and more lines scroll.
constexpr int CListLines = 3;

// The warning tint mixed into the window colour, and how much of it.
const QColor CWarningTint(0xd0, 0x30, 0x20);
constexpr double CWarningTintShare = 0.28;

// Blends channel by channel and rounds to the nearest integer: a red of 45 mixed with 208 at a
// share of 0.28 gives 32.4 + 58.24 + 0.5 = 91.14, so 91. ShareOfB is expected between 0 and 1;
// alpha is not carried over.
QColor Mix(const QColor& A, const QColor& B, double ShareOfB)
{
    const auto Channel = [ShareOfB](int X, int Y) {
        return static_cast<int>(X * (1.0 - ShareOfB) + Y * ShareOfB + 0.5);
    };
    return QColor(Channel(A.red(), B.red()), Channel(A.green(), B.green()), Channel(A.blue(), B.blue()));
}

// A line of plain text that never takes more than one line nor asks for
// its whole width: what does not fit is cut off with "…" (the whole text
// is the tooltip).
class TElidedLabel final : public QLabel {
public:
    using QLabel::QLabel;

    QSize minimumSizeHint() const override
    {
        QSize Size = QLabel::minimumSizeHint();
        Size.setWidth(fontMetrics().averageCharWidth() * 8);
        return Size;
    }
    QSize sizeHint() const override
    {
        QSize Size = QLabel::sizeHint();
        Size.setWidth(std::min(Size.width(), fontMetrics().averageCharWidth() * 80));
        return Size;
    }

protected:
    void paintEvent(QPaintEvent*) override
    {
        QPainter Painter(this);
        const QRect Box = contentsRect();
        Painter.setPen(palette().color(foregroundRole()));
        Painter.drawText(Box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine,
                         fontMetrics().elidedText(text(), Qt::ElideRight, Box.width()));
    }
};

// Index text (ASCII, with the odd UTF-8 name) as a QString.
QString IndexText(const std::string& Text)
{
    return ToQString(Text, DetectTextEncoding(Text));
}

// "RFC 2068" with a no-break space, so that a line never wraps it apart.
QString DocumentName(TDocNumber Doc)
{
    return ToQString(DocNumberText(Doc)).replace(QLatin1Char(' '), QChar(0x00A0));
}

// "Obsoleted by RFC a, RFC b" as rich text, the RFCs as links in LinkColour
// (rich text would take the application palette's link colour when the text
// is set, and keep it when the palette changes): each document once, the
// first CMaxListedDocuments of them, then "and N more" (the next ones in
// the tooltip, ToolTip).
QString ListLine(const char* Caption, const std::vector<TDocNumber>& List, const QColor& LinkColour, QString& ToolTip)
{
    const TShownDocuments Documents = ShownDocuments(List, CMaxListedDocuments, CMaxToolTipDocuments);
    QString Html = QString::fromLatin1(Caption);
    bool First = true;
    for (const TDocNumber& Doc : Documents.Shown) {
        Html += First ? QStringLiteral(" ") : QStringLiteral(", ");
        First = false;
        const QString Text = DocumentName(Doc).toHtmlEscaped();
        if (Doc.Series == TDocumentSeries::dsRfc)
            Html += QStringLiteral("<a href=\"%1\" style=\"color:%2\">%3</a>")
                        .arg(RFCLinkTarget(Doc.Number), LinkColour.name(), Text);
        else
            Html += Text;
    }
    ToolTip.clear();
    const size_t Others = Documents.Rest.size() + Documents.More;
    if (Others == 0)
        return Html;
    Html += QStringLiteral(" and %1 more").arg(Others);
    QStringList Names;
    for (const TDocNumber& Doc : Documents.Rest)
        Names << DocumentName(Doc);
    ToolTip = QStringLiteral("<p>") + Names.join(QStringLiteral(", ")).toHtmlEscaped();
    if (Documents.More > 0)
        ToolTip += QStringLiteral(" and %1 more").arg(Documents.More);
    ToolTip += QStringLiteral("</p>");
    return Html;
}

void SetLine(QLabel* Label, const char* Caption, const std::vector<TDocNumber>& List, const QColor& LinkColour)
{
    QString ToolTip;
    Label->setVisible(!List.empty());
    Label->setText(List.empty() ? QString() : ListLine(Caption, List, LinkColour, ToolTip));
    Label->setToolTip(ToolTip);
}

bool IsHistoric(const std::string& Status)
{
    return QString::fromStdString(Status).compare(QStringLiteral("HISTORIC"), Qt::CaseInsensitive) == 0;
}

} // namespace

// The inverse of RFCOfLinkTarget: 2616 becomes "rfc:2616" and is read back as 2616. The prefix
// must stay the same in both, and its length is the 4 used there.
QString RFCLinkTarget(uint32_t Number)
{
    return QStringLiteral("rfc:%1").arg(Number);
}

std::optional<uint32_t> RFCOfLinkTarget(const QString& Target)
{
    if (!Target.startsWith(QStringLiteral("rfc:")))
        return std::nullopt;
    bool Ok = false;
    const uint32_t Number = Target.mid(4).toUInt(&Ok);
    // toUInt fails on empty or overflowing text, so front() is reached only when there is a
    // character to read. The digit test rejects forms that toUInt accepts, such as a number after
    // a leading space.
    if (!Ok || !Target.mid(4).front().isDigit())
        return std::nullopt;
    return Number;
}

TWarningColours WarningColours(const QPalette& Palette)
{
    return {Mix(Palette.color(QPalette::Window), CWarningTint, CWarningTintShare), Palette.color(QPalette::WindowText)};
}

TRFCInfoBar::TRFCInfoBar(QWidget* Parent) : QFrame(Parent)
{
    setObjectName(QStringLiteral("RFCInfoBar"));
    setFrameShape(QFrame::StyledPanel);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(6, 3, 6, 3);
    Layout->setSpacing(2);
    FHeadLabel = new TElidedLabel(this);
    FHeadLabel->setObjectName(QStringLiteral("RFCInfoHead"));
    FHeadLabel->setTextFormat(Qt::PlainText);
    FHeadLabel->setContentsMargins(4, 1, 4, 1);
    FHeadLabel->setVisible(false);
    QFont Bold = FHeadLabel->font();
    Bold.setBold(true);
    FHeadLabel->setFont(Bold);
    Layout->addWidget(FHeadLabel);
    // The lists below the head line, in an area of a fixed height.
    FListArea = new QScrollArea(this);
    FListArea->setObjectName(QStringLiteral("RFCInfoLists"));
    FListArea->setFrameShape(QFrame::NoFrame);
    FListArea->setWidgetResizable(true);
    FListArea->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    FListArea->viewport()->setAutoFillBackground(false);
    auto* Lists = new QWidget(FListArea);
    Lists->setAutoFillBackground(false);
    FListLayout = new QVBoxLayout(Lists);
    FListLayout->setContentsMargins(0, 0, 0, 0);
    // No room between the lines: three lines of one list that wraps take
    // the same height as three lists of a line each, so the area shows
    // whole lines either way.
    FListLayout->setSpacing(0);
    FListLayout->addStretch(1);
    FListArea->setWidget(Lists);
    Layout->addWidget(FListArea);
    FObsoletedByLabel = AddLine("RFCInfoObsoletedBy");
    FObsoletedByLabel->setAutoFillBackground(true);
    FObsoletedByLabel->setContentsMargins(4, 0, 4, 0);
    // The errata and the offer to update come before the other lists: the
    // area shows only its first lines without scrolling, and these are the
    // ones a reader must not miss.
    FErrataLabel = AddLine("RFCInfoErrata");
    FUpdateLabel = AddLine("RFCInfoUpdate");
    FUpdatedByLabel = AddLine("RFCInfoUpdatedBy");
    FObsoletesLabel = AddLine("RFCInfoObsoletes");
    FUpdatesLabel = AddLine("RFCInfoUpdates");
    FAlsoLabel = AddLine("RFCInfoAlso");
    ApplyWarningColours();
    UpdateListHeight();
}

void TRFCInfoBar::UpdateListHeight()
{
    // A line of the lists as their labels lay it out (rich text may take a
    // pixel more than the font's line spacing).
    QLabel Probe;
    Probe.setFont(FUpdatedByLabel->font());
    Probe.setTextFormat(Qt::RichText);
    Probe.setText(QStringLiteral("RFC"));
    const int Line = std::max(Probe.sizeHint().height(), fontMetrics().lineSpacing());
    FListArea->setFixedHeight(CListLines * Line);
}

QLabel* TRFCInfoBar::AddLine(const char* Name)
{
    auto* Label = new QLabel(FListArea->widget());
    Label->setObjectName(QString::fromLatin1(Name));
    Label->setTextFormat(Qt::RichText);
    Label->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    Label->setWordWrap(true);
    Label->setVisible(false);
    connect(Label, &QLabel::linkActivated, this, [this](const QString& Target) {
        if (Target == QStringLiteral("update:")) {
            emit UpdateCollectionRequested();
            return;
        }
        if (Target == QStringLiteral("errata:")) {
            emit OpenErrataRequested();
            return;
        }
        if (const std::optional<uint32_t> Number = RFCOfLinkTarget(Target))
            emit OpenRFCRequested(*Number);
    });
    // Before the stretch that keeps the lines at the top.
    FListLayout->insertWidget(FListLayout->count() - 1, Label);
    return Label;
}

void TRFCInfoBar::SetEntry(const TRFCIndexEntry& Entry)
{
    FEntry = Entry;
    FShowsEntry = true;
    FUpdateLabel->setVisible(false);
    ShowEntry();
}

void TRFCInfoBar::ClearEntry()
{
    FEntry = {};
    FShowsEntry = false;
    FHistoric = false;
    FHeadLabel->setToolTip({});
    ApplyWarningColours();
    for (QLabel* Label : {FHeadLabel, FObsoletedByLabel, FUpdatedByLabel, FObsoletesLabel, FUpdatesLabel, FAlsoLabel, FUpdateLabel}) {
        Label->clear();
        Label->setVisible(false);
    }
}

void TRFCInfoBar::SetNotInIndex(uint32_t Number, const TIndexDate& IndexDate)
{
    ClearEntry();
    QString Text = QStringLiteral("RFC\u00A0%1 is not in the RFC index").arg(Number);
    if (const std::string Date = IndexDateText(IndexDate); !Date.empty())
        Text += QStringLiteral(" of ") + ToQString(Date);
    FHeadLabel->setText(Text);
    FHeadLabel->setToolTip(Text);
    FHeadLabel->setVisible(true);
}

void TRFCInfoBar::OfferIndexUpdate()
{
    if (!isSignalConnected(QMetaMethod::fromSignal(&TRFCInfoBar::UpdateCollectionRequested)))
        return;
    FUpdateLabel->setText(QStringLiteral("The index is older than this RFC: <a href=\"update:\" style=\"color:%1\">Update RFC Collection</a>")
                              .arg(palette().color(QPalette::Link).name()));
    FUpdateLabel->setVisible(true);
}

void TRFCInfoBar::SetErrataLine(const QString& Text)
{
    FErrataText = Text;
    FErrataLabel->setVisible(!Text.isEmpty());
    FErrataLabel->setText(Text.isEmpty() ? QString()
                                         : QStringLiteral("<a href=\"errata:\" style=\"color:%1\">%2</a>")
                                               .arg(palette().color(QPalette::Link).name(), Text.toHtmlEscaped()));
}

void TRFCInfoBar::ShowEntry()
{
    const TRFCIndexEntry& Entry = FEntry;
    QString Head = QStringLiteral("RFC\u00A0%1").arg(Entry.Number);
    const QString Separator = QStringLiteral(" \u00B7 ");
    if (Entry.NotIssued)
        Head += Separator + QStringLiteral("Not Issued.");
    for (const std::string* Part : {&Entry.Title, &Entry.Date, &Entry.Status})
        if (!Part->empty())
            Head += Separator + IndexText(*Part);
    FHeadLabel->setText(Head);
    FHeadLabel->setToolTip(Head);
    FHeadLabel->setVisible(true);
    FHistoric = IsHistoric(Entry.Status);
    ApplyWarningColours();
    // The warning line's links are in its text colour: a palette's link
    // colour is chosen for the window colour, not for the tint.
    SetLine(FObsoletedByLabel, "Obsoleted by", Entry.ObsoletedBy, WarningColours(palette()).Text);
    const QColor Link = palette().color(QPalette::Link);
    SetLine(FUpdatedByLabel, "Updated by", Entry.UpdatedBy, Link);
    SetLine(FObsoletesLabel, "Obsoletes", Entry.Obsoletes, Link);
    SetLine(FUpdatesLabel, "Updates", Entry.Updates, Link);
    SetLine(FAlsoLabel, "Also", Entry.Also, Link);
}

void TRFCInfoBar::changeEvent(QEvent* Event)
{
    QFrame::changeEvent(Event);
    if (Event->type() == QEvent::FontChange && FListArea != nullptr)
        UpdateListHeight();
    if (Event->type() == QEvent::PaletteChange && FObsoletedByLabel != nullptr) {
        ApplyWarningColours();
        if (FShowsEntry)
            ShowEntry();
        if (FUpdateLabel->isVisibleTo(this))
            OfferIndexUpdate();
        SetErrataLine(FErrataText);
    }
}

void TRFCInfoBar::ApplyWarningColours()
{
    const TWarningColours Colours = WarningColours(palette());
    QPalette Warning = FObsoletedByLabel->palette();
    Warning.setColor(QPalette::Window, Colours.Background);
    Warning.setColor(QPalette::WindowText, Colours.Text);
    FObsoletedByLabel->setPalette(Warning);
    // A historic RFC's head line (its status) stands out as an obsoleted one's warning does.
    FHeadLabel->setAutoFillBackground(FHistoric);
    FHeadLabel->setPalette(FHistoric ? Warning : QPalette());
}

TRFCInformation::TRFCInformation(QWidget& Parent) : QObject(&Parent)
{
    FBar = new TRFCInfoBar(&Parent);
    FBar->setVisible(false);
    FViewRFCInformation = new QAction(QStringLiteral("RFC &Information"), this);
    FViewRFCInformation->setObjectName(QStringLiteral("ViewRFCInformation"));
    FViewRFCInformation->setCheckable(true);
    FViewRFCInformation->setChecked(true);
    connect(FViewRFCInformation, &QAction::toggled, this, [this] { UpdateVisibility(); });
}

QWidget* TRFCInformation::WithBarAbove(QWidget* Content)
{
    // The holder takes the bar's present parent, which must be read before the layout moves the
    // bar into the holder. The stretch of 1 further down gives spare height to Content.
    auto* Holder = new QWidget(FBar->parentWidget());
    Holder->setObjectName(QStringLiteral("RFCInfoHolder"));
    auto* Layout = new QVBoxLayout(Holder);
    Layout->setContentsMargins(0, 0, 0, 0);
    Layout->setSpacing(0);
    Layout->addWidget(FBar);
    Layout->addWidget(Content, 1);
    return Holder;
}

void TRFCInformation::AddViewItems(QMenu& Menu) const
{
    Menu.addAction(FViewRFCInformation);
}

void TRFCInformation::Restore(TSettings& Settings)
{
    FViewRFCInformation->setChecked(Settings.Get(CRFCInformationKey));
}

void TRFCInformation::Store(TSettings& Settings) const
{
    Settings.Set(CRFCInformationKey, FViewRFCInformation->isChecked());
}

void TRFCInformation::DocumentLoaded(const std::string& Path, const std::string& RFCDirectory)
{
    FIndex.reset();
    FDocumentFile = Path;
    FDocumentRFCDirectory = RFCDirectory;
    FDocumentIndex = GetRFCIndexCache().Find({FolderOf(Path), RFCDirectory});
    const std::optional<uint32_t> Number = RFCNumberOfFileName(std::filesystem::path(Path).filename().string());
    if (const TRFCIndexEntry* Entry = Number && FDocumentIndex ? FDocumentIndex->Find(*Number) : nullptr) {
        FBar->SetEntry(*Entry);
        FIndex = FDocumentIndex;
    } else if (Number && FDocumentIndex) {
        // An RFC newer than the index (or one it leaves out) says so.
        FBar->SetNotInIndex(*Number, FDocumentIndex->CreatedOn());
        // An RFC beyond the index's last entry: a newer index would have it.
        if (FDocumentIndex->Empty() || *Number > FDocumentIndex->Entries().back().Number)
            FBar->OfferIndexUpdate();
        FIndex = FDocumentIndex;
    } else {
        FBar->ClearEntry();
    }
    SetErrataLine({});
}

void TRFCInformation::SetErrataLine(const QString& Text)
{
    FHasErrata = !Text.isEmpty();
    FBar->SetErrataLine(Text);
    UpdateVisibility();
}

std::shared_ptr<const TRFCIndex> TRFCInformation::IndexFor(const std::string& File,
                                                           const std::string& RFCDirectory) const
{
    // Both values must match, as either can change which index is found. A null result is reused
    // too, so a document without an index is not searched for again.
    if (File == FDocumentFile && RFCDirectory == FDocumentRFCDirectory)
        return FDocumentIndex;
    return GetRFCIndexCache().Find({FolderOf(File), RFCDirectory});
}

std::optional<TReferenceTarget> TRFCInformation::ResolveSeries(const TReferenceTarget& Target, const std::string& File,
                                                                const std::string& RFCDirectory,
                                                                std::vector<uint32_t>& Others) const
{
    Others.clear();
    const std::shared_ptr<const TRFCIndex> Index = IndexFor(File, RFCDirectory);
    if (Target.Series == TDocumentSeries::dsThis || Target.Series == TDocumentSeries::dsRfc || Index == nullptr)
        return std::nullopt;
    std::vector<uint32_t> Members = Index->FindMembers({Target.Series, Target.Number});
    if (Members.empty())
        return std::nullopt;
    TReferenceTarget Resolved;
    Resolved.Series = TDocumentSeries::dsRfc;
    Resolved.Number = Members.front();
    Others.assign(Members.begin() + 1, Members.end());
    return Resolved;
}

void TRFCInformation::UpdateVisibility()
{
    FBar->setVisible((FIndex != nullptr || FHasErrata) && FViewRFCInformation->isChecked());
}
