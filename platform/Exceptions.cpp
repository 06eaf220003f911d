/*
 * Converts error texts between Windows-1251 and UTF-8, taking system texts from a replaceable
 * function held in an atomic pointer.
 */
#include "platform/Exceptions.h"

#include <atomic>
#include <cstring>

#include "platform/CodePage.h"

std::string Exception::MessageUtf8() const { return AnsiToUtf8(FMessage); }

const char* Exception::what() const noexcept
{
    try {
        // Converted once and kept in the object, so the returned pointer outlives this call.
        if (FUtf8.empty() && !FMessage.empty())
            FUtf8 = AnsiToUtf8(FMessage);
        return FUtf8.c_str();
    } catch (...) {
        // Nothing may leave a noexcept function, so a failed conversion yields the Windows-1251
        // bytes.
        return FMessage.c_str();
    }
}

std::string PathToAnsi(std::string_view Path) { return Utf8ToAnsi(Path); }

namespace {

std::string StrError(int Error) { return std::strerror(Error); }

std::atomic<TSystemErrorSource> GSystemErrorSource{StrError};

} // namespace

std::string SystemErrorText(int Error) { return Utf8ToAnsi(GSystemErrorSource.load()(Error)); }

TSystemErrorSource SetSystemErrorSource(TSystemErrorSource Source)
{
    // Null puts StrError back, so SystemErrorText always loads a callable pointer.
    return GSystemErrorSource.exchange(Source != nullptr ? Source : StrError);
}
