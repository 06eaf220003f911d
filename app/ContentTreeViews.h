// The contents tree of the main window: a tree widget whose items are the
// contents nodes that BuildContents fills in.
#pragma once

#include <QTreeWidget>

#include <functional>
#include <unordered_set>

#include "document/Contents.h"
#include "platform/CodePage.h"

// One item of the tree: a contents node shown with its title.
class TContentTreeItem final : public QTreeWidgetItem, public TContentsNode {
public:
    explicit TContentTreeItem(uint32_t Component) : TContentsNode(Component) {}
};

class TContentTreeView final : public QTreeWidget, public IContentsTree {
    Q_OBJECT
public:
    // An empty tree without border and header: indent 19, labels not editable,
    // the selection still shown while another control has the focus.
    explicit TContentTreeView(QWidget* Parent = nullptr);

    // How the titles of the nodes added from now on are decoded.
    void SetEncoding(TTextEncoding Encoding) { FEncoding = Encoding; }
    TTextEncoding Encoding() const { return FEncoding; }

    void ClearNodes() override;
    size_t GetChildCount(const TContentsNode* Parent) const override;
    TContentsNode* GetChild(const TContentsNode* Parent, size_t Index) const override;
    TContentsNode* AddChild(TContentsNode* Parent, uint32_t Component) override;

    // The selected node, or none.
    TContentsNode* SelectedNode() const;
    // Selects Node, expanding its ancestors and scrolling it into view. The
    // branches an earlier call opened close again unless they lead to Node;
    // a branch the user opened or closed stays as the user left it.
    void SelectNode(TContentsNode& Node);
    // The item that shows Node.
    static TContentTreeItem* ItemOf(TContentsNode& Node) { return static_cast<TContentTreeItem*>(&Node); }

    // The whole title of the item at Position (viewport coordinates) when the
    // tree's width cuts it off; empty when it shows whole or no item is there.
    QString CutOffTitleAt(const QPoint& Position) const;

    // The selected node changed (also to none, when the tree is cleared).
    std::function<void(TContentTreeView* Sender)> OnChange;

protected:
    void HeadingChanged(TContentsNode& Node) override;
    // Shows a cut-off title whole in a tooltip, followed by the item's own tooltip.
    bool viewportEvent(QEvent* Event) override;
    // A new palette (the application's colours switched) keeps the selection
    // shown without the focus as with it.
    void changeEvent(QEvent* Event) override;

private:
    void KeepSelectionColours();
    void BranchChanged(QTreeWidgetItem* Item);
    TTextEncoding FEncoding = TTextEncoding::teAnsi;
    // The branches SelectNode opened (and the user has not touched since).
    std::unordered_set<QTreeWidgetItem*> FPathExpanded;
    // Above 0 while SelectNode opens and closes branches.
    int FExpandingPath = 0;
};
