/*
 * Keeps a contents tree in memory, with one list owning the nodes and raw pointers giving the
 * order of children, and counts edit brackets for the view.
 */
#include "document/MemoryContents.h"

void TMemoryContentsTree::ClearNodes()
{
    FTopLevel.clear();
    FAll.clear();
}

size_t TMemoryContentsTree::GetChildCount(const TContentsNode* Parent) const
{
    // The cast relies on Parent coming from AddChild, which creates only TNode objects.
    return Parent ? static_cast<const TNode*>(Parent)->Children.size() : FTopLevel.size();
}

TContentsNode* TMemoryContentsTree::GetChild(const TContentsNode* Parent, size_t Index) const
{
    return Parent ? static_cast<const TNode*>(Parent)->Children[Index] : FTopLevel[Index];
}

TContentsNode* TMemoryContentsTree::AddChild(TContentsNode* Parent, uint32_t Component)
{
    FAll.push_back(std::make_unique<TNode>(Component));
    // This pointer survives growth of FAll, which moves the unique_ptr but not the node.
    TNode* Node = FAll.back().get();
    (Parent ? static_cast<TNode*>(Parent)->Children : FTopLevel).push_back(Node);
    return Node;
}

void TMemoryContentsView::BeginEdit()
{
    ++FEditDepth;
    ++FEditCount;
}

void TMemoryContentsView::EndEdit()
{
    --FEditDepth;
}
