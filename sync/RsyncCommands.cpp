/*
 * Builds rsync's argument list, reads its output back into per-file and progress records, and puts
 * its failures into words. RsyncArguments asks for the very line formats that the parsers expect,
 * so its output options and the parsers must change together. TRsyncOutputReader cuts the incoming
 * chunks into lines and offers each to the file parser, then the progress parser, then the check
 * for the totals. The parsers answer none for a foreign line instead of throwing. The reader alone
 * keeps state: the unfinished line and the count of regular files, which is complete only after
 * Finish.
 */
#include "sync/RsyncCommands.h"

#include <algorithm>
#include <cctype>

#include "platform/Exceptions.h"
#include "sync/SyncErrors.h"

namespace {

// The format of rsync's line per file: the change, the size and the name,
// split by '|' (which a name of rfc*.txt cannot hold). Without %b the line is
// written as the file starts, so it names the file now coming.
constexpr const char* COutFormat = "--out-format=%i|%l|%n";

bool StartsWith(std::string_view Text, std::string_view Prefix)
{
    // A Text shorter than Prefix compares unequal, because substr cuts the length to what is
    // there.
    return Text.substr(0, Prefix.size()) == Prefix;
}

bool Contains(std::string_view Text, std::string_view Part)
{
    return Text.find(Part) != std::string_view::npos;
}

std::string_view Trimmed(std::string_view Text)
{
    // The cast matters: isspace is undefined for a negative char, which a byte above 127 can be.
    while (!Text.empty() && std::isspace(static_cast<unsigned char>(Text.front())))
        Text.remove_prefix(1);
    while (!Text.empty() && std::isspace(static_cast<unsigned char>(Text.back())))
        Text.remove_suffix(1);
    return Text;
}

// A decimal number with optional thousands separators (',' or '.'); none when Text is no such number.
std::optional<uint64_t> Number(std::string_view Text)
{
    if (Text.empty() || !std::isdigit(static_cast<unsigned char>(Text.front())))
        return std::nullopt;
    uint64_t Value = 0;
    for (const char C : Text) {
        // Separators are skipped wherever they stand after the first digit, so "1,234" and "1.234"
        // both give 1234. Only whole numbers may be passed in, as "1.5" would read as 15.
        if (C == ',' || C == '.')
            continue;
        if (!std::isdigit(static_cast<unsigned char>(C)))
            return std::nullopt;
        Value = Value * 10 + static_cast<uint64_t>(C - '0');
    }
    return Value;
}

// Host and Rest must both be non-empty before front() is called on them. A leading '-' is refused
// because rsync could take it for an option, and ".." is refused anywhere in Rest, even inside a
// name. Since '@' and blanks are not in the accepted set, "user@host::module" is refused too.
bool ValidHostAndModule(std::string_view Host, std::string_view Rest)
{
    if (Host.empty() || Rest.empty())
        return false;
    const auto Plain = [](char C) {
        return std::isalnum(static_cast<unsigned char>(C)) || C == '.' || C == '-' || C == '_' || C == ':' || C == '[' ||
               C == ']' || C == '/';
    };
    return Host.front() != '-' && std::all_of(Host.begin(), Host.end(), Plain) &&
           std::all_of(Rest.begin(), Rest.end(), Plain) && Rest.front() != '/' && !Contains(Rest, "..");
}

// The host of Source for a message; Source itself when it has none.
std::string HostOf(const std::string& Source)
{
    std::string_view Text = Source;
    if (StartsWith(Text, "rsync://")) {
        Text.remove_prefix(8);
        const size_t End = Text.find_first_of(":/");
        return std::string(Text.substr(0, End));
    }
    const size_t End = Text.find("::");
    return std::string(Text.substr(0, End));
}

// The first line of Text starting with Prefix (without it); empty when none.
std::string_view LineAfter(std::string_view Text, std::string_view Prefix)
{
    size_t Start = 0;
    while (Start < Text.size()) {
        size_t End = Text.find('\n', Start);
        // A last line without '\n' still counts; Start then passes the size and the loop ends.
        if (End == std::string_view::npos)
            End = Text.size();
        std::string_view Line = Text.substr(Start, End - Start);
        if (StartsWith(Line, Prefix))
            return Trimmed(Line.substr(Prefix.size()));
        Start = End + 1;
    }
    return {};
}

} // namespace

