/*
 * Turns a directory's catalogue into tab-separated text, handing problems back through Unreadable
 * so that they stay out of the returned lines.
 */
#include "tools/rfcdump/CatalogueDump.h"

#include "selection/RFCDirCatalogue.h"
#include "selection/WordsFilter.h"

std::string DumpCatalogue(const std::string& Directory, std::string_view FilterText, std::string& Unreadable)
{
    const TRFCDirCatalogue& Catalogue = GetRFCDirCatalogue(Directory);
    Unreadable = Catalogue.GetUnreadableReport();
    // What became of the title cache, when it could not be used or written.
    if (const std::string Note = TakeRFCDirCacheNote(); !Note.empty())
        Unreadable = Unreadable.empty() ? Note : Unreadable + "\n" + Note;
    TWordsFilter Filter;
    Filter.SetFilterText(FilterText);
    std::string Out;
    // Match.Line is the head line the filter accepted, so the same entry can print a different
    // line under another FilterText.
    for (const TRFCDirCatalogue::TMatch& Match : Catalogue.FindAccepted(Filter)) {
        Out += Catalogue.GetFileName(Match.Entry);
        Out += '\t';
        Out += Catalogue.GetHeadLine(Match.Entry, Match.Line);
        Out += '\n';
    }
    return Out;
}
