// The program's error kind: an exception carrying a message in the program's
// 8-bit code page (Windows-1251 bytes).
#pragma once

#include <exception>
#include <string>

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
