// The text parser and writer as operations of the node classes.
#include "platform/Streams.h"
#include "xml/XmlNodes.h"
#include "xml/XmlParser.h"
#include "xml/XmlSources.h"
#include "xml/XmlWriter.h"

namespace {

// Backs the GetXml methods of the node classes below, so their text comes from the one writer,
// AppendXml.
std::string XmlOf(const TXmlNode& Node)
{
    std::string Out;
    AppendXml(Out, Node);
    return Out;
}

} // namespace

std::string TXmlNodeList::GetXml() const
{
    std::string Out;
    AppendXml(Out, *this);
    return Out;
}

// The leading :: in the call selects the free parser function; the bare name would find this
// method.
void TXmlNodeList::ParseContent(TXmlSource& Source, TXmlNameTable& NameTable, bool KeepWhitespace)
{
    ::ParseContent(*this, Source, NameTable, KeepWhitespace);
}

void ParseXmlString(TXmlNodeList& List, const std::string& Text, TXmlNameTable& NameTable, bool KeepWhitespace)
{
    // The view selects the constructor that reads in place; passing the string itself would copy
    // it. Text outlives the local source.
    TXmlStrSource Source{std::string_view(Text)};
    ::ParseContent(List, Source, NameTable, KeepWhitespace);
}

void ParseXmlStream(TXmlNodeList& List, TStream& Stream, size_t BufferSize, TXmlNameTable& NameTable,
                    bool KeepWhitespace)
{
    // Reading goes block by block, so the stream may end up beyond the point where the parser
    // stopped, for example at an end tag.
    TXmlStmSource Source(Stream, BufferSize);
    ::ParseContent(List, Source, NameTable, KeepWhitespace);
}

std::string TXmlElement::GetXml() { return XmlOf(*this); }

std::string TXmlCDATASection::GetXml() { return XmlOf(*this); }

std::string TXmlComment::GetXml() { return XmlOf(*this); }

std::string TXmlText::GetXml() { return XmlOf(*this); }

std::string TXmlProcessingInstruction::GetXml() { return XmlOf(*this); }

std::string TXmlDocument::GetXml() { return XmlOf(*this); }
