#include "selection/RFCDirCache.h"

#include <algorithm>
#include <cstring>
#include <string_view>
#include <sys/stat.h>

#include "selection/RFCDirCatalogue.h"
#include "xml/XmlNodes.h"

namespace {

// The first Byte in [Begin, End), or End.
const char* FindByte(const char* Begin, const char* End, char Byte)
{
    const void* Found = std::memchr(Begin, Byte, static_cast<size_t>(End - Begin));
    return Found ? static_cast<const char*>(Found) : End;
}

} // namespace

void ReadRFCDirCache(const std::string& CachePath, TRFCDirCatalogue& Catalogue)
{
    const IXmlDocument Document = CreateXmlDocument();
    Document->Load(CachePath);
    const IXmlElement Root = Document->GetDocumentElement();
    if (!Root)
        throw ERFCDirCacheError("Cache file \"" + CachePath + "\" has no document element");
    const IXmlNodeList Files = Root->SelectNodes("file");
    // The head lines take up most of the file, and room reserved but not
    // used costs no memory that is touched.
    struct stat St;
    if (::stat(CachePath.c_str(), &St) == 0 && St.st_size > 0)
        Catalogue.Reserve(static_cast<size_t>(St.st_size));
    for (int32_t I = 0; I < Files->GetCount(); ++I) {
        const IXmlNode File = Files->GetItem(I);
        const std::string Text = File->GetText();
        Catalogue.AddEntry(File->GetRequiredAttribute("name"));
        // Lines end at CR LF, LF or CR. The two breaks are looked for
        // separately: a search for either of two bytes goes byte by byte.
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
