// Fuzz target of the XML text parser and writer. The first input byte picks
// the keep-whitespace flag (bit 0) and the stream source's block size (bits 1
// to 4: 1 to 16 bytes, times 1, 3, 7 or 64 by bits 5 and 6, so that blocks
// are shorter and longer than the parser's sixteen-byte scans); the rest is
// the XML text. Checks that the string and
// the stream source build the same tree or fail with the same message, and
// that a tree written in the compact layout reads back to the same text.
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/Streams.h"
#include "xml/XmlNodes.h"

namespace {

struct TOutcome {
    std::string Xml;   // compact text of what was read (also after an error)
    std::string Error; // the message, empty when the parse succeeded
};

IXmlDocument NewDocument()
{
    return CreateXmlDocument({}, "1.0", "windows-1251", CreateNameTable(64));
}

template <class ParseInto>
TOutcome Run(ParseInto Parse, bool KeepWhitespace)
{
    TOutcome Outcome;
    IXmlDocument Doc = NewDocument();
    try {
        Parse(*Doc, KeepWhitespace);
    } catch (const EXmlError& Error) {
        Outcome.Error = Error.Message();
        if (Outcome.Error.empty())
            Outcome.Error = "(empty message)";
    }
    // Exercise the indented layout too, then take the compact text.
    (void)Doc->GetXml();
    Doc->SetKeepWhitespace(true);
    Outcome.Xml = Doc->GetXml();
    return Outcome;
}

[[noreturn]] void Fault(const char* What)
{
    std::fprintf(stderr, "xml text fuzz: %s\n", What);
    std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size)
{
    if (Size == 0)
        return 0;
    const bool Keep = (Data[0] & 1) != 0;
    static const size_t Factors[] = {1, 3, 7, 64};
    const size_t Capacity = (1 + ((Data[0] >> 1) & 15)) * Factors[(Data[0] >> 5) & 3];
    const std::string Text(reinterpret_cast<const char*>(Data) + 1, Size - 1);

    const TOutcome FromString = Run(
        [&](TXmlDocument& Doc, bool K) { ParseXmlString(*Doc.GetChildList(), Text, *Doc.GetNameTableObject(), K); },
        Keep);
    const TOutcome FromStream = Run(
        [&](TXmlDocument& Doc, bool K) {
            TMemoryStream Stream(Text);
            ParseXmlStream(*Doc.GetChildList(), Stream, Capacity, *Doc.GetNameTableObject(), K);
        },
        Keep);
    if (FromString.Xml != FromStream.Xml || FromString.Error != FromStream.Error)
        Fault("string and stream sources disagree");

    if (FromString.Error.empty()) {
        const TOutcome Again = Run(
            [&](TXmlDocument& Doc, bool K) {
                ParseXmlString(*Doc.GetChildList(), FromString.Xml, *Doc.GetNameTableObject(), K);
            },
            true);
        if (!Again.Error.empty())
            Fault("written text does not parse");
        if (Again.Xml != FromString.Xml)
            Fault("written text reads back differently");
    }
    return 0;
}
