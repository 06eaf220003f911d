// A small abstract byte stream (read, write, size, position) with a file and a
// memory implementation.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/Exceptions.h"

enum class TSeekOrigin { soBeginning, soCurrent, soEnd };

class TStream {
public:
    TStream() = default;
    TStream(const TStream&) = delete;
    TStream& operator=(const TStream&) = delete;
    virtual ~TStream() = default;

    // Reads up to Count bytes; returns how many were read (0 at the end).
    virtual size_t Read(void* Buffer, size_t Count) = 0;
    // Writes up to Count bytes; returns how many were written.
    virtual size_t Write(const void* Buffer, size_t Count) = 0;
    // Moves the position; returns the new position from the beginning.
    virtual int64_t Seek(int64_t Offset, TSeekOrigin Origin) = 0;

    int64_t GetPosition() { return Seek(0, TSeekOrigin::soCurrent); }
    void SetPosition(int64_t Position) { Seek(Position, TSeekOrigin::soBeginning); }
    virtual int64_t GetSize();

    // Reads exactly Count bytes or throws EReadError "Stream read error".
    void ReadBuffer(void* Buffer, size_t Count);
    // Writes exactly Count bytes or throws EWriteError "Stream write error".
    void WriteBuffer(const void* Buffer, size_t Count);
};

// fmOpenRead: an existing file of any kind but a directory, for reading;
// fmOpenReadRegular: only a regular file (links followed), for reading;
// fmCreate: created or truncated for writing.
enum class TFileMode { fmOpenRead, fmOpenReadRegular, fmCreate };

// Full reads and writes on an open file descriptor: retried after a signal
// and after a partial transfer; they stop at end of file or at an error and
// return how many bytes were transferred.
size_t ReadHandle(int Handle, void* Buffer, size_t Count);
size_t WriteHandle(int Handle, const void* Buffer, size_t Count);
// lseek with the stream's origins; -1 on failure.
int64_t SeekHandle(int Handle, int64_t Offset, TSeekOrigin Origin);

// The one opener of a regular file for reading: FileName (links followed)
// opened without waiting for a writer, as it would for a FIFO (a regular
// file's reads never wait anyway). Returns the handle, or -1 with Error the
// errno of the failed open or status, or -1 itself when the file is no
// regular file (a directory, a FIFO, a device, a socket); Directory then
// says whether it is a directory.
int OpenRegularFile(const std::string& FileName, int& Error, bool* Directory = nullptr);
// OpenRegularFile for Name in the directory open as DirectoryHandle (a name
// looked up there alone, not along a whole path: for many files of one
// directory).
int OpenRegularFileAt(int DirectoryHandle, const std::string& Name, int& Error);
// The reason the messages give for Error as OpenRegularFile sets it: the
// system's text (SystemErrorText) for an errno, "Not a regular file" for -1.
std::string OpenErrorReason(int Error);
// The message of a file that cannot be opened: "Cannot open file \"PATH\".
// REASON", the path converted as PathToAnsi does; Reason is in the program's
// code page already.
std::string CannotOpenFileMessage(const std::string& FileName, const std::string& Reason);
// Whether a regular file is at Path (links followed); false on any error.
bool IsRegularFile(const std::string& Path);
// Whether something other than a directory is at Path (links followed);
// false on any error.
bool IsNonDirectory(const std::string& Path);
// Whether A and B name the same file: the same text, or the same file found
// through links or other spellings; false when either is missing.
bool SameFile(const std::string& A, const std::string& B);

// A whole file as a stream. fmOpenRead opens an existing file for reading
// (EFOpenError "Cannot open file \"%s\". %s" on failure) without waiting for a
// writer when it is a FIFO; fmOpenReadRegular fails the same way with the
// reason "Not a regular file" for a FIFO, device or socket; fmCreate creates or
// truncates it for writing (EFCreateError "Cannot create file \"%s\". %s").
class TFileStream final : public TStream {
public:
    TFileStream(const std::string& FileName, TFileMode Mode);
    ~TFileStream() override;

    size_t Read(void* Buffer, size_t Count) override;
    size_t Write(const void* Buffer, size_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    int64_t GetSize() override;

    // Pushes written bytes to the disk (fsync); throws EWriteError on failure.
    void FlushToDisk();
    const std::string& FileName() const { return FFileName; }

private:
    std::string FFileName;
    int FHandle = -1;
};

// A stream over a growing byte string held in memory.
class TMemoryStream final : public TStream {
public:
    TMemoryStream() = default;
    explicit TMemoryStream(std::string Data) : FData(std::move(Data)) {}

    size_t Read(void* Buffer, size_t Count) override;
    size_t Write(const void* Buffer, size_t Count) override;
    int64_t Seek(int64_t Offset, TSeekOrigin Origin) override;
    int64_t GetSize() override { return static_cast<int64_t>(FData.size()); }

    const std::string& Data() const { return FData; }
    std::string& Data() { return FData; }

private:
    std::string FData;
    size_t FPosition = 0;
};
