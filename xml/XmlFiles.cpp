#include "xml/XmlFiles.h"

#include <atomic>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <signal.h>
#include <string_view>
#include <sys/stat.h>
#include <unistd.h>
#include <utility>

#include "platform/Streams.h"

namespace {

std::string CreateErrorMessage(const std::string& FileName, int Error)
{
    return "Cannot create file \"" + PathToAnsi(FileName) + "\". " + SystemErrorText(Error);
}

// A newly created file that is written once, then flushed and closed.
class TNewFileStream final : public TStream {
public:
    explicit TNewFileStream(int Handle) : FHandle(Handle) {}
    ~TNewFileStream() override { Close(); }

    size_t Read(void*, size_t) override { return 0; }

    size_t Write(const void* Buffer, size_t Count) override
    {
        errno = 0;
        const size_t Written = WriteHandle(FHandle, Buffer, Count);
        if (Written < Count && FError == 0)
            FError = errno != 0 ? errno : EIO;
        FWritten += static_cast<int64_t>(Written);
        StartWriteBack();
        return Written;
    }

    // The system's error of the first write that failed; 0 when none did.
    int Error() const { return FError; }

    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override { return SeekHandle(FHandle, Offset, Origin); }

    // Gives up the handle without closing it.
    int Release() { return std::exchange(FHandle, -1); }

    // Pushes the bytes to the disk and closes the file; on failure returns
    // the system's error (a full disk may show only here), else 0.
    int FlushAndClose()
    {
        int Error = ::fsync(FHandle) == 0 ? 0 : errno;
        if (::close(FHandle) != 0 && Error == 0)
            Error = errno;
        FHandle = -1;
        return Error;
    }

private:
    // How many bytes are written before the system is asked to start putting
    // them on the disk.
    static constexpr int64_t CWriteBackBytes = int64_t(4) << 20;

    // Asks the system to start writing each whole CWriteBackBytes written so
    // far to the disk, without waiting: a large file (a title cache of
    // 250 MB) is then mostly on the disk by the time FlushAndClose waits
    // for it, instead of all of it being written only then. Only asks:
    // failures show at the sync.
    void StartWriteBack()
    {
#if defined(SYNC_FILE_RANGE_WRITE)
        while (FWritten - FStarted >= CWriteBackBytes) {
            ::sync_file_range(FHandle, FStarted, CWriteBackBytes, SYNC_FILE_RANGE_WRITE);
            FStarted += CWriteBackBytes;
        }
#endif
    }

    void Close()
    {
        if (FHandle >= 0)
            ::close(FHandle);
        FHandle = -1;
    }

    int FHandle;
    int FError = 0;
    // Bytes written so far, and of them those the system was asked to start
    // writing to the disk.
    int64_t FWritten = 0;
    int64_t FStarted = 0;
};

std::string WriteErrorMessage(const std::string& FileName, int Error)
{
    return "Cannot write file \"" + PathToAnsi(FileName) + "\". " + SystemErrorText(Error);
}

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

std::string BaseNameOf(const std::string& Path)
{
    const size_t Slash = Path.rfind('/');
    return Slash == std::string::npos ? Path : Path.substr(Slash + 1);
}

// The process number of a new file's name "Base.~PID-N", or 0 when Name is
// not one of Base's new files.
pid_t NewFileOwner(std::string_view Name, std::string_view Base)
{
    if (Name.size() <= Base.size() + 2 || Name.substr(0, Base.size()) != Base ||
        Name.substr(Base.size(), 2) != ".~")
        return 0;
    Name.remove_prefix(Base.size() + 2);
    const size_t Dash = Name.find('-');
    if (Dash == 0 || Dash == std::string_view::npos || Dash > 9 || Dash + 1 == Name.size())
        return 0;
    for (size_t I = 0; I < Name.size(); ++I)
        if (I != Dash && (Name[I] < '0' || Name[I] > '9'))
            return 0;
    pid_t Pid = 0;
    for (size_t I = 0; I < Dash; ++I)
        Pid = Pid * 10 + (Name[I] - '0');
    return Pid;
}

// Removes the new files that saves of Target by processes that no longer run
// left behind (a save killed before its rename).
void RemoveLeftNewFiles(const std::string& Target)
{
    const std::string Directory = DirectoryOf(Target);
    const std::string Base = BaseNameOf(Target);
    DIR* Dir = ::opendir(Directory.c_str());
    if (Dir == nullptr)
        return;
    while (const dirent* Entry = ::readdir(Dir)) {
        const pid_t Owner = NewFileOwner(Entry->d_name, Base);
        if (Owner <= 0 || Owner == ::getpid() || ::kill(Owner, 0) == 0 || errno != ESRCH)
            continue;
        const std::string Path = Directory + "/" + Entry->d_name;
        struct stat St;
        if (::lstat(Path.c_str(), &St) == 0 && S_ISREG(St.st_mode))
            ::unlink(Path.c_str());
    }
    ::closedir(Dir);
}

// Writes straight into a character device (such as /dev/null standing in for
// a file that is not to be kept): there is nothing to replace.
void WriteThroughDevice(const std::string& FileName, const std::string& Target,
                        const std::function<void(TStream&)>& Write)
{
    const int Handle = ::open(Target.c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (Handle < 0)
        throw EFCreateError(CreateErrorMessage(FileName, errno));
    TNewFileStream Stream(Handle);
    Write(Stream);
    if (::close(Stream.Release()) != 0)
        throw EWriteError(WriteErrorMessage(FileName, errno));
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

void SaveFileReplacing(const std::string& FileName, const std::function<void(TStream&)>& Write, TSaveLinks Links)
{
    const bool Follow = Links == TSaveLinks::slFollow;
    const std::string Target = Follow ? ResolveTarget(FileName) : FileName;

    // Only a regular file is replaced: renaming over a device, a FIFO or a
    // socket would put a plain file in its place. A character device is
    // written through; a directory fails at the rename below. Without
    // following links a link is one more thing that is not a regular file.
    struct stat Existing;
    const int Found = Follow ? ::stat(Target.c_str(), &Existing) : ::lstat(Target.c_str(), &Existing);
    if (Found == 0 && !S_ISREG(Existing.st_mode) && !S_ISDIR(Existing.st_mode)) {
        if (S_ISCHR(Existing.st_mode) && Follow)
            return WriteThroughDevice(FileName, Target, Write);
        throw EFCreateError("Cannot save \"" + PathToAnsi(FileName) + "\": not a regular file");
    }
    RemoveLeftNewFiles(Target);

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

    // A write that failed on the disk (full, over a size limit) is named
    // with the file and the system's reason.
    try {
        Write(Stream);
    } catch (const EWriteError&) {
        if (Stream.Error() != 0)
            throw EWriteError(WriteErrorMessage(FileName, Stream.Error()));
        throw;
    }
    if (const int Error = Stream.FlushAndClose(); Error != 0)
        throw EWriteError(WriteErrorMessage(FileName, Error));
    if (::rename(NewName.c_str(), Target.c_str()) != 0)
        throw EFCreateError(CreateErrorMessage(FileName, errno));
    Guard.Release();
    SyncDirectory(DirectoryOf(Target));
}
