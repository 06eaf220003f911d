/*
 * Shows a small popup that tells what a link leads to, before it is followed. A hovered link is
 * remembered and a timer started; when the timer fires with the same link still hovered, ShowFor
 * builds the content and places the popup, while the menu command does so at once for the link at
 * the caret. ContentFor picks the source by the kind of target: a reference entry, a section of
 * this document, another RFC with its index entry and file, or a series in the index. Input to the
 * view, scrolling or a move to another link hides the popup and cancels the wait.
 */
#include "app/LinkPreviews.h"

#include <QAction>
#include <QApplication>
#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QScreen>
#include <QVBoxLayout>

#include "app/ContentTreeViews.h"
#include "app/ReferenceNavigation.h"
#include "controls/TextLinks.h"
#include "controls/XRichEdits.h"
#include "document/ContentsSync.h"
#include "document/SectionPreviews.h"
#include "platform/Exceptions.h"
#include "platform/QtErrors.h"
#include "platform/QtText.h"
#include "references/RfcFiles.h"
#include "rfcindex/RFCIndex.h"
#include "rfcindex/RFCIndexFiles.h"

namespace {

// The most lines a reference entry or a list of a series shows.
constexpr qsizetype CEntryLines = 8;

QString Ansi(const std::string& Text)
{
    return ToQString(Text);
}

QString DocList(const std::vector<TDocNumber>& Docs)
{
    QStringList Names;
    for (const TDocNumber& Doc : Docs)
        Names << Ansi(DocNumberText(Doc));
    return Names.join(QStringLiteral(", "));
}

// "RFC 9112: HTTP/1.1", with the status when WithStatus.
QString EntryCaption(const TRFCIndexEntry& Entry, bool WithStatus)
{
    QString Caption = QStringLiteral("RFC %1: %2").arg(Entry.Number).arg(Ansi(Entry.Title));
    if (WithStatus && !Entry.Status.empty())
        Caption += QStringLiteral(" (%1)").arg(Ansi(Entry.Status));
    return Caption;
}

// The lines of an index entry below its caption.
QStringList EntryLines(const TRFCIndexEntry& Entry)
{
    QStringList Lines;
    // Authors and date share one line, and the comma appears only when both are there: "A. Writer,
    // June 2022", but "A. Writer" alone without a date.
    if (!Entry.Authors.empty() || !Entry.Date.empty())
        Lines << (Ansi(Entry.Authors) + (Entry.Authors.empty() || Entry.Date.empty() ? QString() : QStringLiteral(", ")) +
                  Ansi(Entry.Date));
    if (!Entry.Status.empty())
        Lines << QStringLiteral("Status: ") + Ansi(Entry.Status);
    // The order here is the order shown; a relation with an empty list leaves no line.
    const std::pair<const char*, const std::vector<TDocNumber>*> Lists[] = {
        {"Obsoletes", &Entry.Obsoletes}, {"Obsoleted by", &Entry.ObsoletedBy}, {"Updates", &Entry.Updates},
        {"Updated by", &Entry.UpdatedBy}, {"Also", &Entry.Also}};
    for (const auto& [Name, List] : Lists)
        if (!List->empty())
            Lines << QString::fromUtf8(Name) + QStringLiteral(": ") + DocList(*List);
    return Lines;
}

// Depends on the order of the folder list: the document's folder first, the RFC directory second.
// An empty second entry counts as no directory being set.
QString Folders(const std::vector<std::string>& Folders)
{
    return Folders.size() > 1 && !Folders[1].empty() ? QStringLiteral("the document's folder or the RFC directory")
                                                      : QStringLiteral("the document's folder");
}

} // namespace

QString TPreviewContent::PlainText() const
{
    QStringList All{Caption};
    All += Lines;
    return All.join(QLatin1Char('\n'));
}

TLinkPreviewPopup::TLinkPreviewPopup(QWidget* Parent) : QFrame(Parent, Qt::ToolTip | Qt::FramelessWindowHint)
{
    setObjectName(QStringLiteral("LinkPreview"));
    // The popup must not take the focus: the view would get a FocusOut, on which TLinkPreviews
    // hides the popup again.
    setAttribute(Qt::WA_ShowWithoutActivating);
    setFocusPolicy(Qt::NoFocus);
    setFrameShape(QFrame::Box);
    setAutoFillBackground(true);
    setForegroundRole(QPalette::ToolTipText);
    setBackgroundRole(QPalette::ToolTipBase);
    FLabel = new QLabel(this);
    FLabel->setObjectName(QStringLiteral("LinkPreviewText"));
    FLabel->setTextFormat(Qt::RichText);
    FLabel->setForegroundRole(QPalette::ToolTipText);
    auto* Layout = new QVBoxLayout(this);
    Layout->setContentsMargins(8, 6, 8, 6);
    Layout->addWidget(FLabel);
}

