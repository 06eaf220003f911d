/*
 * Finds the index entry that belongs to an RFC file and prints it as named lines. The number comes
 * from the file's name and the index from the file's folder; a miss at any step ends in the same
 * fallback text.
 */
#include "tools/rfcdump/InfoDump.h"

#include <filesystem>
#include <vector>

#include "platform/TextFiles.h"
#include "rfcindex/RFCIndexFiles.h"

namespace {

void AddLine(std::string& Out, const char* Name, const std::string& Value)
{
    Out += Name;
    Out += ':';
    // The blank belongs to the value, so an empty one leaves no trailing blank after the colon.
    if (!Value.empty()) {
        Out += ' ';
        Out += Value;
    }
    Out += '\n';
}

} // namespace

std::string DumpIndexEntry(const TRFCIndexEntry& Entry)
{
    std::string Out;
    AddLine(Out, "number", std::to_string(Entry.Number));
    AddLine(Out, "title", Entry.NotIssued ? std::string("Not Issued.") : Entry.Title);
    AddLine(Out, "date", Entry.Date);
    AddLine(Out, "status", Entry.Status);
    AddLine(Out, "obsoletes", DocNumberWords(Entry.Obsoletes));
    AddLine(Out, "obsoleted-by", DocNumberWords(Entry.ObsoletedBy));
    AddLine(Out, "updates", DocNumberWords(Entry.Updates));
    AddLine(Out, "updated-by", DocNumberWords(Entry.UpdatedBy));
    AddLine(Out, "also", DocNumberWords(Entry.Also));
    AddLine(Out, "doi", Entry.DOI);
    return Out;
}

std::string DumpInfo(const std::string& File)
{
    // The file must be there as for the other forms, though only its name counts.
    ReadFileBytes(File);
    const std::filesystem::path Path(File);
    const std::optional<uint32_t> Number = RFCNumberOfFileName(Path.filename().string());
    if (Number) {
        // A bare name such as rfc1.txt has an empty parent path, which stands for the current
        // directory.
        const std::string Folder = Path.has_parent_path() ? Path.parent_path().string() : std::string(".");
        // Index stays in scope while Entry, found through it, is being printed.
        if (const auto Index = GetRFCIndexCache().Get(Folder))
            if (const TRFCIndexEntry* Entry = Index->Find(*Number))
                return DumpIndexEntry(*Entry);
    }
    return "no index entry\n";
}
