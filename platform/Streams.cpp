/*
 * Implements the byte streams and the descriptor helpers beneath them. The checked transfers of
 * the base class make one virtual Read or Write call and turn a short count into an exception, so
 * an implementation has to do its own retrying. The file stream gets that from ReadHandle and
 * WriteHandle, while the memory stream copies within its string. Opening for reading first avoids
 * blocking, then examines the open descriptor and either keeps it or closes it and gives a reason,
 * which the file stream throws as a message.
 */
#include "platform/Streams.h"

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// Measures by moving to the end and back, so the position is the same afterwards only if the
// stream can seek.
int64_t TStream::GetSize()
{
    const int64_t Position = Seek(0, TSeekOrigin::soCurrent);
    const int64_t Size = Seek(0, TSeekOrigin::soEnd);
    Seek(Position, TSeekOrigin::soBeginning);
    return Size;
}

void TStream::ReadBuffer(void* Buffer, size_t Count)
{
    // Bytes that arrived before a short read stay in Buffer, and the position has moved past them.
    if (Count != 0 && Read(Buffer, Count) != Count)
        throw EReadError("Stream read error");
}

void TStream::WriteBuffer(const void* Buffer, size_t Count)
{
    if (Count != 0 && Write(Buffer, Count) != Count)
        throw EWriteError("Stream write error");
}

namespace {

// Why the file open at Handle (without blocking) cannot be read, or nothing
// when it can; then its reads wait for data again as usual.
std::string UnreadableReason(int Handle)
{
    struct stat St;
    if (::fstat(Handle, &St) != 0)
        return SystemErrorText(errno);
    // Opening a directory read-only succeeds and only reading it fails, so it is refused here.
    if (S_ISDIR(St.st_mode))
        return SystemErrorText(EISDIR);
    // With O_NONBLOCK left on, a FIFO that is empty for the moment would fail with EAGAIN, which
    // ReadHandle treats like the end of the data.
    const int Flags = ::fcntl(Handle, F_GETFL);
    if (Flags < 0 || ::fcntl(Handle, F_SETFL, Flags & ~O_NONBLOCK) != 0)
        return SystemErrorText(errno);
    return {};
}

} // namespace

