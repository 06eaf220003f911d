#include "selection/RFCDirCache.h"

#include <algorithm>
#include <cstring>
#include <optional>
#include <string_view>

#include "platform/Streams.h"
#include "selection/RFCDirCatalogue.h"
#include "xml/BinXml.h"
#include "xml/XmlNameTables.h"
#include "xml/XmlNodes.h"

namespace {

// The first Byte in [Begin, End), or End.
const char* FindByte(const char* Begin, const char* End, char Byte)
{
    const void* Found = std::memchr(Begin, Byte, static_cast<size_t>(End - Begin));
    return Found ? static_cast<const char*>(Found) : End;
}

// Appends Text to the last entry of Catalogue as head lines: lines end at
// CR LF, LF or CR, and a trailing break adds no empty line.
void AddHeadLines(std::string_view Text, TRFCDirCatalogue& Catalogue)
{
    // The two breaks are looked for separately: a search for either of two
    // bytes goes byte by byte.
    const char* Start = Text.data();
    const char* const End = Start + Text.size();
    const char* NextCr = FindByte(Start, End, '\r');
    const char* NextLf = FindByte(Start, End, '\n');
    while (Start < End) {
        const char* Break = std::min(NextCr, NextLf);
        Catalogue.AddHeadLine(std::string_view(Start, static_cast<size_t>(Break - Start)));
        if (Break == End)
            break;
        Start = Break + 1;
        if (*Break == '\r' && Start < End && *Start == '\n')
            ++Start;
        if (NextCr < Start)
            NextCr = FindByte(Start, End, '\r');
        if (NextLf < Start)
            NextLf = FindByte(Start, End, '\n');
    }
}

// Bytes of the smallest node record and of the smallest attribute record of
// the binary form, as its reader checks counts against the data left.
constexpr uint64_t CMinRecordBytes = 2;
constexpr uint64_t CMinAttributeBytes = 2;

// Reads a binary cache of the shape WriteRFCDirCache gives it straight into
// Catalogue, without building the document: each entry's text is read into
// one buffer used again for the next, so a new program run takes from the
// system only the memory the catalogue keeps. The bytes are read and checked
// as the library's reader does. Returns false, or throws, for data of any
// other shape (another options word, at the top nodes other than
// instructions such as the declaration and one element, inside that element
// anything but elements with a text value and no children, a "file" element
// without a text "name"); the caller
// then reads the file as a document, which gives the entries or the error.
bool ReadWrittenCache(TStream& Stream, TRFCDirCatalogue& Catalogue)
{
    TStmXmlReader Reader(Stream, BinXmlBlockSize);
    if (Reader.Options() != 0)
        return false;
    const IXmlNameTable Table = CreateNameTable(DefaultNameTableBuckets);
    Reader.ReadNameTable(*Table);
    const int32_t NameCount = Table->GetNameCount();
    const int32_t FileID = Table->FindNameID("file");
    const int32_t NameID = Table->FindNameID("name");
    // Bytes that the records not yet begun in the open lists need at least.
    uint64_t Owed = 0;
    auto ReadNameID = [&] {
        const int32_t ID = Reader.ReadPacked();
        return ID >= 0 && ID < NameCount ? ID : -1;
    };
    // Reads the attributes of a node; Name gets the first "name" attribute
    // when Name is given. False when the data is of another shape.
    auto ReadAttributes = [&](std::optional<std::string>* Name) {
        const int32_t Count = Reader.ReadCount(CMinAttributeBytes, Owed);
        for (int32_t I = 0; I < Count; ++I) {
            const int32_t ID = ReadNameID();
            if (ID < 0)
                return false;
            const Variant Value = Reader.ReadNewValue();
            if (Name != nullptr && ID == NameID && !*Name) {
                if (Value.VarType() != varString)
                    return false;
                *Name = Value.StringValue();
            }
        }
        return true;
    };
    if (!ReadAttributes(nullptr))
        return false;
    int32_t Left = Reader.ReadCount(CMinRecordBytes, Owed);
    Owed += static_cast<uint64_t>(Left) * CMinRecordBytes;
    bool HadRoot = false;
    std::string Text;
    for (; Left > 0; --Left) {
        Owed -= CMinRecordBytes;
        const uint8_t Type = Reader.ReadByte();
        if (Type == ntProcessingInstruction) {
            if (ReadNameID() < 0)
                return false;
            Reader.ReadNodeString();
            if (!ReadAttributes(nullptr) || Reader.ReadCount(CMinRecordBytes, Owed) != 0)
                return false;
            continue;
        }
        if (Type != ntElement || HadRoot || ReadNameID() < 0)
            return false;
        HadRoot = true;
        Reader.ReadNewValue();
        if (!ReadAttributes(nullptr))
            return false;
        int32_t Files = Reader.ReadCount(CMinRecordBytes, Owed);
        Owed += static_cast<uint64_t>(Files) * CMinRecordBytes;
        for (; Files > 0; --Files) {
            Owed -= CMinRecordBytes;
            if (Reader.ReadByte() != ntElement)
                return false;
            const int32_t ElementID = ReadNameID();
            if (ElementID < 0 || Reader.ReadPacked() != varString)
                return false;
            const size_t Length = static_cast<size_t>(Reader.ReadCount(1));
            Text.resize(Length);
            Reader.ReadBytes(Text.data(), Length);
            std::optional<std::string> Name;
            if (!ReadAttributes(&Name) || Reader.ReadCount(CMinRecordBytes, Owed) != 0)
                return false;
            if (ElementID != FileID)
                continue;
            if (!Name)
                return false;
            Catalogue.AddEntry(std::move(*Name));
            AddHeadLines(Text, Catalogue);
        }
    }
    return HadRoot;
}

// True when the cache file holds the binary form: it is longer than the
// signature and starts with it, as the library's loading judges it.
bool StartsBinary(TStream& Stream)
{
    if (Stream.GetSize() <= static_cast<int64_t>(BinXmlSignature.size()))
        return false;
    char Head[BinXmlSignature.size()];
    Stream.ReadBuffer(Head, sizeof Head);
    return std::memcmp(Head, BinXmlSignature.data(), sizeof Head) == 0;
}

} // namespace

