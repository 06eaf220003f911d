// A text to find in RFC documents, typed as Unicode, prepared for the two
// encodings a document's bytes can be in: the one matcher of the viewer's
// Find and of the directory search, with one rule for case, blanks and
// whole words.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

#include "platform/CodePage.h"
#include "platform/ByteSearch.h"

// What to find and how to compare, as in the viewer's Find.
struct TTextQuery {
    std::u16string Text;
    bool MatchCase = false; // letters compared exactly instead of regardless of case
    bool WholeWord = false; // no word character (IsWordCharacter) directly before or after a hit
};

// The word characters of the whole-word rule: letters, combining marks,
// digits and other numbers, and connector punctuation such as "_", by
// their Unicode category. A Windows-1251 byte is the character it stands for.
bool IsWordCharacter(char32_t C);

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

// A UTF-8 text folded for matching, with the way back to the bytes it was
// folded from: a folded character can have another length than its source.
struct TFoldedText {
    std::string Text;
    // The characters whose folding changed their length or made several
    // characters of one, in order.
    struct TSpan {
        size_t Folded = 0;   // where the folded form starts in Text
        size_t Original = 0; // where the source character starts
        size_t FoldedLength = 0;
        size_t OriginalLength = 0;
    };
    std::vector<TSpan> Spans;

    // The source offset of folded offset Position taken as a hit's start (a
    // place inside a character's folding is that character's start) or as
    // a hit's end (its end).
    size_t OriginalStart(size_t Position) const;
    size_t OriginalEnd(size_t Position) const;
    // The folded offset of a source offset at a character's start.
    size_t FoldedOf(size_t Original) const;
};

// Folds UTF-8 Text into Folded (its old content replaced): every no-break
// space becomes a blank and, without MatchCase, every character its Unicode
// case folding; other bytes, malformed ones among them, stay as they are.
void FoldUtf8Text(std::string_view Text, bool MatchCase, TFoldedText& Folded);

// The code page's folding of every byte as the matcher compares them (for
// SearchFoldedBytes): a no-break space as a blank, and upper case unless MatchCase.
const TByteFolding& AnsiMatchFolding(bool MatchCase);

// The query in the bytes of both encodings. A no-break space matches a blank
// and a blank a no-break space, with or without Match case. Without Match
// case, letters match regardless of case: in UTF-8 text by Unicode case
// folding (so "JØRGENSEN" finds "Jørgensen" and "STRASSE" "Straße"), in
// Windows-1251 text by the code page's upper and lower case. A query
// character a Windows-1251 text cannot hold is found in no such text.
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

    // Every hit of every line of Lines, in order: a hit's search goes on after
    // its end, so hits do not overlap. Hits' old content is replaced.
    void FindEveryHit(const std::vector<std::string>& Lines, TTextEncoding Encoding,
                      std::vector<TLinesMatch>& Hits) const;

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
    // Text as the needles are searched in: folded for UTF-8 (and mapped back
    // through Folded), as it is for Windows-1251, whose folding rides on the search.
    std::string_view Prepared(std::string_view Text, TTextEncoding Encoding, TFoldedText& Folded) const;
    TLineMatch FindBytes(std::string_view Text, TTextEncoding Encoding, size_t From) const;
    bool IsWordBoundary(std::string_view Line, TTextEncoding Encoding, TLineMatch Match) const;
    // The hits in Line from Start on, one after the other, until Sink returns false.
    template <class F>
    void ForEachInLine(std::string_view Line, TTextEncoding Encoding, size_t Start, TFoldedText& Folded, F&& Sink) const;
    // For an ASCII query: whether Text may hold a hit that the code page's
    // byte search cannot see, through a UTF-8 character whose folding is ASCII.
    bool MayHideAsciiHit(std::string_view Text) const;

    TTextQuery FQuery;
    bool FBlank = true;
    bool FAscii = true;
    bool FHasBlank = false;
    // Windows-1251: the query's bytes (upper-cased without Match case, a
    // no-break space as a blank), and whether the code page holds every query character.
    std::string FAnsiNeedle;
    bool FAnsiRepresentable = true;
    // UTF-8: the query's bytes, folded as FoldUtf8Text folds a text.
    std::string FUtf8Needle;
    // The two needles prepared for searching (the code page's one folded
    // without Match case).
    TByteNeedle FAnsiSearch{std::string_view()};
    TByteNeedle FUtf8Search{std::string_view()};
};
