#include "tools/rfcdump/CatalogueDump.h"

#include "selection/RFCDirCatalogue.h"
#include "selection/WordsFilter.h"

std::string DumpCatalogue(const std::string& Directory, std::string_view FilterText)
{
    const TRFCDirCatalogue& Catalogue = GetRFCDirCatalogue(Directory);
    TWordsFilter Filter;
    Filter.SetFilterText(FilterText);
    std::string Out;
    for (const TRFCDirCatalogue::TMatch& Match : Catalogue.FindAccepted(Filter)) {
        Out += Catalogue.GetFileName(Match.Entry);
        Out += '\t';
        Out += Catalogue.GetHeadLine(Match.Entry, Match.Line);
        Out += '\n';
    }
    return Out;
}
