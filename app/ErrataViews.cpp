/*
 * Shows the errata of the open RFC as a list with details in a side pane, badges in the contents
 * tree, tinted lines in the text and a count in the information bar. DocumentLoaded collects them
 * in FDocument.Located, Locate finds the section and lines of each, and Refill redraws all four
 * displays from that; ContentsRebuilt starts again at Locate, the Show rejected box and a palette
 * change at Refill. List rows carry an index into Located, so they are valid only until the next
 * document. A click on a row asks for a line through GoToLineRequested, and a click on a tinted
 * line, seen by the event filter, selects the erratum in the list.
 */
#include "app/ErrataViews.h"

#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QEvent>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSplitter>
#include <QTextBlock>
#include <QTimer>
#include <QToolTip>
#include <QTreeWidget>
#include <QVBoxLayout>

#include <algorithm>
#include <filesystem>
#include <map>

#include "app/ContentTreeViews.h"
#include "app/RFCInfoBars.h"
#include "controls/TextLinks.h"
#include "controls/XRichEdits.h"
#include "errata/ErrataFiles.h"
#include "platform/QtText.h"
#include "references/RfcFiles.h"
#include "rfcindex/RFCIndex.h"
#include "settings/Settings.h"

namespace {

// The tint's property on the view's extra selections, to tell them from others'.
constexpr int CErratumMarkProperty = QTextFormat::UserProperty + 0x2900;

// Lines shown above an erratum's place when the list goes to it: what leads up to it.
constexpr size_t CPlaceContextLines = 2;

// The list's columns.
enum TColumn { colId, colStatus, colType, colSection, colDate, colSubmitter, colCount };

// Errata texts are UTF-8 with CR LF line ends.
QString ErrataText(const std::string& Text)
{
    // The pairs are replaced before the single CRs; in the other order "a\r\nb" would get two line
    // ends, an empty line between a and b.
    QString Result = QString::fromUtf8(Text.data(), static_cast<qsizetype>(Text.size()));
    Result.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    Result.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return Result;
}

QString StatusText(TErratumStatus Status)
{
    // A string_view need not end with a null character, so the length is passed along.
    const std::string_view Text = ErratumStatusText(Status);
    return QString::fromLatin1(Text.data(), static_cast<qsizetype>(Text.size()));
}

QString TypeText(TErratumType Type)
{
    const std::string_view Text = ErratumTypeText(Type);
    return QString::fromLatin1(Text.data(), static_cast<qsizetype>(Text.size()));
}

bool IsDark(const QPalette& Palette)
{
    // Lightness runs from 0 to 255, and the background's lower half counts as dark.
    return Palette.color(QPalette::Base).lightness() < 128;
}

// A round badge with Count in it, in the colour of the most serious status.
QIcon BadgeIcon(size_t Count, const QColor& Colour, int Size)
{
    // Every badge has this size, twice as wide as high, however short its number is; the rest
    // stays transparent, and the titles beside the badges line up.
    QPixmap Pixmap(Size * 2, Size);
    Pixmap.fill(Qt::transparent);
    QPainter Painter(&Pixmap);
    Painter.setRenderHint(QPainter::Antialiasing);
    Painter.setPen(Qt::NoPen);
    Painter.setBrush(Colour);
    const QString Text = Count > 99 ? QStringLiteral("99+") : QString::number(Count);
    QFont Font = QApplication::font();
    Font.setPixelSize(std::max(8, Size * 3 / 4));
    Font.setBold(true);
    Painter.setFont(Font);
    // At least a circle, at most the pixmap. With Size 16, a digit 7 pixels wide needs 7 + 8 = 15
    // and gets 16, while a text of 26 needs 34 and is held to 32.
    const int Width = std::min(Size * 2, std::max(Size, QFontMetrics(Font).horizontalAdvance(Text) + Size / 2));
    // Half a pixel inside the pixmap, so that the smoothed edge is not cut off.
    const QRectF Round(0.5, 0.5, Width - 1.0, Size - 1.0);
    Painter.drawRoundedRect(Round, Size / 2.0, Size / 2.0);
    // White on the badge's strong colours reads on either background around it.
    Painter.setPen(Qt::white);
    Painter.drawText(Round, Qt::AlignCenter, Text);
    return QIcon(Pixmap);
}

} // namespace

