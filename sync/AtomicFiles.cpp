/*
 * Replaces a file by writing a temporary one beside it and renaming that over the target. The
 * steps run in a fixed order: write, set the mode, flush, close, set the time, rename. The first
 * error is remembered and turned into a readable ESyncError, and the guard object unlinks the
 * temporary file on the way out.
 */
#include "sync/AtomicFiles.h"

#include <cerrno>
#include <filesystem>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Exceptions.h"
#include "sync/SyncErrors.h"

namespace {

std::string WriteError(const std::string& Folder, std::string_view FileName, int Error)
{
    const std::string Target = "\"" + PathToAnsi(std::string(FileName)) + "\"";
    const std::string Where = "\"" + PathToAnsi(Folder) + "\"";
    if (Error == ENOSPC || Error == EDQUOT)
        return "The disk is full: " + Target + " could not be written into " + Where + "; the old file is kept";
    if (Error == EROFS)
        return Target + " cannot be written: the folder " + Where + " is on a read-only file system";
    if (Error == EACCES || Error == EPERM)
        return Target + " cannot be written: no permission to write into " + Where;
    return Target + " cannot be written into " + Where + ": " + SystemErrorText(Error);
}

// Removes the temporary file unless it was renamed.
class TTemporaryName final {
public:
    explicit TTemporaryName(std::string Path) : FPath(std::move(Path)) {}
    ~TTemporaryName()
    {
        if (!FPath.empty())
            ::unlink(FPath.c_str());
    }
    TTemporaryName(const TTemporaryName&) = delete;
    TTemporaryName& operator=(const TTemporaryName&) = delete;
    const std::string& Path() const { return FPath; }
    // An empty path tells the destructor that there is nothing to unlink.
    void Release() { FPath.clear(); }

private:
    std::string FPath;
};

} // namespace

void ReplaceFileAtomically(const std::string& Folder, std::string_view FileName, std::string_view Bytes,
                           std::optional<int64_t> ModifiedTime)
{
    const std::filesystem::path Target = std::filesystem::path(Folder) / std::string(FileName);
    // The temporary file shares the target's folder because rename cannot cross file systems. For
    // "rfc1.txt" the name is ".rfc1.txt.download-" and six characters that mkostemp writes into
    // Pattern; the leading dot also keeps CountRfcFiles from counting it.
    std::string Pattern = (std::filesystem::path(Folder) / ("." + std::string(FileName) + ".download-XXXXXX")).string();
    const int Handle = ::mkostemp(Pattern.data(), O_CLOEXEC);
    if (Handle < 0)
        throw ESyncError(WriteError(Folder, FileName, errno));
    const TTemporaryName Temporary(Pattern);
    int Error = 0;
    size_t Done = 0;
    while (Done < Bytes.size() && Error == 0) {
        // One write may take fewer bytes than asked, so Done moves on by what was taken; EINTR
        // just repeats the call.
        const ssize_t Written = ::write(Handle, Bytes.data() + Done, Bytes.size() - Done);
        if (Written < 0) {
            if (errno != EINTR)
                Error = errno;
        } else {
            Done += static_cast<size_t>(Written);
        }
    }
    // mkostemp creates the file readable and writable by its owner alone; this lets others read
    // it.
    if (Error == 0 && ::fchmod(Handle, 0644) != 0)
        Error = errno;
    // Flushing before the rename keeps the target's name from pointing at contents that have not
    // reached the disk.
    if (Error == 0 && ::fsync(Handle) != 0)
        Error = errno;
    // The handle is closed even after an earlier failure, whose error code is then kept.
    if (::close(Handle) != 0 && Error == 0)
        Error = errno;
    if (Error != 0)
        throw ESyncError(WriteError(Folder, FileName, Error));
    if (ModifiedTime) {
        const timespec Times[2] = {{0, UTIME_OMIT}, {static_cast<time_t>(*ModifiedTime), 0}};
        ::utimensat(AT_FDCWD, Temporary.Path().c_str(), Times, 0);
    }
    if (::rename(Temporary.Path().c_str(), Target.c_str()) != 0)
        throw ESyncError(WriteError(Folder, FileName, errno));
    const_cast<TTemporaryName&>(Temporary).Release();
}

std::optional<int64_t> FileModifiedTime(const std::string& Path)
{
    struct stat Status {};
    // Links are followed, and a folder or other non-regular file counts as no file.
    if (::stat(Path.c_str(), &Status) != 0 || !S_ISREG(Status.st_mode))
        return std::nullopt;
    return static_cast<int64_t>(Status.st_mtim.tv_sec);
}
