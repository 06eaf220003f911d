/*
 * Shows the contents as a tree whose items are themselves the contents nodes, so going from node
 * to item is a cast and needs no lookup table. Nodes enter through AddChild and get their text
 * through HeadingChanged. SelectNode opens the way to a node and remembers which branches it
 * opened, so that the next call can close them, while BranchChanged removes from that record those
 * the user touches.
 */
#include "app/ContentTreeViews.h"

#include <QHelpEvent>
#include <QPalette>
#include <QStyle>
#include <QToolTip>

#include <algorithm>
#include <unordered_set>

#include "platform/Guards.h"
#include "platform/QtText.h"

namespace {

const TContentTreeItem* ConstItemOf(const TContentsNode* Node)
{
    // The item has two base classes, so the cast may shift the pointer. It is valid only for nodes
    // that AddChild made.
    return static_cast<const TContentTreeItem*>(Node);
}

} // namespace

TContentTreeView::TContentTreeView(QWidget* Parent) : QTreeWidget(Parent)
{
    setHeaderHidden(true);
    setColumnCount(1);
    setFrameShape(QFrame::NoFrame);
    setIndentation(19);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setUniformRowHeights(true);
    KeepSelectionColours();

    connect(this, &QTreeWidget::itemExpanded, this, &TContentTreeView::BranchChanged);
    connect(this, &QTreeWidget::itemCollapsed, this, &TContentTreeView::BranchChanged);
    // OnChange is looked up at each change, so it may be set after construction or left empty.
    connect(this, &QTreeWidget::itemSelectionChanged, this, [this] {
        if (OnChange)
            OnChange(this);
    });
}

void TContentTreeView::KeepSelectionColours()
{
    // The selection is as visible without the focus as with it.
    QPalette Colours = palette();
    bool Changed = false;
    for (QPalette::ColorRole Role : {QPalette::Highlight, QPalette::HighlightedText}) {
        const QColor Active = Colours.color(QPalette::Active, Role);
        if (Colours.color(QPalette::Inactive, Role) != Active) {
            Colours.setColor(QPalette::Inactive, Role, Active);
            Changed = true;
        }
    }
    // Setting an equal palette again would only raise another change.
    if (Changed)
        setPalette(Colours);
}

void TContentTreeView::changeEvent(QEvent* Event)
{
    QTreeWidget::changeEvent(Event);
    // The palette set here raises a second change event, which finds the colours equal and ends
    // the chain.
    if (Event->type() == QEvent::PaletteChange)
        KeepSelectionColours();
}

void TContentTreeView::ClearNodes()
{
    // The record goes first: clear deletes the items, and SelectNode would otherwise use dangling
    // pointers.
    FPathExpanded.clear();
    clear();
}

size_t TContentTreeView::GetChildCount(const TContentsNode* Parent) const
{
    const int Count = Parent == nullptr ? topLevelItemCount() : ConstItemOf(Parent)->childCount();
    return static_cast<size_t>(Count);
}

TContentsNode* TContentTreeView::GetChild(const TContentsNode* Parent, size_t Index) const
{
    // Qt gives null for an index out of range, and the cast keeps it null.
    QTreeWidgetItem* Child =
        Parent == nullptr ? topLevelItem(static_cast<int>(Index)) : ConstItemOf(Parent)->child(static_cast<int>(Index));
    return static_cast<TContentTreeItem*>(Child);
}

TContentsNode* TContentTreeView::AddChild(TContentsNode* Parent, uint32_t Component)
{
    // The tree or the parent item takes ownership when the item is added.
    auto* Item = new TContentTreeItem(Component);
    if (Parent == nullptr)
        addTopLevelItem(Item);
    else
        ItemOf(*Parent)->addChild(Item);
    return Item;
}

void TContentTreeView::HeadingChanged(TContentsNode& Node)
{
    ItemOf(Node)->setText(0, ToQString(Node.GetTitle(), FEncoding));
}

