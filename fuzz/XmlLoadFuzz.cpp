// Fuzz target of document loading from a stream (text, or binary XML when the
// input begins with the signature). The first byte picks the keep-whitespace
// flag (bit 0); the rest is the file. A document that loads is saved as text
// and as binary XML and loaded again from both.
#include <cstddef>
#include <cstdint>
#include <string>

#include "platform/Streams.h"
#include "xml/XmlNodes.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size == 0)
        return 0;
    const bool KeepWhitespace = (Data[0] & 1) != 0;
    const IXmlDocument Document = CreateXmlDocument();
    Document->SetKeepWhitespace(KeepWhitespace);
    TMemoryStream In(std::string(reinterpret_cast<const char*>(Data) + 1, Size - 1));
    try {
        Document->Load(In);
    } catch (const Exception&) {
        return 0;
    }
    try {
        TMemoryStream Text;
        Document->Save(Text);
        TMemoryStream Binary;
        Document->SaveBinary(Binary, Data[0] >> 1);
        Text.SetPosition(0);
        Binary.SetPosition(0);
        const IXmlDocument Again = CreateXmlDocument();
        Again->SetKeepWhitespace(KeepWhitespace);
        Again->Load(Binary);
        Again->Load(Text);
    } catch (const Exception&) {
    }
    return 0;
}
