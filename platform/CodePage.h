// Services of the program's 8-bit code page (Windows-1251) and conversions to
// and from UTF-16 and UTF-8. Every table is our own; nothing depends on the
// process locale.
#pragma once

#include <string>
#include <string_view>

// How the bytes of a text are to be decoded for display.
enum class TTextEncoding { teAnsi, teUtf8 };

// Upper-case and lower-case forms of one Windows-1251 byte (bytes without a
// case form map to themselves).
unsigned char AnsiUpperChar(unsigned char C);
unsigned char AnsiLowerChar(unsigned char C);

// Letter test and letter-or-digit test of one Windows-1251 byte (Latin,
// Cyrillic and the other letters of the code page; digits are 0 to 9 only).
bool IsAnsiAlpha(unsigned char C);
bool IsAnsiAlphaNumeric(unsigned char C);

// Whole-string case mapping by the tables above.
std::string AnsiUpperCase(std::string_view S);
std::string AnsiLowerCase(std::string_view S);
void AnsiUpperCaseInPlace(std::string& S);

// Case-insensitive comparison: <0, 0 or >0 as A sorts before, equal to or
// after B once both are upper-cased byte by byte.
int AnsiCompareText(std::string_view A, std::string_view B);
bool AnsiSameText(std::string_view A, std::string_view B);

// The UTF-16 code unit of one Windows-1251 byte (0x98, undefined in the code
// page, maps to U+0098).
char16_t AnsiCharToUtf16(unsigned char C);

// Windows-1251 bytes to UTF-16 and back. A character without a Windows-1251
// form becomes '?' (one '?' per surrogate pair).
std::u16string AnsiToUtf16(std::string_view S);
std::string Utf16ToAnsi(std::u16string_view S);

// UTF-8 validity (well-formed, shortest forms, no surrogates, at most U+10FFFF).
bool IsValidUtf8(std::string_view S);
// True when S holds a byte above 127.
bool HasHighBytes(std::string_view S);

// UTF-8 to UTF-16 and back; malformed UTF-8 sequences become U+FFFD, lone
// surrogates in UTF-16 become U+FFFD.
std::u16string Utf8ToUtf16(std::string_view S);
std::string Utf16ToUtf8(std::u16string_view S);

// Windows-1251 bytes to UTF-8 (for messages shown or printed outside the program).
std::string AnsiToUtf8(std::string_view S);
// UTF-8 to Windows-1251 ('?' for characters without a Windows-1251 form).
std::string Utf8ToAnsi(std::string_view S);

// The bytes of a text decoded by the given encoding into UTF-16.
std::u16string DecodeText(std::string_view S, TTextEncoding Encoding);
