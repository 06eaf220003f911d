#include "controls/XRichEdits.h"

#include <QAbstractTextDocumentLayout>
#include <QKeyEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>

#include <algorithm>

#include "platform/QtErrors.h"
#include "platform/QtText.h"

namespace {

// Interaction of the view outside edit brackets: select and move the caret
// with mouse and keyboard, never type.
constexpr Qt::TextInteractionFlags CReadOnlyInteraction =
    Qt::TextSelectableByMouse | Qt::TextSelectableByKeyboard;

// Text mode bits: rich or plain text, multi- or single-level undo, multiple or single code page.
constexpr int CModePlainText = 1;
constexpr int CModeRichText = 2;
constexpr int CModeSingleLevelUndo = 4;
constexpr int CModeMultiLevelUndo = 8;
constexpr int CModeSingleCodePage = 16;
constexpr int CModeMultiCodePage = 32;

bool IsWordChar(QChar C)
{
    return C.isLetterOrNumber();
}

// The first match of Text in Line at or after From, or -1.
qsizetype FindInLine(const QString& Line, const QString& Text, qsizetype From, TFindOptions Options)
{
    const Qt::CaseSensitivity Case = Options.MatchCase ? Qt::CaseSensitive : Qt::CaseInsensitive;
    while (From <= Line.size()) {
        const qsizetype Index = Line.indexOf(Text, From, Case);
        if (Index < 0)
            return -1;
        const qsizetype End = Index + Text.size();
        if (!Options.WholeWord
            || ((Index == 0 || !IsWordChar(Line.at(Index - 1))) && (End == Line.size() || !IsWordChar(Line.at(End)))))
            return Index;
        From = Index + 1;
    }
    return -1;
}

} // namespace

TCustomXRichEdit::TCustomXRichEdit(QWidget* Parent) : QPlainTextEdit(Parent)
{
    resize(185, 89);
    setLineWrapMode(QPlainTextEdit::NoWrap);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    document()->setUndoRedoEnabled(false);
    ApplyReadOnly(true);
    setFocusPolicy(Qt::StrongFocus);
    setTabChangesFocus(false);
    FEditCursor = QTextCursor(document());
    UpdateTextMode();
    ApplyDefaultTabStop();

    connect(this, &QPlainTextEdit::textChanged, this, [this] { DoChange(); });
    connect(this, &QPlainTextEdit::cursorPositionChanged, this, [this] { SelectionMayHaveChanged(); });
    connect(this, &QPlainTextEdit::selectionChanged, this, [this] { SelectionMayHaveChanged(); });
    connect(verticalScrollBar(), &QAbstractSlider::actionTriggered, this, [this](int) { ScrollActionTriggered(); });
    connect(verticalScrollBar(), &QAbstractSlider::valueChanged, this, [this](int) { ScrollValueChanged(); });
}

TCustomXRichEdit::~TCustomXRichEdit() = default;

void TCustomXRichEdit::ApplyReadOnly(bool ReadOnly)
{
    setReadOnly(ReadOnly);
    // setReadOnly(true) leaves only mouse selection; the caret must follow the keyboard too.
    if (ReadOnly)
        setTextInteractionFlags(CReadOnlyInteraction);
}

void TCustomXRichEdit::BeginEdit()
{
    if (++FEditCount == 1) {
        ApplyReadOnly(false);
        FEditCursor.beginEditBlock();
    }
}

void TCustomXRichEdit::EndEdit() noexcept
{
    if (FEditCount <= 0)
        return;
    if (--FEditCount == 0) {
        FEditCursor.endEditBlock();
        ApplyReadOnly(true);
    }
}

void TCustomXRichEdit::SetAllText(std::string_view Text, TTextEncoding Encoding)
{
    const QString Decoded = ToQString(Text, Encoding);
    const TEditBracketGuard Guard(*this);
    FEncoding = Encoding;
    ReplaceText(Decoded);
}

void TCustomXRichEdit::ReplaceText(const QString& Text)
{
    // setPlainText gives the new text the caret's format for typing, which
    // inside a heading is bold in the heading face. Emptying the document
    // first drops every format and puts each cursor at the start with none,
    // so the new text takes the view's plain format.
    document()->clear();
    setPlainText(Text);
}

