/*
 * Answers small questions about the collection's folder and keeps its entity tags. The free
 * functions hold no state: they find the default folder, check an RFC number, count files and word
 * a summary. TEntityTags loads its file once into a map, answers from that map, and rewrites the
 * whole file through ReplaceFileAtomically when a tag changes.
 */
#include "sync/CollectionFolders.h"

#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <system_error>

#include "platform/TextFiles.h"
#include "sync/AtomicFiles.h"

std::string DefaultCollectionDirectory()
{
    const char* Data = std::getenv("XDG_DATA_HOME");
    std::filesystem::path Base;
    // A relative or empty XDG_DATA_HOME is passed over in favour of HOME. With "/data" the result
    // is "/data/lextant/rfc".
    if (Data != nullptr && Data[0] == '/') {
        Base = Data;
    } else {
        const char* Home = std::getenv("HOME");
        if (Home == nullptr || Home[0] == '\0')
            return {};
        Base = std::filesystem::path(Home) / ".local" / "share";
    }
    return (Base / "lextant" / "rfc").string();
}

std::optional<uint32_t> ParseRfcNumber(std::string_view Text)
{
    // The largest RFC number accepted: five digits reach far beyond the RFCs there are.
    constexpr uint32_t CMaxRfcNumber = 99999;
    // At most five characters also means that Value cannot overflow. Leading zeros count towards
    // the five: "00042" gives 42, "000042" gives none.
    if (Text.empty() || Text.size() > 5)
        return std::nullopt;
    uint32_t Value = 0;
    for (const char C : Text) {
        if (!std::isdigit(static_cast<unsigned char>(C)))
            return std::nullopt;
        // For "791" Value goes 7, 79, 791.
        Value = Value * 10 + static_cast<uint32_t>(C - '0');
    }
    if (Value == 0 || Value > CMaxRfcNumber)
        return std::nullopt;
    return Value;
}

size_t CountRfcFiles(const std::string& Directory)
{
    if (Directory.empty())
        return 0;
    std::error_code Error;
    std::filesystem::directory_iterator It(Directory, Error);
    size_t Count = 0;
    // The error_code overloads report failure without throwing. An error while stepping ends the
    // loop, and the files counted so far are returned.
    for (; !Error && It != std::filesystem::directory_iterator(); It.increment(Error)) {
        const std::string Name = It->path().filename().string();
        // "rfc" and ".txt" take seven characters, so at least one must stand between them:
        // "rfc1.txt" counts and "rfc.txt" does not. The entry's type is not looked at.
        if (Name.size() > 7 && (Name[0] == 'r' || Name[0] == 'R') && (Name[1] == 'f' || Name[1] == 'F') &&
            (Name[2] == 'c' || Name[2] == 'C')) {
            std::string Tail = Name.substr(Name.size() - 4);
            for (char& C : Tail)
                C = static_cast<char>(std::tolower(static_cast<unsigned char>(C)));
            if (Tail == ".txt")
                ++Count;
        }
    }
    return Count;
}

std::string_view OutcomeWord(TDownloadOutcome Outcome)
{
    switch (Outcome) {
    case TDownloadOutcome::doUpdated:
        return "updated";
    case TDownloadOutcome::doUnchanged:
        return "unchanged";
    case TDownloadOutcome::doFailed:
        // Leaves the switch for the shared return, which also covers a value outside the
        // enumeration.
        break;
    }
    return "failed";
}

std::string SummaryText(const TSyncSummary& Summary)
{
    return std::to_string(Summary.New) + " new, " + std::to_string(Summary.Changed) + " changed, " +
           std::to_string(Summary.Unchanged) + " unchanged; index " + std::string(OutcomeWord(Summary.Index)) +
           "; errata " + std::string(OutcomeWord(Summary.Errata));
}

TEntityTags::TEntityTags(std::string Folder) : FFolder(std::move(Folder))
{
    std::string Bytes;
    try {
        Bytes = ReadFileBytes((std::filesystem::path(FFolder) / std::string(CEntityTagsFileName)).string());
    } catch (const std::exception&) {
        return;
    }
    for (const std::string& Line : SplitTextLines(Bytes)) {
        const size_t Tab = Line.find('\t');
        // Lines without a tab, with no name before it or with nothing after it are skipped. If a
        // name appears twice, the later line wins.
        if (Tab != std::string::npos && Tab > 0 && Tab + 1 < Line.size())
            FTags[Line.substr(0, Tab)] = Line.substr(Tab + 1);
    }
}

std::string TEntityTags::Get(std::string_view FileName) const
{
    const auto It = FTags.find(FileName);
    return It == FTags.end() ? std::string() : It->second;
}

void TEntityTags::Set(std::string_view FileName, const std::string& Tag)
{
    // A tag is one header value; a line break in it would break the file's lines.
    const bool Keep = !Tag.empty() && Tag.find_first_of("\r\n\t") == std::string::npos;
    const auto It = FTags.find(FileName);
    // Nothing is written when the tag to keep is already stored, or when the tag to forget is not
    // there. Past this check, a tag that is not kept has a valid It to erase.
    if (Keep ? It != FTags.end() && It->second == Tag : It == FTags.end())
        return;
    if (Keep)
        FTags[std::string(FileName)] = Tag;
    else
        FTags.erase(It);
    // The map is sorted, so the lines come out in name order whatever the order of the calls.
    std::string Text;
    for (const auto& [Name, Value] : FTags)
        Text += Name + "\t" + Value + "\n";
    ReplaceFileAtomically(FFolder, CEntityTagsFileName, Text);
}