TContentsNode* TContentTreeView::SelectedNode() const
{
    // The current item alone is no selection: the view makes an item current on focus without selecting it.
    const QList<QTreeWidgetItem*> Selected = selectedItems();
    return Selected.isEmpty() ? nullptr : static_cast<TContentTreeItem*>(Selected.constFirst());
}

void TContentTreeView::SelectNode(TContentsNode& Node)
{
    TContentTreeItem* Item = ItemOf(Node);
    // Path holds the ancestors without the node itself. After 3.2.1 opened 3 and 3.2, selecting
    // 3.2 gives the path {3}: 3 stays open and 3.2 closes. Selecting 4.1 next closes 3 and opens
    // 4.
    std::unordered_set<QTreeWidgetItem*> Path;
    for (QTreeWidgetItem* Parent = Item->parent(); Parent != nullptr; Parent = Parent->parent())
        Path.insert(Parent);
    {
        // setExpanded signals BranchChanged at once; without the count it would erase from the set
        // while the loop below walks it.
        const TCounterGuard Expanding(FExpandingPath);
        // The branches opened for an earlier node close, unless they lead to this one.
        for (auto It = FPathExpanded.begin(); It != FPathExpanded.end();) {
            if (Path.contains(*It)) {
                ++It;
                continue;
            }
            (*It)->setExpanded(false);
            It = FPathExpanded.erase(It);
        }
        for (QTreeWidgetItem* Parent : Path) {
            // A branch already open is not recorded, so a later call will not close it.
            if (!Parent->isExpanded()) {
                Parent->setExpanded(true);
                FPathExpanded.insert(Parent);
            }
        }
    }
    // This can run OnChange, by which time the path is open and the count is restored.
    setCurrentItem(Item);
    scrollToItem(Item);
}

void TContentTreeView::BranchChanged(QTreeWidgetItem* Item)
{
    // A branch the user opens or closes is theirs: the path leaves it alone.
    if (FExpandingPath == 0)
        FPathExpanded.erase(Item);
}

QString TContentTreeView::CutOffTitleAt(const QPoint& Position) const
{
    const QTreeWidgetItem* Item = itemAt(Position);
    if (Item == nullptr)
        return {};
    const QString Title = Item->text(0);
    const QRect Cell = visualItemRect(Item);
    // The text's width with the margins the style keeps on both sides of it.
    const int Margin = style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, this) + 1;
    const int Needed = fontMetrics().horizontalAdvance(Title) + 2 * Margin;
    // QRect's right is the last pixel inside, hence the 1. With a cell from 40 to 199 and a
    // viewport 180 wide, 140 pixels show: a title of 136 with margins of 3 needs 142 and is cut
    // off, one of 134 just fits.
    const int Shown = std::min(Cell.right() + 1, viewport()->width()) - Cell.left();
    return Needed > Shown ? Title : QString();
}

bool TContentTreeView::viewportEvent(QEvent* Event)
{
    if (Event->type() != QEvent::ToolTip)
        return QTreeWidget::viewportEvent(Event);
    const auto* Help = static_cast<QHelpEvent*>(Event);
    // A cut-off title, then the item's own tooltip (the errata of its section).
    const QTreeWidgetItem* Item = itemAt(Help->pos());
    const QString Title = CutOffTitleAt(Help->pos());
    const QString Own = Item != nullptr ? Item->toolTip(0) : QString();
    // With either text empty the sum is simply the other one, so no stray line break appears.
    const QString Tip = Title.isEmpty() || Own.isEmpty() ? Title + Own : Title + QLatin1Char('\n') + Own;
    if (Tip.isEmpty())
        QToolTip::hideText();
    else
        QToolTip::showText(Help->globalPos(), Tip, viewport(), visualItemRect(Item));
    // The base class is not asked, as the item's own tooltip is already part of Tip.
    return true;
}
