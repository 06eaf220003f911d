/*
 * Hands out shared indexes of RFC folders, parsing a file again only after it changes. Find asks
 * Get for each folder in turn until one has an index. Get compares the file's path, size and
 * modification time with those kept from its last attempt, and a pointer already given out
 * outlives the cache's own copy.
 */
#include "rfcindex/RFCIndexFiles.h"

#include <sys/stat.h>

#include <exception>

#include "platform/TextFiles.h"
#include "references/RfcFiles.h"

std::shared_ptr<const TRFCIndex> TRFCIndexCache::Get(const std::string& Folder)
{
    const std::string Path = FindFileInFolder(Folder, std::string(CRFCIndexFileName));
    struct stat Info {};
    if (Path.empty() || ::stat(Path.c_str(), &Info) != 0) {
        FKept.erase(Folder);
        return nullptr;
    }
    const auto Size = static_cast<uint64_t>(Info.st_size);
    const int64_t ModifiedNs = static_cast<int64_t>(Info.st_mtim.tv_sec) * 1000000000 + Info.st_mtim.tv_nsec;
    // A folder seen for the first time gets an entry with an empty Path, which cannot equal the
    // path found, so it goes on to parse.
    TKept& Kept = FKept[Folder];
    if (Kept.Path == Path && Kept.Size == Size && Kept.ModifiedNs == ModifiedNs)
        return Kept.Index;
    // Stored before parsing, so that a failed or empty reading is also remembered, as null.
    Kept.Path = Path;
    Kept.Size = Size;
    Kept.ModifiedNs = ModifiedNs;
    Kept.Index.reset();
    ++FParseCount;
    try {
        auto Index = std::make_shared<TRFCIndex>(TRFCIndex::Parse(ReadFileBytes(Path)));
        if (!Index->Empty())
            Kept.Index = std::move(Index);
    } catch (const std::exception&) {
        // An index that cannot be read is as none; the next change of the file tries again.
    }
    return Kept.Index;
}

std::shared_ptr<const TRFCIndex> TRFCIndexCache::Find(const std::vector<std::string>& Folders)
{
    for (const std::string& Folder : Folders) {
        if (Folder.empty())
            continue;
        if (std::shared_ptr<const TRFCIndex> Index = Get(Folder))
            return Index;
    }
    return nullptr;
}

TRFCIndexCache& GetRFCIndexCache()
{
    static TRFCIndexCache Cache;
    return Cache;
}