bool IsRsyncDaemonSource(std::string_view Source)
{
    if (StartsWith(Source, "rsync://")) {
        std::string_view Rest = Source.substr(8);
        const size_t Slash = Rest.find('/');
        if (Slash == std::string_view::npos)
            return false;
        return ValidHostAndModule(Rest.substr(0, Slash), Rest.substr(Slash + 1));
    }
    const size_t Colons = Source.find("::");
    if (Colons == std::string_view::npos)
        return false;
    return ValidHostAndModule(Source.substr(0, Colons), Source.substr(Colons + 2));
}

std::vector<std::string> RsyncArguments(const TRsyncOptions& Options)
{
    if (!IsRsyncDaemonSource(Options.Source))
        throw ESyncError("\"" + PathToAnsi(Options.Source) +
                         "\" is no rsync module: give HOST::MODULE or rsync://HOST/MODULE");
    if (Options.Directory.empty())
        throw ESyncError("No folder to sync into");
    std::string Source = Options.Source;
    // With --dirs rsync lists a folder's contents only when its name ends in a slash; otherwise
    // just the folder's own entry would be sent.
    if (Source.back() != '/')
        Source += '/';
    std::string Directory = Options.Directory;
    // A relative folder that looks like an option is made a path.
    if (Directory.front() == '-')
        Directory = "./" + Directory;
    if (Directory.back() != '/')
        Directory += '/';
    // rsync applies the first filter rule that matches, so the include has to stand before the
    // exclude of everything. "--" ends the options, which leaves Source and Directory as plain
    // operands. --no-human-readable keeps the numbers in a form that Number accepts, without unit
    // letters.
    return {
        // The top folder's files only; with --times an unchanged file is
        // recognised by its size and time without reading it.
        "--dirs",
        "--times",
        "--no-motd",
        "--no-human-readable",
        "--timeout=" + std::to_string(Options.TimeoutSeconds),
        "--contimeout=" + std::to_string(CRsyncConnectTimeoutSeconds),
        "--max-size=" + std::to_string(CMaxRfcBytes),
        // New files are plain readable text, whatever modes the server's have.
        "--chmod=F644",
        "--partial-dir=" + std::string(CPartialDirName),
        // Files named rfc*.txt in the module's top folder, nothing else.
        "--include=/rfc*.txt",
        "--exclude=*",
        COutFormat,
        "--info=progress2,stats2",
        "--",
        Source,
        Directory,
    };
}

// Takes a line apart at its first two bars: ">f+++++++++|1234|rfc1.txt" gives fcNew, 1234 and
// "rfc1.txt". The name is everything after the second bar.
std::optional<TRsyncFileLine> ParseRsyncFileLine(std::string_view Line)
{
    const size_t First = Line.find('|');
    if (First == std::string_view::npos)
        return std::nullopt;
    const size_t Second = Line.find('|', First + 1);
    if (Second == std::string_view::npos)
        return std::nullopt;
    const std::string_view Change = Line.substr(0, First);
    // "%i": the update kind, then the file type; only regular files count.
    if (Change.size() < 2 || Change[1] != 'f')
        return std::nullopt;
    const std::optional<uint64_t> Size = Number(Line.substr(First + 1, Second - First - 1));
    if (!Size)
        return std::nullopt;
    TRsyncFileLine File;
    File.Name = std::string(Line.substr(Second + 1));
    File.Size = *Size;
    if (File.Name.empty())
        return std::nullopt;
    // '>' marks a file being received and 'c' a local change or creation; with any other kind no
    // content comes, only attributes such as the time differ. A '+' in the third place means the
    // file did not exist here, so ">f.st......" is fcChanged.
    if (Change[0] != '>' && Change[0] != 'c')
        File.Change = TRsyncFileLine::TChange::fcAttributes;
    else if (Change.size() >= 3 && Change[2] == '+')
        File.Change = TRsyncFileLine::TChange::fcNew;
    else
        File.Change = TRsyncFileLine::TChange::fcChanged;
    return File;
}

