// Contents tree and view kept in plain memory: for tools that print a
// document's contents and for tests.
#pragma once

#include <memory>
#include <vector>

#include "document/Contents.h"

class TMemoryContentsTree final : public IContentsTree {
public:
    void ClearNodes() override;
    size_t GetChildCount(const TContentsNode* Parent) const override;
    TContentsNode* GetChild(const TContentsNode* Parent, size_t Index) const override;
    TContentsNode* AddChild(TContentsNode* Parent, uint32_t Component) override;

    // The number of nodes in the whole tree.
    size_t GetNodeCount() const { return FAll.size(); }

protected:
    void HeadingChanged(TContentsNode&) override {}

private:
    struct TNode final : TContentsNode {
        using TContentsNode::TContentsNode;
        std::vector<TNode*> Children;
    };
    // Every node, owned flat so that destroying a deep tree needs no recursion.
    std::vector<std::unique_ptr<TNode>> FAll;
    std::vector<TNode*> FTopLevel;
};

// Records the emphasised lines in order and the edit brackets.
class TMemoryContentsView final : public IContentsView {
public:
    void BeginEdit() override;
    void EndEdit() override;
    void EmphasiseLine(size_t Index) override { FEmphasised.push_back(Index); }

    const std::vector<size_t>& Emphasised() const { return FEmphasised; }
    // The number of brackets open now.
    int GetEditDepth() const { return FEditDepth; }
    // The number of brackets opened so far.
    int GetEditCount() const { return FEditCount; }

private:
    std::vector<size_t> FEmphasised;
    int FEditDepth = 0;
    int FEditCount = 0;
};
