// Creating documents, the binary form, loading and saving.
#include <cstring>

#include "platform/Streams.h"
#include "xml/BinXml.h"
#include "xml/XmlFiles.h"
#include "xml/XmlNodes.h"
#include "xml/XmlResources.h"
#include "xml/XmlSources.h"

namespace {

// The length is tested first, so that memcmp never reads past the end of a short input.
bool StartsWithSignature(const char* Bytes, size_t Count)
{
    return Count >= CBinXmlSignature.size() && std::memcmp(Bytes, CBinXmlSignature.data(), CBinXmlSignature.size()) == 0;
}

} // namespace

IXmlDocument CreateXmlDocument(std::string_view RootName, std::string_view Version, std::string_view Encoding,
                               const IXmlNameTable& NameTable)
{
    const IXmlDocument Document = new TXmlDocument(NameTable.Get());
    // With an empty root name the document is returned bare, with neither declaration nor root
    // element.
    if (!RootName.empty())
        Document->NewDocument(Version, Encoding, RootName);
    return Document;
}

IXmlElement TXmlDocument::NewDocument(std::string_view Version, std::string_view Encoding, int32_t RootNameID)
{
    // The store first: children that hold it alone then free it whole.
    ReleaseLoadStore();
    RemoveAllChildren();
    std::string Data;
    // The fixed text around the two values takes 22 characters, so "1.0" and "windows-1251" give
    // 37 in the 38 reserved and the appends need no regrowth.
    Data.reserve(Version.size() + Encoding.size() + 23);
    Data.append("version=\"").append(Version).append("\" encoding=\"").append(Encoding).append("\"");
    const IXmlProcessingInstruction Declaration = CreateProcessingInstruction(FNameTable->GetXmlID(), std::move(Data));
    const IXmlElement Root = CreateElement(RootNameID);
    TXmlNodeList& Children = *GetChildList();
    Children.Insert(Declaration.Get(), 0);
    Children.Insert(Root.Get(), 1);
    return Root;
}

IXmlElement TXmlDocument::NewDocument(std::string_view Version, std::string_view Encoding, std::string_view RootName)
{
    return NewDocument(Version, Encoding, FNameTable->GetNameID(RootName));
}

// The name table goes out before the nodes because loading reads them back in that order; Flush
// must come before the result is taken.
std::string TXmlDocument::GetBinaryXml()
{
    TStrXmlWriter Writer(0, CBinXmlBlockSize);
    Writer.WriteNameTable(*FNameTable);
    Writer.WriteNodeBody(*this);
    Writer.Flush();
    return Writer.TakeResult();
}

void TXmlDocument::LoadXml(const std::string& Text)
{
    // Tested before anything is cleared, since the binary path does its own clearing and also
    // replaces the name table, which the text path keeps.
    if (StartsWithSignature(Text.data(), Text.size())) {
        LoadBinaryXml(Text);
        return;
    }
    // The old content goes before parsing starts, so a parse that throws does not bring it back.
    RemoveAllAttributes();
    ReleaseLoadStore();
    RemoveAllChildren();
    ParseXmlString(*GetChildList(), Text, *FNameTable, FKeepWhitespace);
    TakeLoadStore();
}

void TXmlDocument::LoadBinaryXml(const std::string& Data)
{
    RemoveAllAttributes();
    ReleaseLoadStore();
    RemoveAllChildren();
    TStrXmlReader Reader(Data);
    // The former table may be shared with other documents whose ids must keep their names, so the
    // stored names go into a new one. The old nodes are already gone and leave no ids behind that
    // belong to the former table.
    ReplaceNameTable(CreateNameTable(CDefaultNameTableBuckets).Get());
    Reader.ReadNameTable(*FNameTable);
    Reader.ReadNodeBody(*this);
    TakeLoadStore();
}

void TXmlDocument::Load(TStream& Stream)
{
    RemoveAllAttributes();
    ReleaseLoadStore();
    RemoveAllChildren();
    // Only what lies after the position counts: a short text at the end of a
    // larger stream is still parsed as text.
    const int64_t Position = Stream.GetPosition();
    // The comparison is strict: when exactly as many bytes remain as the signature has, they go to
    // the text parser.
    if (Stream.GetSize() - Position > static_cast<int64_t>(CBinXmlSignature.size())) {
        char Head[CBinXmlSignature.size()];
        Stream.ReadBuffer(Head, sizeof Head);
        if (StartsWithSignature(Head, sizeof Head)) {
            ReplaceNameTable(CreateNameTable(CDefaultNameTableBuckets).Get());
            TStmXmlReader Reader(Stream, CBinXmlBlockSize);
            Reader.ReadNameTable(*FNameTable);
            Reader.ReadNodeBody(*this);
            TakeLoadStore();
            return;
        }
        // Steps back over the bytes read for the test, so that the text parser sees the input from
        // its start.
        Stream.Seek(-static_cast<int64_t>(sizeof Head), TSeekOrigin::soCurrent);
    }
    ParseXmlStream(*GetChildList(), Stream, CXmlStreamBlockSize, *FNameTable, FKeepWhitespace);
    TakeLoadStore();
}

void TXmlDocument::Load(const std::string& FileName)
{
    TFileStream File(FileName, TFileMode::fmOpenRead);
    Load(File);
}

void TXmlDocument::LoadFromResource(const std::string& ResourceType, const std::string& ResourceName)
{
    const std::string* Resource = FindXmlResource(ResourceType, ResourceName);
    // A missing or empty resource leaves the current content in place, as LoadXml, which clears
    // it, is not reached.
    if (Resource == nullptr || Resource->empty())
        return;
    LoadXml(*Resource);
}

void TXmlDocument::Save(TStream& Stream)
{
    const std::string Text = GetXml();
    Stream.WriteBuffer(Text.data(), Text.size());
}

void TXmlDocument::Save(const std::string& FileName)
{
    // The lambda calls the stream overload; if that throws, the target file is not replaced.
    SaveFileReplacing(FileName, [this](TStream& Stream) { Save(Stream); });
}

void TXmlDocument::SaveBinary(TStream& Stream, uint32_t Options)
{
    TStmXmlWriter Writer(Stream, Options, CBinXmlBlockSize);
    Writer.WriteNameTable(*FNameTable);
    Writer.WriteNodeBody(*this);
    // Needed before the stream is used further, since the writer collects its output in blocks.
    Writer.Flush();
}

void TXmlDocument::SaveBinary(const std::string& FileName, uint32_t Options)
{
    SaveFileReplacing(FileName, [this, Options](TStream& Stream) { SaveBinary(Stream, Options); });
}