// Zero counts are left out, and rejected errata stand apart in brackets: 3 verified, 1 reported
// and 2 rejected give "Errata: 3 verified, 1 reported (2 rejected)", 2 rejected alone "Errata: 2
// rejected". With no errata at all the text is empty.
QString ErrataCountText(const TErrataCounts& Counts)
{
    QStringList Parts;
    if (Counts.Verified > 0)
        Parts << QStringLiteral("%1 verified").arg(Counts.Verified);
    if (Counts.Held > 0)
        Parts << QStringLiteral("%1 held").arg(Counts.Held);
    if (Counts.Reported > 0)
        Parts << QStringLiteral("%1 reported").arg(Counts.Reported);
    QString Text = Parts.join(QStringLiteral(", "));
    if (Counts.Rejected > 0) {
        const QString Rejected = QStringLiteral("%1 rejected").arg(Counts.Rejected);
        Text = Text.isEmpty() ? Rejected : Text + QStringLiteral(" (") + Rejected + QStringLiteral(")");
    }
    return Text.isEmpty() ? QString() : QStringLiteral("Errata: ") + Text;
}

QString ErratumSectionText(const TLocatedErratum& Erratum, const TDocumentLines& Lines)
{
    if (Erratum.Section != nullptr && Erratum.Section->GetLine() < Lines.GetCount() &&
        !(Erratum.Section->GetLine() == 0 && Erratum.Section->GetTitle().empty()))
        return ToQString(Lines[Erratum.Section->GetLine()], Lines.GetEncoding()).simplified();
    const QString Field = ErrataText(Erratum.Erratum->Section).simplified();
    return Field.isEmpty() ? QStringLiteral("the whole document") : Field;
}

QString ErratumMarkText(const TLocatedErratum& Erratum, const TDocumentLines& Lines)
{
    return QStringLiteral("Erratum %1 (%2, %3): %4")
        .arg(Erratum.Erratum->Id)
        .arg(StatusText(Erratum.Erratum->Status), TypeText(Erratum.Erratum->Type),
             ErratumSectionText(Erratum, Lines));
}

// Each status has a mark as well as a colour, so that it can be told without seeing the colour.
// Dark picks lighter shades for a dark background.
TStatusLook StatusLook(TErratumStatus Status, bool Dark)
{
    switch (Status) {
    case TErratumStatus::esVerified:
        return {QStringLiteral("\u2714"), Dark ? QColor(0x6f, 0xd3, 0x7c) : QColor(0x1e, 0x7b, 0x34)};
    case TErratumStatus::esHeld:
        return {QStringLiteral("\u25C6"), Dark ? QColor(0xf0, 0xb4, 0x48) : QColor(0x9a, 0x5b, 0x00)};
    case TErratumStatus::esReported:
        return {QStringLiteral("\u25CF"), Dark ? QColor(0x7a, 0xb4, 0xff) : QColor(0x1f, 0x5f, 0xbf)};
    case TErratumStatus::esRejected:
        return {QStringLiteral("\u2716"), Dark ? QColor(0xa8, 0xa8, 0xa8) : QColor(0x70, 0x70, 0x70)};
    }
    return {};
}

QColor ErratumTint(TErratumStatus Status)
{
    // Amber for errata that stand, grey for rejected ones; a quarter opaque.
    return Status == TErratumStatus::esRejected ? QColor(0x90, 0x90, 0x90, 64) : QColor(0xff, 0xb0, 0x00, 72);
}

