// Creating documents, the binary form, loading and saving.
#include "platform/Streams.h"
#include "xml/XmlNodes.h"

namespace {

[[noreturn]] void NotImplemented() { throw EXmlError("not implemented"); }

} // namespace

IXmlDocument CreateXmlDocument(std::string_view, std::string_view, std::string_view, const IXmlNameTable&)
{
    NotImplemented();
}

IXmlElement TXmlDocument::NewDocument(std::string_view, std::string_view, int32_t) { NotImplemented(); }

IXmlElement TXmlDocument::NewDocument(std::string_view, std::string_view, std::string_view) { NotImplemented(); }

std::string TXmlDocument::GetBinaryXml() { NotImplemented(); }

void TXmlDocument::LoadXml(const std::string&) { NotImplemented(); }

void TXmlDocument::LoadBinaryXml(const std::string&) { NotImplemented(); }

void TXmlDocument::Load(TStream&) { NotImplemented(); }

void TXmlDocument::Load(const std::string&) { NotImplemented(); }

void TXmlDocument::LoadFromResource(const std::string&, const std::string&) { NotImplemented(); }

void TXmlDocument::Save(TStream&) { NotImplemented(); }

void TXmlDocument::Save(const std::string&) { NotImplemented(); }

void TXmlDocument::SaveBinary(TStream&, uint32_t) { NotImplemented(); }

void TXmlDocument::SaveBinary(const std::string&, uint32_t) { NotImplemented(); }
