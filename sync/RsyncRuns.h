// One run of rsync over the collection's folder: started as a child process
// with RsyncArguments, its output read into files and progress, ended on a
// cancel, summed up in new, changed and unchanged files.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "sync/RsyncCommands.h"

struct TRsyncResult {
    bool Succeeded = false;
    bool Cancelled = false;
    // Why it failed (empty when it succeeded or was cancelled).
    std::string Error;
    // The names of the files that came new or changed, in rsync's order.
    std::vector<std::string> NewFiles;
    std::vector<std::string> ChangedFiles;
    uint64_t Unchanged = 0;
};

struct TRsyncEvents {
    // A file is coming (its name and size, and whether it is new).
    std::function<void(const TRsyncFileLine& File)> OnFile;
    std::function<void(const TRsyncProgress& Progress)> OnProgress;
};

// Makes Directory (and its parents) when missing and checks that files can
// be made in it; throws ESyncError saying why not (a read-only file system,
// no permission, a file in the way).
void PrepareCollectionFolder(const std::string& Directory);

// The message for a folder that cannot be made or written (Error an errno
// value): a read-only file system, no permission, a full disk, else the
// system's reason.
std::string FolderError(const std::string& Directory, int Error);

// True for rsync's hidden temporary name of an RFC file (".rfcN.txt.XXXXXX").
bool IsRsyncTemporaryName(std::string_view Name);
// Removes such files from Directory: they are what a sync killed outright
// leaves behind (a cancelled one keeps its part in CPartialDirName).
void RemoveRsyncLeftovers(const std::string& Directory);

// Runs rsync by Options over Options.Directory (made when missing) until it
// ends or Cancel is raised, calling Events from this thread. Never throws for
// what rsync or the folder do: a missing program (MissingRsyncMessage), a
// failed start, a folder that cannot be written and rsync's failure
// (ExplainRsyncFailure) come back in Error.
TRsyncResult RunRsync(const TRsyncOptions& Options, const TRsyncEvents& Events, const std::atomic<bool>& Cancel);
