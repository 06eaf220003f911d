// rfcsync: brings a folder of RFC files up to date from an rsync module and
// refreshes its RFC index and errata file from the RFC Editor's site, or
// fetches one RFC ("--get N").
#include <QCoreApplication>
#include <QStandardPaths>

#include <cstdio>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <unistd.h>

#include "platform/Exceptions.h"
#include "platform/QtText.h"
#include "references/References.h"
#include "settings/ConfigFiles.h"
#include "sync/CollectionSyncs.h"
#include "sync/RsyncRuns.h"
#include "sync/SyncErrors.h"
#include "settings/SettingKeys.h"

namespace {

// Fetches RFC files into one folder, either as a whole sync or as a single file. main parses the
// arguments, settles the folder and hands over to Sync or Get. Both work alike: they attach
// callbacks to a local object, start it and sit in Qt's event loop until OnFinished sets the exit
// status and quits the loop. Wrong arguments end with status 2, a failed run or an exception with
// 1, success and help with 0.
constexpr const char* CUsage =
    "Usage: rfcsync [--source RSYNC-URL] [--site URL] [--rsync PROGRAM] [DIR]\n"
    "       rfcsync --get N [--site URL] [DIR]\n"
    "Syncs DIR (default: the viewer's RFC directory, else ~/.local/share/lextant/rfc)\n"
    "with the RFC files of an rsync module (default rsync.rfc-editor.org::rfcs-text-only),\n"
    "then refreshes rfc-index.txt and errata.json in DIR from the site\n"
    "(default https://www.rfc-editor.org/). --get N fetches rfcN.txt alone.\n";

// An empty Get means a sync. Directory stays empty when no folder was named, and main fills it in
// before Sync or Get sees it; Sync copies it into its options.
struct TArguments {
    TCollectionSyncOptions Options;
    std::optional<uint32_t> Get;
    std::string Directory;
};

void Fail(const std::string& Message)
{
    std::fprintf(stderr, "rfcsync: %s\n", Exception(Message).what());
}

// The viewer's configuration file, as the viewer beside this program finds it.
std::string ViewerConfigPath()
{
    // applicationFilePath needs a living QCoreApplication, so main creates App before anything
    // asks for this path.
    const std::filesystem::path Program = QStringToPath(QCoreApplication::applicationFilePath());
    return ChooseConfigPath((Program.parent_path() / "lextant").string(),
                            QStringToPath(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)));
}

// The configured RFC directory; else the default one, stored in the configuration once made.
std::string CollectionDirectory()
{
    const std::string ConfigPath = ViewerConfigPath();
    try {
        const std::string Configured = LoadConfigDocument(ConfigPath)->GetDocumentElement()->GetAttribute(CRFCDirectoryAttribute, "");
        if (!Configured.empty())
            return Configured;
    } catch (const std::exception&) {
        // An unreadable configuration names no folder; the viewer reports it.
    }
    const std::string Default = DefaultCollectionDirectory();
    if (Default.empty())
        throw ESyncError("No folder given, and neither XDG_DATA_HOME nor HOME is set");
    // Comes before the configuration is touched: an exception here leaves the function with no
    // folder stored.
    PrepareCollectionFolder(Default);
    try {
        // The lock is held from reading to saving. The document is loaded afresh under it because
        // the first look was taken without a lock, and a folder stored by another process since
        // then must not be overwritten.
        const TConfigFileLock Lock(ConfigPath);
        const IXmlDocument Document = LoadConfigDocument(ConfigPath);
        if (Document->GetDocumentElement()->GetAttribute(CRFCDirectoryAttribute, "").empty()) {
            Document->GetDocumentElement()->SetAttribute(CRFCDirectoryAttribute, Default);
            SaveConfigDocument(Document, ConfigPath);
        }
    } catch (const std::exception& Error) {
        // Only a message: the run goes on with the default folder, and the exit status does not
        // change.
        Fail(std::string("the folder could not be stored in the configuration: ") + Error.what());
    }
    return Default;
}

// Reads the arguments; false (after a message on standard error) when they are wrong.
bool ParseArguments(int Argc, char** Argv, TArguments& Arguments, bool& Help)
{
    for (int I = 1; I < Argc; ++I) {
        const std::string Argument = Argv[I];
        const auto Value = [&](std::string& Out) {
            if (I + 1 >= Argc) {
                Fail(Argument + " needs a value");
                return false;
            }
            Out = Argv[++I];
            return true;
        };
        if (Argument == "--help" || Argument == "-h") {
            // Parsing stops here, so what follows --help is not checked, while a wrong argument
            // before it still fails.
            Help = true;
            return true;
        }
        if (Argument == "--source") {
            if (!Value(Arguments.Options.Rsync.Source))
                return false;
        } else if (Argument == "--site") {
            if (!Value(Arguments.Options.Site))
                return false;
        } else if (Argument == "--rsync") {
            if (!Value(Arguments.Options.Rsync.Program))
                return false;
        } else if (Argument == "--get") {
            std::string Number;
            if (!Value(Number))
                return false;
            Arguments.Get = ParseRfcNumber(Number);
            if (!Arguments.Get) {
                Fail("--get takes the number of an RFC (such as 9110), not \"" + Number + "\"");
                return false;
            }
        } else if (Argument == "--") {
            // Takes the next argument as the folder without looking at its first character, so "--
            // -rfc" names a folder "-rfc".
            if (I + 1 < Argc)
                Arguments.Directory = Argv[++I];
        } else if (!Argument.empty() && Argument[0] == '-') {
            Fail("unknown option " + Argument + "; see rfcsync --help");
            return false;
        } else if (Arguments.Directory.empty()) {
            Arguments.Directory = Argument;
        } else {
            Fail("one folder only; see rfcsync --help");
            return false;
        }
    }
    return true;
}

