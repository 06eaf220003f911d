#include <gtest/gtest.h>

#include "document/DocumentLines.h"
#include "platform/Exceptions.h"

namespace {

TEST(DocumentLines, TextEndsEveryLineWithCrLf)
{
    TDocumentLines Lines;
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
    Lines.LoadFromBytes("\xEF\xBB\xBF\r\nx\r\n");
    EXPECT_EQ(Lines.GetEncoding(), TTextEncoding::teUtf8);
    EXPECT_EQ(Lines.Lines(), (std::vector<std::string>{"", "x"}));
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

} // namespace
