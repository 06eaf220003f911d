/*
 * Serves parsed errata per folder, reparsing only when path, size or modification time changes.
 * Find asks Get folder by folder and stops at the first that yields errata. Results share
 * ownership of the parsed list with the cache.
 */
#include "errata/ErrataFiles.h"

#include <sys/stat.h>

#include <exception>

#include "references/RfcFiles.h"

TErrataFile TErrataCache::Get(const std::string& Folder)
{
    const std::string Path = FindFileInFolder(Folder, std::string(CErrataFileName));
    struct stat Info {};
    if (Path.empty() || ::stat(Path.c_str(), &Info) != 0 || !S_ISREG(Info.st_mode)) {
        // Forgetting the entry makes a file that reappears unchanged be parsed again.
        FKept.erase(Folder);
        return {};
    }
    const auto Size = static_cast<uint64_t>(Info.st_size);
    const int64_t ModifiedNs = static_cast<int64_t>(Info.st_mtim.tv_sec) * 1000000000 + Info.st_mtim.tv_nsec;
    // A new entry has an empty Path, which cannot equal the found one, so the first look-up
    // parses.
    TKept& Kept = FKept[Folder];
    if (Kept.Path == Path && Kept.Size == Size && Kept.ModifiedNs == ModifiedNs)
        return {Kept.Errata, Kept.Path, Kept.Problem, false};
    Kept.Path = Path;
    Kept.Size = Size;
    Kept.ModifiedNs = ModifiedNs;
    // Drops only the cache's reference; results handed out earlier keep their errata.
    Kept.Errata.reset();
    Kept.Problem.clear();
    ++FParseCount;
    try {
        Kept.Errata = std::make_shared<TErrata>(TErrata::ReadFile(Path));
    } catch (const std::exception& Error) {
        // An unreadable file is as none until it changes; the reason is told once.
        Kept.Problem = Error.what();
    } catch (...) {
        Kept.Problem = "Unknown error";
    }
    return {Kept.Errata, Kept.Path, Kept.Problem, true};
}

TErrataFile TErrataCache::Find(const std::vector<std::string>& Folders)
{
    TErrataFile Ignored;
    for (const std::string& Folder : Folders) {
        if (Folder.empty())
            continue;
        TErrataFile Found = Get(Folder);
        if (Found.Errata)
            return Found;
        // Ignored.Path stays empty until the first problem is stored, so later ones don't replace
        // it.
        if (!Found.Problem.empty() && Ignored.Path.empty())
            Ignored = std::move(Found);
    }
    return Ignored;
}

TErrataCache& GetErrataCache()
{
    static TErrataCache Cache;
    return Cache;
}
