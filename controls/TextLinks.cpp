#include "controls/TextLinks.h"

#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QCursor>
#include <QKeyEvent>
#include <QMenu>
#include <QMouseEvent>
#include <QPalette>
#include <QScrollBar>
#include <QTextBlock>
#include <QTextDocument>
#include <QTextLayout>
#include <QTimer>

#include <algorithm>

#include "platform/Guards.h"

namespace {

// Marks the view's extra selection that underlines the hovered link, so that
// extra selections of others stay.
constexpr int CHoverProperty = QTextFormat::UserProperty + 0x4c4b;

} // namespace

TTextLinks::TTextLinks(TCustomXRichEdit& View) : QObject(&View), FView(View), FViewport(View.viewport())
{
    FView.installEventFilter(this);
    FViewport->installEventFilter(this);
    // Without tracking, moves arrive only while a button is held, and plain hovering would go
    // unnoticed.
    FViewport->setMouseTracking(true);
    connect(FView.document(), &QTextDocument::contentsChange, this,
            [this](int From, int Removed, int Added) { ContentsChanged(From, Removed, Added); });
    // Text scrolled under a resting mouse brings another link, or none, under it.
    connect(FView.verticalScrollBar(), &QScrollBar::valueChanged, this, [this] { HoverAtMouse(); });
    connect(FView.horizontalScrollBar(), &QScrollBar::valueChanged, this, [this] { HoverAtMouse(); });
}

void TTextLinks::HoverAtMouse()
{
    if (FLinks.empty() || !FViewport->underMouse()) {
        SetHovered(std::nullopt);
        return;
    }
    // Scrolling sends no mouse move, so the position is taken from the global cursor and mapped to
    // the viewport.
    SetHovered(LinkAtPoint(FViewport->mapFromGlobal(QCursor::pos())));
}

TTextLinks::~TTextLinks() = default;

void TTextLinks::SetLinks(std::vector<TTextRange> Ranges)
{
    // Hover goes first: SetHovered ignores an unchanged index, so index 0 of the old list would
    // pass for index 0 of the new one and keep its old underline.
    SetHovered(std::nullopt);
    FPressed.reset();
    // Needs the old ranges still in FLinks, since they tell which lines to strip of colour.
    DrawLinks(false);
    FLinks = std::move(Ranges);
    DrawLinks(true);
}

void TTextLinks::DrawLinks(bool Draw)
{
    if (FLinks.empty())
        return;
    // The colour is an additional format of each line's layout: drawn, but not
    // in the document, so the text's own formats (and their cost) stay as
    // they are. A link across a line break colours a piece of each line.
    QTextDocument& Document = *FView.document();
    QTextCharFormat Format;
    Format.setForeground(FView.palette().brush(QPalette::Link));
    QTextBlock Block;
    QList<QTextLayout::FormatRange> Ranges;
    const auto Flush = [&] {
        if (Block.isValid() && Block.layout() != nullptr)
            Block.layout()->setFormats(Ranges);
        Ranges.clear();
    };
    // Ranges gathers the pieces of one line and is flushed when the walk enters another, because
    // setFormats replaces a layout's whole list. With lines at 0 (length 10) and 10 (length 8), a
    // link 5..12 gives {5, 4} on the first and {0, 2} on the second; position 9 is the line break
    // and stays uncoloured. When Draw is false the lists stay empty, which clears the colour.
    for (const TTextRange& Link : FLinks) {
        int Position = Link.Start;
        while (Position < Link.End) {
            if (!Block.isValid() || Position < Block.position() || Position >= Block.position() + Block.length()) {
                Flush();
                Block = Document.findBlock(Position);
                if (!Block.isValid())
                    break;
            }
            const int LineEnd = Block.position() + Block.length() - 1;
            const int End = std::min(Link.End, LineEnd);
            if (Draw && End > Position)
                Ranges.append({Position - Block.position(), End - Position, Format});
            Position = std::max(End, LineEnd + 1);
        }
    }
    Flush();
    // The lines are laid out again with their formats (at once, or at the end of an open edit bracket).
    const TFlagGuard Applying(FApplying);
    // The dirty span runs from the start of the first link's line to the end of the last link's
    // line: 0 to 18, so length 18, in the example above. If the last End lies past the text, the
    // document's end is used.
    const int From = Document.findBlock(FLinks.front().Start).position();
    const QTextBlock Last = Document.findBlock(FLinks.back().End);
    Document.markContentsDirty(From, (Last.isValid() ? Last.position() + Last.length() : Document.characterCount()) - From);
}

// DrawLinks causes a change report of its own. FApplying filters one sent at once; one delayed by
// an open edit bracket comes after the guard has gone and is recognised by its equal counts.
void TTextLinks::ContentsChanged(int, int Removed, int Added)
{
    // Formats changing keep the characters; anything else invalidates the ranges.
    if (FApplying || Removed == Added || FLinks.empty())
        return;
    FLinks.clear();
    FPressed.reset();
    SetHovered(std::nullopt);
}

