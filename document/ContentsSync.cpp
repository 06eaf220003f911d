/*
 * Maps between text lines and contents nodes in both directions: a reference line picks the
 * nearest node at or before it, and a node gives its heading line, from which the scroll position
 * is derived.
 */
#include "document/ContentsSync.h"

size_t SyncReferenceLine(size_t FirstVisibleLine, bool SelectionInView, size_t CaretLine)
{
    return SelectionInView ? CaretLine : FirstVisibleLine;
}

TContentsNode* FindSectionAtLine(const IContentsTree& Tree, size_t ReferenceLine)
{
    TContentsNode* Best = nullptr;
    ForEachContentsNode(Tree, [&](TContentsNode& Node, size_t) {
        if (Node.GetLine() <= ReferenceLine && (Best == nullptr || Node.GetLine() > Best->GetLine()))
            Best = &Node;
    });
    return Best;
}

std::optional<size_t> NodeHeadingLine(const IContentsTree& Tree, const TContentsNode& Node)
{
    if (Node.GetLine() > 0)
        return Node.GetLine();
    const TContentsNode* Found =
        FindContentsNode(Tree, &Node, [](TContentsNode& Child, size_t) { return Child.GetLine() > 0; });
    if (Found == nullptr)
        return std::nullopt;
    return Found->GetLine();
}

std::optional<size_t> ScrollTargetLine(const IContentsTree& Tree, const TContentsNode& Node)
{
    const std::optional<size_t> Heading = NodeHeadingLine(Tree, Node);
    if (!Heading)
        return std::nullopt;
    // Compared before subtracting, since size_t would wrap below zero: heading 1 gives 0, heading
    // 10 gives 8.
    return *Heading > CHeadingContextLines ? *Heading - CHeadingContextLines : 0;
}
