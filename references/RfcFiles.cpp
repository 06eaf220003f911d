/*
 * Looks for a file by probing the joined path directly, and reads the folder's entries only when
 * that probe misses, so an exact name wins over one that differs in case.
 */
#include "references/RfcFiles.h"

#include <filesystem>
#include <system_error>

#include "platform/AsciiClasses.h"
#include "platform/Streams.h"

std::string FindFileInFolder(const std::string& Folder, const std::string& Name)
{
    if (Folder.empty() || Name.empty())
        return {};
    const std::filesystem::path Exact = std::filesystem::path(Folder) / Name;
    if (IsRegularFile(Exact.string()))
        return Exact.string();
    // With an error code, a folder that cannot be opened gives an empty result instead of an
    // exception.
    std::error_code Error;
    std::filesystem::directory_iterator It(Folder, Error);
    if (Error)
        return {};
    for (const std::filesystem::directory_iterator End; It != End; It.increment(Error)) {
        if (Error)
            return {};
        if (EqualsIgnoringAsciiCase(It->path().filename().string(), Name) && IsRegularFile(It->path().string()))
            return It->path().string();
    }
    return {};
}

std::string FindFileInFolders(const std::vector<std::string>& Folders, const std::string& Name)
{
    for (const std::string& Folder : Folders) {
        std::string Found = FindFileInFolder(Folder, Name);
        if (!Found.empty())
            return Found;
    }
    return {};
}

std::string FolderOf(const std::string& Path)
{
    const std::filesystem::path Parent = std::filesystem::path(Path).parent_path();
    // A bare name has an empty parent path, which FindFileInFolder would reject as a folder.
    return Parent.empty() ? std::string(".") : Parent.string();
}