std::optional<size_t> TTextLinks::LinkAt(int Position) const
{
    // Finds the first link starting after Position; the one before it is the sole candidate. With
    // links 5..9 and 20..25, position 7 gives index 0, while 3 and 9 give none, as End is
    // exclusive.
    const auto After = std::upper_bound(FLinks.begin(), FLinks.end(), Position,
                                        [](int P, const TTextRange& Range) { return P < Range.Start; });
    if (After == FLinks.begin())
        return std::nullopt;
    const auto Link = std::prev(After);
    if (Position >= Link->End)
        return std::nullopt;
    return static_cast<size_t>(Link - FLinks.begin());
}

std::optional<size_t> TTextLinks::LinkAtPoint(QPoint Pos) const
{
    if (FLinks.empty())
        return std::nullopt;
    // The nearest character boundary; the character under the point is the one before or after it.
    const QTextCursor Near = FView.cursorForPosition(Pos);
    const QTextBlock Block = Near.block();
    if (!Block.isValid())
        return std::nullopt;
    const int LineEnd = Block.position() + Block.length() - 1;
    // A point on the right half of character 7 is nearest to boundary 8, so 7 is tried before 8.
    // The rectangle test then rejects points beside the text, such as the blank area after a short
    // line, which cursorForPosition would still map to a character.
    for (const int Position : {Near.position() - 1, Near.position()}) {
        if (Position < Block.position() || Position >= LineEnd)
            continue;
        QTextCursor Left(FView.document());
        Left.setPosition(Position);
        QTextCursor Right(FView.document());
        Right.setPosition(Position + 1);
        const QRect Before = FView.cursorRect(Left);
        const QRect After = FView.cursorRect(Right);
        if (Pos.y() >= Before.top() && Pos.y() <= Before.bottom() && Pos.x() >= Before.left() && Pos.x() < After.left())
            return LinkAt(Position);
    }
    return std::nullopt;
}

void TTextLinks::SetHovered(std::optional<size_t> Index)
{
    if (Index == FHovered)
        return;
    FHovered = Index;
    // The view keeps one list of extra selections for everybody, so only the entry carrying the
    // marker property is taken out and the rest is written back.
    QList<QTextEdit::ExtraSelection> Selections = FView.extraSelections();
    Selections.erase(std::remove_if(Selections.begin(), Selections.end(),
                                    [](const QTextEdit::ExtraSelection& S) { return S.format.hasProperty(CHoverProperty); }),
                     Selections.end());
    if (FHovered) {
        const TTextRange Range = FLinks[*FHovered];
        QTextEdit::ExtraSelection Underline;
        Underline.cursor = QTextCursor(FView.document());
        Underline.cursor.setPosition(Range.Start);
        Underline.cursor.setPosition(Range.End, QTextCursor::KeepAnchor);
        Underline.format.setFontUnderline(true);
        Underline.format.setProperty(CHoverProperty, true);
        Selections.append(Underline);
    }
    FView.setExtraSelections(Selections);
    FViewport->setCursor(FHovered ? Qt::PointingHandCursor : Qt::IBeamCursor);
    if (OnHover)
        OnHover(FHovered);
}

std::optional<size_t> TTextLinks::LinkAtCaret() const
{
    const QTextCursor Cursor = FView.textCursor();
    if (!Cursor.hasSelection())
        return LinkAt(Cursor.position());
    // A selection counts when its first and last characters are of the same link.
    const std::optional<size_t> First = LinkAt(Cursor.selectionStart());
    if (First && First == LinkAt(Cursor.selectionEnd() - 1))
        return First;
    return std::nullopt;
}

void TTextLinks::FollowLater(size_t Index)
{
    // Queued so that OnFollow runs after the mouse, key or menu handler has returned. With this
    // object as context, the call is dropped if it is destroyed first; the index is checked again
    // because the list may have shrunk meanwhile.
    QMetaObject::invokeMethod(
        this,
        [this, Index] {
            if (OnFollow && Index < FLinks.size())
                OnFollow(Index);
        },
        Qt::QueuedConnection);
}