// The example "  1,234  45%  1.23MB/s  0:00:01 (xfr#2, to-chk=5/9)" gives 1234 bytes, 45 percent,
// the rate "1.23MB/s" and 4 of 9 files done. Bytes and percent are required; rate and counts may
// be missing.
std::optional<TRsyncProgress> ParseRsyncProgressLine(std::string_view Line)
{
    Line = Trimmed(Line);
    const size_t Space = Line.find(' ');
    if (Space == std::string_view::npos)
        return std::nullopt;
    const std::optional<uint64_t> Bytes = Number(Line.substr(0, Space));
    if (!Bytes)
        return std::nullopt;
    std::string_view Rest = Trimmed(Line.substr(Space));
    const size_t PercentEnd = Rest.find('%');
    if (PercentEnd == std::string_view::npos)
        return std::nullopt;
    const std::optional<uint64_t> Percent = Number(Rest.substr(0, PercentEnd));
    if (!Percent || *Percent > 100)
        return std::nullopt;
    TRsyncProgress Progress;
    Progress.Bytes = *Bytes;
    Progress.Percent = static_cast<int>(*Percent);
    Rest = Trimmed(Rest.substr(PercentEnd + 1));
    const size_t RateEnd = Rest.find(' ');
    Progress.Rate = std::string(Rest.substr(0, RateEnd));
    // Matches "to-chk=" as well as "ir-chk=", which rsync writes while its file list is still
    // growing, so FilesTotal can rise between two lines.
    const size_t Check = Rest.find("-chk=");
    if (Check != std::string_view::npos) {
        std::string_view Counts = Rest.substr(Check + 5);
        const size_t Slash = Counts.find('/');
        const size_t End = Counts.find(')');
        // Slash < End also keeps the length of the second number from wrapping below zero.
        if (Slash != std::string_view::npos && End != std::string_view::npos && Slash < End) {
            const std::optional<uint64_t> Left = Number(Counts.substr(0, Slash));
            const std::optional<uint64_t> Total = Number(Counts.substr(Slash + 1, End - Slash - 1));
            // rsync counts the files left to check, so done is the total less those. Left above
            // Total would wrap the unsigned difference; such counts are dropped and FilesTotal
            // stays 0.
            if (Left && Total && *Left <= *Total) {
                Progress.FilesTotal = *Total;
                Progress.FilesDone = *Total - *Left;
            }
        }
    }
    return Progress;
}

// A chunk may end in the middle of a line, so the rest waits in FPending: "ab" and then "c\n" give
// the one line "abc". CR ends a line because rsync redraws its progress with it; the empty line
// that "\r\n" yields is ignored by Line.
void TRsyncOutputReader::Feed(std::string_view Chunk)
{
    for (const char C : Chunk) {
        if (C == '\n' || C == '\r') {
            Line(FPending);
            // Cleared only after Line returns, as Line works on a view of this buffer.
            FPending.clear();
        } else {
            FPending += C;
        }
    }
}

// To be called once the output has ended, since a later Feed would start a new line. Clearing the
// buffer makes a second call do nothing.
void TRsyncOutputReader::Finish()
{
    if (!FPending.empty())
        Line(FPending);
    FPending.clear();
}

