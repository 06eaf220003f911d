// The program: one main window, run until it closes. "lextant FILE" opens
// FILE in it at start, as the Open command would; "--help" and "--version"
// print and exit.
#include <QIcon>
#include <QStringList>

#include <cstdio>
#include <string>

#include "app/Application.h"
#include "app/CommandLine.h"
#include "app/MainForms.h"
#include "platform/QtText.h"
#include "settings/MainFormConfigs.h"

int main(int argc, char** argv)
{
    TApplication App(argc, argv);
    // Qt has taken its own options out of the arguments.
    const TCommandLine Line = ParseCommandLine(QCoreApplication::arguments());
    if (Line.Action != TCommandLine::TAction::Run) {
        const QByteArray Text = Line.Text.toLocal8Bit();
        std::fputs(Text.constData(), Line.Action == TCommandLine::TAction::Error ? stderr : stdout);
        return Line.Action == TCommandLine::TAction::Error ? 1 : 0;
    }
    // The installed desktop entry and icon name the window for the desktop.
    QGuiApplication::setDesktopFileName(QStringLiteral("org.example.lextant"));
    QApplication::setWindowIcon(QIcon::fromTheme(QStringLiteral("lextant")));

    TMainForm Form(DefaultConfigPath());
    Form.show();
    if (!Line.Files.isEmpty()) {
        const std::string Path = QStringToPath(Line.Files.constFirst());
        RunGuarded(&Form, Form.ShowMessage, [&] { Form.LoadDocument(Path); });
        if (Line.Files.size() > 1)
            Form.ShowStatusMessage(ExtraFilesMessage(Line.Files.size()));
    }
    return App.exec();
}