namespace {

int OpenRegular(int At, const std::string& FileName, int& Error, bool* Directory)
{
    Error = 0;
    if (Directory != nullptr)
        *Directory = false;
    const int Handle = ::openat(At, FileName.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (Handle < 0) {
        Error = errno;
        return -1;
    }
    struct stat St;
    // The status is taken from the open handle, not the name, so it describes the very file that
    // will be read.
    if (::fstat(Handle, &St) != 0)
        Error = errno;
    else if (!S_ISREG(St.st_mode))
        Error = -1;
    if (Error == 0)
        return Handle;
    // St is filled in only when fstat succeeded, which Error == -1 implies here.
    if (Error == -1 && Directory != nullptr)
        *Directory = S_ISDIR(St.st_mode);
    ::close(Handle);
    return -1;
}

} // namespace

int OpenRegularFile(const std::string& FileName, int& Error, bool* Directory)
{
    return OpenRegular(AT_FDCWD, FileName, Error, Directory);
}

int OpenRegularFileAt(int DirectoryHandle, const std::string& Name, int& Error)
{
    return OpenRegular(DirectoryHandle, Name, Error, nullptr);
}

std::string OpenErrorReason(int Error)
{
    return Error > 0 ? SystemErrorText(Error) : std::string("Not a regular file");
}

std::string CannotOpenFileMessage(const std::string& FileName, const std::string& Reason)
{
    return "Cannot open file \"" + PathToAnsi(FileName) + "\". " + Reason;
}

bool IsRegularFile(const std::string& Path)
{
    struct stat St;
    return !Path.empty() && ::stat(Path.c_str(), &St) == 0 && S_ISREG(St.st_mode);
}

bool IsNonDirectory(const std::string& Path)
{
    struct stat St;
    return !Path.empty() && ::stat(Path.c_str(), &St) == 0 && !S_ISDIR(St.st_mode);
}

bool SameFile(const std::string& A, const std::string& B)
{
    if (A == B)
        return true;
    struct stat SA;
    struct stat SB;
    // Inode numbers are unique only within one device, so both numbers must match.
    return ::stat(A.c_str(), &SA) == 0 && ::stat(B.c_str(), &SB) == 0 && SA.st_dev == SB.st_dev &&
           SA.st_ino == SB.st_ino;
}

TFileStream::TFileStream(const std::string& FileName, TFileMode Mode) : FFileName(FileName)
{
    if (Mode == TFileMode::fmOpenReadRegular) {
        int Error = 0;
        bool Directory = false;
        FHandle = OpenRegularFile(FileName, Error, &Directory);
        if (FHandle < 0)
            throw EFOpenError(CannotOpenFileMessage(FileName, Directory ? SystemErrorText(EISDIR) : OpenErrorReason(Error)));
    } else if (Mode == TFileMode::fmOpenRead) {
        // Without O_NONBLOCK, opening a FIFO waits for a writer, for ever if none comes.
        FHandle = ::open(FileName.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        const std::string Reason = FHandle < 0 ? SystemErrorText(errno) : UnreadableReason(FHandle);
        if (!Reason.empty()) {
            // The destructor does not run for an object whose constructor throws, so the handle
            // must be closed here.
            if (FHandle >= 0)
                ::close(FHandle);
            FHandle = -1;
            throw EFOpenError(CannotOpenFileMessage(FileName, Reason));
        }
    } else {
        // The umask narrows 0666 for a new file; an existing one keeps its permissions.
        FHandle = ::open(FileName.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
        if (FHandle < 0)
            throw EFCreateError("Cannot create file \"" + PathToAnsi(FileName) + "\". " + SystemErrorText(errno));
    }
}

TFileStream::~TFileStream()
{
    if (FHandle >= 0)
        ::close(FHandle);
}

size_t ReadHandle(int Handle, void* Buffer, size_t Count)
{
    size_t Done = 0;
    while (Done < Count) {
        const ssize_t N = ::read(Handle, static_cast<char*>(Buffer) + Done, Count - Done);
        if (N < 0 && errno == EINTR)
            continue;
        // End of file (0) and an error (negative) both end the loop: asking for 100 bytes of a
        // 70-byte file reads 70, then 0, and returns 70.
        if (N <= 0)
            break;
        Done += static_cast<size_t>(N);
    }
    return Done;
}

size_t WriteHandle(int Handle, const void* Buffer, size_t Count)
{
    size_t Done = 0;
    while (Done < Count) {
        const ssize_t N = ::write(Handle, static_cast<const char*>(Buffer) + Done, Count - Done);
        if (N < 0 && errno == EINTR)
            continue;
        if (N <= 0)
            break;
        Done += static_cast<size_t>(N);
    }
    return Done;
}

int64_t SeekHandle(int Handle, int64_t Offset, TSeekOrigin Origin)
{
    const int Whence = Origin == TSeekOrigin::soBeginning ? SEEK_SET
                       : Origin == TSeekOrigin::soCurrent ? SEEK_CUR
                                                          : SEEK_END;
    const off_t Result = ::lseek(Handle, static_cast<off_t>(Offset), Whence);
    return Result < 0 ? -1 : static_cast<int64_t>(Result);
}

size_t TFileStream::Read(void* Buffer, size_t Count)
{
    return ReadHandle(FHandle, Buffer, Count);
}

size_t TFileStream::Write(const void* Buffer, size_t Count)
{
    return WriteHandle(FHandle, Buffer, Count);
}

int64_t TFileStream::Seek(int64_t Offset, TSeekOrigin Origin)
{
    return SeekHandle(FHandle, Offset, Origin);
}

int64_t TFileStream::GetSize()
{
    // Asking the descriptor leaves the position alone; the seeking version serves only when that
    // fails.
    struct stat St;
    if (::fstat(FHandle, &St) != 0)
        return TStream::GetSize();
    return static_cast<int64_t>(St.st_size);
}

void TFileStream::FlushToDisk()
{
    if (::fsync(FHandle) != 0)
        throw EWriteError("Stream write error");
}

size_t TMemoryStream::Read(void* Buffer, size_t Count)
{
    // Seek may leave the position past the end; without this test the unsigned subtraction below
    // would wrap, as with size 10 and position 12.
    if (FPosition >= FData.size())
        return 0;
    const size_t N = std::min(Count, FData.size() - FPosition);
    std::memcpy(Buffer, FData.data() + FPosition, N);
    FPosition += N;
    return N;
}

size_t TMemoryStream::Write(const void* Buffer, size_t Count)
{
    // Returning early keeps an empty write past the end from growing the data.
    if (Count == 0)
        return 0;
    // Grows only as far as needed, filling any gap with zero bytes: 3 bytes written at position 6
    // of a 4-byte string make 9, with bytes 4 and 5 zero.
    if (FPosition + Count > FData.size())
        FData.resize(FPosition + Count);
    std::memcpy(FData.data() + FPosition, Buffer, Count);
    FPosition += Count;
    return Count;
}

int64_t TMemoryStream::Seek(int64_t Offset, TSeekOrigin Origin)
{
    const int64_t Base = Origin == TSeekOrigin::soBeginning ? 0
                         : Origin == TSeekOrigin::soCurrent ? static_cast<int64_t>(FPosition)
                                                            : static_cast<int64_t>(FData.size());
    int64_t Target = Base + Offset;
    // A target before the start becomes 0, where SeekHandle would return -1: with 10 bytes, -15
    // from the end gives -5, so 0. There is no upper limit.
    if (Target < 0)
        Target = 0;
    FPosition = static_cast<size_t>(Target);
    return Target;
}
