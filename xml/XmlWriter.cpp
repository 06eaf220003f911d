#include "xml/XmlWriter.h"

#include <array>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "xml/XmlNodes.h"
#include "xml/XmlValues.h"

namespace {

enum : unsigned char {
    ecEscape = 1, // '"', '&', '<', '>'
    ecBreak = 2,  // CR, LF
};

constexpr std::array<unsigned char, 256> CEscapeBits = [] {
    std::array<unsigned char, 256> Bits{};
    Bits['"'] = Bits['&'] = Bits['<'] = Bits['>'] = ecEscape;
    Bits['\r'] = Bits['\n'] = ecBreak;
    return Bits;
}();

constexpr const std::array<unsigned char, 256>& EscapeBits()
{
    return CEscapeBits;
}

// Length of the leading part of [P, End) that holds none of the four special
// characters; sixteen characters at a time where the processor allows.
size_t PlainRun(const char* P, const char* End)
{
    const char* Q = P;
#if defined(__SSE2__)
    // '"' (0x22) and '&' (0x26) differ only in bit 2, '<' (0x3C) and '>'
    // (0x3E) only in bit 1: two comparisons find all four.
    const __m128i Bit2 = _mm_set1_epi8(4);
    const __m128i Bit1 = _mm_set1_epi8(2);
    const __m128i Amp = _mm_set1_epi8('&');
    const __m128i Gt = _mm_set1_epi8('>');
    while (End - Q >= 16) {
        const __m128i V = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Q));
        const __m128i Hit = _mm_or_si128(_mm_cmpeq_epi8(_mm_or_si128(V, Bit2), Amp),
                                          _mm_cmpeq_epi8(_mm_or_si128(V, Bit1), Gt));
        const unsigned Mask = static_cast<unsigned>(_mm_movemask_epi8(Hit));
        if (Mask != 0)
            return static_cast<size_t>(Q - P) + static_cast<size_t>(__builtin_ctz(Mask));
        Q += 16;
    }
#endif
    const auto& Bits = EscapeBits();
    while (Q != End && Bits[static_cast<unsigned char>(*Q)] != ecEscape)
        ++Q;
    return static_cast<size_t>(Q - P);
}

// True when Text holds a CR or an LF.
bool HasBreak(std::string_view Text)
{
    const char* P = Text.data();
    const char* End = P + Text.size();
#if defined(__SSE2__)
    const __m128i Cr = _mm_set1_epi8('\r');
    const __m128i Lf = _mm_set1_epi8('\n');
    for (; End - P >= 16; P += 16) {
        const __m128i V = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
        if (_mm_movemask_epi8(_mm_or_si128(_mm_cmpeq_epi8(V, Cr), _mm_cmpeq_epi8(V, Lf))) != 0)
            return true;
    }
#endif
    unsigned Any = 0;
    for (; P != End; ++P)
        Any |= CEscapeBits[static_cast<unsigned char>(*P)];
    return (Any & ecBreak) != 0;
}

std::string_view EntityOf(char C)
{
    switch (C) {
    case '"':
        return "&quot;";
    case '&':
        return "&amp;";
    case '<':
        return "&lt;";
    default:
        return "&gt;";
    }
}

// Builds the text of one node and its subtree in one buffer. The indented
// layout needs to know whether an element's content holds a line break:
// FBreakEnd is the end of the last piece written that holds a CR or LF (the
// break lies before it and inside the piece), so the content that starts at
// Start holds one when FBreakEnd > Start. The compact layout does not track it.
class TXmlTextWriter {
public:
    TXmlTextWriter(std::string& Out, bool Compact) : FOut(Out), FCompact(Compact) {}

    void WriteNode(const TXmlNode& Node);

private:
    // An element whose children are being written.
    struct TFrame {
        const TXmlNode* Node;
        const TXmlNodeList* Children;
        int32_t Next;        // the next child to write
        size_t ContentStart; // where the element's content begins in FOut
        bool IsElement;      // false for a document: no tags of its own
    };

