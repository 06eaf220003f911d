// Runs the rfcdump program and checks what it prints and its exit status.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/RunProgram.h"

namespace {

// Arguments go into the command line as they are, so callers quote file names themselves. This
// also lets a test pass several arguments, none, or a redirection.
TRun RunDump(const std::string& Arguments)
{
    return RunProgram(Quoted(RFCDUMP_PROGRAM) + " " + Arguments);
}

const std::string CPaged = Quoted(LEXTANT_TEST_DATA "/document/paged.txt");

TEST(RfcDump, PrintsLineCountTreeAndEmphasisedLines)
{
    const TRun Run = RunDump(CPaged);
    EXPECT_EQ(Run.Status, 0);
    EXPECT_EQ(Run.Err, "");
    // A node is printed as component, line index and title, with two spaces of indent for a child.
    // Line indices count from 0 in the normalised text: "1.  INTRODUCTION" is its sixth line and
    // prints as 5. The 65 is the character code of the "A" that opens "A Small Paged Document",
    // which is taken as a section letter and so is missing from the title.
    EXPECT_EQ(Run.Out,
              "lines 16\n"
              "65|3|Small paged document\n"
              "1|5|Introduction\n"
              "  1|9|Scope\n"
              "2|13|Next steps\n"
              "emphasised 3 5 9 13\n");
}

TEST(RfcDump, AllHeadingsPrintsTheTreeOfEveryHeadingTitledAsWritten)
{
    const TRun Run = RunDump("--all-headings " + CPaged);
    EXPECT_EQ(Run.Status, 0);
    EXPECT_EQ(Run.Err, "");
    // "A Small Paged Document" (a capital letter and one space) is no section A here.
    EXPECT_EQ(Run.Out,
              "lines 16\n"
              "1|5|1.  INTRODUCTION\n"
              "  1|9|1.1.  Scope\n"
              "2|13|2.  Next Steps\n"
              "emphasised 5 9 13\n");
}

TEST(RfcDump, PrintsTheNormalisedLines)
{
    const TRun Run = RunDump("--lines " + CPaged);
    EXPECT_EQ(Run.Status, 0);
    EXPECT_EQ(Run.Err, "");
    // These are the 16 lines that the indices in the two tests above refer to. The dotted
    // "Contents" line, index 11, stays in the text although neither tree has a node for it.
    EXPECT_EQ(Run.Out,
              "Network Working Group                                        A. Writer\n"
              "Request for Comments: 9999                                   April 2026\n"
              "\n"
              "                        A Small Paged Document\n"
              "\n"
              "1.  INTRODUCTION\n"
              "\n"
              "   Text of the introduction.\n"
              "\n"
              "1.1.  Scope\n"
              "\n"
              "   Contents ........................................ 2\n"
              "\n"
              "2.  Next Steps\n"
              "\n"
              "   Final text.\n");
}

// The viewer's text: a list item that a page break cut is whole again.
TEST(RfcDump, PrintsParagraphsJoinedAcrossPageBreaks)
{
    const TRun Run = RunDump("--lines " + Quoted(LEXTANT_SAMPLE_RFCS "/rfc2616.txt"));
    // Searching for both lines as one string proves that they are neighbours, with no blank line
    // or page furniture left between them.
    EXPECT_EQ(Run.Status, 0);
    EXPECT_NE(Run.Out.find("     if these two lengths are different (i.e., if a Transfer-Encoding\n"
                           "     header field is present). If a message is received with both a\n"),
              std::string::npos);
}

TEST(RfcDump, PrintsTheReferencesOfTheNormalisedLines)
{
    const TRun Run = RunDump("--links " + Quoted(LEXTANT_TEST_DATA "/references/linked.txt"));
    EXPECT_EQ(Run.Status, 0);
    EXPECT_EQ(Run.Err, "");
    // Start and end are both written as line:column, even when they are on the same line. A target
    // that begins with "#" names a place without naming an RFC.
    EXPECT_EQ(Run.Out,
              "5:25-5:33 rfc2616\n"
              "5:39-5:48 #section-2\n"
              "6:3-6:14 rfc9112#section-3.2\n"
              "6:18-6:24 #ref-HTTP\n"
              "10:40-10:48 rfc9112\n"
              "links 5\n");
}

TEST(RfcDump, EmptyFile)
{
    const std::string Empty = Quoted(std::string(LEXTANT_SAMPLE_RFCS) + "/rfcxx00.txt");
    // The space belongs to each printed number, so with no numbers nothing follows the word
    // "emphasised". In the same way, --lines prints not even a newline for an empty file.
    EXPECT_EQ(RunDump(Empty).Out, "lines 0\nemphasised\n");
    EXPECT_EQ(RunDump("--lines " + Empty).Out, "");
    EXPECT_EQ(RunDump("--links " + Empty).Out, "links 0\n");
}

TEST(RfcDump, ErrorsAreOneLineOnStandardError)
{
    const std::string Missing = LEXTANT_TEST_DATA "/document/missing.txt";
    const std::string Usage = "usage: rfcdump FILE | rfcdump --lines FILE | rfcdump --links FILE | rfcdump --all-headings FILE";
    struct TRow {
        std::string Arguments;
        std::string Err;
    };
    // Wrong usage and failed files share the exit status 1. The name with a newline in it is
    // printed with a space instead, which keeps the message on one line. The last row has the
    // shell send the output to /dev/full, a Linux device on which every write fails for lack of
    // space, so the program has to notice that its output was lost.
    const TRow Rows[] = {
        {Quoted(Missing), "rfcdump: Cannot open file \"" + Missing + "\". No such file or directory\n"},
        {"--lines " + Quoted(Missing), "rfcdump: Cannot open file \"" + Missing + "\". No such file or directory\n"},
        {"", "rfcdump: " + Usage + "\n"},
        {"--lines", "rfcdump: " + Usage + "\n"},
        {"--links", "rfcdump: " + Usage + "\n"},
        {"--links " + Quoted(Missing), "rfcdump: Cannot open file \"" + Missing + "\". No such file or directory\n"},
        {CPaged + " " + CPaged, "rfcdump: " + Usage + "\n"},
        {"--tree " + CPaged, "rfcdump: unknown option --tree; " + Usage + "\n"},
        {Quoted(LEXTANT_TEST_DATA "/document"),
         "rfcdump: Cannot open file \"" LEXTANT_TEST_DATA "/document\". Is a directory\n"},
        {Quoted(Missing + "\nnext"),
         "rfcdump: Cannot open file \"" + Missing + " next\". No such file or directory\n"},
        {CPaged + " >/dev/full", "rfcdump: cannot write to standard output\n"},
    };
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Arguments);
        const TRun Run = RunDump(Row.Arguments);
        EXPECT_EQ(Run.Status, 1);
        // Nothing may be printed before the error is found, so that a reader of the output never
        // takes part of a result for the whole.
        EXPECT_EQ(Run.Out, "");
        EXPECT_EQ(Run.Err, Row.Err);
    }
}

} // namespace