void TLinkPreviewPopup::ShowContent(const TPreviewContent& Content, QPoint Global, const QFont& TextFont)
{
    FContent = Content;
    // The label reads rich text, so titles and document lines are escaped; otherwise a "<" or "&"
    // in them would be taken as markup.
    QString Html = QStringLiteral("<b>%1</b>").arg(Content.Caption.toHtmlEscaped());
    if (!Content.Lines.isEmpty()) {
        // The preformatted block keeps line breaks and runs of spaces, and with the text view's
        // font the columns of a plain text document stay aligned.
        Html += QStringLiteral("<pre style=\"font-family: '%1'; margin: 4px 0 0 0;\">").arg(TextFont.family().toHtmlEscaped());
        Html += Content.Lines.join(QLatin1Char('\n')).toHtmlEscaped();
        Html += QStringLiteral("</pre>");
    }
    FLabel->setText(Html);
    // Must come before the placing, which uses the new width and height.
    adjustSize();
    QPoint Place = Global;
    if (const QScreen* Screen = QApplication::screenAt(Global)) {
        const QRect Available = Screen->availableGeometry();
        // Moves the popup left until it fits: with the screen's right edge at 1919 and a width of
        // 400, a link at 1700 gives 1519. A popup wider than the screen starts at the left edge,
        // so the beginning of its lines stays readable.
        Place.setX(std::max(Available.left(), std::min(Place.x(), Available.right() - width())));
        // Without room below, the popup goes above the link. With the bottom at 1079, Global at
        // 1000 and a height of 150 it lands at 826; the extra 24 leaves a gap for the link's own
        // line. The top of the screen is the limit.
        if (Place.y() + height() > Available.bottom())
            Place.setY(std::max(Available.top(), Global.y() - height() - 24));
    }
    move(Place);
    show();
}

TLinkPreviews::TLinkPreviews(QWidget& Window, TXRichEdit& View, const TContentTreeView& Tree,
                             const TDocumentLines& Lines, const TReferenceNavigation& Navigation,
                             std::function<std::vector<std::string>()> Folders)
    : QObject(&Window), FWindow(Window), FView(View), FTree(Tree), FLines(Lines), FNavigation(Navigation),
      FFolders(std::move(Folders))
{
    FDelay.setSingleShot(true);
    FDelay.setInterval(CPreviewDelayMilliseconds);
    connect(&FDelay, &QTimer::timeout, this, [this] {
        // The pointer may have moved on during the delay, so the preview appears only if the link
        // waited for is still the hovered one.
        if (FPending && FNavigation.Links().HoveredLink() == FPending)
            RunGuarded(&FWindow, TMessageBoxFunc(), [this] { ShowFor(*FPending, false); });
    });
    FAction = new QAction(QStringLiteral("&Preview Link"), this);
    FAction->setObjectName(QStringLiteral("GoPreviewLink"));
    FAction->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    connect(FAction, &QAction::triggered, this, [this] { RunGuarded(&FWindow, TMessageBoxFunc(), [this] { PreviewAtCaret(); }); });
    // Both are watched because keys and focus changes go to the view itself, while mouse and wheel
    // events go to its viewport.
    FView.installEventFilter(this);
    FView.viewport()->installEventFilter(this);
    connect(&View, &QPlainTextEdit::updateRequest, this, [this](const QRect&, int Dy) {
        // A Dy other than 0 means the text scrolled, and the popup, placed in screen coordinates,
        // would stay behind. Plain repaints, such as those of a blinking caret, come with 0 and
        // leave it up.
        if (Dy != 0)
            Hide();
    });
}

void TLinkPreviews::AddGoItem(QMenu& Menu) const
{
    Menu.addAction(FAction);
}

bool TLinkPreviews::IsShown() const
{
    return FPopup != nullptr && FPopup->isVisible();
}

// Cancels a preview still waiting as well as one on show; the popup itself is kept for the next
// use.
void TLinkPreviews::Hide()
{
    FDelay.stop();
    FPending.reset();
    if (FPopup != nullptr)
        FPopup->hide();
}

bool TLinkPreviews::eventFilter(QObject*, QEvent* Event)
{
    switch (Event->type()) {
    case QEvent::KeyPress:
    case QEvent::MouseButtonPress:
    case QEvent::Wheel:
    case QEvent::Leave:
    case QEvent::FocusOut:
    case QEvent::Hide:
        // A waiting preview counts too: a key pressed during the delay must stop the popup from
        // appearing over the typing.
        if (IsShown() || FDelay.isActive())
            Hide();
        break;
    default:
        break;
    }
    // Only observes; the view still gets each event.
    return false;
}

