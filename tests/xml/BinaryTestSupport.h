// Helpers of the binary XML and loading tests: a stream that fails after a
// given number of bytes, hex byte strings, a fresh temporary directory.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/Streams.h"

// A memory stream that takes or delivers only Limit bytes in total; the call
// that crosses the limit transfers what is left below it and reports fewer.
class TFailingStream final : public TStream {
public:
    explicit TFailingStream(size_t Limit, std::string Data = {}) : FInner(std::move(Data)), FLimit(Limit) {}

    size_t Read(void* Buffer, size_t Count) override { return FInner.Read(Buffer, Allow(Count)); }
    size_t Write(const void* Buffer, size_t Count) override { return FInner.Write(Buffer, Allow(Count)); }
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override { return FInner.Seek(Offset, Origin); }
    int64_t GetSize() override { return FInner.GetSize(); }

    const std::string& Data() const { return FInner.Data(); }

private:
    size_t Allow(size_t Count)
    {
        const size_t N = Count < FLimit - FDone ? Count : FLimit - FDone;
        FDone += N;
        return N;
    }

    TMemoryStream FInner;
    size_t FLimit;
    size_t FDone = 0;
};

// Bytes from hexadecimal pairs; blanks between them are ignored.
inline std::string HexBytes(std::string_view Hex)
{
    std::string Out;
    int High = -1;
    for (char C : Hex) {
        int V;
        if (C >= '0' && C <= '9')
            V = C - '0';
        else if (C >= 'A' && C <= 'F')
            V = C - 'A' + 10;
        else if (C >= 'a' && C <= 'f')
            V = C - 'a' + 10;
        else
            continue;
        if (High < 0) {
            High = V;
        } else {
            Out.push_back(static_cast<char>(High * 16 + V));
            High = -1;
        }
    }
    return Out;
}

// Bytes as hexadecimal pairs separated by blanks (for readable failures).
inline std::string ToHex(std::string_view Bytes)
{
    static const char Digits[] = "0123456789ABCDEF";
    std::string Out;
    for (unsigned char C : Bytes) {
        if (!Out.empty())
            Out.push_back(' ');
        Out.push_back(Digits[C >> 4]);
        Out.push_back(Digits[C & 15]);
    }
    return Out;
}

// A new empty directory, removed with everything in it at the end of the scope.
class TTempDir final {
public:
    TTempDir()
    {
        std::string Pattern = (std::filesystem::temp_directory_path() / "lextant-xml-XXXXXX").string();
        if (::mkdtemp(Pattern.data()) != nullptr)
            FPath = Pattern;
    }
    ~TTempDir()
    {
        std::error_code Ignored;
        std::filesystem::remove_all(FPath, Ignored);
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::filesystem::path& Path() const { return FPath; }
    std::string File(std::string_view Name) const { return (FPath / Name).string(); }

private:
    std::filesystem::path FPath;
};

// The whole content of a file ("" when it cannot be read).
inline std::string ReadWholeFile(const std::string& FileName)
{
    std::ifstream In(FileName, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
}

// Writes Data as the whole content of a file.
inline void WriteWholeFile(const std::string& FileName, std::string_view Data)
{
    std::ofstream Out(FileName, std::ios::binary | std::ios::trunc);
    Out.write(Data.data(), static_cast<std::streamsize>(Data.size()));
}
