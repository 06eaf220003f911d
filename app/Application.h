// The application object and its general error handler: an exception that
// leaves an event handler or a slot is shown in a message box with its text,
// and the program goes on. No exception passes through Qt's own code.
#pragma once

#include <QApplication>
#include <QString>

#include <functional>
#include <utility>

// Shows a message to the user and returns when it was read; the seam through
// which every message box of the program goes, so that tests can answer it.
using TMessageBoxFunc = std::function<void(QWidget* Parent, const QString& Text)>;

// A plain modal message box with Text and an OK button, titled with the application's name.
void ShowMessageBox(QWidget* Parent, const QString& Text);

// The text of the exception being handled (its message, "Unknown error" for
// an object that is no std::exception); call only inside a catch block.
QString CurrentExceptionText();

// Reports the exception being handled through Show (ShowMessageBox when empty);
// call only inside a catch block. Never throws.
void HandleException(QWidget* Parent, const TMessageBoxFunc& Show) noexcept;

// Runs Fn; an exception it throws is reported through Show and goes no further.
template <class F>
void RunGuarded(QWidget* Parent, const TMessageBoxFunc& Show, F&& Fn) noexcept
{
    try {
        std::forward<F>(Fn)();
    } catch (...) {
        HandleException(Parent, Show);
    }
}

// The application object: delivers events like QApplication, and hands any
// exception that leaves a receiver to the general error handler.
class TApplication final : public QApplication {
public:
    TApplication(int& Argc, char** Argv);

    bool notify(QObject* Receiver, QEvent* Event) override;

    // How caught exceptions are shown (ShowMessageBox unless replaced).
    TMessageBoxFunc OnException;
};