void TLinkPreviews::LinkHovered(std::optional<size_t> Index)
{
    // Comes first, so that moving from one link to the next restarts the full delay and an empty
    // Index just takes the preview away.
    Hide();
    if (!Index)
        return;
    FPending = Index;
    FDelay.start();
}

void TLinkPreviews::PreviewAtCaret()
{
    if (const std::optional<size_t> Index = FNavigation.Links().LinkAtCaret())
        ShowFor(*Index, true);
}

void TLinkPreviews::ShowFor(size_t Index, bool AtCaret)
{
    const std::vector<TReference>& References = FNavigation.References();
    const std::vector<TTextRange>& Ranges = FNavigation.Links().Links();
    // The same index is used in two lists, the targets and their places in the view, so it must
    // lie within both.
    if (Index >= References.size() || Index >= Ranges.size())
        return;
    // Made before the popup is touched, so an exception here leaves the popup as it was.
    const TPreviewContent Content = ContentFor(References[Index].Target);
    TXRichEdit& View = FView;
    // Below the link's line, from its start (or from the caret).
    QTextCursor Cursor(View.document());
    // For the command the popup belongs at the caret, which in a link broken over two lines may be
    // on the second.
    Cursor.setPosition(AtCaret ? View.Selection().Start : Ranges[Index].Start);
    const QRect Line = View.cursorRect(Cursor);
    const QPoint Global = View.viewport()->mapToGlobal(QPoint(Line.left(), Line.bottom() + 4));
    if (FPopup == nullptr)
        FPopup = new TLinkPreviewPopup(&FWindow);
    // A window of its own takes the window's colours (light or dark) only when given them.
    FPopup->setPalette(FWindow.palette());
    FPopup->ShowContent(Content, Global, View.font());
}

TPreviewContent TLinkPreviews::ContentFor(const TReferenceTarget& Target) const
{
    // Tested before the series, so a target with a tag shows its reference entry whatever series
    // it names.
    if (!Target.Tag.empty())
        return CitationEntry(Target);
    switch (Target.Series) {
    case TDocumentSeries::dsThis:
        if (!Target.Section.empty())
            return SectionOfThisDocument(Target.Section);
        return {QStringLiteral("This document"), {}, false};
    case TDocumentSeries::dsRfc:
        return OtherRfc(Target);
    default:
        return Series(Target);
    }
}

TPreviewContent TLinkPreviews::CitationEntry(const TReferenceTarget& Target) const
{
    const TDocumentLines& Lines = FLines;
    TPreviewContent Content;
    Content.Caption = QStringLiteral("[%1]").arg(ToQString(Target.Tag, Lines.GetEncoding()));
    // An entry line at or past the end stands for a citation without an entry.
    if (Target.EntryLine >= Lines.GetCount()) {
        Content.Caption += QStringLiteral(": no reference entry in this document");
        Content.Missing = true;
        return Content;
    }
    // The entry: its lines up to the next blank line.
    for (size_t I = Target.EntryLine; I < Lines.GetCount() && Content.Lines.size() < CEntryLines && !IsBlankLine(Lines[I]); ++I)
        Content.Lines << ToQString(Lines[I], Lines.GetEncoding());
    return Content;
}

TPreviewContent TLinkPreviews::SectionOfThisDocument(const std::string& Section) const
{
    TPreviewContent Content;
    const TContentTreeView& Tree = FTree;
    const TContentsNode* Node = FindSectionByPath(Tree, Section);
    const std::optional<size_t> Heading = Node != nullptr ? NodeHeadingLine(Tree, *Node) : std::nullopt;
    const TDocumentLines& Lines = FLines;
    // A section can fail in three ways, all told alike: no node for its path, a node without a
    // heading line, or a line beyond the document's end.
    if (!Heading || *Heading >= Lines.GetCount()) {
        Content.Caption = QStringLiteral("Section %1 is not in this document").arg(Ansi(Section));
        Content.Missing = true;
        return Content;
    }
    const std::string& Line = Lines[*Heading];
    // Cuts the indent, so "   3.2  Names" becomes "3.2  Names". For a line of spaces the search
    // gives npos, which min turns into the line's size, and the caption is empty where substr
    // would otherwise throw.
    Content.Caption = ToQString(std::string_view(Line).substr(std::min(Line.find_first_not_of(' '), Line.size())), Lines.GetEncoding());
    for (const std::string& Text : LinesAfter(Lines.Lines(), *Heading))
        Content.Lines << ToQString(Text, Lines.GetEncoding());
    return Content;
}

