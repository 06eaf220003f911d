/*
 * Checks that TDocumentLines and TDocumentLineViews read the same lines and encoding from the same
 * bytes, and still agree after NormaliseDocument. Small cases first pin down the list itself: its
 * text form, deletion, the choice of encoding and a load that fails. The list then serves as the
 * yardstick for the views, on the sample files in several variants and on random texts. Both
 * sweeps load the two from one string, compare, normalise and compare again, so a mismatch shows
 * whether loading or normalising caused it.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <random>
#include <string>
#include <vector>

#include "document/DocumentLines.h"
#include "document/Normalisation.h"
#include "platform/Exceptions.h"

namespace {

TEST(DocumentLines, TextEndsEveryLineWithCrLf)
{
    TDocumentLines Lines;
    // An empty list gives no text at all, not a lone CR LF, because a line end belongs to a line;
    // the empty middle line below adds just its own CR LF.
    EXPECT_EQ(Lines.GetText(), "");
    Lines.Assign({"a", "", "b"});
    EXPECT_EQ(Lines.GetText(), "a\r\n\r\nb\r\n");
}

TEST(DocumentLines, DeleteShiftsTheFollowingLinesUp)
{
    TDocumentLines Lines;
    Lines.Assign({"a", "b", "c"});
    Lines.Delete(1);
    EXPECT_EQ(Lines.Lines(), (std::vector<std::string>{"a", "c"}));
}

TEST(DocumentLines, LoadFromBytesDecidesTheEncoding)
{
    TDocumentLines Lines;
    // The three mark bytes decide for UTF-8 and are no part of the first line, which is empty, and
    // the final CR LF opens no third line.
    Lines.LoadFromBytes("\xEF\xBB\xBF\r\nx\r\n");
    EXPECT_EQ(Lines.GetEncoding(), TTextEncoding::teUtf8);
    EXPECT_EQ(Lines.Lines(), (std::vector<std::string>{"", "x"}));
    // 0xE0 opens a three-byte UTF-8 sequence and 0xE1 cannot continue it, so the bytes are taken
    // as ANSI and kept unchanged. The second load replaces both the lines and the encoding of the
    // first.
    Lines.LoadFromBytes("\xE0\xE1\n");
    EXPECT_EQ(Lines.GetEncoding(), TTextEncoding::teAnsi);
    EXPECT_EQ(Lines.Lines(), (std::vector<std::string>{"\xE0\xE1"}));
}

TEST(DocumentLines, FailedLoadLeavesTheListUnchanged)
{
    TDocumentLines Lines;
    Lines.LoadFromFile(LEXTANT_TEST_DATA "/document/crlf-utf8.txt");
    const std::vector<std::string> Before = Lines.Lines();
    const std::string Name = LEXTANT_TEST_DATA "/document/missing.txt";
    try {
        Lines.LoadFromFile(Name);
        FAIL() << "no exception";
    } catch (const EFOpenError& E) {
        EXPECT_EQ(E.Message(), "Cannot open file \"" + Name + "\". No such file or directory");
    }
    EXPECT_EQ(Lines.Lines(), Before);
    EXPECT_EQ(Lines.GetEncoding(), TTextEncoding::teUtf8);
}

// The bytes of every file of the real RFC folder and of the text fixtures.
std::vector<std::filesystem::path> SampleFiles()
{
    std::vector<std::filesystem::path> Files;
    for (const auto& Entry : std::filesystem::directory_iterator(LEXTANT_SAMPLE_RFCS))
        if (Entry.is_regular_file())
            Files.push_back(Entry.path());
    for (const auto& Entry : std::filesystem::recursive_directory_iterator(LEXTANT_TEST_DATA))
        if (Entry.is_regular_file() && Entry.path().extension() == ".txt")
            Files.push_back(Entry.path());
    return Files;
}

std::string ReadBytes(const std::filesystem::path& Path)
{
    // Binary mode keeps CR LF pairs as they are on Windows too; text mode would turn them into LF
    // before the test sees them.
    std::ifstream In(Path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), {});
}

// The same text with other line ends, NUL bytes, a byte-order mark.
struct TVariant {
    const char* Name;
    std::function<std::string(const std::string&)> Make;
};

// Only LF is replaced and a CR before it stays, so a line ended by CR LF comes out with CR CR LF
// when By is CR LF.
std::string ReplaceLf(const std::string& Bytes, const std::string& By)
{
    std::string Out;
    for (const char C : Bytes)
        if (C == '\n')
            Out += By;
        else
            Out += C;
    return Out;
}

const TVariant CVariants[] = {
    {"as read", [](const std::string& B) { return B; }},
    {"CR LF line ends", [](const std::string& B) { return ReplaceLf(B, "\r\n"); }},
    {"lone CR line ends", [](const std::string& B) { return ReplaceLf(B, "\r"); }},
    {"CR LF CR line ends", [](const std::string& B) { return ReplaceLf(B, "\r\n\r"); }},
    {"NUL bytes here and there",
     [](const std::string& B) {
         std::string Out;
         for (size_t I = 0; I < B.size(); ++I) {
             // Puts NULs before the bytes at 5, 102, 199 and so on, in runs of 3, 1 and 2, since 5
             // % 3 + 1 is 3, 102 % 3 + 1 is 1 and 199 % 3 + 1 is 2.
             if (I % 97 == 5)
                 Out.append(I % 3 + 1, '\0');
             Out += B[I];
         }
         return Out;
     }},
    {"byte-order mark and CR LF", [](const std::string& B) { return "\xEF\xBB\xBF" + ReplaceLf(B, "\r\n"); }},
};

std::vector<std::string> ViewLines(const TDocumentLineViews& Views)
{
    return std::vector<std::string>(Views.Lines().begin(), Views.Lines().end());
}

// The views see the lines the document reads and keeps after the page layout
// is removed, for every sample file in every variant; each view lies in Text().
TEST(DocumentLineViews, SameLinesAsTheDocumentOnEverySampleFile)
{
    size_t Files = 0;
    for (const std::filesystem::path& Path : SampleFiles()) {
        const std::string Bytes = ReadBytes(Path);
        for (const TVariant& Variant : CVariants) {
            SCOPED_TRACE(Path.filename().string() + ", " + Variant.Name);
            const std::string Changed = Variant.Make(Bytes);
            TDocumentLines Lines;
            Lines.LoadFromBytes(Changed);
            TDocumentLineViews Views;
            Views.LoadFromBytes(Changed);
            EXPECT_EQ(Views.GetEncoding(), Lines.GetEncoding());
            EXPECT_EQ(ViewLines(Views), Lines.Lines());
            NormaliseDocument(Lines);
            NormaliseDocument(Views);
            EXPECT_EQ(ViewLines(Views), Lines.Lines());
            const std::string_view Text = Views.Text();
            for (const std::string_view Line : Views.Lines())
                ASSERT_TRUE(Line.data() >= Text.data() && Line.data() + Line.size() <= Text.data() + Text.size());
        }
        ++Files;
    }
    EXPECT_GT(Files, 40u);
}

// Random texts of page breaks, furniture, blank runs and every kind of line
// end, lines long and short, so that line ends fall on every place of a block.
TEST(DocumentLineViews, SameLinesAsTheDocumentOnRandomTexts)
{
    const std::string Pieces[] = {"", " ", "\t", "x", "text of a line", "[Page 3]", "RFC 9", "May 1990", "\f", "a\f",
                                  "\fb", "  7", std::string(37, 'y'), std::string(16, 'z'), "\xC3\xBC", "\xE0\xE1"};
    // LF stands three times, to be drawn in three of seven cases. The NUL is built with a length,
    // since a string made from a literal holding just a NUL would be empty.
    const std::string Ends[] = {"\n", "\n", "\n", "\r\n", "\r", std::string(1, '\0'), "\n\r"};
    std::mt19937 Random(2027);
    std::uniform_int_distribution<size_t> Piece(0, std::size(Pieces) - 1);
    std::uniform_int_distribution<size_t> End(0, std::size(Ends) - 1);
    std::uniform_int_distribution<size_t> Length(0, 60);
    for (int Round = 0; Round < 5000; ++Round) {
        std::string Bytes = Round % 7 == 0 ? "\xEF\xBB\xBF" : "";
        for (size_t I = Length(Random); I > 0; --I)
            Bytes += Pieces[Piece(Random)] + Ends[End(Random)];
        // Odd rounds add a piece with no line end after it, which tests a last line cut off by the
        // end of the text.
        if (Round % 2 == 1)
            Bytes += Pieces[Piece(Random)];
        TDocumentLines Lines;
        Lines.LoadFromBytes(Bytes);
        TDocumentLineViews Views;
        Views.LoadFromBytes(Bytes);
        ASSERT_EQ(ViewLines(Views), Lines.Lines()) << "round " << Round;
        ASSERT_EQ(Views.GetEncoding(), Lines.GetEncoding()) << "round " << Round;
        NormaliseDocument(Lines);
        NormaliseDocument(Views);
        ASSERT_EQ(ViewLines(Views), Lines.Lines()) << "round " << Round;
    }
}

} // namespace
