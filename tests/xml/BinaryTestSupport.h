// Helpers of the binary XML and loading tests: a stream that fails after a
// given number of bytes, hex byte strings, a fresh temporary directory.
#pragma once

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <functional>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <system_error>

#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "tests/support/TempDir.h"
#include "xml/XmlNodes.h"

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

// A value with its type code and payload, e.g. "3:05000000" or "256:'ab'".
inline std::string DumpValue(const Variant& V)
{
    std::string Out = std::to_string(V.VarType()) + ":";
    switch (V.VarType()) {
    case varOleStr:
        return Out + "w'" + Utf16ToUtf8(V.WideValue()) + "'";
    case varString:
        return Out + "'" + AnsiToUtf8(V.StringValue()) + "'";
    case varByteArray:
        return Out + "[" + ToHex(V.ByteArrayValue()) + "]";
    default: {
        const uint64_t Bits = V.RawBits();
        return Out + ToHex(std::string_view(reinterpret_cast<const char*>(&Bits), Variant::FixedSize(V.VarType())));
    }
    }
}

// Every node below Node, one per line, indented by depth, with names,
// attributes and values in their types; children lists are not created.
inline void DumpTyped(const TXmlNode& Node, std::string& Out, int Depth = 0)
{
    Out.append(static_cast<size_t>(Depth) * 2, ' ');
    Out += std::to_string(Node.GetNodeType()) + " " + AnsiToUtf8(Node.GetNodeName());
    for (int32_t I = 0; I < Node.GetAttributeCount(); ++I)
        Out += " @" + AnsiToUtf8(Node.GetAttributeName(I)) + "=" + DumpValue(Node.GetAttr(I).Value);
    switch (Node.GetNodeType()) {
    case ntElement:
        if (!static_cast<const TXmlElement&>(Node).GetOwnValue().IsEmpty())
            Out += " =" + DumpValue(static_cast<const TXmlElement&>(Node).GetOwnValue());
        break;
    case ntText:
        Out += " =" + DumpValue(static_cast<const TXmlText&>(Node).GetValueRef());
        break;
    case ntCDATASection:
    case ntComment:
        Out += " '" + AnsiToUtf8(static_cast<const TXmlCharacterData&>(Node).GetData()) + "'";
        break;
    case ntProcessingInstruction:
        Out += " '" + AnsiToUtf8(static_cast<const TXmlProcessingInstruction&>(Node).GetData()) + "'";
        break;
    default:
        break;
    }
    Out += "\n";
    if (const TXmlNodeList* Children = Node.GetExistingChildList())
        for (const TXmlNode* Child : *Children)
            DumpTyped(*Child, Out, Depth + 1);
}

inline std::string DumpTyped(const TXmlNode& Node)
{
    std::string Out;
    DumpTyped(Node, Out);
    return Out;
}

// The message of the library error (or stream error) that Action throws.
inline std::string ErrorOf(const std::function<void()>& Action)
{
    try {
        Action();
    } catch (const Exception& E) {
        return E.Message();
    }
    return "(no error)";
}