TErrataPane::TErrataPane(QWidget* Parent) : QWidget(Parent)
{
    setObjectName(QStringLiteral("ErrataPane"));
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(4, 4, 4, 4);
    Layout->setSpacing(4);
    FShowRejected = new QCheckBox(QStringLiteral("Show &rejected"), this);
    FShowRejected->setObjectName(QStringLiteral("ErrataShowRejected"));
    Layout->addWidget(FShowRejected);

    auto* Split = new QSplitter(Qt::Vertical, this);
    Split->setObjectName(QStringLiteral("ErrataSplit"));
    // Neither part can be dragged down to nothing.
    Split->setChildrenCollapsible(false);
    FList = new QTreeWidget(Split);
    FList->setObjectName(QStringLiteral("ErrataList"));
    FList->setColumnCount(colCount);
    FList->setHeaderLabels({QStringLiteral("Id"), QStringLiteral("Status"), QStringLiteral("Type"),
                            QStringLiteral("Section"), QStringLiteral("Date"), QStringLiteral("Submitter")});
    FList->setRootIsDecorated(false);
    FList->setUniformRowHeights(true);
    FList->setSelectionMode(QAbstractItemView::SingleSelection);
    FList->setEditTriggers(QAbstractItemView::NoEditTriggers);
    FList->header()->setStretchLastSection(true);
    // Room for several rows before the texts take the rest.
    FList->setMinimumHeight(FList->fontMetrics().height() * 9);

    auto* Details = new QWidget(Split);
    auto* DetailsLayout = new QVBoxLayout(Details);
    DetailsLayout->setContentsMargins(0, 0, 0, 0);
    DetailsLayout->setSpacing(2);
    FHeading = new QLabel(Details);
    FHeading->setObjectName(QStringLiteral("ErrataHeading"));
    FHeading->setWordWrap(true);
    // Heading texts come from the errata data; as plain text, a "<" in them is shown and not read
    // as markup.
    FHeading->setTextFormat(Qt::PlainText);
    DetailsLayout->addWidget(FHeading);
    const auto AddText = [Details, DetailsLayout](const char* Caption, const char* Name) {
        auto* Label = new QLabel(QString::fromLatin1(Caption), Details);
        DetailsLayout->addWidget(Label);
        auto* Text = new QPlainTextEdit(Details);
        Text->setObjectName(QString::fromLatin1(Name));
        Text->setReadOnly(true);
        // Quoted RFC text may hold diagrams and tables whose columns would break if lines were
        // wrapped. Notes get wrapping back below.
        Text->setLineWrapMode(QPlainTextEdit::NoWrap);
        Label->setBuddy(Text);
        DetailsLayout->addWidget(Text, 1);
        return Text;
    };
    FOriginal = AddText("Original text:", "ErrataOriginal");
    FCorrected = AddText("Corrected text:", "ErrataCorrected");
    FNotes = AddText("Notes:", "ErrataNotes");
    FNotes->setLineWrapMode(QPlainTextEdit::WidgetWidth);
    Split->addWidget(FList);
    Split->addWidget(Details);
    // The indexes follow the two addWidget calls above: 0 is the list, 1 the details, which get
    // three parts of the spare height to the list's one.
    Split->setStretchFactor(0, 1);
    Split->setStretchFactor(1, 3);
    Layout->addWidget(Split, 1);
}

void TErrataPane::changeEvent(QEvent* Event)
{
    QWidget::changeEvent(Event);
    // The callback is unset until TErrataView installs it, and a palette change can come before
    // that.
    if (Event->type() == QEvent::PaletteChange && OnPaletteChange)
        OnPaletteChange();
}