void ReadRFCDirCache(const std::string& CachePath, TRFCDirCatalogue& Catalogue)
{
    // The file is opened once: a cache of another shape is read again from
    // its start as a document.
    TFileStream Stream(CachePath, TFileMode::fmOpenRead);
    // The head lines take up most of the file, and room reserved but not
    // used costs no memory that is touched.
    const int64_t Size = Stream.GetSize();
    if (Size > 0)
        Catalogue.Reserve(static_cast<size_t>(Size));
    const size_t Before = Catalogue.GetCount();
    try {
        if (StartsBinary(Stream) && ReadWrittenCache(Stream, Catalogue))
            return;
    } catch (...) {
        // Read as a document below, which reports the error.
    }
    Catalogue.Truncate(Before);
    Stream.SetPosition(0);
    const IXmlDocument Document = CreateXmlDocument();
    Document->Load(Stream);
    const IXmlElement Root = Document->GetDocumentElement();
    if (!Root)
        throw ERFCDirCacheError("Cache file \"" + CachePath + "\" has no document element");
    const IXmlNodeList Files = Root->SelectNodes("file");
    for (int32_t I = 0; I < Files->GetCount(); ++I) {
        const IXmlNode File = Files->GetItem(I);
        const std::string Text = File->GetText();
        Catalogue.AddEntry(File->GetRequiredAttribute("name"));
        AddHeadLines(Text, Catalogue);
    }
}

void WriteRFCDirCache(const std::string& CachePath, const TRFCDirCatalogue& Catalogue)
{
    const IXmlDocument Document = CreateXmlDocument("RFCCache");
    const IXmlElement Root = Document->GetDocumentElement();
    std::string Text;
    for (size_t I = 0; I < Catalogue.GetCount(); ++I) {
        const IXmlElement File = Root->AppendElement("file");
        File->SetAttribute("name", Catalogue.GetFileName(I));
        // The entry's lines each end in LF; the file has CR LF.
        const std::string_view Lines = Catalogue.GetHeadText(I);
        Text.clear();
        Text.reserve(Lines.size() + Catalogue.GetHeadLineCount(I));
        size_t Start = 0;
        while (Start < Lines.size()) {
            const size_t End = Lines.find('\n', Start);
            Text.append(Lines, Start, End - Start);
            Text.append("\r\n", 2);
            Start = End + 1;
        }
        File->SetText(Text);
    }
    Document->SaveBinary(CachePath, 0);
}
