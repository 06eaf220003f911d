/*
 * Turns the program's arguments into a TCommandLine that says what to do and with which files. The
 * Argc and Argv overload decodes the arguments, has the QStringList overload parse them, then
 * pairs each file with the bytes it came from. Nothing is printed and the process is not ended
 * here: the action and its text go back to the caller.
 */
#include "app/CommandLine.h"

#include <QCommandLineParser>

#include <algorithm>

TCommandLine ParseCommandLine(const QStringList& Arguments)
{
    QCommandLineParser Parser;
    Parser.setApplicationDescription(QStringLiteral("Reader for IETF RFC plain-text files."));
    const QCommandLineOption Help = Parser.addHelpOption();
    const QCommandLineOption Version = Parser.addVersionOption();
    Parser.addPositionalArgument(QStringLiteral("FILE"),
                                 QStringLiteral("The RFC text file to open (of several, the first)."),
                                 QStringLiteral("[FILE...]"));

    TCommandLine Result;
    // parse() only records a failure for errorText(), where process() would print it and exit. The
    // failure is tested first, so "--help" beside an unknown option still gives Error.
    if (!Parser.parse(Arguments)) {
        Result.Action = TCommandLine::TAction::Error;
        Result.Text = QStringLiteral("lextant: ") + Parser.errorText()
                    + QStringLiteral("\nTry '--help' for more information.\n");
    } else if (Parser.isSet(Help)) {
        Result.Action = TCommandLine::TAction::Help;
        Result.Text = Parser.helpText();
    } else if (Parser.isSet(Version)) {
        Result.Action = TCommandLine::TAction::Version;
        Result.Text = QStringLiteral("Lextant " LEXTANT_VERSION "\n");
    } else {
        Result.Files = Parser.positionalArguments();
    }
    return Result;
}

TCommandLine ParseCommandLine(int Argc, const char* const* Argv)
{
    QStringList Arguments;
    for (int I = 0; I < Argc; ++I)
        Arguments << QString::fromLocal8Bit(Argv[I]);
    TCommandLine Result = ParseCommandLine(Arguments);
    // Each file is the first argument not taken yet that reads as its name.
    std::vector<bool> Taken(static_cast<size_t>(std::max(Argc, 0)), false);
    for (const QString& File : Result.Files) {
        for (int I = 1; I < Argc; ++I) {
            // For the arguments "lextant a.txt a.txt" the first file takes index 1 and the second,
            // finding that taken, index 2.
            if (!Taken[static_cast<size_t>(I)] && Arguments.at(I) == File) {
                Taken[static_cast<size_t>(I)] = true;
                Result.FilePaths.emplace_back(Argv[I]);
                break;
            }
        }
    }
    return Result;
}

QString ExtraFilesMessage(qsizetype Count)
{
    return QStringLiteral("Only the first of the %1 files given was opened.").arg(Count);
}