TErrataView::TErrataView(QWidget& Parent, TCustomXRichEdit& Text, TContentTreeView& Tree,
                         TRFCInformation& Information, const TTextLinks& Links)
    : QObject(&Parent), FText(Text), FTree(Tree), FInformation(Information), FLinks(Links)
{
    FPane = new TErrataPane(&Parent);
    FPane->setVisible(false);
    FViewErrata = new QAction(QStringLiteral("&Errata"), this);
    FViewErrata->setObjectName(QStringLiteral("ViewErrata"));
    FViewErrata->setCheckable(true);
    FViewErrata->setChecked(false);
    connect(FViewErrata, &QAction::toggled, this, [this](bool Checked) {
        FPane->setVisible(Checked);
        // A hidden pane's list is filled when it is shown.
        if (Checked && FListStale)
            FillList();
    });
    // Refilling everything is needed, not just the list: badges and tints leave out the same
    // errata through Listed.
    connect(FPane->ShowRejected(), &QCheckBox::toggled, this, [this] { Refill(); });
    connect(FPane->List(), &QTreeWidget::itemSelectionChanged, this, [this] { ShowChosen(); });
    connect(FPane->List(), &QTreeWidget::itemClicked, this, [this](QTreeWidgetItem* Item, int Column) {
        // The section is a link to its heading in the text; a click elsewhere goes to the erratum's place.
        const TLocatedErratum* Chosen = ChosenErratum();
        if (Chosen == nullptr || Item == nullptr)
            return;
        if (Column == colSection && Chosen->Section != nullptr && Chosen->Section->GetLine() > 0)
            emit GoToLineRequested(Chosen->Section->GetLine(), Chosen->Section->GetLine());
        else if (Chosen->Place)
            emit GoToLineRequested(Chosen->Place->First > CPlaceContextLines ? Chosen->Place->First - CPlaceContextLines : 0,
                       Chosen->Place->First);
    });
    // After every widget has taken the new palette.
    FPane->OnPaletteChange = [this] { QTimer::singleShot(0, this, [this] { Refill(); }); };
    connect(FInformation.Bar(), &TRFCInfoBar::OpenErrataRequested, this, [this] {
        // The pane has to be shown first, since the list of a hidden pane is empty and would have
        // no first row to choose.
        ShowPane();
        if (FPane->List()->currentItem() == nullptr && FPane->List()->topLevelItemCount() > 0)
            FPane->List()->setCurrentItem(FPane->List()->topLevelItem(0));
    });
    // A scroll area's mouse and tooltip events arrive at its viewport, not at the view itself.
    FText.viewport()->installEventFilter(this);
}

// The splitter takes both Content and the pane as its children; Content gets three parts of the
// spare width to the pane's one.
QWidget* TErrataView::WithPaneBeside(QWidget* Content)
{
    auto* Split = new QSplitter(Qt::Horizontal, FPane->parentWidget());
    Split->setObjectName(QStringLiteral("ErrataHolder"));
    Split->setChildrenCollapsible(false);
    Split->addWidget(Content);
    Split->addWidget(FPane);
    Split->setStretchFactor(0, 3);
    Split->setStretchFactor(1, 1);
    return Split;
}

void TErrataView::AddViewItems(QMenu& Menu) const
{
    Menu.addAction(FViewErrata);
}

void TErrataView::Restore(TSettings& Settings)
{
    // setChecked runs the connected slots only when the state changes: a stored true shows the
    // pane and fills its list, and a stored value equal to the present one does nothing.
    FViewErrata->setChecked(Settings.Get(CErrataPaneKey));
    FPane->ShowRejected()->setChecked(Settings.Get(CErrataShowRejectedKey));
}

void TErrataView::Store(TSettings& Settings) const
{
    Settings.Set(CErrataPaneKey, FViewErrata->isChecked());
    Settings.Set(CErrataShowRejectedKey, FPane->ShowRejected()->isChecked());
}

// Goes through the action, so that the menu's check mark, the pane's visibility and the filling of
// a stale list stay together. Does nothing when the pane is already shown.
void TErrataView::ShowPane()
{
    FViewErrata->setChecked(true);
}

// Only the address of Lines is kept, so it must live until the next call.
void TErrataView::DocumentLoaded(const std::string& Path, const std::string& RFCDirectory,
                                 const TDocumentLines& Lines)
{
    {
        // Nothing of the last document stays chosen.
        const QSignalBlocker Quiet(FPane->List());
        // Has to happen before Located is replaced. A row left selected would have its index read
        // against the new document's errata: the old third row would choose the new third erratum.
        FPane->List()->clear();
    }
    FDocument = {};
    // Set before Located gets its first entry, so code that holds a located erratum uses Lines
    // without checking it for null.
    FDocument.Lines = &Lines;
    const TErrataFile Found = GetErrataCache().Find({FolderOf(Path), RFCDirectory});
    if (Found.Fresh && !Found.Problem.empty())
        emit StatusMessage(QStringLiteral("The errata file %1 is ignored: %2")
                            .arg(PathToQString(Found.Path), QString::fromUtf8(Found.Problem.c_str())));
    const std::optional<uint32_t> Number = RFCNumberOfFileName(std::filesystem::path(Path).filename().string());
    // A file whose name gives no RFC number has no errata, even when an errata file was found.
    if (Found.Errata && Number) {
        // Located stores addresses of errata that come from this file, so FDocument holds on to it
        // together with them.
        FDocument.File = Found.Errata;
        for (const TErratum& Erratum : Found.Errata->ForRFC(*Number))
            FDocument.Located.push_back({&Erratum, nullptr, std::nullopt});
    }
    // Called even when nothing was found, as its Refill then clears the former document's badges,
    // tints and count.
    Locate();
}

