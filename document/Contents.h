// Section headings of a normalised document and the contents tree built from
// them. The tree and the text view are reached only through the two small
// interfaces below, so this unit needs no GUI: the main window implements them
// on its tree and text views, tests and tools on plain memory.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "document/DocumentLines.h"
#include "platform/Guards.h"

// The largest value of a section-number component: digit tokens are 32-bit
// signed integers, and a larger one is not a component at all.
inline constexpr uint32_t CMaxComponent = 2147483647;

// The most number components a heading may have: no real RFC nests deeper
// than 7 levels, and the tree view lays out and destroys nested nodes by
// recursion, so a line with thousands of components must not become a path
// that deep.
inline constexpr size_t CMaxHeadingDepth = 32;

// The font of an emphasised heading line (bold, base font size).
inline constexpr char CHeadingFontName[] = "Verdana";

class IContentsTree;

// One node of the contents tree: its section-number component within its
// parent, the index of its heading line in the document line list, and its
// title. A tree implementation derives its node type from this class; the
// values are changed only through IContentsTree::SetHeading.
class TContentsNode {
public:
    explicit TContentsNode(uint32_t Component) : FComponent(Component) {}
    TContentsNode(const TContentsNode&) = delete;
    TContentsNode& operator=(const TContentsNode&) = delete;
    virtual ~TContentsNode() = default;

    // The component: a decimal number, or the code of a capital letter (A = 65).
    uint32_t GetComponent() const { return FComponent; }
    // The heading's line index; 0 while the node exists only as a parent.
    size_t GetLine() const { return FLine; }
    // The normalised title bytes; empty for a parent-only node or an empty heading title.
    const std::string& GetTitle() const { return FTitle; }
    // False for a node of an unnumbered heading ("Abstract"; all-headings
    // contents only): its component is 0 and stands for no section number.
    bool IsNumbered() const { return FNumbered; }

private:
    friend class IContentsTree;
    uint32_t FComponent;
    size_t FLine = 0;
    std::string FTitle;
    bool FNumbered = true;
};

// The contents tree as BuildContents fills it. A null parent stands for the top level.
class IContentsTree {
public:
    IContentsTree() = default;
    IContentsTree(const IContentsTree&) = delete;
    IContentsTree& operator=(const IContentsTree&) = delete;
    virtual ~IContentsTree() = default;

    // Removes every node.
    virtual void ClearNodes() = 0;
    // The number of children of Parent (of top-level nodes when Parent is null).
    virtual size_t GetChildCount(const TContentsNode* Parent) const = 0;
    // The child at Index (< GetChildCount(Parent)) of Parent, in the order the children were added.
    virtual TContentsNode* GetChild(const TContentsNode* Parent, size_t Index) const = 0;
    // Adds a node with Component, empty title and line 0 as the last child of
    // Parent (as the last top-level node when Parent is null); the tree owns it.
    virtual TContentsNode* AddChild(TContentsNode* Parent, uint32_t Component) = 0;

    // Gives Node its heading's title and line, then lets the tree show the title.
    void SetHeading(TContentsNode& Node, std::string Title, size_t Line);
    // Marks Node as the node of an unnumbered heading (before its SetHeading).
    void SetUnnumbered(TContentsNode& Node) { Node.FNumbered = false; }

protected:
    // Called after Node's title and line were changed by SetHeading.
    virtual void HeadingChanged(TContentsNode& Node) = 0;
};

// The text view's part in building the contents: heading lines are emphasised
// inside one edit bracket.
class IContentsView {
public:
    IContentsView() = default;
    IContentsView(const IContentsView&) = delete;
    IContentsView& operator=(const IContentsView&) = delete;
    virtual ~IContentsView() = default;

    // Opens an edit bracket; the view may defer showing changes until the matching EndEdit.
    virtual void BeginEdit() = 0;
    // Closes the bracket opened by the matching BeginEdit; must not throw (guards call it).
    virtual void EndEdit() = 0;
    // Makes the whole line at Index (counted from 0) bold in font
    // CHeadingFontName; size and other properties stay those of the base font.
    virtual void EmphasiseLine(size_t Index) = 0;
};

// Keeps an edit bracket of a view open for the guard's lifetime.
using TEditBracket = TEditBracketGuard<IContentsView>;

// Reads one section-number component of Line at Position (counted from 0): one
// capital letter A to Z, or a run of digits worth at most CMaxComponent, which
// must be followed by a period or a space. On success Value is the number or
// the letter's code and Position moves past the terminator; on failure both
// stay unchanged.
bool ParseNumberToken(std::string_view Line, size_t& Position, uint32_t& Value);

// Reads a heading line: leading bytes 0 to 32 skipped, then components while
// ParseNumberToken succeeds. True when at least one was read; Path then holds
// them outermost first and Title the rest of the line (one period skipped,
// bytes 0 to 32 trimmed at both ends, not yet normalised). A line of more
// than CMaxHeadingDepth components is no heading.
bool ParseHeading(std::string_view Line, std::vector<uint32_t>& Path, std::string& Title);

// S without the bytes 0 to 32 (spaces, tabs, control characters) at both ends.
std::string_view TrimControls(std::string_view S);

// The title as a node shows it: lower case (every letter of Windows-1251, or
// ASCII letters only in a UTF-8 document), then a first letter a to z upper-cased.
std::string NormaliseTitle(std::string_view Title, TTextEncoding Encoding);

// The first numbered child of Parent (top-level node when null) whose
// component equals Value, or null when none does (an unnumbered heading's
// node, component 0, is no section 0).
TContentsNode* FindChildSection(const IContentsTree& Tree, const TContentsNode* Parent, uint32_t Value);

// The first child of Parent (top-level node when null) whose component equals
// Value, or a new last child with that component when none does.
TContentsNode& FindOrAddSection(IContentsTree& Tree, TContentsNode* Parent, uint32_t Value);

// Clears Tree and fills it from the headings of Lines (a single line with a
// blank line directly above and below it, without "...", that ParseHeading
// accepts); the first heading of a path titles its node and has its line
// emphasised in View, all inside one edit bracket that is closed also when a
// tree or view call throws (what was built so far then stays).
void BuildContents(const TDocumentLines& Lines, IContentsTree& Tree, IContentsView& View);

// Which headings the contents tree holds: the numbered sections by the rules
// of BuildContents above, or every heading (BuildAllHeadingsContents in
// document/AllHeadings.h).
enum class TContentsMode { cmSections, cmAllHeadings };

// BuildContents or BuildAllHeadingsContents, by Mode.
void BuildContents(const TDocumentLines& Lines, IContentsTree& Tree, IContentsView& View, TContentsMode Mode);

// Calls Visit for every node of Tree in pre-order (a node, then its children in
// order, then its next sibling), with the node's depth (0 for top-level nodes).
void ForEachContentsNode(const IContentsTree& Tree,
                         const std::function<void(TContentsNode& Node, size_t Depth)>& Visit);

// The first node below Root (of the whole tree when Root is null; Root itself
// is not tested) in the pre-order of ForEachContentsNode for which Test is
// true, or null; the walk stops at that node. Depth counts from 0 for Root's children.
TContentsNode* FindContentsNode(const IContentsTree& Tree, const TContentsNode* Root,
                                const std::function<bool(TContentsNode& Node, size_t Depth)>& Test);
