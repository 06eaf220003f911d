// Input sources and tokens of the XML text parser.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "platform/Streams.h"
#include "xml/XmlSources.h"

namespace {

// Every character a source delivers, read with Advance alone.
std::string DrainByAdvance(TXmlSource& Source)
{
    std::string Out;
    while (!Source.AtEnd()) {
        Out.push_back(Source.Current());
        // Advance consumes the current character and answers whether another one follows, so it
        // returns false on the last character although that one was delivered.
        const bool More = Source.Advance();
        EXPECT_EQ(More, !Source.AtEnd());
    }
    // The end is a stable state. Zero can also be data, so the loop above asks AtEnd and does not
    // test Current.
    EXPECT_EQ(Source.Current(), '\0');
    EXPECT_FALSE(Source.Advance());
    EXPECT_EQ(Source.Current(), '\0');
    return Out;
}

// The same through the window and Skip, the way the parser scans runs.
std::string DrainByWindow(TXmlSource& Source, size_t Step)
{
    std::string Out;
    while (!Source.IsEnd()) {
        // Step may exceed what is buffered, so the count is cut to the window: with 16 characters
        // in it, Step 5 takes 5 and Step 1048576 takes 16.
        const size_t Count = std::min(Step, Source.WindowSize());
        EXPECT_EQ(Source.Window()[0], Source.Current());
        Out.append(Source.Window(), Count);
        Source.Skip(Count);
    }
    EXPECT_TRUE(Source.AtEnd());
    return Out;
}

std::string Pattern(size_t Size)
{
    std::string S(Size, '\0');
    // I * 7 alone repeats every 256 bytes, which would make all blocks of 65536 alike. I / 251
    // shifts them: byte 0 is 0 but byte 65536 is 261 & 0xFF = 5, so repeated or swapped blocks
    // change the text.
    for (size_t I = 0; I < Size; ++I)
        S[I] = static_cast<char>((I * 7 + I / 251) & 0xFF);
    return S;
}

TEST(TXmlStrSource, DeliversEveryCharacterOnceAndZeroAtTheEnd)
{
    // The length is passed because of the embedded zero; from the pointer alone the string would
    // end after "a".
    const std::string Text("a\0b<", 4);
    TXmlStrSource Source{Text};
    EXPECT_EQ(Source.Current(), 'a');
    EXPECT_EQ(DrainByAdvance(Source), Text);
}

TEST(TXmlStrSource, EmptyTextIsAtTheEndAtOnce)
{
    TXmlStrSource Source{std::string()};
    EXPECT_TRUE(Source.AtEnd());
    EXPECT_EQ(Source.Current(), '\0');
    EXPECT_FALSE(Source.Next());
}

TEST(TXmlStrSource, KeepsItsOwnCopyOfTheText)
{
    std::string Text = "xyz";
    // The argument is a temporary that is gone after this statement, so the source has to hold the
    // characters itself.
    TXmlStrSource Source{std::string(Text)};
    Text = "###";
    EXPECT_EQ(DrainByAdvance(Source), "xyz");
}

TEST(TXmlStmSource, DeliversEveryCharacterOnceAcrossBlocks)
{
    struct Row {
        size_t Size;
        size_t Capacity;
    };
    // Sizes lie just below, at and just above multiples of the capacity. An exact multiple such as
    // 32 at 16 has no short last block to mark the end, and capacity 1 needs a new block for each
    // character.
    const Row Rows[] = {
        {0, 16},     {1, 16},    {15, 16},   {16, 16},    {17, 16},
        {32, 16},    {33, 16},   {100, 1},   {65536, 65536}, {65536 + 1000, 65536},
        {3 * 65536, 65536},
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(testing::Message() << "size " << R.Size << ", capacity " << R.Capacity);
        const std::string Data = Pattern(R.Size);
        {
            TMemoryStream Stream(Data);
            TXmlStmSource Source(Stream, R.Capacity);
            EXPECT_EQ(DrainByAdvance(Source), Data);
        }
        for (const size_t Step : {size_t{1}, size_t{5}, size_t{1} << 20}) {
            TMemoryStream Stream(Data);
            TXmlStmSource Source(Stream, R.Capacity);
            EXPECT_EQ(DrainByWindow(Source, Step), Data);
        }
    }
}

TEST(TXmlStmSource, ReadsFromTheStreamsCurrentPositionInBlocks)
{
    TMemoryStream Stream(std::string("skipped|read"));
    Stream.SetPosition(8);
    TXmlStmSource Source(Stream, 3);
    // Construction already reads a block: from position 8, the 'r', three characters on to 11. The
    // final 'd' is left for the second block.
    EXPECT_EQ(Stream.GetPosition(), 11); // the first block only
    EXPECT_LE(Source.WindowSize(), 3u);
    EXPECT_EQ(DrainByAdvance(Source), "read");
}

TEST(TXmlStmSource, StreamAtItsEndGivesNoCharacter)
{
    TMemoryStream Stream(std::string("abc"));
    Stream.SetPosition(3);
    TXmlStmSource Source(Stream);
    EXPECT_EQ(Source.Capacity(), 65536u);
    EXPECT_TRUE(Source.AtEnd());
    EXPECT_EQ(Source.Current(), '\0');
}

TEST(TXmlToken, GrowsToTheLargestNeedAndKeepsItOnReset)
{
    TXmlToken Token;
    EXPECT_EQ(Token.Capacity(), 32u);
    const std::string Long(100, 'q');
    Token.PutChars(Long.data(), Long.size());
    for (int I = 0; I < 1000; ++I)
        Token.PutChar('r');
    EXPECT_EQ(Token.Text(), Long + std::string(1000, 'r'));
    const size_t Grown = Token.Capacity();
    // 100 + 1000 characters must fit; the exact growth step is left open.
    EXPECT_GE(Grown, 1100u);
    Token.Reset();
    EXPECT_EQ(Token.Text(), "");
    EXPECT_EQ(Token.Capacity(), Grown);
}

TEST(TXmlSource, TokenStackNestsAndReusesItsTokens)
{
    TXmlStrSource Source{std::string()};
    EXPECT_EQ(Source.TokenDepth(), 0);
    Source.PushToken();
    Source.PutChars("value", 5);
    Source.PushToken(); // a reference's name inside the value
    Source.PutChar('a');
    EXPECT_EQ(Source.TokenDepth(), 2);
    EXPECT_EQ(Source.PopTokenText(), "a");
    // The inner token is popped, so characters go to the outer one again, which still holds
    // "value".
    Source.PutChar('!');
    EXPECT_EQ(Source.PopTokenText(), "value!");
    EXPECT_EQ(Source.TokenDepth(), 0);

    Source.PushToken();
    EXPECT_EQ(Source.PopTokenText(), ""); // reset on reuse
    // Three pushes made only two tokens, because the last push took up the first token again.
    EXPECT_EQ(Source.TokenCount(), 2u);
}

} // namespace