void TCustomXRichEdit::Adopt(QTextDocument* Document)
{
    // An open bracket's edit block moves with the documents.
    if (FEditCount > 0)
        FEditCursor.endEditBlock();
    Document->setUndoRedoEnabled(false);
    setDocument(Document);
    FEditCursor = QTextCursor(document());
    if (FEditCount > 0)
        FEditCursor.beginEditBlock();
    ApplyDefaultTabStop();
}

std::unique_ptr<QTextDocument> TCustomXRichEdit::TakeDocument()
{
    std::unique_ptr<QTextDocument> Taken(document());
    // The view deletes a document it parents when another takes its place.
    Taken->setParent(nullptr);
    auto* Empty = new QTextDocument(this);
    Empty->setDocumentLayout(new QPlainTextDocumentLayout(Empty));
    Empty->setDefaultFont(font());
    Adopt(Empty);
    return Taken;
}

void TCustomXRichEdit::PutDocument(std::unique_ptr<QTextDocument> Kept, TTextEncoding Encoding)
{
    const QPointer<QTextDocument> Old = document();
    Kept->setParent(this);
    if (Kept->defaultFont() != font())
        Kept->setDefaultFont(font());
    Adopt(Kept.release());
    if (Old != nullptr && Old->parent() == this)
        delete Old;
    FEncoding = Encoding;
}

std::string TCustomXRichEdit::GetAllText() const
{
    QString Text = toPlainText();
    Text.replace(QChar(u'\n'), QStringLiteral("\r\n"));
    if (FEncoding == TTextEncoding::teUtf8) {
        const QByteArray Bytes = Text.toUtf8();
        return std::string(Bytes.constData(), static_cast<size_t>(Bytes.size()));
    }
    return FromQString(Text);
}

void TCustomXRichEdit::UpdateTextMode()
{
    FTextMode = (FPlainText ? CModePlainText : CModeRichText) + (FSingleLevelUndo ? CModeSingleLevelUndo : CModeMultiLevelUndo)
              + (FSingleCodePage ? CModeSingleCodePage : CModeMultiCodePage);
    ++FTextModeUpdates;
}

void TCustomXRichEdit::SetPlainText(bool Value)
{
    if (Value != FPlainText) {
        FPlainText = Value;
        UpdateTextMode();
    }
}

void TCustomXRichEdit::SetSingleLevelUndo(bool Value)
{
    if (Value != FSingleLevelUndo) {
        FSingleLevelUndo = Value;
        UpdateTextMode();
    }
}

void TCustomXRichEdit::SetSingleCodePage(bool Value)
{
    if (Value != FSingleCodePage) {
        FSingleCodePage = Value;
        UpdateTextMode();
    }
}

void TCustomXRichEdit::SetDefaultTabStop(float Points)
{
    if (Points != FDefaultTabStop) {
        FDefaultTabStop = Points;
        ApplyDefaultTabStop();
    }
}

void TCustomXRichEdit::ApplyDefaultTabStop()
{
    setTabStopDistance(static_cast<qreal>(FDefaultTabStop) * logicalDpiX() / 72.0);
}

QTextCursor TCustomXRichEdit::RangeCursor(TTextRange Range) const
{
    const int Last = std::max(0, document()->characterCount() - 1);
    QTextCursor Cursor(document());
    Cursor.setPosition(std::clamp(Range.Start, 0, Last));
    Cursor.setPosition(std::clamp(Range.End, 0, Last), QTextCursor::KeepAnchor);
    return Cursor;
}

TTextRange TCustomXRichEdit::LineRange(int Line) const
{
    const QTextBlock Block = Line >= 1 ? document()->findBlockByNumber(Line - 1) : QTextBlock();
    if (!Block.isValid())
        throw EXRichEditError("Line index out of bounds (" + std::to_string(Line) + ")");
    return {Block.position(), Block.position() + Block.length() - 1};
}

void TCustomXRichEdit::MergeRangeFormat(TTextRange Range, const QTextCharFormat& Format)
{
    RangeCursor(Range).mergeCharFormat(Format);
}

