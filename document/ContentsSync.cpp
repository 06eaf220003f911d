#include "document/ContentsSync.h"

#include <utility>
#include <vector>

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
    // Pre-order walk of the subtree with an explicit stack: documents can nest deeply.
    std::vector<std::pair<const TContentsNode*, size_t>> Stack;
    Stack.emplace_back(&Node, 0);
    while (!Stack.empty()) {
        auto& [Parent, Next] = Stack.back();
        if (Next >= Tree.GetChildCount(Parent)) {
            Stack.pop_back();
            continue;
        }
        const TContentsNode* Child = Tree.GetChild(Parent, Next++);
        if (Child->GetLine() > 0)
            return Child->GetLine();
        Stack.emplace_back(Child, 0);
    }
    return std::nullopt;
}

std::optional<size_t> ScrollTargetLine(const IContentsTree& Tree, const TContentsNode& Node)
{
    const std::optional<size_t> Heading = NodeHeadingLine(Tree, Node);
    if (!Heading)
        return std::nullopt;
    return *Heading > CHeadingContextLines ? *Heading - CHeadingContextLines : 0;
}
