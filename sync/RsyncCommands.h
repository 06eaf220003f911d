// The rsync command that brings a folder of RFC files up to date from an
// rsync daemon's module: its argument list, the reading of its output
// (files as they come, overall progress, totals) and the words for a failure.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

// The RFC Editor's module of the RFC text files.
inline constexpr std::string_view CDefaultRsyncSource = "rsync.rfc-editor.org::rfcs-text-only";
// The hidden folder inside the collection's folder where rsync keeps a file
// cut off by a cancel, so that the next sync resumes it.
inline constexpr std::string_view CPartialDirName = ".rfcsync-partial";
// rsync's seconds without any data before it gives up, and for the daemon's
// greeting (a server that does not answer).
inline constexpr int CRsyncTimeoutSeconds = 120;
inline constexpr int CRsyncConnectTimeoutSeconds = 30;
// The largest RFC file taken: the largest RFC is under 3 MB.
inline constexpr uint64_t CMaxRfcBytes = 20u << 20;

struct TRsyncOptions {
    // The rsync program (looked up on PATH when it names no folder).
    std::string Program = "rsync";
    // "host::module[/folder]" or "rsync://host[:port]/module[/folder]".
    std::string Source = std::string(CDefaultRsyncSource);
    // The collection's folder (absolute or relative).
    std::string Directory;
    int TimeoutSeconds = CRsyncTimeoutSeconds;
};

// True when Source names an rsync daemon's module ("host::module..." or
// "rsync://host/module..."): no remote shell, no local path, no option.
bool IsRsyncDaemonSource(std::string_view Source);

// The arguments (after the program's name) that copy the files named
// rfc*.txt of Source's top folder into Directory: file times kept so an
// unchanged file is recognised by size and time, nothing deleted, nothing
// from subfolders, files over CMaxRfcBytes left out, a cut-off file kept in
// CPartialDirName, one output line per file as it starts, overall progress
// and totals. Throws ESyncError for a Source that IsRsyncDaemonSource refuses
// or an empty Directory.
std::vector<std::string> RsyncArguments(const TRsyncOptions& Options);

// What rsync says about one file (the lines of its output format).
struct TRsyncFileLine {
    enum class TChange { fcNew, fcChanged, fcAttributes };
    TChange Change = TChange::fcNew;
    std::string Name;
    uint64_t Size = 0;
};

// Overall progress.
struct TRsyncProgress {
    uint64_t Bytes = 0;
    int Percent = 0;
    // As rsync gives it ("1.23MB/s"); may be empty.
    std::string Rate;
    // Files checked of all; Total 0 until rsync knows.
    uint64_t FilesDone = 0;
    uint64_t FilesTotal = 0;
};

// Reads rsync's standard output in chunks as they come (lines end at LF or CR).
class TRsyncOutputReader final {
public:
    void Feed(std::string_view Chunk);
    // Hands over a last line without its end.
    void Finish();

    std::function<void(const TRsyncFileLine& File)> OnFile;
    std::function<void(const TRsyncProgress& Progress)> OnProgress;

    // From the totals at the end: the regular files of the transfer; none
    // when rsync did not get that far.
    std::optional<uint64_t> RegularFiles() const { return FRegularFiles; }

private:
    void Line(std::string_view Text);

    std::string FPending;
    std::optional<uint64_t> FRegularFiles;
};

// The parts of a line rsync writes for one file; none for any other line.
std::optional<TRsyncFileLine> ParseRsyncFileLine(std::string_view Line);
// The parts of a progress line ("  1,234  45%  1.23MB/s  0:00:01 (xfr#2, to-chk=5/9)"); none for any other line.
std::optional<TRsyncProgress> ParseRsyncProgressLine(std::string_view Line);

// One sentence saying why rsync failed, from its exit status and what it
// wrote on standard error, for a sync of Directory from Source: a name that
// does not resolve, a refused connection, no network, no answer in time, an
// unknown module, a full disk, a folder that cannot be written; else rsync's
// own first error line.
std::string ExplainRsyncFailure(int Status, std::string_view ErrorText, const std::string& Source,
                                const std::string& Directory);
// The message when the rsync program cannot be found.
std::string MissingRsyncMessage(const std::string& Program);