void TRsyncOutputReader::Line(std::string_view Text)
{
    if (Text.empty())
        return;
    // A recognised line stops here even when no handler is set, so it is not tried as anything
    // else.
    if (std::optional<TRsyncFileLine> File = ParseRsyncFileLine(Text)) {
        if (OnFile)
            OnFile(*File);
        return;
    }
    if (std::optional<TRsyncProgress> Progress = ParseRsyncProgressLine(Text)) {
        if (OnProgress)
            OnProgress(*Progress);
        return;
    }
    // "Number of files: 12 (reg: 11, dir: 1)"
    if (StartsWith(Text, "Number of files:")) {
        const size_t Reg = Text.find("reg: ");
        if (Reg != std::string_view::npos) {
            std::string_view Digits = Text.substr(Reg + 5);
            // The number ends at the first ',' or ')', so it must come without thousands
            // separators, as --no-human-readable asks; "reg: 11, dir: 1)" gives 11.
            const size_t End = Digits.find_first_of(",)");
            FRegularFiles = Number(Digits.substr(0, End));
        } else {
            // No regular file at all: "Number of files: 1 (dir: 1)" or "Number of files: 0".
            FRegularFiles = 0;
        }
    }
}

std::string MissingRsyncMessage(const std::string& Program)
{
    return "The program \"" + PathToAnsi(Program) +
           "\" was not found: install the package rsync (apt-get install rsync) to get the RFC collection; "
           "single RFCs can still be downloaded";
}

// The first match decides, so precise causes come before the general ones. The texts compared are
// English wording; a message worded otherwise falls through to the exit status and rsync's own
// line.
std::string ExplainRsyncFailure(int Status, std::string_view ErrorText, const std::string& Source,
                                const std::string& Directory)
{
    const std::string Host = PathToAnsi(HostOf(Source));
    const std::string Folder = "\"" + PathToAnsi(Directory) + "\"";
    if (Contains(ErrorText, "getaddrinfo") || Contains(ErrorText, "Name or service not known") ||
        Contains(ErrorText, "Temporary failure in name resolution") || Contains(ErrorText, "No address associated"))
        return "The name " + Host + " does not resolve (no network, or a mistyped server name)";
    if (Contains(ErrorText, "Network is unreachable") || Contains(ErrorText, "No route to host"))
        return "No network: " + Host + " cannot be reached";
    if (Contains(ErrorText, "Connection refused"))
        return Host + " refuses the connection (no rsync server there)";
    if (Contains(ErrorText, "No space left on device") || Contains(ErrorText, "Disk quota exceeded"))
        return "The disk is full: the files could not be written into " + Folder + "; what is there is unchanged";
    if (Contains(ErrorText, "Read-only file system"))
        return "The folder " + Folder + " is on a read-only file system";
    // "[Receiver]" ties the refusal to this side; a file the server may not read is not blamed on
    // the local folder.
    if (Contains(ErrorText, "Permission denied") && Contains(ErrorText, "[Receiver]"))
        return "The folder " + Folder + " cannot be written (no permission)";
    if (Contains(ErrorText, "Unknown module") || Contains(ErrorText, "unknown module"))
        return "The server " + Host + " has no module \"" + PathToAnsi(Source) + "\"";
    // 30 and 35 are rsync's exit statuses for a timeout in the transfer and in connecting to the
    // daemon.
    if (Status == 30 || Status == 35 || Contains(ErrorText, "timeout") || Contains(ErrorText, "timed out"))
        return "The server " + Host + " did not answer in time";
    // The daemon's own words tell the most, then rsync's first specific complaint; "rsync error: "
    // is the closing summary and serves as the last resort.
    std::string_view Own = LineAfter(ErrorText, "@ERROR: ");
    if (Own.empty())
        Own = LineAfter(ErrorText, "rsync: ");
    if (Own.empty())
        Own = LineAfter(ErrorText, "rsync error: ");
    std::string Message = "rsync failed (exit status " + std::to_string(Status) + ")";
    if (!Own.empty())
        Message += ": " + std::string(Own);
    return Message;
}