TPreviewContent TLinkPreviews::OtherRfc(const TReferenceTarget& Target) const
{
    TPreviewContent Content;
    const std::vector<std::string> Where = FFolders();
    const std::shared_ptr<const TRFCIndex> Index = GetRFCIndexCache().Find(Where);
    // Entry points into the index, so Index has to be held for as long as Entry is used.
    const TRFCIndexEntry* Entry = Index != nullptr ? Index->Find(Target.Number) : nullptr;
    const std::string Name = RfcFileName(Target.Number);
    // A link to the whole RFC is answered from the index alone; the file is only looked for, not
    // read.
    if (Target.Section.empty()) {
        if (Entry != nullptr) {
            Content.Caption = EntryCaption(*Entry, false);
            Content.Lines = EntryLines(*Entry);
        } else {
            Content.Caption = QStringLiteral("RFC %1").arg(Target.Number);
            Content.Lines << (Index != nullptr ? QStringLiteral("Not in the RFC index")
                                               : QStringLiteral("No RFC index in %1").arg(Folders(Where)));
        }
        if (FindFileInFolders(Where, Name).empty()) {
            Content.Lines << QStringLiteral("%1 is not in %2").arg(Ansi(Name), Folders(Where));
            // A missing file alone does not count as Missing, since the index entry still tells
            // what the RFC is. Only when both are lacking is there nothing to show.
            Content.Missing = Entry == nullptr;
        }
        return Content;
    }
    // The caption carries the status here, because the lines below are the section's text and not
    // the entry's details.
    Content.Caption = Entry != nullptr ? EntryCaption(*Entry, true)
                                       : QStringLiteral("RFC %1 (%2)")
                                             .arg(Target.Number)
                                             .arg(Index != nullptr ? QStringLiteral("not in the RFC index") : QStringLiteral("no RFC index"));
    // Put ahead of the section's text, and kept even when the file or the section turns out to be
    // missing.
    if (Entry != nullptr && !Entry->ObsoletedBy.empty())
        Content.Lines << QStringLiteral("Obsoleted by ") + DocList(Entry->ObsoletedBy);
    const std::string File = FindFileInFolders(Where, Name);
    if (File.empty()) {
        Content.Lines << QStringLiteral("%1 is not in %2").arg(Ansi(Name), Folders(Where));
        Content.Missing = true;
        return Content;
    }
    TSectionPreview Section;
    try {
        Section = PreviewSectionOfFile(File, Target.Section);
    } catch (const Exception& Error) {
        // A file that cannot be read becomes a line of the preview; passed on, the error would
        // reach the guard around ShowFor and no popup would appear.
        Content.Lines << QString::fromUtf8(Error.what());
        Content.Missing = true;
        return Content;
    }
    if (!Section.Found) {
        Content.Lines << QStringLiteral("Section %1 is not in %2").arg(Ansi(Target.Section), Ansi(Name));
        Content.Missing = true;
        return Content;
    }
    // Decoded with the encoding found for that file, which may differ from that of the document on
    // show.
    Content.Lines << ToQString(Section.Heading, Section.Encoding);
    for (const std::string& Line : Section.Lines)
        Content.Lines << ToQString(Line, Section.Encoding);
    return Content;
}

TPreviewContent TLinkPreviews::Series(const TReferenceTarget& Target) const
{
    TPreviewContent Content;
    const TDocNumber Doc{Target.Series, Target.Number};
    Content.Caption = Ansi(DocNumberText(Doc));
    const std::vector<std::string> Where = FFolders();
    const std::shared_ptr<const TRFCIndex> Index = GetRFCIndexCache().Find(Where);
    // Without an index there is no way to tell which RFCs belong to the series, so this differs
    // from the case below, where the index is there but names none.
    if (Index == nullptr) {
        Content.Lines << QStringLiteral("No RFC index in %1").arg(Folders(Where));
        Content.Missing = true;
        return Content;
    }
    const std::vector<uint32_t> Members = Index->FindMembers(Doc);
    if (Members.empty()) {
        Content.Lines << QStringLiteral("The RFC index names no RFC for it");
        Content.Missing = true;
        return Content;
    }
    for (const uint32_t Number : Members) {
        // Checked before adding, so exactly CEntryLines members show without a closing line. With
        // 11 members the first 8 are listed, then "and 3 more".
        if (Content.Lines.size() >= CEntryLines) {
            Content.Lines << QStringLiteral("and %1 more").arg(static_cast<qsizetype>(Members.size()) - CEntryLines);
            break;
        }
        const TRFCIndexEntry* Entry = Index->Find(Number);
        // A member may have no entry of its own in the index; its number is shown then.
        Content.Lines << (Entry != nullptr ? EntryCaption(*Entry, false) : QStringLiteral("RFC %1").arg(Number));
    }
    return Content;
}
