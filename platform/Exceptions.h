// The program's error kind: an exception carrying a message in the program's
// 8-bit code page (Windows-1251 bytes).
#pragma once

#include <exception>
#include <string>
#include <string_view>

class Exception : public std::exception {
public:
    explicit Exception(std::string Message) : FMessage(std::move(Message)) {}
    // The message bytes (Windows-1251).
    const std::string& Message() const noexcept { return FMessage; }
    // The message as UTF-8, for display and printing.
    std::string MessageUtf8() const;
    // what() gives the UTF-8 form, so generic handlers print readable text.
    const char* what() const noexcept override;

private:
    std::string FMessage;
    mutable std::string FUtf8;
};

// A file-system path in the program's code page, for quoting in a message:
// paths are UTF-8 bytes (as the system's tools and Qt name files), so each
// character becomes its Windows-1251 byte, and '?' stands for a character the
// code page lacks and for bytes that are no UTF-8.
std::string PathToAnsi(std::string_view Path);
// The system's text for the error number Error (strerror, UTF-8 in the
// user's language) in the program's code page.
std::string SystemErrorText(int Error);
// Where SystemErrorText takes the UTF-8 text from: strerror unless replaced
// (tests put texts of another language in place). Returns the source before.
using TSystemErrorSource = std::string (*)(int Error);
TSystemErrorSource SetSystemErrorSource(TSystemErrorSource Source);

// A file that cannot be opened for reading.
class EFOpenError : public Exception {
public:
    using Exception::Exception;
};

// A file that cannot be created or truncated.
class EFCreateError : public Exception {
public:
    using Exception::Exception;
};

// A stream that could not deliver or take all the bytes asked for.
class EReadError : public Exception {
public:
    using Exception::Exception;
};
class EWriteError : public Exception {
public:
    using Exception::Exception;
};
