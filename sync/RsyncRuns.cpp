/*
 * Carries out one sync: checks the options, readies the folder, starts rsync, feeds its output to
 * a TRsyncOutputReader and sums up the outcome. The reader's callbacks fill the result while the
 * child runs and pass each event on to the caller. Cancel is handed to the wait for the child, so
 * it has no effect on the preparation before it.
 */
#include "sync/RsyncRuns.h"

#include <algorithm>
#include <cctype>
#include <cerrno>
#include <filesystem>
#include <optional>
#include <system_error>

#include <fcntl.h>
#include <unistd.h>

#include "platform/Exceptions.h"
#include "sync/ChildProcesses.h"
#include "sync/SyncErrors.h"

namespace {

std::string Quoted(const std::string& Path)
{
    return "\"" + PathToAnsi(Path) + "\"";
}

} // namespace

std::string FolderError(const std::string& Directory, int Error)
{
    if (Error == EROFS)
        return "The folder " + Quoted(Directory) + " is on a read-only file system";
    if (Error == EACCES || Error == EPERM)
        return "The folder " + Quoted(Directory) + " cannot be written (no permission)";
    if (Error == ENOSPC || Error == EDQUOT)
        return "The disk is full: nothing can be written into " + Quoted(Directory);
    return "The folder " + Quoted(Directory) + " cannot be used: " + SystemErrorText(Error);
}


bool IsRsyncTemporaryName(std::string_view Name)
{
    // rsync's temporary file of NAME is ".NAME.XXXXXX" beside it.
    constexpr size_t CSuffix = 7;
    // The shortest match has 1 + 3 + 4 + 7 = 15 characters; testing the size first keeps the index
    // and lengths below from wrapping. ".rfc1.txt.a1B2c3" leaves "rfc1.txt" as Inner.
    if (Name.size() < 1 + 3 + 4 + CSuffix || Name[0] != '.' || Name[Name.size() - CSuffix] != '.')
        return false;
    const std::string_view Inner = Name.substr(1, Name.size() - 1 - CSuffix);
    if (Inner.substr(0, 3) != "rfc" || Inner.substr(Inner.size() - 4) != ".txt")
        return false;
    return std::all_of(Name.end() - (CSuffix - 1), Name.end(), [](char C) { return std::isalnum(static_cast<unsigned char>(C)); });
}

void RemoveRsyncLeftovers(const std::string& Directory)
{
    std::error_code Error;
    std::filesystem::directory_iterator It(Directory, Error);
    // Errors end the loop or are passed over without a word: a leftover that cannot be removed
    // does not stop the sync.
    for (; !Error && It != std::filesystem::directory_iterator(); It.increment(Error)) {
        std::error_code Ignored;
        if (IsRsyncTemporaryName(It->path().filename().string()) && It->is_regular_file(Ignored))
            std::filesystem::remove(It->path(), Ignored);
    }
}

void PrepareCollectionFolder(const std::string& Directory)
{
    if (Directory.empty())
        throw ESyncError("No folder for the RFC collection");
    std::error_code Error;
    std::filesystem::create_directories(Directory, Error);
    if (Error)
        throw ESyncError(FolderError(Directory, Error.value()));
    if (!std::filesystem::is_directory(Directory, Error))
        throw ESyncError("\"" + PathToAnsi(Directory) + "\" is no folder");
    // A file made and removed again: access() does not know a read-only mount from a bind mount.
    std::string Probe = (std::filesystem::path(Directory) / ".rfcsync-probe-XXXXXX").string();
    // mkstemp writes the name it chose into Probe, so the unlink below removes that very file.
    const int Handle = ::mkstemp(Probe.data());
    if (Handle < 0)
        throw ESyncError(FolderError(Directory, errno));
    ::close(Handle);
    ::unlink(Probe.c_str());
}

// Each return reports one outcome: Succeeded, Cancelled, or a failure told in Error.
TRsyncResult RunRsync(const TRsyncOptions& Options, const TRsyncEvents& Events, const std::atomic<bool>& Cancel)
{
    TRsyncResult Result;
    std::vector<std::string> Arguments;
    try {
        // Comes first so that a refused source does not leave a newly made folder behind.
        Arguments = RsyncArguments(Options);
        PrepareCollectionFolder(Options.Directory);
        // A sync killed outright leaves rsync's hidden temporary file; the next one starts afresh.
        RemoveRsyncLeftovers(Options.Directory);
    } catch (const Exception& Error) {
        Result.Error = Error.Message();
        return Result;
    }

    // An optional lets the child be started inside the try block and still live on for the Wait
    // below.
    std::optional<TChildProcess> Child;
    try {
        Child.emplace(Options.Program, Arguments);
    } catch (const Exception& Error) {
        // The start failed; posix_spawnp tells a missing program apart.
        Result.Error = Error.Message().find("was not found") != std::string::npos ? MissingRsyncMessage(Options.Program)
                                                                                 : Error.Message();
        return Result;
    }

    TRsyncOutputReader Reader;
    // Names are noted as files start, so after a cancel or failure the lists may hold one that did
    // not arrive whole. Attribute changes enter neither list but are still passed to Events.
    Reader.OnFile = [&](const TRsyncFileLine& File) {
        if (File.Change == TRsyncFileLine::TChange::fcNew)
            Result.NewFiles.push_back(File.Name);
        else if (File.Change == TRsyncFileLine::TChange::fcChanged)
            Result.ChangedFiles.push_back(File.Name);
        if (Events.OnFile)
            Events.OnFile(File);
    };
    Reader.OnProgress = [&](const TRsyncProgress& Progress) {
        if (Events.OnProgress)
            Events.OnProgress(Progress);
    };
    std::string ErrorText;
    // Error text is kept only until it reaches 65536 bytes; later chunks are dropped. The size is
    // tested before appending, so the last chunk may exceed it.
    const TChildExit Exit = Child->Wait(
        [&](TChildStream Stream, std::string_view Chunk) {
            if (Stream == TChildStream::csOutput)
                Reader.Feed(Chunk);
            else if (ErrorText.size() < 65536)
                ErrorText.append(Chunk);
        },
        Cancel);
    // Has to precede RegularFiles below, since the totals may end without a line break.
    Reader.Finish();

    // Tested before the status, so that a child ended by the cancel is not reported as failed.
    if (Exit.Cancelled) {
        Result.Cancelled = true;
        return Result;
    }
    if (Exit.Status != 0) {
        Result.Error = Exit.Status < 0 ? "rsync was ended by signal " + std::to_string(Exit.Signal)
                                       : ExplainRsyncFailure(Exit.Status, ErrorText, Options.Source, Options.Directory);
        return Result;
    }
    Result.Succeeded = true;
    // With 11 regular files, 2 new and 1 changed, 8 are unchanged. Without totals Regular equals
    // Moved and the count is 0; the comparison keeps the unsigned difference from wrapping.
    const uint64_t Moved = Result.NewFiles.size() + Result.ChangedFiles.size();
    const uint64_t Regular = Reader.RegularFiles().value_or(Moved);
    Result.Unchanged = Regular > Moved ? Regular - Moved : 0;
    return Result;
}
