// The program: one main window, run until it closes. "lextant FILE" opens
// FILE in it at start, as the Open command would; "--help" and "--version"
// print and exit.
#include <QIcon>
#include <QStringList>

#include <csignal>
#include <cstdio>
#include <string>

#include "app/Application.h"
#include "app/CollectionCommands.h"
#include "app/CommandLine.h"
#include "app/DocumentTabs.h"
#include "app/MainForms.h"
#include "platform/Parallel.h"
#include "settings/MainFormConfigs.h"

namespace {

// Prints the text of a command line that asks for no window; returns the exit status.
int Answer(const TCommandLine& Line)
{
    const bool Error = Line.Action == TCommandLine::TAction::Error;
    const QByteArray Text = Line.Text.toLocal8Bit();
    std::fputs(Text.constData(), Error ? stderr : stdout);
    return Error ? 1 : 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Searches of every RFC run on threads of their own, each time new.
    MapLargeBlocksApart();
    {
        // --help and --version are answered before the application object
        // connects to the window system, so they work without a display. Qt's
        // own options are unknown here; they wait for the parse below.
        const QCoreApplication Probe(argc, argv);
        const TCommandLine Early = ParseCommandLine(QCoreApplication::arguments());
        if (Early.Action == TCommandLine::TAction::Help || Early.Action == TCommandLine::TAction::Version)
            return Answer(Early);
    }
    TApplication App(argc, argv);
    // A write beyond the file-size limit fails (EFBIG) and is reported as
    // a full disk is, instead of ending the program with its settings unsaved.
    std::signal(SIGXFSZ, SIG_IGN);
    // kill, a logout or Ctrl+C close the window as Exit does, so the settings are saved.
    Guarded(nullptr, [&] { App.CloseWindowsOnSignals(); });
    // Qt has taken its own options out of argc and argv.
    const TCommandLine Line = ParseCommandLine(argc, argv);
    if (Line.Action != TCommandLine::TAction::Run)
        return Answer(Line);
    // The installed desktop entry and icon name the window for the desktop.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.lextant"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("lextant")));

    TMainForm Form(DefaultConfigPath());
    Form.show();
    // The tabs of the last run come back first; a file named opens beside
    // them, or its tab is shown when one of them holds it.
    bool Restored = false;
    RunGuarded(&Form, Form.ShowMessage, [&] { Restored = Form.Tabs().RestoreStored(); });
    if (!Line.FilePaths.empty()) {
        const std::string& Path = Line.FilePaths.front();
        RunGuarded(&Form, Form.ShowMessage, [&] {
            if (Restored)
                Form.Tabs().ShowFile(Path);
            else
                Form.LoadDocument(Path);
        });
        if (Line.Files.size() > 1)
            Form.ShowStatusMessage(ExtraFilesMessage(Line.Files.size()));
    } else if (!Restored) {
        // Select RFC once a folder of RFCs is set; before that, the start page.
        Form.Collection().ShowStartupView();
    }
    return App.exec();
}
