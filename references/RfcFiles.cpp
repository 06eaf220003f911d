/*
 * Looks a file name up on disk, folder by folder in the given order, and stops at the first hit.
 * An exact path is tried before a folder's entries are scanned with ASCII case ignored.
 */
#include "references/RfcFiles.h"

#include <filesystem>
#include <system_error>

namespace {

char AsciiLower(char C)
{
    // Bytes outside A to Z, such as those of UTF-8 sequences, pass unchanged whatever the locale.
    return C >= 'A' && C <= 'Z' ? static_cast<char>(C - 'A' + 'a') : C;
}

bool EqualIgnoringAsciiCase(const std::string& A, const std::string& B)
{
    if (A.size() != B.size())
        return false;
    for (size_t I = 0; I < A.size(); ++I) {
        if (AsciiLower(A[I]) != AsciiLower(B[I]))
            return false;
    }
    return true;
}

bool IsRegularFile(const std::filesystem::path& Path)
{
    // With an error code, a failed query yields false instead of throwing.
    std::error_code Error;
    return std::filesystem::is_regular_file(Path, Error);
}

} // namespace

std::string FindFileInFolder(const std::string& Folder, const std::string& Name)
{
    if (Folder.empty() || Name.empty())
        return {};
    // Trying this first saves a scan and lets "rfc1.txt" win over an "RFC1.TXT" listed earlier.
    const std::filesystem::path Exact = std::filesystem::path(Folder) / Name;
    if (IsRegularFile(Exact))
        return Exact.string();
    std::error_code Error;
    std::filesystem::directory_iterator It(Folder, Error);
    if (Error)
        return {};
    for (const std::filesystem::directory_iterator End; It != End; It.increment(Error)) {
        if (Error)
            return {};
        // A folder with a matching name is passed over and the scan goes on.
        if (EqualIgnoringAsciiCase(It->path().filename().string(), Name) && IsRegularFile(It->path()))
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
    // "." keeps the result usable as a search folder, since FindFileInFolder finds nothing for an
    // empty one.
    return Parent.empty() ? std::string(".") : Parent.string();
}