// Located points to nodes of the contents tree, so the sections must be looked up again after the
// tree is rebuilt and before anything uses them.
void TErrataView::ContentsRebuilt()
{
    Locate();
}

void TErrataView::Locate()
{
    if (FDocument.Lines != nullptr && !FDocument.Located.empty()) {
        const TErrataLocator Locator(*FDocument.Lines, FTree);
        // Each entry is overwritten in its place with the result for the same erratum, so the
        // indexes held by the list rows keep their meaning.
        for (TLocatedErratum& Item : FDocument.Located)
            Item = Locator.Locate(*Item.Erratum);
    }
    Refill();
}

// The one rule for what is visible, shared by the list, the badges, the tints and ErrataAtLine, so
// that these agree with each other.
bool TErrataView::Listed(const TLocatedErratum& Erratum) const
{
    return Erratum.Erratum->Status != TErratumStatus::esRejected || FPane->ShowRejected()->isChecked();
}

void TErrataView::Refill()
{
    FillList();
    ShowBadges();
    ShowMarks();
    // Counts every erratum without asking Listed, so the information bar mentions rejected ones
    // even while they are hidden.
    TErrataCounts Counts;
    for (const TLocatedErratum& Item : FDocument.Located) {
        switch (Item.Erratum->Status) {
        case TErratumStatus::esVerified: ++Counts.Verified; break;
        case TErratumStatus::esHeld: ++Counts.Held; break;
        case TErratumStatus::esReported: ++Counts.Reported; break;
        case TErratumStatus::esRejected: ++Counts.Rejected; break;
        }
    }
    FInformation.SetErrataLine(ErrataCountText(Counts));
}

void TErrataView::FillList()
{
    QTreeWidget* List = FPane->List();
    // Laying out the status marks costs a font look-up: not for a pane nobody sees.
    FListStale = !FViewErrata->isChecked();
    // The list is emptied and marked stale, and the action's toggled slot fills it when the pane
    // is shown. ShowChosen is called by hand because the blocked signals do not do it.
    if (FListStale) {
        const QSignalBlocker Quiet(List);
        List->clear();
        ShowChosen();
        return;
    }
    // The chosen erratum stays chosen while it is listed.
    const int64_t Chosen = ChosenErratum() != nullptr ? static_cast<int64_t>(ChosenErratum()->Erratum->Id) : -1;
    // From here on the list's signals are held back, as clearing and choosing a row would each run
    // ShowChosen; it runs once at the end instead. The chosen id was read before, since no row is
    // selected after the clear, and -1 matches no erratum.
    const QSignalBlocker Quiet(List);
    List->clear();
    const QPalette Colours = FPane->palette();
    const bool Dark = IsDark(Colours);
    QFont LinkFont = List->font();
    LinkFont.setUnderline(true);
    QTreeWidgetItem* ChosenItem = nullptr;
    for (size_t I = 0; I < FDocument.Located.size(); ++I) {
        const TLocatedErratum& Item = FDocument.Located[I];
        if (!Listed(Item))
            continue;
        const TErratum& E = *Item.Erratum;
        auto* Row = new QTreeWidgetItem(List);
        // The index in Located, not the row number, as the two differ once an erratum is left out:
        // with entry 1 rejected and hidden, row 1 carries index 2.
        Row->setData(colId, Qt::UserRole, static_cast<qulonglong>(I));
        Row->setText(colId, QString::number(E.Id));
        const TStatusLook Look = StatusLook(E.Status, Dark);
        Row->setText(colStatus, Look.Mark + QLatin1Char(' ') + StatusText(E.Status));
        Row->setForeground(colStatus, Look.Colour);
        Row->setText(colType, TypeText(E.Type));
        Row->setText(colSection, ErrataText(E.Section).simplified());
        // Only an erratum with a section found gets the look of a link, matching the click
        // handler, which goes to a heading only for these.
        if (Item.Section != nullptr) {
            Row->setForeground(colSection, Colours.color(QPalette::Link));
            Row->setFont(colSection, LinkFont);
            Row->setToolTip(colSection, QStringLiteral("Go to ") + ErratumSectionText(Item, *FDocument.Lines));
        }
        Row->setText(colDate, ErrataText(E.SubmitDate));
        Row->setText(colSubmitter, ErrataText(E.SubmitterName));
        Row->setToolTip(colId, FDocument.Lines != nullptr ? ErratumMarkText(Item, *FDocument.Lines) : QString());
        if (Chosen == static_cast<int64_t>(E.Id))
            ChosenItem = Row;
    }
    // Stops before the last column, which stretches to fill the header: of columns 0 to 5, 0 to 4
    // are fitted.
    for (int Column = 0; Column + 1 < colCount; ++Column)
        List->resizeColumnToContents(Column);
    if (ChosenItem != nullptr)
        List->setCurrentItem(ChosenItem);
    ShowChosen();
}

