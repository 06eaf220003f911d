#include "selection/RFCDirCache.h"

#include <string_view>

#include "selection/RFCDirCatalogue.h"
#include "xml/XmlNodes.h"

void ReadRFCDirCache(const std::string& CachePath, TRFCDirCatalogue& Catalogue)
{
    const IXmlDocument Document = CreateXmlDocument();
    Document->Load(CachePath);
    const IXmlElement Root = Document->GetDocumentElement();
    if (!Root)
        throw ERFCDirCacheError("Cache file \"" + CachePath + "\" has no document element");
    const IXmlNodeList Files = Root->SelectNodes("file");
    for (int32_t I = 0; I < Files->GetCount(); ++I) {
        const IXmlNode File = Files->GetItem(I);
        const std::string Text = File->GetText();
        Catalogue.AddEntry(File->GetRequiredAttribute("name"));
        const std::string_view View(Text);
        size_t Start = 0;
        while (Start < View.size()) {
            const size_t Break = View.find_first_of("\r\n", Start);
            if (Break == std::string_view::npos) {
                Catalogue.AddHeadLine(View.substr(Start));
                break;
            }
            Catalogue.AddHeadLine(View.substr(Start, Break - Start));
            Start = Break + (View[Break] == '\r' && Break + 1 < View.size() && View[Break + 1] == '\n' ? 2 : 1);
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
        Text.clear();
        for (size_t L = 0; L < Catalogue.GetHeadLineCount(I); ++L) {
            Text.append(Catalogue.GetHeadLine(I, L));
            Text.append("\r\n");
        }
        File->SetText(Text);
    }
    Document->SaveBinary(CachePath, 0);
}
