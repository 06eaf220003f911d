// The collection's folder and what a sync tells about it: the default
// folder, the RFC number of "--get N", the summary line, the entity tags
// kept for conditional downloads, and the count of RFC files.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The site of single RFCs, the index and the errata file.
inline constexpr std::string_view CDefaultSite = "https://www.rfc-editor.org/";
// The hidden file in the collection's folder that keeps the servers' entity tags.
inline constexpr std::string_view CEntityTagsFileName = ".rfcsync-etags";

// $XDG_DATA_HOME/lextant/rfc, by default ~/.local/share/lextant/rfc; empty
// when neither XDG_DATA_HOME nor HOME is set.
std::string DefaultCollectionDirectory();

// The number N of a command line's "--get N": decimal digits only, 1 to
// 99999; none for anything else (signs, blanks, names, paths).
std::optional<uint32_t> ParseRfcNumber(std::string_view Text);

// The number of files named rfc*.txt (letters in any case) in Directory;
// 0 when it is missing or cannot be read.
size_t CountRfcFiles(const std::string& Directory);

// How a download of the index or the errata file went.
enum class TDownloadOutcome { doUpdated, doUnchanged, doFailed };
std::string_view OutcomeWord(TDownloadOutcome Outcome);

// The end of a sync.
struct TSyncSummary {
    uint64_t New = 0;
    uint64_t Changed = 0;
    uint64_t Unchanged = 0;
    bool RsyncSucceeded = false;
    TDownloadOutcome Index = TDownloadOutcome::doFailed;
    TDownloadOutcome Errata = TDownloadOutcome::doFailed;
    bool Cancelled = false;
    // One message per failure, in the order they happened.
    std::vector<std::string> Errors;
    // The files that came new or changed.
    std::vector<std::string> NewFiles;
    std::vector<std::string> ChangedFiles;
    bool Succeeded() const { return Errors.empty() && !Cancelled; }
};

// "N new, M changed, K unchanged; index updated; errata unchanged"
std::string SummaryText(const TSyncSummary& Summary);

// The entity tags (ETag) the server gave for the files of a folder, kept in
// CEntityTagsFileName as "name TAB tag" lines.
class TEntityTags final {
public:
    // Reads Folder's file; a missing or unreadable file gives no tags.
    explicit TEntityTags(std::string Folder);
    // The tag of FileName; empty when none is kept.
    std::string Get(std::string_view FileName) const;
    // Keeps Tag for FileName (an empty Tag forgets it) and writes the file
    // when that changed what it holds;
    // throws ESyncError when it cannot be written.
    void Set(std::string_view FileName, const std::string& Tag);

private:
    std::string FFolder;
    std::map<std::string, std::string, std::less<>> FTags;
};
