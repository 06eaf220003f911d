// Fuzz target of document loading from a stream (text, or binary XML when the
// input begins with the signature). The first byte picks the keep-whitespace
// flag (bit 0) and the binary options (the other bits); the rest is the file.
// A document that loads is saved as text and as binary XML and loaded again
// from both; the binary copy must write the same bytes as the original.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Streams.h"
#include "xml/XmlNodes.h"

namespace {

// Documents get a small table of their own, so that names of earlier inputs
// neither pile up in the shared default table nor reach later outputs.
IXmlDocument NewDocument(bool KeepWhitespace)
{
    const IXmlDocument Document = CreateXmlDocument({}, {}, {}, CreateNameTable(64));
    Document->SetKeepWhitespace(KeepWhitespace);
    return Document;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size == 0)
        return 0;
    const bool KeepWhitespace = (Data[0] & 1) != 0;
    const uint32_t Options = Data[0] >> 1;
    const IXmlDocument Document = NewDocument(KeepWhitespace);
    TMemoryStream In(std::string(reinterpret_cast<const char*>(Data) + 1, Size - 1));
    try {
        Document->Load(In);
    } catch (const Exception&) {
        return 0;
    }
    TMemoryStream Text;
    TMemoryStream Binary;
    try {
        Document->Save(Text);
        Document->SaveBinary(Binary, Options);
    } catch (const Exception&) {
        // Values the text writer cannot form stop the round trip.
        return 0;
    }
    Binary.SetPosition(0);
    const IXmlDocument FromBinary = NewDocument(KeepWhitespace);
    FromBinary->Load(Binary); // what the writer made must load
    TMemoryStream Again;
    FromBinary->SaveBinary(Again, Options);
    if (Again.Data() != Binary.Data()) {
        std::fprintf(stderr, "document load fuzz check failed: binary copy writes other bytes\n");
        std::abort();
    }
    Text.SetPosition(0);
    try {
        NewDocument(KeepWhitespace)->Load(Text);
    } catch (const Exception&) {
    }
    return 0;
}