// Null when no row is selected or the row's index is beyond Located. The pointer goes into that
// vector, so do not keep it across a change of document.
const TLocatedErratum* TErrataView::ChosenErratum() const
{
    const QList<QTreeWidgetItem*> Selected = FPane->List()->selectedItems();
    if (Selected.isEmpty())
        return nullptr;
    const size_t Index = Selected.constFirst()->data(colId, Qt::UserRole).toULongLong();
    return Index < FDocument.Located.size() ? &FDocument.Located[Index] : nullptr;
}

void TErrataView::ShowChosen()
{
    const TLocatedErratum* Chosen = ChosenErratum();
    // The texts quote the document: its font, with its zoom.
    for (QPlainTextEdit* Edit : {FPane->Original(), FPane->Corrected()})
        Edit->setFont(FText.font());
    if (Chosen == nullptr) {
        FPane->Heading()->clear();
        FPane->Original()->clear();
        FPane->Corrected()->clear();
        FPane->Notes()->clear();
        return;
    }
    const TErratum& E = *Chosen->Erratum;
    QString Heading = ErratumMarkText(*Chosen, *FDocument.Lines);
    if (!E.VerifierName.empty())
        Heading += QStringLiteral("\nVerifier: ") + ErrataText(E.VerifierName);
    // An erratum without a place has no tint in the text either, and the heading tells why.
    if (!Chosen->Place)
        Heading += QStringLiteral("\nThe original text is not found in the section.");
    FPane->Heading()->setText(Heading);
    FPane->Original()->setPlainText(ErrataText(E.OrigText));
    FPane->Corrected()->setPlainText(ErrataText(E.CorrectText));
    FPane->Notes()->setPlainText(ErrataText(E.Notes));
}

