#include "xml/XmlFiles.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Streams.h"

namespace {

std::string CreateErrorMessage(const std::string& FileName, int Error)
{
    return "Cannot create file \"" + FileName + "\". " + std::strerror(Error);
}

// A newly created file that is written once, then flushed and closed.
class TNewFileStream final : public TStream {
public:
    explicit TNewFileStream(int Handle) : FHandle(Handle) {}
    ~TNewFileStream() override { Close(); }

    size_t Read(void*, size_t) override { return 0; }

    size_t Write(const void* Buffer, size_t Count) override { return WriteHandle(FHandle, Buffer, Count); }

    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override { return SeekHandle(FHandle, Offset, Origin); }

    // Pushes the bytes to the disk and closes the file; "Stream write error" on failure.
    void FlushAndClose()
    {
        const bool Synced = ::fsync(FHandle) == 0;
        const bool Closed = ::close(FHandle) == 0;
        FHandle = -1;
        if (!Synced || !Closed)
            throw EWriteError("Stream write error");
    }

private:
    void Close()
    {
        if (FHandle >= 0)
            ::close(FHandle);
        FHandle = -1;
    }

    int FHandle;
};

// The file a save really replaces: the target of a symbolic link, else the name itself.
std::string ResolveTarget(const std::string& FileName)
{
    struct stat St;
    if (::lstat(FileName.c_str(), &St) != 0 || !S_ISLNK(St.st_mode))
        return FileName;
    char Resolved[PATH_MAX];
    if (::realpath(FileName.c_str(), Resolved) == nullptr)
        return FileName;
    return Resolved;
}

std::string DirectoryOf(const std::string& Path)
{
    const size_t Slash = Path.rfind('/');
    if (Slash == std::string::npos)
        return ".";
    return Slash == 0 ? "/" : Path.substr(0, Slash);
}

void SyncDirectory(const std::string& Directory)
{
    const int Handle = ::open(Directory.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (Handle >= 0) {
        ::fsync(Handle);
        ::close(Handle);
    }
}

// Removes the new file unless the save has put it in place.
class TNewFileGuard {
public:
    explicit TNewFileGuard(std::string Name) : FName(std::move(Name)) {}
    ~TNewFileGuard()
    {
        if (!FName.empty())
            ::unlink(FName.c_str());
    }
    void Release() { FName.clear(); }

private:
    std::string FName;
};

} // namespace

void SaveFileReplacing(const std::string& FileName, const std::function<void(TStream&)>& Write)
{
    const std::string Target = ResolveTarget(FileName);

    // A name of our own beside the target, created exclusively so that no
    // other file is ever overwritten.
    static std::atomic<unsigned> Counter{0};
    std::string NewName;
    int Handle = -1;
    for (int Attempt = 0; Handle < 0; ++Attempt) {
        NewName = Target + ".~" + std::to_string(::getpid()) + "-" + std::to_string(Counter++);
        Handle = ::open(NewName.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (Handle < 0 && (errno != EEXIST || Attempt >= 100))
            throw EFCreateError(CreateErrorMessage(FileName, errno));
    }
    TNewFileGuard Guard(NewName);
    TNewFileStream Stream(Handle);

    struct stat Old;
    if (::stat(Target.c_str(), &Old) == 0 && S_ISREG(Old.st_mode))
        ::fchmod(Handle, Old.st_mode & 07777);

    Write(Stream);
    Stream.FlushAndClose();
    if (::rename(NewName.c_str(), Target.c_str()) != 0)
        throw EFCreateError(CreateErrorMessage(FileName, errno));
    Guard.Release();
    SyncDirectory(DirectoryOf(Target));
}
