// A main window with a File menu like the program's, and helpers to read the
// menu and files back, for the settings tests.
#pragma once

#include <QAction>
#include <QMainWindow>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

// A plain main window whose File menu reads Open, Select RFC, a separator, Exit.
struct TTestWindow {
    QMainWindow Window;
    QMenu* FileMenu = nullptr;
    QAction* ExitItem = nullptr;

    TTestWindow()
    {
        FileMenu = Window.menuBar()->addMenu(QStringLiteral("&File"));
        FileMenu->addAction(QStringLiteral("&Open"));
        FileMenu->addAction(QStringLiteral("&Select RFC"));
        FileMenu->addSeparator();
        ExitItem = FileMenu->addAction(QStringLiteral("E&xit"));
        Window.setGeometry(100, 120, 640, 480);
    }
};

// The menu's items from top to bottom: "-" for a separator, else the text.
inline std::vector<std::string> MenuRows(const QMenu& Menu)
{
    std::vector<std::string> Rows;
    for (const QAction* Item : Menu.actions())
        Rows.push_back(Item->isSeparator() ? std::string("-") : Item->text().toStdString());
    return Rows;
}

inline std::string ReadWholeFile(const std::string& Path)
{
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream Out;
    Out << In.rdbuf();
    return Out.str();
}

// Text with the recent entries' times (' opened="digits"') taken out.
inline std::string WithoutOpenedTimes(std::string Text)
{
    const std::string Mark = " opened=\"";
    for (size_t At = Text.find(Mark); At != std::string::npos; At = Text.find(Mark, At)) {
        const size_t Close = Text.find('"', At + Mark.size());
        if (Close == std::string::npos)
            break;
        Text.erase(At, Close + 1 - At);
    }
    return Text;
}

inline void WriteWholeFile(const std::string& Path, const std::string& Bytes)
{
    std::ofstream Out(Path, std::ios::binary | std::ios::trunc);
    Out << Bytes;
}

inline std::string TempPath(const QTemporaryDir& Dir, const char* Name)
{
    return Dir.filePath(QString::fromUtf8(Name)).toStdString();
}
