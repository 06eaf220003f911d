// Keeping errata files: the errata.json of a folder is read once and kept
// while the file keeps its size and modification time; the file is found
// with its name in any letter case.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "errata/Errata.h"

// The errata file's name inside a folder of RFC files.
inline constexpr std::string_view CErrataFileName = "errata.json";

// What a look-up found.
struct TErrataFile {
    // The errata read; null when there is no readable file.
    std::shared_ptr<const TErrata> Errata;
    // The file's path (also of an ignored file); empty when there is none.
    std::string Path;
    // Why the file is ignored (UTF-8; empty when it was read or there is none).
    std::string Problem;
    // True when this look-up read the file (or found it unreadable) rather than taking the kept result.
    bool Fresh = false;
};

// The errata files read so far, one per folder.
class TErrataCache final {
public:
    TErrataCache() = default;
    TErrataCache(const TErrataCache&) = delete;
    TErrataCache& operator=(const TErrataCache&) = delete;

    // The errata of Folder's CErrataFileName. The file is read again only
    // when its size or modification time differs from the last reading; a
    // damaged, cut off or oversized file gives no errata and its Problem.
    // Never throws for the file's state or content.
    TErrataFile Get(const std::string& Folder);
    // The look-up of the first of Folders (empty ones skipped) whose file is
    // readable; when none is, the first that has an ignored file (its
    // Problem), else nothing.
    TErrataFile Find(const std::vector<std::string>& Folders);
    // How many times an errata file was read and parsed.
    size_t ParseCount() const { return FParseCount; }

private:
    struct TKept {
        std::string Path;
        uint64_t Size = 0;
        int64_t ModifiedNs = 0;
        std::shared_ptr<const TErrata> Errata;
        std::string Problem;
    };
    std::map<std::string, TKept> FKept;
    size_t FParseCount = 0;
};

// The program's one cache of errata files.
TErrataCache& GetErrataCache();
