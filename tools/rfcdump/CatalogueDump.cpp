/*
 * Turns a directory's catalogue into tab-separated text, leaving the choice of entries and head
 * lines to a filter made from the given text.
 */
#include "tools/rfcdump/CatalogueDump.h"

#include "selection/RFCDirCatalogue.h"
#include "selection/WordsFilter.h"

std::string DumpCatalogue(const std::string& Directory, std::string_view FilterText, std::string& Unreadable)
{
    const TRFCDirCatalogue& Catalogue = GetRFCDirCatalogue(Directory);
    // Assigned even when empty, so a report from an earlier call is replaced.
    Unreadable = Catalogue.GetUnreadableReport();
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
