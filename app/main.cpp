// The program: one main window, run until it closes. "lextant FILE" opens
// FILE in it at start, as the Open command would.
#include <QStringList>

#include <string>

#include "app/Application.h"
#include "app/MainForms.h"
#include "platform/QtText.h"
#include "settings/MainFormConfigs.h"

int main(int argc, char** argv)
{
    TApplication App(argc, argv);
    TMainForm Form(DefaultConfigPath());
    Form.show();
    // Qt has taken its own options out; what is left after the program's name is the file.
    const QStringList Arguments = QCoreApplication::arguments();
    if (Arguments.size() > 1) {
        const std::string Path = QStringToPath(Arguments.at(1));
        RunGuarded(&Form, Form.ShowMessage, [&] { Form.LoadDocument(Path); });
    }
    return App.exec();
}
