/*
 * Converts error messages, paths and system error texts between UTF-8 and the program's code page.
 */
#include "platform/Exceptions.h"

#include <cstring>

#include "platform/CodePage.h"

std::string Exception::MessageUtf8() const { return AnsiToUtf8(FMessage); }

const char* Exception::what() const noexcept
{
    try {
        // Converted on first use and kept, so the returned pointer outlives the call.
        if (FUtf8.empty() && !FMessage.empty())
            FUtf8 = AnsiToUtf8(FMessage);
        return FUtf8.c_str();
    } catch (...) {
        return FMessage.c_str();
    }
}

std::string PathToAnsi(std::string_view Path) { return Utf8ToAnsi(Path); }

std::string SystemErrorText(int Error) { return Utf8ToAnsi(std::strerror(Error)); }
