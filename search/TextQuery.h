// A text to find in RFC documents, typed as Unicode, prepared for the two
// encodings a document's bytes can be in.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CodePage.h"
#include "selection/ByteSearch.h"

// What to find and how to compare, as in the viewer's Find.
struct TTextQuery {
    std::u16string Text;
    bool MatchCase = false; // letters compared exactly instead of regardless of case
    bool WholeWord = false; // no letter, digit or "_" directly before or after a hit
};

// True when Text holds nothing but blanks (spaces, tabs, line breaks, no-break spaces); true for an empty text.
bool IsBlankQueryText(std::u16string_view Text);

// A hit in a line: where it starts and how long it is, in bytes of the line.
struct TLineMatch {
    size_t Position = std::string_view::npos;
    size_t Length = 0;

    bool IsFound() const { return Position != std::string_view::npos; }
};

// A line of a list that holds a hit, by its index, with its first hit.
struct TLinesMatch {
    size_t Line = 0;
    TLineMatch Match;
};

// The query in the bytes of both encodings. Without Match case, letters match
// regardless of case: ASCII letters, and the code page's letters (Cyrillic
// among them) both in Windows-1251 and in UTF-8 text. A query character a
// Windows-1251 text cannot hold is found in no such text.
class TQueryMatcher final {
public:
    explicit TQueryMatcher(TTextQuery Query);
    TQueryMatcher(const TQueryMatcher&) = delete;
    TQueryMatcher& operator=(const TQueryMatcher&) = delete;

    const TTextQuery& Query() const { return FQuery; }
    // True for a blank query, which is found nowhere.
    bool IsBlank() const { return FBlank; }

    // The first hit in Line (text in Encoding) at or after From that keeps
    // the whole-word rule; not found when there is none.
    TLineMatch FindInLine(std::string_view Line, TTextEncoding Encoding, size_t From = 0) const;

    // Every line of Lines that holds a hit, with its first hit as FindInLine
    // gives it, in line order, into Hits (its old content replaced). Lines
    // are views of Text (a text in Encoding) in the order of their places and
    // without overlaps, as a document's split and normalised lines are: the
    // query's bytes are looked for in Text as a whole, not line by line.
    void FindInLines(std::string_view Text, const std::vector<std::string_view>& Lines, TTextEncoding Encoding,
                     std::vector<TLinesMatch>& Hits) const;

    // False only when no line of a document read from Bytes (a whole file)
    // can hold a hit: the query's bytes occur nowhere in Bytes. Line breaks,
    // the byte-order mark and NUL bytes are taken into account as the line
    // split treats them; the whole-word rule is not.
    bool MayContain(std::string_view Bytes) const;

    // What TestPiece tells of a file read so far.
    enum class TPieceTest {
        ptNone,  // no hit lies in the bytes so far
        ptHit,   // a hit may lie in them
        ptWhole, // MayContain must decide on the whole file
    };
    // The test of MayContain made while a file is read, on each piece as
    // it comes: Bytes is the file from its start, of which the first Tested
    // bytes were given before (with ptNone). ptWhole when the query's bytes
    // depend on the file's encoding, or when the new bytes hold a NUL byte.
    TPieceTest TestPiece(std::string_view Bytes, size_t Tested) const;

private:
    TLineMatch FindBytes(std::string_view Text, TTextEncoding Encoding, size_t From) const;
    bool IsWordBoundary(std::string_view Line, TTextEncoding Encoding, TLineMatch Match) const;

    TTextQuery FQuery;
    bool FBlank = true;
    bool FAscii = true;
    // Windows-1251: the query's bytes (upper-cased without Match case), and
    // whether the code page holds every query character.
    std::string FAnsiNeedle;
    bool FAnsiRepresentable = true;
    // UTF-8: the query's bytes (folded as FoldUtf8Text does without Match case).
    std::string FUtf8Needle;
    // The two needles prepared for searching (the code page's one folded
    // without Match case).
    TByteNeedle FAnsiSearch{std::string_view()};
    TByteNeedle FUtf8Search{std::string_view()};
};

// Upper-cases the ASCII letters and the code page's letters of UTF-8 Text;
// every other byte stays, so each hit keeps its byte offsets.
std::string FoldUtf8Text(std::string_view Text);

// The code page's upper-case folding of every byte (for SearchFoldedBytes).
const TByteFolding& AnsiUpperFolding();
