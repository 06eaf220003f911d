// How the contents tree and the text view follow each other: which section the
// view is showing, and where the view scrolls for a chosen section.
#pragma once

#include <cstddef>
#include <optional>

#include "document/Contents.h"

// Lines of text shown above a heading scrolled to the top: the end of the
// previous section and the blank line, so the reader sees where the section begins.
inline constexpr size_t CHeadingContextLines = 2;

// The line the view is being read at: the caret's line (counted from 1) when
// the selection lies wholly in view, otherwise the top visible line (counted from 0).
size_t SyncReferenceLine(size_t FirstVisibleLine, bool SelectionInView, size_t CaretLine);

// The node of the section being read at ReferenceLine: the node with the
// greatest line not above it (a node without a heading has line 0 and so
// qualifies always), the first in pre-order among equal lines. Null for an
// empty tree or when every node's line lies above ReferenceLine.
TContentsNode* FindSectionAtLine(const IContentsTree& Tree, size_t ReferenceLine);

// The heading line that stands for Node: its own, or for a node without a
// heading (line 0) the line of its first descendant in pre-order that has one;
// none when no node of its subtree has a heading.
std::optional<size_t> NodeHeadingLine(const IContentsTree& Tree, const TContentsNode& Node);

// The line (counted from 0) to scroll to the top of the view for Node:
// CHeadingContextLines above its heading line (NodeHeadingLine), not above the
// first line; none when Node stands for no heading.
std::optional<size_t> ScrollTargetLine(const IContentsTree& Tree, const TContentsNode& Node);
