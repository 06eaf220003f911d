#include "platform/ByteSearch.h"

#include <gtest/gtest.h>

#include "platform/CodePage.h"

#include <cctype>
#include <random>

namespace {

TEST(SearchBytes, AgreesWithStringFindAtEveryLengthAndStart)
{
    // Texts long enough for several rounds of the 32- and 64-byte candidate
    // tests (16- and 32-byte vectors); small alphabets make matches and
    // near-matches frequent.
    for (const bool Wide : {false, true}) {
        SCOPED_TRACE(Wide ? "wide vectors" : "16-byte vectors");
        AllowWideByteSearch(Wide);
        std::mt19937 Random(7);
        for (int Round = 0; Round < 400; ++Round) {
            const unsigned Letters = 2 + Random() % 3;
            std::string Text(Random() % 330, 'a');
            for (char& C : Text)
                C = static_cast<char>('a' + Random() % Letters);
            std::string Needle(1 + Random() % (Round % 2 ? 6 : 40), 'a');
            for (char& C : Needle)
                C = static_cast<char>('a' + Random() % Letters);
            for (size_t From = 0; From <= Text.size() + 1; ++From) {
                SCOPED_TRACE(Needle + " in " + Text + " from " + std::to_string(From));
                ASSERT_EQ(SearchBytes(Needle, Text, From), std::string_view(Text).find(Needle, From));
            }
        }
    }
}

// The folded search by the plain rule: fold the text, then find.
size_t NaiveFoldedSearch(std::string_view Needle, std::string_view Text, size_t From, const TByteFolding::TTable& Fold)
{
    std::string Folded(Text);
    for (char& C : Folded)
        C = static_cast<char>(Fold[static_cast<unsigned char>(C)]);
    return std::string_view(Folded).find(Needle, From);
}

TEST(SearchFoldedBytes, AgreesWithFoldingThenFinding)
{
    TByteFolding::TTable Upper{};
    for (unsigned C = 0; C < 256; ++C)
        Upper[C] = AnsiUpperChar(static_cast<unsigned char>(C));
    // A folding where three bytes map to one, and one byte has no source.
    TByteFolding::TTable Crowded{};
    for (unsigned C = 0; C < 256; ++C)
        Crowded[C] = static_cast<unsigned char>(C);
    Crowded['b'] = Crowded['c'] = 'a';
    Crowded['d'] = 'e';
    const std::string Alphabet = "aAbBcCdDeE \xE0\xC0\xB8\xA8\xB5";
    for (const bool Wide : {false, true}) {
        SCOPED_TRACE(Wide ? "wide vectors" : "16-byte vectors");
        AllowWideByteSearch(Wide);
        std::mt19937 Random(11);
        for (const auto* Table : {&Upper, &Crowded}) {
            const TByteFolding Fold(*Table);
            for (int Round = 0; Round < 300; ++Round) {
                std::string Text(Random() % 330, 'a');
                for (char& C : Text)
                    C = Alphabet[Random() % (Round % 3 == 0 ? 4 : Alphabet.size())];
                std::string Needle(1 + Random() % (Round % 2 ? 4 : 30), 'a');
                for (char& C : Needle)
                    C = static_cast<char>((*Table)[static_cast<unsigned char>(Alphabet[Random() % Alphabet.size()])]);
                if (Round % 7 == 0)
                    Needle[Random() % Needle.size()] = 'd';
                for (size_t From = 0; From <= Text.size() + 1; ++From) {
                    SCOPED_TRACE(Needle + " in " + Text + " from " + std::to_string(From));
                    ASSERT_EQ(SearchFoldedBytes(Needle, Text, From, Fold),
                              NaiveFoldedSearch(Needle, Text, From, *Table));
                }
            }
        }
    }
}

// The prepared needle, with and without a folding, finds what the plain
// rules find, and when it finds nothing tells whether a NUL byte lies at or
// after From, wherever the NUL bytes are against the bytes it tests.
TEST(ByteNeedle, FindsAsThePlainRulesAndTellsOfNulBytes)
{
    TByteFolding::TTable Upper{};
    for (unsigned C = 0; C < 256; ++C)
        Upper[C] = AnsiUpperChar(static_cast<unsigned char>(C));
    const TByteFolding Fold(Upper);
    for (const bool Wide : {false, true}) {
        SCOPED_TRACE(Wide ? "wide vectors" : "16-byte vectors");
        AllowWideByteSearch(Wide);
        std::mt19937 Random(13);
        for (int Round = 0; Round < 600; ++Round) {
            const bool Folded = Round % 2 == 1;
            // A rare letter and common ones, so the two tested bytes fall anywhere in the needle.
            const std::string Alphabet = Folded ? "eEtTaAzZ" : "etaz";
            std::string Text(Random() % 300, 'e');
            for (char& C : Text)
                C = Alphabet[Random() % Alphabet.size()];
            for (unsigned K = Random() % 3; K > 0 && !Text.empty(); --K)
                Text[Random() % Text.size()] = '\0';
            std::string Needle(1 + Random() % (Round % 3 == 0 ? 40 : 5), 'E');
            for (char& C : Needle)
                C = static_cast<char>(Upper[static_cast<unsigned char>(Alphabet[Random() % Alphabet.size()])]);
            if (!Folded)
                for (char& C : Needle)
                    C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
            const TByteNeedle Prepared(Needle, Folded ? &Fold : nullptr);
            for (size_t From = 0; From <= Text.size() + 1; ++From) {
                SCOPED_TRACE(Needle + " in " + Text + " from " + std::to_string(From));
                const size_t Expected =
                    Folded ? NaiveFoldedSearch(Needle, Text, From, Upper) : std::string_view(Text).find(Needle, From);
                bool HasNul = true;
                ASSERT_EQ(Prepared.FindNotingNul(Text, From, HasNul), Expected);
                ASSERT_EQ(Prepared.Find(Text, From), Expected);
                const bool NulAfter = From <= Text.size() && Text.find('\0', From) != std::string::npos;
                ASSERT_EQ(HasNul, Expected == std::string_view::npos && NulAfter);
            }
        }
    }
}

} // namespace
