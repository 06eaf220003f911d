// The nodes of a contents tree being built, found by parent and component.
#pragma once

#include <cstdint>
#include <functional>
#include <unordered_map>
#include <utility>

#include "document/Contents.h"

// A node's place in a tree being built: its parent (null for the top level) and its component.
using TSectionKey = std::pair<const TContentsNode*, uint32_t>;
struct TSectionKeyHash {
    size_t operator()(const TSectionKey& Key) const
    {
        return std::hash<const void*>()(Key.first) ^ (std::hash<uint32_t>()(Key.second) * 0x9E3779B97F4A7C15ull);
    }
};

// The nodes of a tree being built, by parent and component: each heading
// finds its node in constant time instead of by a scan of the siblings. Only
// valid while the tree changes through FindOrAdd alone.
class TSectionIndex final {
public:
    explicit TSectionIndex(IContentsTree& Tree) : FTree(Tree) {}

    // As FindOrAddSection(Tree, Parent, Value).
    TContentsNode& FindOrAdd(TContentsNode* Parent, uint32_t Value)
    {
        const auto [Found, Added] = FNodes.try_emplace({Parent, Value}, nullptr);
        if (Added)
            Found->second = FTree.AddChild(Parent, Value);
        return *Found->second;
    }

private:
    IContentsTree& FTree;
    std::unordered_map<TSectionKey, TContentsNode*, TSectionKeyHash> FNodes;
};
