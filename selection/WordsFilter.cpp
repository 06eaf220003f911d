/*
 * Cuts the filter text into upper-cased words and tests lines against them. Accepts upper-cases a
 * line and passes it to AcceptsUpper, which searches for each word separately, so their order in
 * the line does not matter.
 */
#include "selection/WordsFilter.h"

#include "platform/CodePage.h"
#include "platform/ByteSearch.h"

size_t FindWordStartFrom(std::string_view Word, std::string_view Text, size_t From)
{
    while (From < Text.size()) {
        const size_t Found = SearchBytes(Word, Text, From);
        if (Found == std::string_view::npos)
            return std::string_view::npos;
        // Only the byte before the match is checked: "TRANS" is found in "(TRANSPORT)", "PORT" is
        // not.
        if (Found == 0 || !IsAnsiAlphaNumeric(static_cast<unsigned char>(Text[Found - 1])))
            return Found;
        // Overlapping occurrences must still be seen: "AAB" in "AAAB".
        From = Found + 1;
    }
    return std::string_view::npos;
}

bool FindAtWordStart(std::string_view Word, std::string_view Text)
{
    return FindWordStartFrom(Word, Text, 0) != std::string_view::npos;
}

void TWordsFilter::SetFilterText(std::string_view Text)
{
    if (Text == FLastText)
        return;
    FLastText.assign(Text);
    FWords.clear();
    const std::string Upper = AnsiUpperCase(Text);
    size_t I = 0;
    while (I < Upper.size()) {
        // Without the cast, bytes above 127 would be negative where char is signed and would split
        // words.
        while (I < Upper.size() && static_cast<unsigned char>(Upper[I]) <= 32)
            ++I;
        const size_t Start = I;
        while (I < Upper.size() && static_cast<unsigned char>(Upper[I]) > 32)
            ++I;
        if (I > Start)
            FWords.emplace_back(Upper, Start, I - Start);
    }
}

bool TWordsFilter::Accepts(std::string_view Line) const
{
    // Spares upper-casing the line when there is nothing to look for.
    if (FWords.empty())
        return true;
    return AcceptsUpper(AnsiUpperCase(Line));
}

bool TWordsFilter::AcceptsUpper(std::string_view UpperLine) const
{
    for (const std::string& Word : FWords)
        if (!FindAtWordStart(Word, UpperLine))
            return false;
    return true;
}
