/*
 * Checks the program's single-byte code page, Windows-1251: case mapping, letter and digit
 * classes, comparison that ignores case, and conversion to and from UTF-8 and UTF-16. Expected
 * bytes are mostly written as hex escapes, so a test compares code page bytes and not the encoding
 * of the source text. The tests share no state and can run in any order.
 */
#include <gtest/gtest.h>

#include "platform/CodePage.h"

TEST(CodePage, CaseMappingCoversLatinAndCyrillic)
{
    struct Row { unsigned char Lower, Upper; };
    const Row Rows[] = {
        {'a', 'A'}, {'z', 'Z'}, {0xE0, 0xC0} /* а А */, {0xFF, 0xDF} /* я Я */,
        {0xB8, 0xA8} /* ё Ё */, {0xB3, 0xB2} /* і І */, {0x90, 0x80} /* ђ Ђ */,
        {0xBE, 0xBD} /* ѕ Ѕ */, {0xA2, 0xA1} /* ў Ў */,
    };
    for (const Row& R : Rows) {
        SCOPED_TRACE(int(R.Lower));
        EXPECT_EQ(AnsiUpperChar(R.Lower), R.Upper);
        EXPECT_EQ(AnsiLowerChar(R.Upper), R.Lower);
    }
    // Bytes without case stay.
    for (int C : {0x30, 0x5F, 0x20, 0xB5, 0xB9})
        EXPECT_EQ(AnsiUpperChar(static_cast<unsigned char>(C)), C);
}

TEST(CodePage, EveryByteRoundTripsThroughUtf16AndCaseIsInvolutive)
{
    // The counter is an int because an unsigned char would wrap from 255 to 0 and the loop would
    // never end.
    for (int B = 0; B < 256; ++B) {
        const std::string S(1, static_cast<char>(B));
        EXPECT_EQ(Utf16ToAnsi(AnsiToUtf16(S)), S) << B;
        EXPECT_EQ(Utf8ToAnsi(AnsiToUtf8(S)), S) << B;
        const unsigned char U = AnsiUpperChar(static_cast<unsigned char>(B));
        // Starting from the upper form lets one check serve both cases: 'a' becomes 'A', goes down
        // to 'a' and must come back as 'A'.
        EXPECT_EQ(AnsiUpperChar(AnsiLowerChar(U)), U) << B;
        if (IsAnsiAlpha(static_cast<unsigned char>(B))) {
            EXPECT_TRUE(IsAnsiAlphaNumeric(static_cast<unsigned char>(B)));
        }
    }
}

TEST(CodePage, LetterAndDigitTests)
{
    EXPECT_TRUE(IsAnsiAlpha('q'));
    EXPECT_TRUE(IsAnsiAlpha(0xC6)); // Ж
    EXPECT_FALSE(IsAnsiAlpha('5'));
    EXPECT_TRUE(IsAnsiAlphaNumeric('5'));
    EXPECT_FALSE(IsAnsiAlphaNumeric('_'));
    EXPECT_FALSE(IsAnsiAlphaNumeric(0xB9)); // №
    EXPECT_FALSE(IsAnsiAlpha(0xA0));
}

TEST(CodePage, CaseInsensitiveComparison)
{
    EXPECT_EQ(AnsiCompareText("/Home/RFC.txt", "/home/rfc.TXT"), 0);
    // Both texts hold the same two letters in opposite case: C0 pairs with E0, and E1 with C1.
    EXPECT_TRUE(AnsiSameText("\xC0\xE1", "\xE0\xC1"));
    EXPECT_LT(AnsiCompareText("abc", "abd"), 0);
    // The first three letters are equal once case is ignored, so the longer text sorts after the
    // shorter.
    EXPECT_GT(AnsiCompareText("abcd", "ABC"), 0);
    EXPECT_FALSE(AnsiSameText("abc", "abcd"));
}

TEST(CodePage, Utf8ValidityAndConversion)
{
    EXPECT_TRUE(IsValidUtf8("plain"));
    EXPECT_TRUE(IsValidUtf8("\xC3\xA9\xE2\x80\x94\xF0\x9F\x98\x80"));
    EXPECT_FALSE(IsValidUtf8("\xC0\xAF"));         // overlong
    EXPECT_FALSE(IsValidUtf8("\xED\xA0\x80"));     // surrogate
    EXPECT_FALSE(IsValidUtf8("\xE2\x80"));         // truncated
    EXPECT_FALSE(IsValidUtf8("\xF4\x90\x80\x80")); // above U+10FFFF
    // E9 opens a three-byte sequence, but 't' is no continuation byte.
    EXPECT_FALSE(IsValidUtf8("\xE9t\xE9"));        // Windows-1251 text
    EXPECT_EQ(Utf8ToUtf16("\xF0\x9F\x98\x80"), std::u16string(u"\U0001F600"));
    EXPECT_EQ(Utf16ToUtf8(u"\U0001F600\u0416"), "\xF0\x9F\x98\x80\xD0\x96");
    // The literal is split because a hex escape takes in all hex digits that follow, so the 'b'
    // would become part of it. The stray FF turns into one U+FFFD and the text after it survives.
    EXPECT_EQ(Utf8ToUtf16("a\xFF" "b"), std::u16string(u"a\uFFFDb"));
    // The first two characters have the bytes C6 and 88; the third has none in the code page and
    // becomes a question mark.
    EXPECT_EQ(Utf16ToAnsi(u"\u0416\u20AC\u4E2D"), "\xC6\x88?");
    EXPECT_EQ(AnsiToUtf8("\xCD\xE5"), "\xD0\x9D\xD0\xB5"); // Не
}

// A byte above 127 anywhere in texts of every length up to a few steps of
// the word-wise test, and none.
TEST(CodePage, HighBytesAreFoundAtEveryPlace)
{
    for (size_t Length = 0; Length <= 70; ++Length) {
        const std::string Text(Length, 'a');
        EXPECT_FALSE(HasHighBytes(Text)) << Length;
        for (size_t At = 0; At < Length; ++At)
            for (const char High : {'\x80', '\xFF', '\xC3'}) {
                // A fresh copy for each case keeps exactly one high byte in the text, so a hit can
                // come from no other place.
                std::string Changed = Text;
                Changed[At] = High;
                EXPECT_TRUE(HasHighBytes(Changed)) << Length << " " << At;
            }
    }
}
