// Classes of ASCII bytes in 8-bit text (Windows-1251 or UTF-8): a byte above
// 127 is never a digit, a letter or a blank here.
#pragma once

#include <string_view>

constexpr bool IsAsciiDigit(char C) { return C >= '0' && C <= '9'; }
constexpr bool IsAsciiUpper(char C) { return C >= 'A' && C <= 'Z'; }
constexpr bool IsAsciiLower(char C) { return C >= 'a' && C <= 'z'; }
constexpr bool IsAsciiLetter(char C) { return IsAsciiUpper(C) || IsAsciiLower(C); }
constexpr bool IsAsciiLetterOrDigit(char C) { return IsAsciiLetter(C) || IsAsciiDigit(C); }
// A space or a tab: the blanks within a line.
constexpr bool IsBlankOrTab(char C) { return C == ' ' || C == '\t'; }
// Any ASCII white space: space, tab, CR, LF, form feed, vertical tab.
constexpr bool IsAsciiSpace(char C) { return IsBlankOrTab(C) || (C >= '\n' && C <= '\r'); }

constexpr char AsciiToUpper(char C) { return IsAsciiLower(C) ? static_cast<char>(C - 'a' + 'A') : C; }
constexpr char AsciiToLower(char C) { return IsAsciiUpper(C) ? static_cast<char>(C - 'A' + 'a') : C; }
// A and B the same but for the letter case of ASCII letters.
constexpr bool EqualsIgnoringAsciiCase(std::string_view A, std::string_view B)
{
    if (A.size() != B.size())
        return false;
    for (size_t I = 0; I < A.size(); ++I)
        if (AsciiToUpper(A[I]) != AsciiToUpper(B[I]))
            return false;
    return true;
}
// Text begins with Prefix but for the letter case of ASCII letters.
constexpr bool StartsWithIgnoringAsciiCase(std::string_view Text, std::string_view Prefix)
{
    return Text.size() >= Prefix.size() && EqualsIgnoringAsciiCase(Text.substr(0, Prefix.size()), Prefix);
}
