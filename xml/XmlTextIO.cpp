// The XML text parser and writer.
#include "platform/Streams.h"
#include "xml/XmlNodes.h"

namespace {

[[noreturn]] void NotImplemented() { throw EXmlError("not implemented"); }

} // namespace

std::string TXmlNodeList::GetXml() const { NotImplemented(); }

void TXmlNodeList::ParseContent(TXmlSource&, TXmlNameTable&, bool) { NotImplemented(); }

void ParseXmlString(TXmlNodeList&, const std::string&, TXmlNameTable&, bool) { NotImplemented(); }

void ParseXmlStream(TXmlNodeList&, TStream&, size_t, TXmlNameTable&, bool) { NotImplemented(); }

std::string TXmlElement::GetXml() { NotImplemented(); }

std::string TXmlCDATASection::GetXml() { NotImplemented(); }

std::string TXmlComment::GetXml() { NotImplemented(); }

std::string TXmlText::GetXml() { NotImplemented(); }

std::string TXmlProcessingInstruction::GetXml() { NotImplemented(); }

std::string TXmlDocument::GetXml() { NotImplemented(); }
