// The query matcher on its own: case folding by Unicode in UTF-8 text and by
// the code page in Windows-1251 text, blanks and no-break spaces, the
// whole-word rule, every hit of a line, and the file tests of the search.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "search/TextQuery.h"

namespace {

// Every hit of Line as "POSITION:LENGTH", comma-separated.
std::string Hits(std::string_view Line, TTextEncoding Encoding, const TTextQuery& Query)
{
    // The line goes in as a list of one, so a hit's line index would be 0 here and is left out of
    // the text. No hit gives an empty string, which the tables use for "nothing found".
    const TQueryMatcher Matcher(Query);
    std::vector<TLinesMatch> Found;
    Matcher.FindEveryHit({std::string(Line)}, Encoding, Found);
    std::string Text;
    for (const TLinesMatch& Hit : Found) {
        if (!Text.empty())
            Text += ',';
        Text += std::to_string(Hit.Match.Position) + ":" + std::to_string(Hit.Match.Length);
    }
    return Text;
}

// One row of the hit table. Expected counts bytes of Line, not characters: in "by
// J\xC3\xB8rgensen." the name starts at byte 3 and takes 10 bytes for 9 letters, so the row says
// "3:10".
struct THitCase {
    const char* Name;
    std::string Line;
    TTextEncoding Encoding;
    // The braces of a row give the query text, then Match case, then whole word; flags left out
    // are off, so {u"foo", false, true} ignores case and asks for a whole word.
    TTextQuery Query;
    std::string Expected;
};

// Both encodings report bytes, so the same six Cyrillic letters give length 12 here and 6 with
// CAnsi.
constexpr TTextEncoding CUtf8 = TTextEncoding::teUtf8;
constexpr TTextEncoding CAnsi = TTextEncoding::teAnsi;

TEST(TextQuery, HitsOfALine)
{
    // Literals are split after a hex escape when the next letter is a hex digit, since "\x9Fe"
    // would be read as one escape. In "Stra\xC3\x9F" "e" the sharp s folds to two letters but
    // covers bytes 4 and 5 only: the query "s" fits it twice, yet it yields the single hit 4:2.
    const std::vector<THitCase> Cases = {
        {"Unicode case folding", "by J\xC3\xB8rgensen.", CUtf8, {u"J\u00D8RGENSEN"}, "3:10"},
        {"folding keeps Match case apart", "by J\xC3\xB8rgensen.", CUtf8, {u"J\u00D8RGENSEN", true}, ""},
        {"a folding longer than its source", "Stra\xC3\x9F" "e", CUtf8, {u"STRASSE"}, "0:7"},
        {"part of one character's folding is that character once", "Stra\xC3\x9F" "e", CUtf8, {u"s"}, "0:1,4:2"},
        {"a folding shorter than its source", "5 \xE2\x84\xAA or 5 K", CUtf8, {u"k"}, "2:3,11:1"},
        {"a dotted capital I", "\xC4\xB0stanbul", CUtf8, {u"i"}, "0:2"},
        {"Cyrillic in UTF-8", "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82", CUtf8, {u"\u043F\u0420\u0418\u0412\u0415\u0422"}, "0:12"},
        {"Greek final sigma", "\xCE\xA3\xCE\xAF\xCF\x83\xCF\x85\xCF\x86\xCE\xBF\xCF\x82", CUtf8,
         {u"\u03A3\u038A\u03A3\u03A5\u03A6\u039F\u03A3"}, "0:14"},
        {"Cyrillic in the code page", "\xCF\xF0\xE8\xE2\xE5\xF2", CAnsi, {u"\u043F\u0420\u0418\u0412\u0415\u0422"}, "0:6"},
        {"no-break space in UTF-8 matches a blank", "a\xC2\xA0" "b", CUtf8, {u"a b"}, "0:4"},
        {"... with Match case too", "a\xC2\xA0" "b", CUtf8, {u"a b", true}, "0:4"},
        {"no-break space in the code page", "a\xA0" "b", CAnsi, {u"A B", false}, "0:3"},
        {"a no-break space of the query matches a blank", "a b", CUtf8, {u"a\u00A0b"}, "0:3"},
        {"hits do not overlap", "aaaaa", CAnsi, {u"aa"}, "0:2,2:2"},
        {"a malformed byte stays", "a\xFF" "b\xFF", CUtf8, {u"B"}, "2:1"},
        {"whole word: _ joins words", "foo_bar foo", CAnsi, {u"foo", false, true}, "8:3"},
        {"whole word: _ joins words in UTF-8", "foo_bar foo", CUtf8, {u"foo", false, true}, "8:3"},
        {"whole word: punctuation parts words", "(foo)-foo.", CUtf8, {u"foo", false, true}, "1:3,6:3"},
        {"whole word: a no-break space parts words", "x\xC2\xA0" "foo\xC2\xA0y", CUtf8, {u"foo", false, true}, "3:3"},
        {"whole word: a letter beyond ASCII joins", "\xC3\xA9" "foo foo\xC3\xA9", CUtf8, {u"foo", false, true}, ""},
        {"whole word: a combining mark joins", "foo\xCC\x81 foo", CUtf8, {u"foo", false, true}, "6:3"},
        {"whole word: a code-page letter joins", "\xE0" "foo foo", CAnsi, {u"foo", false, true}, "5:3"},
        {"whole word: digits join", "x1 1 11", CAnsi, {u"1", false, true}, "3:1"},
    };
    for (const THitCase& Case : Cases) {
        // Names the row in a failure message; the check below does not stop the loop, so the
        // remaining rows still run.
        SCOPED_TRACE(Case.Name);
        EXPECT_EQ(Hits(Case.Line, Case.Encoding, Case.Query), Case.Expected);
    }
}

TEST(TextQuery, WordCharacters)
{
    // Letters of several scripts, a digit, the underscore, a combining accent and a superscript
    // digit. A failure prints the code point as a number.
    for (const char32_t C : {U'a', U'Z', U'7', U'_', U'\u00E9', U'\u0416', U'\u03C3', U'\u0301', U'\u00B2', U'\u4E2D'})
        EXPECT_TRUE(IsWordCharacter(C)) << static_cast<uint32_t>(C);
    // U+00D7, the multiplication sign, lies in the middle of the accented Latin letters, so a
    // plain range test over that block would wrongly take it for a letter.
    for (const char32_t C : {U' ', U'-', U'.', U'\u00A0', U'\u2014', U'\u00AB', U'\u00D7', U'\u2028'})
        EXPECT_FALSE(IsWordCharacter(C)) << static_cast<uint32_t>(C);
}

// The search of a whole text places each line's first hit where the line alone has it.
TEST(TextQuery, HitsInATextAreThoseOfItsLines)
{
    // One-byte and three-byte forms of k, a sharp s, an empty line and a no-break space make byte
    // offsets differ from character counts. For the query "k" the hits are 0:0:1, 1:8:3, 3:3:1 and
    // 4:0:1 as line, position and length.
    const std::string Text = "K\xE2\x84\xAA k\r\nStra\xC3\x9F" "e \xE2\x84\xAA" "b\r\n\r\nx\xC2\xA0" "k\xC4\xB0k\r\nkk\r\n";
    std::vector<std::string_view> Lines;
    // The last line must end in CR LF too: otherwise find returns npos, npos + 2 wraps round to 1,
    // and the loop never ends.
    for (size_t Start = 0; Start < Text.size();) {
        const size_t End = Text.find("\r\n", Start);
        // The lines are views into Text, not copies, so Text must stay alive and unchanged while
        // they are used.
        Lines.push_back(std::string_view(Text).substr(Start, End - Start));
        Start = End + 2;
    }
    for (const TTextQuery& Query : std::vector<TTextQuery>{{u"k"}, {u"K", false, true}, {u"\u212Ab"}, {u"x k"}, {u"ss"}}) {
        // A label for failures only: each UTF-16 unit is cut to its low byte, so U+212A followed
        // by b shows as "*b".
        SCOPED_TRACE(std::string(Query.Text.begin(), Query.Text.end()));
        const TQueryMatcher Matcher(Query);
        std::vector<TLinesMatch> Found;
        Matcher.FindInLines(Text, Lines, CUtf8, Found);
        std::vector<std::string> Expected;
        for (size_t I = 0; I < Lines.size(); ++I) {
            // The single-line search is the reference. Lines without a hit add nothing, and
            // positions count from the start of their own line, not of Text.
            const TLineMatch Match = Matcher.FindInLine(Lines[I], CUtf8);
            if (Match.IsFound())
                Expected.push_back(std::to_string(I) + ":" + std::to_string(Match.Position) + ":" + std::to_string(Match.Length));
        }
        std::vector<std::string> Actual;
        for (const TLinesMatch& Hit : Found)
            Actual.push_back(std::to_string(Hit.Line) + ":" + std::to_string(Hit.Match.Position) + ":" +
                             std::to_string(Hit.Match.Length));
        // Comparing whole lists also checks that hits come in line order and that no line is
        // reported twice.
        EXPECT_EQ(Actual, Expected);
        // Two empty lists would compare equal, so a query that hits nowhere would prove nothing.
        EXPECT_FALSE(Expected.empty());
    }
}

// The file tests never rule out a file the matcher finds a hit in.
TEST(TextQuery, FileTestsKeepEveryFileWithAHit)
{
    struct TCase {
        const char* Name;
        // The row with a NUL byte passes its length, 7, because a string built from the bare
        // literal would end at the NUL.
        std::string Bytes;
        TTextQuery Query;
        bool Hit;
    };
    const std::vector<TCase> Cases = {
        {"ASCII in ASCII", "one two\n", {u"TWO"}, true},
        {"ASCII missing", "one two\n", {u"three"}, false},
        {"a Kelvin sign folds to k", "caf\xC3\xA9 5 \xE2\x84\xAA\n", {u"5 k"}, true},
        {"a Kelvin sign with Match case", "caf\xC3\xA9 5 \xE2\x84\xAA\n", {u"5 k", true}, false},
        {"a UTF-8 no-break space", "caf\xC3\xA9 a\xC2\xA0" "b\n", {u"a b", true}, true},
        {"a code-page no-break space", "a\xA0" "b \xE0\n", {u"a b", true}, true},
        {"a UTF-8 letter beyond the code page", "by J\xC3\xB8rgensen\n", {u"J\u00D8RGENSEN"}, true},
        {"a Kelvin sign after a NUL byte", std::string("x\0 \xE2\x84\xAA\n", 7), {u" k"}, true},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TQueryMatcher Matcher(Case.Query);
        // Equality asks for more than keeping files with a hit: the rows without one must be ruled
        // out as well.
        EXPECT_EQ(Matcher.MayContain(Case.Bytes), Case.Hit);
        // Piece by piece, as a file is read: a file is ruled out only when every piece says so.
        bool RuledOut = true;
        // The text grows by one byte a round, and End - 1 is where the new byte starts. Multi-byte
        // characters and the query itself are therefore cut at every possible place. The loop ends
        // at the first answer that keeps the file.
        for (size_t End = 1; End <= Case.Bytes.size() && RuledOut; ++End) {
            const TQueryMatcher::TPieceTest Test = Matcher.TestPiece(std::string_view(Case.Bytes).substr(0, End), End - 1);
            // ptNone rules the file out as far as it was read, ptWhole leaves the decision to
            // MayContain over all the bytes, and any other answer keeps the file.
            RuledOut = Test == TQueryMatcher::TPieceTest::ptNone ||
                       (Test == TQueryMatcher::TPieceTest::ptWhole && !Matcher.MayContain(Case.Bytes));
        }
        EXPECT_EQ(!RuledOut, Case.Hit);
    }
}

} // namespace