// Counts in units of 1024 * 1024 bytes: 1572864 gives "1.5 MB". Even the largest uint64_t fits the
// 32-byte buffer.
std::string Megabytes(uint64_t Bytes)
{
    char Text[32];
    std::snprintf(Text, sizeof Text, "%.1f MB", static_cast<double>(Bytes) / (1024.0 * 1024.0));
    return Text;
}

int Sync(QCoreApplication& App, const TArguments& Arguments)
{
    const bool Terminal = ::isatty(STDOUT_FILENO) != 0;
    TCollectionSync Sync;
    std::string Coming;
    bool ProgressShown = false;
    // Progress reports carry no file name, so the latest one is kept for the next progress line.
    Sync.OnFile = [&](const TRsyncFileLine& File) { Coming = File.Name; };
    Sync.OnProgress = [&](const TRsyncProgress& Progress) {
        if (!Terminal)
            return;
        // Returns to the start of the line and erases it, so a shorter text leaves no remains of a
        // longer one.
        std::printf("\r\033[K%llu of %llu files, %s (%d%%), %s  %s", static_cast<unsigned long long>(Progress.FilesDone),
                    static_cast<unsigned long long>(Progress.FilesTotal), Megabytes(Progress.Bytes).c_str(), Progress.Percent,
                    Progress.Rate.c_str(), Coming.c_str());
        // Without a newline the text could stay in the buffer of stdout.
        std::fflush(stdout);
        ProgressShown = true;
    };
    int Status = 0;
    Sync.OnFinished = [&](const TSyncSummary& Summary) {
        // Ends the progress line, which has no newline of its own, before errors and the summary
        // are printed.
        if (ProgressShown)
            std::printf("\n");
        for (const std::string& Error : Summary.Errors)
            Fail(Error);
        std::printf("rfcsync: %s\n", Exception(SummaryText(Summary)).what());
        std::fflush(stdout);
        Status = Summary.Succeeded() ? 0 : 1;
        App.quit();
    };
    TCollectionSyncOptions Options = Arguments.Options;
    Options.Rsync.Directory = Arguments.Directory;
    Sync.Start(Options);
    // The callbacks refer to locals of this function, which stay alive because exec returns only
    // after the loop is told to quit.
    App.exec();
    return Status;
}

// Arguments.Get must hold a number, as it is dereferenced unchecked; main calls this only when it
// does.
int Get(QCoreApplication& App, const TArguments& Arguments)
{
    TRfcFetch Fetch;
    // Starts as failure; only a download that did not fail, unchanged files included, sets it to
    // 0.
    int Status = 1;
    Fetch.OnFinished = [&](const TDownloadResult& Result) {
        if (Result.Outcome == TDownloadOutcome::doFailed) {
            Fail(Result.Error);
        } else {
            std::printf("rfcsync: %s %s in %s\n", RfcFileName(*Arguments.Get).c_str(),
                        Result.Outcome == TDownloadOutcome::doUpdated ? "downloaded" : "unchanged",
                        Exception(PathToAnsi(Arguments.Directory)).what());
            Status = 0;
        }
        App.quit();
    };
    Fetch.Start(*Arguments.Get, Arguments.Options.Site, Arguments.Directory);
    App.exec();
    return Status;
}

} // namespace

int main(int argc, char** argv)
{
    QCoreApplication App(argc, argv);
    TArguments Arguments;
    bool Help = false;
    if (!ParseArguments(argc, argv, Arguments, Help))
        return 2;
    // Answered before the folder is settled, so asking for help neither creates a folder nor
    // writes the configuration.
    if (Help) {
        std::fputs(CUsage, stdout);
        return 0;
    }
    try {
        if (Arguments.Directory.empty())
            Arguments.Directory = CollectionDirectory();
        // The site is checked before anything starts.
        SiteFileUrl(Arguments.Options.Site, std::string(CIndexFileName));
        return Arguments.Get ? Get(App, Arguments) : Sync(App, Arguments);
    } catch (const std::exception& Error) {
        std::fprintf(stderr, "rfcsync: %s\n", Error.what());
        return 1;
    }
}
