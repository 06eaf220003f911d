// rfcdump: shows what the viewer makes of an RFC text file, without the GUI.
//   rfcdump FILE           line count, contents tree, emphasised heading lines
//   rfcdump --lines FILE   the normalised lines
//   rfcdump --links FILE   the references: span and target, one per line
//                          (with "STD n" and the like when an RFC index is
//                          beside FILE)
//   rfcdump --all-headings FILE
//                          the same as the first form, with every heading in
//                          the tree, titled as written
//   rfcdump --catalogue DIR [FILTER]
//                          for each entry of the directory's catalogue (read
//                          from its title cache, or scanned and then written
//                          to it): the file name, TAB, the first head line
//                          FILTER accepts (every entry's first without FILTER);
//                          files that cannot be read are left out and told of
//                          in one line on standard error
//   rfcdump --info FILE    FILE's entry in the RFC index beside it, as
//                          "name: value" lines, or "no index entry"
//   rfcdump --errata FILE  the errata of FILE's RFC from the errata.json
//                          beside it, where each one's original text starts,
//                          or "no errata file"
//   rfcdump --search DIR [--match-case] [--whole-word] [--file-lines] TEXT
//                          FILE:LINE:TEXT for every line of the directory's
//                          documents that holds TEXT, then the hit count
// Errors go to standard error as one line; the exit status is then 1.
#include <algorithm>
#include <cstdio>
#include <exception>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "document/DocumentLines.h"
#include "platform/Exceptions.h"
#include "tools/rfcdump/CatalogueDump.h"
#include "tools/rfcdump/DocumentDump.h"
#include "tools/rfcdump/ErrataDump.h"
#include "tools/rfcdump/LinksDump.h"
#include "tools/rfcdump/InfoDump.h"
#include "tools/rfcdump/SearchDump.h"

namespace {

// A command line that names no known form.
class EUsageError : public Exception {
public:
    using Exception::Exception;
};

using TArguments = std::span<const std::string>;

std::string RunContents(TArguments Args)
{
    TDocumentLines Lines;
    Lines.LoadFromFile(Args[0]);
    return DumpContents(Lines);
}

std::string RunAllHeadings(TArguments Args)
{
    TDocumentLines Lines;
    Lines.LoadFromFile(Args[0]);
    return DumpContents(Lines, TContentsMode::cmAllHeadings);
}

std::string RunLines(TArguments Args)
{
    TDocumentLines Lines;
    Lines.LoadFromFile(Args[0]);
    return DumpLines(Lines);
}

std::string RunLinks(TArguments Args)
{
    TDocumentLines Lines;
    Lines.LoadFromFile(Args[0]);
    const std::filesystem::path Path(Args[0]);
    return DumpLinks(Lines, Path.has_parent_path() ? Path.parent_path().string() : std::string("."));
}

std::string RunCatalogue(TArguments Args)
{
    std::string Unreadable;
    std::string Out = DumpCatalogue(Args[0], Args.size() > 1 ? std::string_view(Args[1]) : std::string_view(), Unreadable);
    // Files left out of the list are told of, and the list still printed.
    if (!Unreadable.empty())
        std::fprintf(stderr, "%s\n", Unreadable.c_str());
    return Out;
}

std::string RunInfo(TArguments Args)
{
    return DumpInfo(Args[0]);
}

std::string RunErrata(TArguments Args)
{
    return DumpFileErrata(Args[0]);
}

// One form of the command line: an option (empty for the default form), the
// number of arguments after it, and what it prints.
struct TCommand {
    std::string_view Option;
    size_t MinArgs;
    size_t MaxArgs;
    std::string_view ArgsUsage;
    std::string (*Run)(TArguments Args);
};

const TCommand CCommands[] = {
    {"", 1, 1, "FILE", RunContents},
    {"--lines", 1, 1, "FILE", RunLines},
    {"--links", 1, 1, "FILE", RunLinks},
    {"--all-headings", 1, 1, "FILE", RunAllHeadings},
};

// The directory and index forms read no document and stand apart from the
// document forms: a mistake in one is answered with its own usage.
const TCommand CStandAloneCommands[] = {
    {"--catalogue", 1, 2, "DIR [FILTER]", RunCatalogue},
    {"--info", 1, 1, "FILE", RunInfo},
    {"--errata", 1, 1, "FILE", RunErrata},
};

std::string UsageText()
{
    std::string Text = "usage:";
    bool First = true;
    for (const TCommand& Command : CCommands) {
        Text += First ? " rfcdump " : " | rfcdump ";
        First = false;
        if (!Command.Option.empty()) {
            Text += Command.Option;
            Text += ' ';
        }
        Text += Command.ArgsUsage;
    }
    return Text;
}

const TCommand& FindCommand(const std::vector<std::string>& Args, TArguments& Rest)
{
    const bool HasOption = !Args.empty() && Args[0].starts_with("--");
    const std::string_view Option = HasOption ? std::string_view(Args[0]) : std::string_view();
    for (const TCommand& Command : CStandAloneCommands) {
        if (Option != Command.Option)
            continue;
        Rest = TArguments(Args).subspan(1);
        if (Rest.size() < Command.MinArgs || Rest.size() > Command.MaxArgs)
            throw EUsageError("usage: rfcdump " + std::string(Command.Option) + " " + std::string(Command.ArgsUsage));
        return Command;
    }
    for (const TCommand& Command : CCommands) {
        if (Command.Option != Option)
            continue;
        Rest = TArguments(Args).subspan(HasOption ? 1 : 0);
        if (Rest.size() < Command.MinArgs || Rest.size() > Command.MaxArgs)
            throw EUsageError(UsageText());
        return Command;
    }
    throw EUsageError("unknown option " + std::string(Option) + "; " + UsageText());
}

void WriteOut(const std::string& Text)
{
    if (std::fwrite(Text.data(), 1, Text.size(), stdout) != Text.size() || std::fflush(stdout) != 0)
        throw Exception("cannot write to standard output");
}

} // namespace

int main(int argc, char** argv)
{
    try {
        const std::vector<std::string> Args(argv + 1, argv + argc);
        if (!Args.empty() && Args[0] == "--search")
            return RunSearchDump(TArguments(Args).subspan(1));
        TArguments Rest;
        const TCommand& Command = FindCommand(Args, Rest);
        WriteOut(Command.Run(Rest));
        return 0;
    } catch (const std::exception& E) {
        // One line, even when the message holds a line break (from a file name).
        std::string Message = E.what();
        std::replace_if(Message.begin(), Message.end(), [](char C) { return C == '\n' || C == '\r'; }, ' ');
        std::fprintf(stderr, "rfcdump: %s\n", Message.c_str());
        return 1;
    }
}
