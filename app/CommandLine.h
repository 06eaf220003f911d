// The program's command line: "lextant [FILE...]", "--help" and "--version".
// Qt's own options (-platform and the like) are taken out by the application
// object before the arguments get here.
#pragma once

#include <QString>
#include <QStringList>

#include <string>
#include <vector>

// What the command line asks for.
struct TCommandLine {
    enum class TAction {
        Run,     // open the window, with Files[0] when there is one
        Help,    // print Text (the usage) on standard output, exit 0
        Version, // print Text ("Lextant VERSION") on standard output, exit 0
        Error    // print Text (the message and a hint) on standard error, exit 1
    };
    TAction Action = TAction::Run;
    QStringList Files;
    // Each of Files as the bytes the command line gave (from ParseCommandLine(Argc, Argv) only).
    std::vector<std::string> FilePaths;
    QString Text;
};

// Reads Arguments (the program's name first, as QCoreApplication::arguments()
// gives them). Never throws; an unknown option gives TAction::Error.
TCommandLine ParseCommandLine(const QStringList& Arguments);
// The same for the program's Argc and Argv, once the application object has
// taken Qt's options out of them, with FilePaths: a name that is no UTF-8
// has no QString that gives its bytes back, so they come from Argv.
TCommandLine ParseCommandLine(int Argc, const char* const* Argv);

// The status bar's note when Count files were given and only the first was
// opened: "Only the first of the 3 files given was opened."
QString ExtraFilesMessage(qsizetype Count);
