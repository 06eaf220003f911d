// Classes of ASCII bytes in 8-bit text (Windows-1251 or UTF-8): a byte above
// 127 is never a digit, a letter or a blank here.
#pragma once

constexpr bool IsAsciiDigit(char C) { return C >= '0' && C <= '9'; }
constexpr bool IsAsciiUpper(char C) { return C >= 'A' && C <= 'Z'; }
constexpr bool IsAsciiLower(char C) { return C >= 'a' && C <= 'z'; }
constexpr bool IsAsciiLetter(char C) { return IsAsciiUpper(C) || IsAsciiLower(C); }
constexpr bool IsAsciiLetterOrDigit(char C) { return IsAsciiLetter(C) || IsAsciiDigit(C); }
// A space or a tab: the blanks within a line.
constexpr bool IsBlankOrTab(char C) { return C == ' ' || C == '\t'; }
// Any ASCII white space: space, tab, CR, LF, form feed, vertical tab.
constexpr bool IsAsciiSpace(char C) { return IsBlankOrTab(C) || (C >= '\n' && C <= '\r'); }