void TErrataView::ShowBadges()
{
    // The listed errata of each section node, also counted at the nodes
    // above it, so that a closed branch shows what it holds.
    std::map<const TContentsNode*, std::vector<const TLocatedErratum*>> BySection;
    std::map<const TContentsNode*, const TContentsNode*> Parents;
    std::vector<const TContentsNode*> Path;
    // Nodes come parent first, with Depth the number of nodes above. Cutting Path to Depth leaves
    // just the ancestors: after 1 and 1.1, the node 1.2 at depth 1 cuts Path to 1, which becomes
    // its parent.
    ForEachContentsNode(FTree, [&](TContentsNode& Node, size_t Depth) {
        Path.resize(Depth);
        Parents[&Node] = Path.empty() ? nullptr : Path.back();
        Path.push_back(&Node);
    });
    // Climbs from the section to the root, so an erratum in 3.2.1 is counted at 3.2.1, 3.2 and 3.
    // An erratum without a section gets no badge.
    for (const TLocatedErratum& Item : FDocument.Located)
        if (Item.Section != nullptr && Listed(Item))
            for (const TContentsNode* Node = Item.Section; Node != nullptr; Node = Parents[Node])
                BySection[Node].push_back(&Item);
    // The badge follows the tree's font but never gets lower than 12 pixels, to keep its number
    // readable.
    const int Size = std::max(12, FTree.fontMetrics().height() - 2);
    FTree.setIconSize(QSize(Size * 2, Size));
    // While any node has a badge, the others keep its room free, so that the titles stay in line.
    QPixmap Empty(Size * 2, Size);
    Empty.fill(Qt::transparent);
    const QIcon Blank = BySection.empty() ? QIcon() : QIcon(Empty);
    ForEachContentsNode(FTree, [&](TContentsNode& Node, size_t) {
        QTreeWidgetItem* Item = TContentTreeView::ItemOf(Node);
        const auto Found = BySection.find(&Node);
        if (Found == BySection.end()) {
            // A node with no icon that needs none is left alone. One that had a badge loses it
            // here, as Blank is a null icon when no badge is left.
            if (!Item->icon(0).isNull() || !Blank.isNull())
                Item->setIcon(0, Blank);
            if (!Item->toolTip(0).isEmpty())
                Item->setToolTip(0, QString());
            return;
        }
        // Starts at the weakest status and takes the smallest, which relies on the enum running
        // from the most serious to the least; keep that order when adding a status.
        TErratumStatus Strongest = TErratumStatus::esRejected;
        QStringList Tips;
        for (const TLocatedErratum* Erratum : Found->second) {
            Strongest = std::min(Strongest, Erratum->Erratum->Status);
            Tips << ErratumMarkText(*Erratum, *FDocument.Lines);
        }
        // The light theme's colours are used in both themes, since the number on the badge is
        // white and needs a dark ground.
        Item->setIcon(0, BadgeIcon(Found->second.size(), StatusLook(Strongest, false).Colour, Size));
        Item->setToolTip(0, Tips.join(QLatin1Char('\n')));
    });
}

void TErrataView::ShowMarks()
{
    // The view has one list of extra selections for everyone. Only those with the errata property
    // are taken out and made again; the others are handed back as they were.
    QList<QTextEdit::ExtraSelection> Selections = FText.extraSelections();
    Selections.erase(std::remove_if(Selections.begin(), Selections.end(),
                                    [](const QTextEdit::ExtraSelection& S) {
                                        return S.format.hasProperty(CErratumMarkProperty);
                                    }),
                     Selections.end());
    const int Blocks = FText.document()->blockCount();
    for (const TLocatedErratum& Item : FDocument.Located) {
        // A place past the document's end has no block to tint, so the erratum keeps its row in
        // the list but gets no mark.
        if (!Item.Place || !Listed(Item) || static_cast<int>(Item.Place->Last) >= Blocks)
            continue;
        QTextEdit::ExtraSelection Mark;
        Mark.cursor = QTextCursor(FText.document()->findBlockByNumber(static_cast<int>(Item.Place->First)));
        const QTextBlock Last = FText.document()->findBlockByNumber(static_cast<int>(Item.Place->Last));
        // Up to the next line's start, so that the tint runs the last line's whole width too.
        const bool HasNext = Last.next().isValid();
        // A block's length includes its separator. A last line of 5 characters at position 100 has
        // length 6, and 106 is the next line's start; in the document's final block 106 would lie
        // past the end, so it stops at 105.
        Mark.cursor.setPosition(Last.position() + Last.length() - (HasNext ? 0 : 1), QTextCursor::KeepAnchor);
        Mark.format.setBackground(ErratumTint(Item.Erratum->Status));
        Mark.format.setProperty(QTextFormat::FullWidthSelection, true);
        Mark.format.setProperty(CErratumMarkProperty, static_cast<qulonglong>(Item.Erratum->Id));
        // Prepended, so that the selections set by others come after the tints in the list.
        Selections.prepend(Mark);
    }
    FText.setExtraSelections(Selections);
}

std::vector<const TLocatedErratum*> TErrataView::ErrataAtLine(size_t Line) const
{
    std::vector<const TLocatedErratum*> Found;
    for (const TLocatedErratum& Item : FDocument.Located)
        if (Item.Place && Listed(Item) && Item.Place->First <= Line && Line <= Item.Place->Last)
            Found.push_back(&Item);
    return Found;
}

