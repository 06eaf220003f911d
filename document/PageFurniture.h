// Page furniture: the lines of a printed RFC page that are no text of the
// document (page numbers, running headers with the RFC number or the date).
// The page-break walks remove a footer or header run only when it holds such a
// line, so a page without a footer or header keeps its first and last lines.
#pragma once

#include <cstdint>
#include <cstring>
#include <functional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

// True for a line holding a page number: "[Page N]", "Page N" (any letter
// case), "- N -", a lone number or roman numeral, or a number set off by four
// spaces (or a tab) at the end of other text ("Standard for the Format of
// Text Messages      9"). N is a number of at most four digits or a roman
// numeral in its canonical form ("iv", not "IIII"); form feeds count as spaces.
bool IsPageNumberLine(std::string_view Line);

// True for a line holding an RFC number ("RFC 791", "RFC-791", "RFC #822",
// "NWG/RFC# 736") or a date: a month name or its abbreviation with a year
// of four digits in the same line ("September 1981", "7 April 1969"), or a
// day-month-year word ("2-Jan-79").
bool IsPageHeaderLine(std::string_view Line);

// A line with its digits left out, runs of spaces, tabs and form feeds made
// one space, trimmed: lines of a running header that differ only in the
// page number have the same signature.
std::string PageEdgeSignature(std::string_view Line);

// Blank for the page-break walks: empty or only spaces and tabs. Eight
// bytes are tested at once: most lines hold text within their first eight.
inline bool IsLayoutBlank(std::string_view Line)
{
    constexpr uint64_t CLow7 = 0x7F7F7F7F7F7F7F7Full;
    constexpr uint64_t CHigh = 0x8080808080808080ull;
    // The high bit of each byte of X that is zero.
    const auto ZeroBytes = [](uint64_t X) { return ~(((X & CLow7) + CLow7) | X) & CHigh; };
    size_t I = 0;
    for (; I + 8 <= Line.size(); I += 8) {
        uint64_t Word;
        std::memcpy(&Word, Line.data() + I, sizeof Word);
        if ((ZeroBytes(Word ^ 0x2020202020202020ull) | ZeroBytes(Word ^ 0x0909090909090909ull)) != CHigh)
            return false;
    }
    for (; I < Line.size(); ++I)
        if (Line[I] != ' ' && Line[I] != '\t')
            return false;
    return true;
}

// The indices of the lines holding a form feed (the page breaks), in order.
std::vector<size_t> FormFeedLines(const std::vector<std::string>& Lines);
// The same for lines that are views of Text in the order of their places (a
// split document's lines): the form feeds are found by block searches over
// Text rather than line by line. Lines that are not such views are searched
// one by one.
std::vector<size_t> FormFeedLines(std::string_view Text, const std::vector<std::string_view>& Lines);

// What the page-break walks of one document accept as a footer or header
// line: a page number, an RFC number or date, or a line whose signature (with
// a letter in it) is that of the first header line (last footer line) of at
// least one other page and of at least a third of the pages of the document.
// An object is used by one thread at a time (its tests count lazily).
class TPageFurniture final {
public:
    // Learns the first line of text after every form feed and the last line
    // of text before it; Lines are the document's lines before any is removed.
    explicit TPageFurniture(const std::vector<std::string>& Lines);
    // The same when the form-feed lines are known (FormFeedLines(Lines)).
    TPageFurniture(const std::vector<std::string>& Lines, const std::vector<size_t>& FormFeeds);
    // The same for a document's lines as views of its bytes, which must stay
    // while the object is used: their signatures are counted only when a
    // line is first tested by them (most page edges are a page number, an
    // RFC number or a date, which need no count).
    TPageFurniture(const std::vector<std::string_view>& Lines, const std::vector<size_t>& FormFeeds);

    // True when Line may be removed as part of a page footer.
    bool IsFooterLine(std::string_view Line) const;
    // True when Line may be removed as part of a page header.
    bool IsHeaderLine(std::string_view Line) const;

private:
    template <class TLine>
    void Learn(const std::vector<TLine>& Lines, const std::vector<size_t>& FormFeeds);
    // Counts the signatures of the page edges learnt, once.
    void CountEdges() const;

    // Signatures are looked up without a string of their own.
    struct TSignatureHash {
        using is_transparent = void;
        size_t operator()(std::string_view Text) const { return std::hash<std::string_view>()(Text); }
    };
    using TSignatureCounts = std::unordered_map<std::string, size_t, TSignatureHash, std::equal_to<>>;

    // The first lines after the form feeds and the last ones before them
    // until they are counted (FCounted), then their counts by signature.
    mutable std::vector<std::string_view> FHeaderEdges;
    mutable std::vector<std::string_view> FFooterEdges;
    mutable bool FCounted = false;
    mutable TSignatureCounts FHeaderCounts;
    mutable TSignatureCounts FFooterCounts;
    // The number of form-feed lines.
    size_t FPages = 0;
};