void TCustomXRichEdit::SetRangeBold(TTextRange Range, bool Bold)
{
    QTextCharFormat Format;
    Format.setFontWeight(Bold ? QFont::Bold : QFont::Normal);
    MergeRangeFormat(Range, Format);
}

void TCustomXRichEdit::SetRangeFontName(TTextRange Range, const QString& Name, QFont::StyleHint Hint)
{
    QTextCharFormat Format;
    Format.setFontFamilies(QStringList{Name});
    // Without its own hint a missing face would take the view's (monospace) fallback.
    Format.setFontStyleHint(Hint);
    MergeRangeFormat(Range, Format);
}

QTextCharFormat TCustomXRichEdit::FormatAt(int Position) const
{
    // A cursor would report a neighbour's format (the next line's first
    // character on an empty line); the fragments hold the character's own.
    const QTextBlock Block = document()->findBlock(std::max(0, Position));
    for (QTextBlock::iterator It = Block.begin(); !It.atEnd(); ++It) {
        if (It.fragment().contains(Position))
            return It.fragment().charFormat();
    }
    return Block.charFormat();
}

void TCustomXRichEdit::ScrollRangeToTop(TTextRange Range)
{
    const QTextBlock Block = document()->findBlock(std::max(0, Range.Start));
    if (!Block.isValid())
        return;
    verticalScrollBar()->setValue(Block.firstLineNumber());
    // The start must be in sight across too: a view scrolled sideways before
    // would otherwise show the top line without its beginning.
    const QRect Start = cursorRect(RangeCursor({Range.Start, Range.Start}));
    if (Start.left() < 0 || Start.right() >= viewport()->width()) {
        QScrollBar* Bar = horizontalScrollBar();
        Bar->setValue(Bar->value() + Start.left() - static_cast<int>(document()->documentMargin()));
    }
}

int TCustomXRichEdit::FirstVisibleLine() const
{
    return firstVisibleBlock().blockNumber();
}

TTextRange TCustomXRichEdit::VisibleRange() const
{
    QTextBlock Block = firstVisibleBlock();
    if (!Block.isValid())
        return {};
    const QPointF Offset = contentOffset();
    const qreal Height = viewport()->height();
    QTextBlock Last = Block;
    for (QTextBlock B = Block; B.isValid(); B = B.next()) {
        if (blockBoundingGeometry(B).translated(Offset).top() >= Height)
            break;
        Last = B;
    }
    return {Block.position(), Last.position() + Last.length() - 1};
}

TTextRange TCustomXRichEdit::Selection() const
{
    const QTextCursor Cursor = textCursor();
    return {Cursor.selectionStart(), Cursor.selectionEnd()};
}

void TCustomXRichEdit::SetSelection(TTextRange Range)
{
    setTextCursor(RangeCursor(Range));
}

int TCustomXRichEdit::CaretLine() const
{
    return document()->findBlock(textCursor().selectionStart()).blockNumber() + 1;
}

bool TCustomXRichEdit::IsSelectionInView() const
{
    const TTextRange Visible = VisibleRange();
    const TTextRange Selected = Selection();
    return Selected.Start >= Visible.Start && Selected.End <= Visible.End;
}

bool TCustomXRichEdit::FindFrom(int From, const QString& Text, TFindOptions Options, TTextRange& Match) const
{
    for (QTextBlock Block = document()->findBlock(From); Block.isValid(); Block = Block.next()) {
        QString Line = Block.text();
        Line.replace(QChar::Nbsp, QChar(u' '));
        const qsizetype Index = FindInLine(Line, Text, std::max(0, From - Block.position()), Options);
        if (Index >= 0) {
            Match = {Block.position() + static_cast<int>(Index), Block.position() + static_cast<int>(Index + Text.size())};
            return true;
        }
    }
    return false;
}

bool TCustomXRichEdit::FindBefore(int Before, const QString& Text, TFindOptions Options, TTextRange& Match) const
{
    if (Before <= 0)
        return false;
    for (QTextBlock Block = document()->findBlock(Before - 1); Block.isValid(); Block = Block.previous()) {
        QString Line = Block.text();
        Line.replace(QChar::Nbsp, QChar(u' '));
        // The last match of the line that starts before Before.
        const qsizetype Limit = Before - Block.position();
        qsizetype Last = -1;
        for (qsizetype Index = FindInLine(Line, Text, 0, Options); Index >= 0 && Index < Limit;
             Index = FindInLine(Line, Text, Index + 1, Options))
            Last = Index;
        if (Last >= 0) {
            Match = {Block.position() + static_cast<int>(Last), Block.position() + static_cast<int>(Last + Text.size())};
            return true;
        }
    }
    return false;
}