void TErrataView::OpenErratum(uint32_t Id)
{
    const auto Found = std::find_if(FDocument.Located.begin(), FDocument.Located.end(),
                                    [Id](const TLocatedErratum& Item) { return Item.Erratum->Id == Id; });
    if (Found == FDocument.Located.end())
        return;
    // Checking the box runs Refill, which lists the rejected erratum. Found stays valid through
    // it, because Refill reads Located without changing it.
    if (!Listed(*Found))
        FPane->ShowRejected()->setChecked(true);
    // Before the search for the row, as a hidden pane's list is empty until this fills it.
    ShowPane();
    const size_t Index = static_cast<size_t>(Found - FDocument.Located.begin());
    QTreeWidget* List = FPane->List();
    for (int I = 0; I < List->topLevelItemCount(); ++I) {
        QTreeWidgetItem* Row = List->topLevelItem(I);
        if (Row->data(colId, Qt::UserRole).toULongLong() == Index) {
            // The selection change runs ShowChosen, which fills the details.
            List->setCurrentItem(Row);
            List->scrollToItem(Row);
            break;
        }
    }
}

// cursorForPosition gives the nearest character even for a point in the empty space below the
// text, so the point's height is checked against that character's line, with one pixel of leeway,
// and a miss gives no line.
std::optional<size_t> TErrataView::LineAt(QPoint Pos) const
{
    const QTextCursor Cursor = FText.cursorForPosition(Pos);
    const QRect Rect = FText.cursorRect(Cursor);
    if (Pos.y() < Rect.top() - 1 || Pos.y() > Rect.bottom() + 1)
        return std::nullopt;
    return static_cast<size_t>(Cursor.blockNumber());
}

bool TErrataView::eventFilter(QObject* Watched, QEvent* Event)
{
    if (Watched != FText.viewport() || FDocument.Located.empty())
        return QObject::eventFilter(Watched, Event);
    switch (Event->type()) {
    case QEvent::ToolTip: {
        const auto* Help = static_cast<QHelpEvent*>(Event);
        const std::optional<size_t> Line = LineAt(Help->pos());
        const std::vector<const TLocatedErratum*> Found =
            Line ? ErrataAtLine(*Line) : std::vector<const TLocatedErratum*>();
        // Without errata here the event goes on to the view, which may have a tooltip of its own.
        if (Found.empty())
            break;
        QStringList Tips;
        for (const TLocatedErratum* Item : Found)
            Tips << ErratumMarkText(*Item, *FDocument.Lines);
        QToolTip::showText(Help->globalPos(), Tips.join(QLatin1Char('\n')), FText.viewport());
        return true;
    }
    case QEvent::MouseButtonPress: {
        const auto* Mouse = static_cast<QMouseEvent*>(Event);
        // Only a plain left press is remembered; one with another button or a modifier key drops
        // the former one, so its release cannot count as a click.
        FPressPos.reset();
        if (Mouse->button() == Qt::LeftButton && Mouse->modifiers() == Qt::NoModifier)
            FPressPos = Mouse->position().toPoint();
        break;
    }
    case QEvent::MouseButtonRelease: {
        const auto* Mouse = static_cast<QMouseEvent*>(Event);
        // Taken out and reset at once, so that one press serves one release.
        const std::optional<QPoint> Press = FPressPos;
        FPressPos.reset();
        const QPoint Pos = Mouse->position().toPoint();
        // A move as long as the drag distance means selecting text: with a distance of 10, 6
        // across and 4 down are enough. A click on a link is left to the link.
        if (Mouse->button() != Qt::LeftButton || !Press ||
            (Pos - *Press).manhattanLength() >= QApplication::startDragDistance() || FLinks.LinkAtPoint(Pos).has_value())
            break;
        const std::optional<size_t> Line = LineAt(Pos);
        const std::vector<const TLocatedErratum*> Found =
            Line ? ErrataAtLine(*Line) : std::vector<const TLocatedErratum*>();
        if (Found.empty())
            break;
        // After the view has handled the release (the caret placed).
        const uint32_t Id = Found.front()->Erratum->Id;
        // The id is captured and not the pointer, because another document may be loaded before
        // the timer fires; OpenErratum looks it up again and does nothing when it is gone.
        QTimer::singleShot(0, this, [this, Id] { OpenErratum(Id); });
        break;
    }
    default: break;
    }
    // Presses and releases go on to the view too, so caret and selection work as usual.
    return QObject::eventFilter(Watched, Event);
}
