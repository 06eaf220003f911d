#include "app/Application.h"

#include <QMessageBox>

#include <exception>

void ShowMessageBox(QWidget* Parent, const QString& Text)
{
    QMessageBox Box(QMessageBox::NoIcon, QApplication::applicationName(), Text, QMessageBox::Ok, Parent);
    Box.setObjectName(QStringLiteral("MessageBox"));
    Box.exec();
}

QString CurrentExceptionText()
{
    try {
        throw;
    } catch (const std::exception& E) {
        // Our exceptions give their message as UTF-8 here.
        return QString::fromUtf8(E.what());
    } catch (...) {
        return QStringLiteral("Unknown error");
    }
}

void HandleException(QWidget* Parent, const TMessageBoxFunc& Show) noexcept
{
    try {
        const QString Text = CurrentExceptionText();
        if (Show)
            Show(Parent, Text);
        else
            ShowMessageBox(Parent, Text);
    } catch (...) {
        // Reporting itself failed (no memory for the box): nothing is left to tell the user with.
    }
}

TApplication::TApplication(int& Argc, char** Argv) : QApplication(Argc, Argv)
{
    setApplicationName(QStringLiteral("Lextant"));
}

bool TApplication::notify(QObject* Receiver, QEvent* Event)
{
    try {
        return QApplication::notify(Receiver, Event);
    } catch (...) {
        HandleException(activeWindow(), OnException);
        return false;
    }
}
