/*
 * Runs tables of filter texts and lines through TWordsFilter and the free function FindAtWordStart
 * and checks which lines pass. A text given to SetFilterText is split into upper-case words, which
 * Accepts then looks for in a line of either letter case. A line passes when each word occurs at
 * its start or right after a separator; the words may stand in any order, repeat or share a place,
 * and a filter without words lets every line pass.
 */
#include "selection/WordsFilter.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace {

// Shared by two tests: one gives Filter as raw text of several words, the other as a single
// upper-case word searched for as it stands.
struct TFilterCase {
    const char* Filter;
    const char* Line;
    bool Accepted;
};

TEST(WordsFilter, AcceptsLinesHoldingEveryWordAtAWordStart)
{
    // A refused occurrence must not end the search: in "xaab aab" the first "aab" follows a
    // letter, and the second one, after the space, is what counts.
    const TFilterCase Cases[] = {
        {"mime", "Multipurpose Internet Mail Extensions (MIME)", true},
        {"mime", "S/MIME Version 3", true},
        {"mime", "SMIME", false},
        {"ime", "MIME", false},
        {"ime", "MIME and IMEI", true},
        {"2616", "Request for Comments: 2616", true},
        {"616", "Request for Comments: 2616", false},
        {"mail smtp", "Simple Mail Transfer Protocol (SMTP)", true},
        {"mail smtp", "Simple Mail Transfer Protocol", false},
        {"smtp mail", "Simple Mail Transfer Protocol (SMTP)", true},
        {"MIME mim", "MIME Part One", true},
        {"ip ip", "IP over avian carriers", true},
        {"ip ip", "RIP", false},
        {"abc", "x_abc", true},
        {"_abc", "x _abc", true},
        // "_ABC" follows "X", a letter.
        {"_abc", "x_abc", false},
        {"aab", "xaab aab", true},
        {"aab", "aaab", false},
        {"tls 1.3", "The Transport Layer Security (TLS) Protocol Version 1.3", true},
        {"ipv6 address", "IPv6 Addressing Architecture", true},
        {"word", "", false},
        {"x", "x", true},
        // Windows-1251 Cyrillic: lower-case filter, upper-case line.
        {"\xEF\xF0\xEE\xF2\xEE\xEA\xEE\xEB", "\xCD\xEE\xE2\xFB\xE9 \xCF\xD0\xCE\xD2\xCE\xCA\xCE\xCB", true},
        {"\xF0\xEE\xF2", "\xCF\xD0\xCE\xD2\xCE\xCA\xCE\xCB", false},
        // A high byte is a word character, not a separator.
        {"\xE0\xE1", "\xC0\xC1", true},
    };
    for (const TFilterCase& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Filter) + " / " + Case.Line);
        TWordsFilter Filter;
        Filter.SetFilterText(Case.Filter);
        EXPECT_EQ(Filter.Accepts(Case.Line), Case.Accepted);
    }
}

TEST(WordsFilter, WithoutWordsAcceptsEveryLine)
{
    for (const char* Text : {"", "   ", " \t \t", "\x01\x1F "}) {
        SCOPED_TRACE(Text);
        TWordsFilter Filter;
        Filter.SetFilterText(Text);
        EXPECT_TRUE(Filter.Words().empty());
        EXPECT_TRUE(Filter.Accepts(""));
        EXPECT_TRUE(Filter.Accepts("anything"));
    }
    TWordsFilter Fresh;
    EXPECT_TRUE(Fresh.Accepts(""));
}

TEST(WordsFilter, SplitsAtLowBytesAndUpperCases)
{
    TWordsFilter Filter;
    Filter.SetFilterText("  ip\tIp\x01v6\xE0 ");
    // Tab and byte 1 both separate, the repeated word is kept, and byte E0 becomes C0, its upper
    // case in Windows-1251.
    EXPECT_EQ(Filter.Words(), (std::vector<std::string>{"IP", "IP", "V6\xC0"}));
    EXPECT_EQ(Filter.LastText(), "  ip\tIp\x01v6\xE0 ");
}

TEST(WordsFilter, SameTextLeavesWordsAloneOtherCaseRebuildsThem)
{
    TWordsFilter Filter;
    Filter.SetFilterText("mime");
    // The address of the word buffer shows whether the list was rebuilt or left alone.
    const std::string* Before = Filter.Words().data();
    Filter.SetFilterText("mime");
    EXPECT_EQ(Filter.Words().data(), Before);
    Filter.SetFilterText("MIME");
    EXPECT_EQ(Filter.LastText(), "MIME");
    EXPECT_EQ(Filter.Words(), std::vector<std::string>{"MIME"});
}

TEST(FindAtWordStart, FindsOccurrencesAtWordStartsOnly)
{
    // In the long lines the word starts at offset 32 after a space, or at offset 31 right after
    // the digit 0, where it is refused.
    const TFilterCase Cases[] = {
        {"ABC", "ABC", true},
        {"ABC", "XABC", false},
        {"ABC", "X-ABC", true},
        {"ABC", "X(ABC", true},
        {"ABC", "X1ABC", false},
        {"ABC", "XABC ABC", true},
        {"ABC", "AB", false},
        {"ABC", "", false},
        {"AA", "BAAA", false},
        {"AA", "B AAA", true},
        {"ABCDEFGHIJKLMNOPQRSTU", "0123456789012345678901234567890 ABCDEFGHIJKLMNOPQRSTU", true},
        {"ABCDEFGHIJKLMNOPQRSTU", "0123456789012345678901234567890ABCDEFGHIJKLMNOPQRSTU", false},
    };
    for (const TFilterCase& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Filter) + " / " + Case.Line);
        EXPECT_EQ(FindAtWordStart(Case.Filter, Case.Line), Case.Accepted);
    }
}

} // namespace
