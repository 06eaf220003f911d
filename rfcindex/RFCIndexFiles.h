// Keeping RFC index files: the index of a folder is read once and kept
// while its file keeps its size and modification time; the file is found
// with its name in any letter case.
#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "rfcindex/RFCIndex.h"

// The index file's name inside a folder of RFC files.
inline constexpr std::string_view CRFCIndexFileName = "rfc-index.txt";

// The indexes read so far, one per folder.
class TRFCIndexCache final {
public:
    TRFCIndexCache() = default;
    TRFCIndexCache(const TRFCIndexCache&) = delete;
    TRFCIndexCache& operator=(const TRFCIndexCache&) = delete;

    // The index of Folder's CRFCIndexFileName; null when the folder has none,
    // it cannot be read, or it holds no entries. The file is read again only
    // when its size or modification time differs from the last reading.
    // Never throws for the file's state or content.
    std::shared_ptr<const TRFCIndex> Get(const std::string& Folder);
    // The index of the first of Folders that has one (empty folders skipped); null when none has.
    std::shared_ptr<const TRFCIndex> Find(const std::vector<std::string>& Folders);
    // How many times an index file was read and parsed.
    size_t ParseCount() const { return FParseCount; }

private:
    struct TKept {
        std::string Path;
        uint64_t Size = 0;
        int64_t ModifiedNs = 0;
        std::shared_ptr<const TRFCIndex> Index;
    };
    std::map<std::string, TKept> FKept;
    size_t FParseCount = 0;
};

// The program's one cache of index files.
TRFCIndexCache& GetRFCIndexCache();
