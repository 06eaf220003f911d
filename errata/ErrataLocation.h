// Where errata apply in a document: the contents node of an erratum's
// section, and the lines where its original text stands in that section
// (words compared, so blanks and line ends count as equal).
#pragma once

#include <cstddef>
#include <optional>
#include <span>
#include <vector>

#include "document/Contents.h"
#include "document/DocumentLines.h"
#include "errata/Errata.h"

// How many lines of an original text (blank lines not counted) must be found
// for the erratum to be placed: errata often quote a whole paragraph of
// which the document holds the start only as the erratum's submitter cut it.
inline constexpr size_t COriginalLinesToMatch = 3;

// The lines an erratum's original text covers in the document (First to
// Last, both included, normalised line indexes).
struct TErratumPlace {
    size_t First = 0;
    size_t Last = 0;
    bool operator==(const TErratumPlace&) const = default;
};

// One erratum of a document with its section and its place.
struct TLocatedErratum {
    const TErratum* Erratum = nullptr;
    // The node of its section in the tree; null when the section field names
    // no node of it (the erratum belongs to the document as a whole).
    TContentsNode* Section = nullptr;
    // Where its original text starts and ends; none when it is not found.
    std::optional<TErratumPlace> Place;
};

// The node of Tree that Erratum's section field names (ErratumSectionPath);
// null when it names none.
TContentsNode* ErratumSectionNode(const IContentsTree& Tree, const TErratum& Erratum);

// Finds errata of one document: each is looked for in the lines of its
// section, from the section's heading up to the next heading that is not
// below it (the whole document for an erratum without a section node).
class TErrataLocator final {
public:
    // Lines and Tree (the contents of Lines) must outlive the locator.
    TErrataLocator(const TDocumentLines& Lines, const IContentsTree& Tree);

    // The lines [First, End) of Section; the whole document for null.
    std::pair<size_t, size_t> SectionLines(const TContentsNode* Section) const;
    // Where the first COriginalLinesToMatch non-blank lines of Erratum's
    // original text stand in its section as words (any blanks and line ends
    // between them), first occurrence; the place runs on over as many of the
    // following words as match. None for an original text without words or
    // not found. Words before an ellipsis ("...", "[...]") are the whole
    // text, one at its start is passed over, and the text's last word may be
    // the start of the document's ("7 days" for "7 days.").
    TLocatedErratum Locate(const TErratum& Erratum) const;

private:
    struct TNodeLine {
        const TContentsNode* Node;
        size_t Line;
        size_t Depth;
    };
    const TDocumentLines& FLines;
    const IContentsTree& FTree;
    // The tree's nodes in pre-order.
    std::vector<TNodeLine> FNodes;
};

// Each of Errata located in Lines (with Tree, its contents), in the same order.
std::vector<TLocatedErratum> LocateErrata(std::span<const TErratum> Errata, const TDocumentLines& Lines,
                                          const IContentsTree& Tree);