QMenu* TTextLinks::CreateContextMenu(std::optional<QPoint> Pos)
{
    const QPoint At = Pos ? *Pos : FView.cursorRect().center();
    const std::optional<size_t> Link = Pos ? LinkAtPoint(*Pos) : LinkAtCaret();
    QMenu* Menu = FView.createStandardContextMenu(At);
    QAction* First = Menu->actions().isEmpty() ? nullptr : Menu->actions().constFirst();
    auto* Open = new QAction(QStringLiteral("Open Link"), Menu);
    Open->setObjectName(QStringLiteral("OpenLink"));
    auto* Copy = new QAction(QStringLiteral("Copy Link Target"), Menu);
    Copy->setObjectName(QStringLiteral("CopyLinkTarget"));
    Open->setEnabled(Link.has_value());
    Copy->setEnabled(Link.has_value());
    Menu->insertAction(First, Open);
    QAction* NewTab = nullptr;
    if (OnFollowInNewTab) {
        NewTab = new QAction(QStringLiteral("Open Link in New Tab"), Menu);
        NewTab->setObjectName(QStringLiteral("OpenLinkInNewTab"));
        NewTab->setEnabled(Link.has_value());
        Menu->insertAction(First, NewTab);
    }
    Menu->insertAction(First, Copy);
    if (First != nullptr)
        Menu->insertSeparator(First);
    if (Link) {
        const size_t Index = *Link;
        connect(Open, &QAction::triggered, this, [this, Index] { FollowLater(Index); });
        if (NewTab != nullptr)
            connect(NewTab, &QAction::triggered, this, [this, Index] {
                QTimer::singleShot(0, this, [this, Index] {
                    if (OnFollowInNewTab && Index < FLinks.size())
                        OnFollowInNewTab(Index);
                });
            });
        connect(Copy, &QAction::triggered, this, [this, Index] {
            if (TargetText)
                QApplication::clipboard()->setText(TargetText(Index));
        });
    }
    return Menu;
}

bool TTextLinks::eventFilter(QObject* Watched, QEvent* Event)
{
    // A request by mouse comes to the viewport, one from the keyboard to the
    // view. The viewport is known by its address: while the view is being
    // destroyed, its last events come here after the view's own part has gone.
    if (Event->type() == QEvent::ContextMenu && (Watched == &FView || Watched == FViewport)) {
        const auto* Request = static_cast<QContextMenuEvent*>(Event);
        std::optional<QPoint> Pos;
        if (Request->reason() == QContextMenuEvent::Mouse)
            Pos = FViewport->mapFromGlobal(Request->globalPos());
        QMenu* Menu = CreateContextMenu(Pos);
        Menu->exec(Request->globalPos());
        delete Menu;
        return true;
    }
    if (Watched == &FView) {
        if (Event->type() == QEvent::PaletteChange) {
            DrawLinks(true);
        } else if (Event->type() == QEvent::KeyPress) {
            const auto* Key = static_cast<QKeyEvent*>(Event);
            const bool Enter = Key->key() == Qt::Key_Return || Key->key() == Qt::Key_Enter;
            if (Enter && (Key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
                if (const std::optional<size_t> Link = LinkAtCaret()) {
                    FollowLater(*Link);
                    return true;
                }
            }
        }
        return false;
    }
    if (Watched != FViewport)
        return false;
    switch (Event->type()) {
    case QEvent::MouseMove: {
        const auto* Mouse = static_cast<QMouseEvent*>(Event);
        SetHovered(LinkAtPoint(Mouse->position().toPoint()));
        break;
    }
    case QEvent::Leave:
        SetHovered(std::nullopt);
        break;
    case QEvent::MouseButtonPress: {
        const auto* Mouse = static_cast<QMouseEvent*>(Event);
        FPressed.reset();
        const bool NewTab = OnFollowInNewTab && (Mouse->button() == Qt::MiddleButton ||
                                                 (Mouse->button() == Qt::LeftButton && Mouse->modifiers() == Qt::ControlModifier));
        if ((Mouse->button() == Qt::LeftButton && Mouse->modifiers() == Qt::NoModifier) || NewTab) {
            FPressPos = Mouse->position().toPoint();
            FPressed = LinkAtPoint(FPressPos);
            FPressedForNewTab = NewTab;
        }
        break;
    }
    case QEvent::MouseButtonRelease: {
        const auto* Mouse = static_cast<QMouseEvent*>(Event);
        const std::optional<size_t> Pressed = FPressed;
        FPressed.reset();
        const bool Click = Pressed && (Mouse->position().toPoint() - FPressPos).manhattanLength() < QApplication::startDragDistance()
                           && LinkAtPoint(Mouse->position().toPoint()) == Pressed;
        if (Click && FPressedForNewTab && (Mouse->button() == Qt::MiddleButton || Mouse->button() == Qt::LeftButton)) {
            const size_t Index = *Pressed;
            QTimer::singleShot(0, this, [this, Index] {
                if (OnFollowInNewTab && Index < FLinks.size())
                    OnFollowInNewTab(Index);
            });
        } else if (Click && Mouse->button() == Qt::LeftButton) {
            FollowLater(*Pressed);
        }
        FPressedForNewTab = false;
        break;
    }
    default:
        break;
    }
    return false;
}