int TCustomXRichEdit::FindText(const QString& Text, TFindOptions Options)
{
    if (Text.isEmpty())
        return 0;
    const TTextRange Selected = Selection();
    TTextRange Match;
    if (Options.Backward) {
        if (!FindBefore(Selected.Start, Text, Options, Match))
            return 0;
    } else {
        if (!FindFrom(Selected.Start, Text, Options, Match))
            return 0;
        // When the selection itself is the match, the next one starts after its first character.
        if (Match == Selected && !FindFrom(Selected.Start + 1, Text, Options, Match))
            return 0;
    }
    SetSelection(Match);
    return Match.Length();
}

QRect TCustomXRichEdit::GlobalSelectionRect() const
{
    const TTextRange Selected = Selection();
    const QRect Start = cursorRect(RangeCursor({Selected.Start, Selected.Start}));
    const QRect End = cursorRect(RangeCursor({Selected.End, Selected.End}));
    const QRect Local = Start.united(End);
    return QRect(viewport()->mapToGlobal(Local.topLeft()), Local.size());
}

void TCustomXRichEdit::KeepSelectionClearOf(const QRect& Covered)
{
    if (!Covered.intersects(GlobalSelectionRect()))
        return;
    QScrollBar* Bar = verticalScrollBar();
    const int Before = Bar->value();
    const int Line = document()->findBlock(Selection().Start).firstLineNumber();
    // From near the top downwards: the first place where the selection is in sight and clear.
    const QRect Viewport(viewport()->mapToGlobal(QPoint(0, 0)), viewport()->size());
    for (int Above = CSelectionContextLines; Above <= Line; ++Above) {
        Bar->setValue(Line - Above);
        const QRect Shown = GlobalSelectionRect();
        if (Shown.bottom() > Viewport.bottom())
            break;
        if (Bar->value() == Line - Above && !Covered.intersects(Shown))
            return;
    }
    Bar->setValue(Before);
}

void TCustomXRichEdit::DoChange()
{
    if (OnChange)
        OnChange(this);
}

void TCustomXRichEdit::DoVScroll()
{
    if (OnVScroll)
        OnVScroll(this);
}

void TCustomXRichEdit::DoSelectionChange()
{
    if (OnSelectionChange)
        OnSelectionChange(this);
}

void TCustomXRichEdit::ScrollActionTriggered()
{
    // The action has moved the slider position but not yet the value; the value
    // follows at once, and only a real change is a scroll.
    const QScrollBar* Bar = verticalScrollBar();
    FUserScrollPending = Bar->sliderPosition() != Bar->value();
}

void TCustomXRichEdit::ScrollValueChanged()
{
    if (!FUserScrollPending)
        return;
    FUserScrollPending = false;
    FVScrollRaised = true;
    DoVScroll();
}

void TCustomXRichEdit::keyPressEvent(QKeyEvent* Event)
{
    // Paging and a caret leaving the view scroll by setting the value, which
    // is no scroll-bar action; the key is the user's, so its scroll is too.
    const int Before = verticalScrollBar()->value();
    FVScrollRaised = false;
    QPlainTextEdit::keyPressEvent(Event);
    if (verticalScrollBar()->value() != Before && !FVScrollRaised)
        DoVScroll();
}

void TCustomXRichEdit::SelectionMayHaveChanged()
{
    const QTextCursor Cursor = textCursor();
    if (Cursor.anchor() == FLastAnchor && Cursor.position() == FLastPosition)
        return;
    FLastAnchor = Cursor.anchor();
    FLastPosition = Cursor.position();
    // Listeners look at what is in view: bring the caret there first, as the
    // widget would do only after this notice.
    if (FEditCount == 0)
        ensureCursorVisible();
    DoSelectionChange();
}