    void Raw(std::string_view Text) { FOut.append(Text); }
    void Break()
    {
        FOut.append("\r\n", 2);
        FBreakEnd = FOut.size();
    }
    // Appends text that may hold line breaks, as it is.
    void Data(std::string_view Text);
    // Notes a break if Text, just written as the end of the output (possibly
    // escaped), holds one.
    void NoteBreaks(std::string_view Text)
    {
        if (!FCompact && HasBreak(Text))
            FBreakEnd = FOut.size();
    }
    // Appends text with the four special characters escaped.
    void Escaped(std::string_view Text);
    void Value(const Variant& Value);
    void Attributes(const TXmlNode& Node);
    void Indent() { FOut.append(FIndentLevel, '\t'); }

    void CData(std::string_view Data);
    void Instruction(const TXmlProcessingInstruction& Node);
    // Writes a leaf node, or the start of an element or document with children
    // (then pushes its frame).
    void Begin(const TXmlNode& Node);
    void EndElement(const TFrame& Frame);
    void CloseContent(const TXmlNode& Element, size_t ContentStart);

    std::string& FOut;
    bool FCompact;
    size_t FBreakEnd = 0;
    // Raised by one while an element of the indented layout writes its
    // children; every writer starts at level 0.
    size_t FIndentLevel = 0;
    std::vector<TFrame> FStack;
};

void TXmlTextWriter::Data(std::string_view Text)
{
    FOut.append(Text);
    NoteBreaks(Text);
}

void TXmlTextWriter::Escaped(std::string_view Text)
{
    AppendEscapedXmlText(FOut, Text);
    NoteBreaks(Text);
}

void TXmlTextWriter::Value(const Variant& V)
{
    if (V.VarType() == varString)
        Escaped(V.StringValue());
    else
        Escaped(VariantToXmlText(V));
}

void TXmlTextWriter::Attributes(const TXmlNode& Node)
{
    const TXmlNameTable& Names = *Node.GetNameTableObject();
    for (int32_t I = 0; I < Node.GetAttributeCount(); ++I) {
        const TXmlAttrData& Attr = Node.GetAttr(I);
        FOut.push_back(' ');
        Data(Names.GetName(Attr.NameID));
        FOut.append("=\"", 2);
        Value(Attr.Value);
        FOut.push_back('"');
    }
}

void TXmlTextWriter::CData(std::string_view Text)
{
    // A section cannot hold "]]>": it is cut after the first "]" of each one,
    // and the next section starts with the "]>".
    std::string_view Rest(Text);
    for (;;) {
        const size_t Hit = Rest.find("]]>");
        Raw("<![CDATA[");
        if (Hit == std::string_view::npos) {
            Data(Rest);
            Raw("]]>");
            return;
        }
        Data(Rest.substr(0, Hit + 1));
        Raw("]]>");
        Rest.remove_prefix(Hit + 1);
    }
}

void TXmlTextWriter::Instruction(const TXmlProcessingInstruction& Node)
{
    Raw("<?");
    Data(Node.GetNodeName());
    if (!Node.GetData().empty()) {
        FOut.push_back(' ');
        Data(Node.GetData());
    } else {
        Attributes(Node);
    }
    Raw("?>");
}

