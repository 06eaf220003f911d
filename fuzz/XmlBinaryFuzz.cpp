// Fuzz target of the binary XML reader. The input is binary XML; when it does
// not begin with the signature, the signature is put in front of it. Checks
// that the string and the stream loader agree (same tree or same message) and
// that a document read successfully is written back and read again to the
// same bytes.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Streams.h"
#include "xml/BinXml.h"
#include "xml/XmlNodes.h"

namespace {

struct TOutcome {
    std::string Binary; // the document written again (also after an error)
    std::string Error;  // the message, empty when the load succeeded
};

template <class LoadInto> TOutcome Run(LoadInto Load)
{
    TOutcome Outcome;
    const IXmlDocument Document = CreateXmlDocument();
    try {
        Load(*Document);
    } catch (const Exception& Error) {
        Outcome.Error = Error.Message().empty() ? "(empty message)" : Error.Message();
    }
    Outcome.Binary = Document->GetBinaryXml();
    // The text writer over every value kind the reader can produce.
    try {
        (void)Document->GetXml();
    } catch (const EXmlError&) {
    }
    return Outcome;
}

[[noreturn]] void Fail(const char* What)
{
    std::fprintf(stderr, "binary XML fuzz check failed: %s\n", What);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    std::string Input(reinterpret_cast<const char*>(Data), Size);
    if (Input.compare(0, CBinXmlSignature.size(), CBinXmlSignature) != 0)
        Input.insert(0, CBinXmlSignature);

    const TOutcome FromString = Run([&](TXmlDocument& Document) { Document.LoadXml(Input); });
    if (Input.size() > CBinXmlSignature.size()) {
        const TOutcome FromStream = Run([&](TXmlDocument& Document) {
            TMemoryStream Stream(Input);
            Document.Load(Stream);
        });
        if (FromStream.Error != FromString.Error || FromStream.Binary != FromString.Binary)
            Fail("the string and the stream loader differ");
    }
    if (FromString.Error.empty()) {
        const TOutcome Again = Run([&](TXmlDocument& Document) { Document.LoadBinaryXml(FromString.Binary); });
        if (!Again.Error.empty() || Again.Binary != FromString.Binary)
            Fail("a document read back does not give the same bytes");
    }
    return 0;
}
