// Character classes of XML names and blanks over Windows-1251 bytes.
#pragma once

#include <string_view>

#include "platform/CodePage.h"

// A blank: any character with a code up to 32.
inline bool IsXmlBlank(unsigned char C) { return C <= 32; }
// A character that can start a name: "_" or a letter of the code page.
inline bool IsXmlNameStart(unsigned char C) { return C == '_' || IsAnsiAlpha(C); }
// A character that can continue a name: a letter, a digit, "-", ".", ":" or "_".
inline bool IsXmlNameChar(unsigned char C)
{
    return C == '-' || C == '.' || C == ':' || C == '_' || IsAnsiAlphaNumeric(C);
}

// True when Text is a name: not empty, a name start, then name characters.
bool IsXmlName(std::string_view Text);