void TXmlTextWriter::Begin(const TXmlNode& Node)
{
    switch (Node.GetNodeType()) {
    case ntText:
        Value(static_cast<const TXmlText&>(Node).GetValueRef());
        return;
    case ntCDATASection:
        CData(static_cast<const TXmlCDATASection&>(Node).GetData());
        return;
    case ntComment:
        Raw("<!--");
        Data(static_cast<const TXmlComment&>(Node).GetData());
        Raw("-->");
        return;
    case ntProcessingInstruction:
        Instruction(static_cast<const TXmlProcessingInstruction&>(Node));
        return;
    case ntDocument:
        if (const TXmlNodeList* Children = Node.GetExistingChildList())
            FStack.push_back({&Node, Children, 0, FOut.size(), false});
        return;
    case ntElement:
        break;
    default:
        return;
    }
    if (!FCompact) {
        Break();
        Indent();
    }
    FOut.push_back('<');
    Data(Node.GetNodeName());
    Attributes(Node);
    FOut.push_back('>');
    const size_t ContentStart = FOut.size();
    if (Node.HasChildNodes()) {
        FStack.push_back({&Node, Node.GetExistingChildList(), 0, ContentStart, true});
        if (!FCompact)
            ++FIndentLevel;
        return;
    }
    const Variant& Own = static_cast<const TXmlElement&>(Node).GetOwnValue();
    if (!Own.IsEmpty())
        Value(Own);
    CloseContent(Node, ContentStart);
}

void TXmlTextWriter::EndElement(const TFrame& Frame)
{
    if (!FCompact)
        --FIndentLevel;
    CloseContent(*Frame.Node, Frame.ContentStart);
}

void TXmlTextWriter::CloseContent(const TXmlNode& Element, size_t ContentStart)
{
    if (FOut.size() == ContentStart) {
        FOut.back() = '/'; // the ">" of the start tag
        FOut.push_back('>');
        return;
    }
    const std::string& Name = Element.GetNodeName();
    if (!FCompact && FBreakEnd > ContentStart) {
        const size_t Size = FOut.size();
        const bool EndsWithBreak = Size - ContentStart >= 2 && FOut[Size - 2] == '\r' && FOut[Size - 1] == '\n';
        if (!EndsWithBreak)
            Break();
        Indent();
    }
    // The name is not searched for line breaks: the start tag, part of every
    // enclosing content, holds the same name.
    FOut.append("</", 2);
    Raw(Name);
    FOut.push_back('>');
}

void TXmlTextWriter::WriteNode(const TXmlNode& Root)
{
    Begin(Root);
    while (!FStack.empty()) {
        TFrame& Top = FStack.back();
        if (Top.Next < Top.Children->GetCount()) {
            const TXmlNode& Child = *Top.Children->Item(Top.Next++);
            Begin(Child); // may push, so Top is not used after it
            continue;
        }
        const TFrame Done = Top;
        FStack.pop_back();
        if (Done.IsElement)
            EndElement(Done);
    }
}

} // namespace

const std::string& EscapeXmlText(const std::string& Text, std::string& Buffer)
{
    size_t Length = 0;
    for (const char C : Text) {
        switch (C) {
        case '"':
            Length += 6;
            break;
        case '&':
            Length += 5;
            break;
        case '<':
        case '>':
            Length += 4;
            break;
        default:
            Length += 1;
        }
    }
    if (Length == Text.size())
        return Text;
    Buffer.resize(Length);
    char* Out = Buffer.data();
    for (const char C : Text) {
        if (EscapeBits()[static_cast<unsigned char>(C)] == ecEscape) {
            const std::string_view Entity = EntityOf(C);
            std::memcpy(Out, Entity.data(), Entity.size());
            Out += Entity.size();
        } else {
            *Out++ = C;
        }
    }
    return Buffer;
}

std::string EscapeXmlText(std::string_view Text)
{
    std::string Out;
    AppendEscapedXmlText(Out, Text);
    return Out;
}

void AppendEscapedXmlText(std::string& Out, std::string_view Text)
{
    const char* P = Text.data();
    const char* End = P + Text.size();
    for (;;) {
        const size_t Run = PlainRun(P, End);
        Out.append(P, Run);
        P += Run;
        if (P == End)
            return;
        Out.append(EntityOf(*P));
        ++P;
    }
}

void AppendXml(std::string& Out, const TXmlNode& Node)
{
    TXmlTextWriter Writer(Out, Node.GetOwnerKeepWhitespace());
    Writer.WriteNode(Node);
}

void AppendXml(std::string& Out, const TXmlNodeList& List)
{
    for (const TXmlNode* Item : List)
        AppendXml(Out, *Item);
}
