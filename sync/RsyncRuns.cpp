#include "sync/RsyncRuns.h"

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

} // namespace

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
    const int Handle = ::mkstemp(Probe.data());
    if (Handle < 0)
        throw ESyncError(FolderError(Directory, errno));
    ::close(Handle);
    ::unlink(Probe.c_str());
}

TRsyncResult RunRsync(const TRsyncOptions& Options, const TRsyncEvents& Events, const std::atomic<bool>& Cancel)
{
    TRsyncResult Result;
    std::vector<std::string> Arguments;
    try {
        Arguments = RsyncArguments(Options);
        PrepareCollectionFolder(Options.Directory);
    } catch (const Exception& Error) {
        Result.Error = Error.Message();
        return Result;
    }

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
    const TChildExit Exit = Child->Wait(
        [&](TChildStream Stream, std::string_view Chunk) {
            if (Stream == TChildStream::csOutput)
                Reader.Feed(Chunk);
            else if (ErrorText.size() < 65536)
                ErrorText.append(Chunk);
        },
        Cancel);
    Reader.Finish();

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
    const uint64_t Moved = Result.NewFiles.size() + Result.ChangedFiles.size();
    const uint64_t Regular = Reader.RegularFiles().value_or(Moved);
    Result.Unchanged = Regular > Moved ? Regular - Moved : 0;
    return Result;
}
