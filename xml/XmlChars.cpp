/*
 * Checks a string byte by byte as a name, stopping at the first byte that fails.
 */
#include "xml/XmlChars.h"

bool IsXmlName(std::string_view Text)
{
    if (Text.empty() || !IsXmlNameStart(static_cast<unsigned char>(Text[0])))
        return false;
    for (size_t I = 1; I < Text.size(); ++I)
        if (!IsXmlNameChar(static_cast<unsigned char>(Text[I])))
            return false;
    return true;
}
