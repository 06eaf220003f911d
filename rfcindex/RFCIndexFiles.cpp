#include "rfcindex/RFCIndexFiles.h"

#include <sys/stat.h>

#include <algorithm>
#include <exception>
#include <filesystem>
#include <system_error>

#include "platform/TextFiles.h"

namespace {

char ToLower(char C)
{
    return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C;
}

bool EqualsIgnoringCase(std::string_view A, std::string_view B)
{
    return A.size() == B.size() &&
           std::equal(A.begin(), A.end(), B.begin(), [](char X, char Y) { return ToLower(X) == ToLower(Y); });
}

std::string JoinPath(const std::string& Folder, std::string_view Name)
{
    if (Folder.empty())
        return std::string(Name);
    std::string Path = Folder;
    if (Path.back() != '/')
        Path += '/';
    Path += Name;
    return Path;
}

bool IsRegularFile(const std::string& Path)
{
    struct stat Info {};
    return ::stat(Path.c_str(), &Info) == 0 && S_ISREG(Info.st_mode);
}

} // namespace

std::string FindFileIgnoringCase(const std::string& Folder, std::string_view Name)
{
    const std::string Exact = JoinPath(Folder, Name);
    if (IsRegularFile(Exact))
        return Exact;
    std::error_code Error;
    std::filesystem::directory_iterator It(Folder.empty() ? std::string(".") : Folder, Error);
    for (const std::filesystem::directory_iterator End; !Error && It != End; It.increment(Error)) {
        const std::string FileName = It->path().filename().string();
        if (EqualsIgnoringCase(FileName, Name)) {
            const std::string Path = JoinPath(Folder, FileName);
            if (IsRegularFile(Path))
                return Path;
        }
    }
    return {};
}

std::string FindRFCFile(const std::vector<std::string>& Folders, uint32_t Number)
{
    const std::string Name = "rfc" + std::to_string(Number) + ".txt";
    for (const std::string& Folder : Folders) {
        if (Folder.empty())
            continue;
        std::string Path = FindFileIgnoringCase(Folder, Name);
        if (!Path.empty())
            return Path;
    }
    return {};
}

std::shared_ptr<const TRFCIndex> TRFCIndexCache::Get(const std::string& Folder)
{
    const std::string Path = FindFileIgnoringCase(Folder, CRFCIndexFileName);
    struct stat Info {};
    if (Path.empty() || ::stat(Path.c_str(), &Info) != 0) {
        FKept.erase(Folder);
        return nullptr;
    }
    const auto Size = static_cast<uint64_t>(Info.st_size);
    const int64_t ModifiedNs = static_cast<int64_t>(Info.st_mtim.tv_sec) * 1000000000 + Info.st_mtim.tv_nsec;
    TKept& Kept = FKept[Folder];
    if (Kept.Path == Path && Kept.Size == Size && Kept.ModifiedNs == ModifiedNs)
        return Kept.Index;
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
