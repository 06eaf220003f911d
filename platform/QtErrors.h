// How the GUI reports errors, and the guards it restores its state with
// (with the counter and edit-bracket guards of platform/Guards.h).
//
// Every message box and every error report of the program goes through one
// reporter (a plain message box unless replaced, so that tests can answer
// it). Code that Qt calls (slots, event handlers, widget callbacks) runs its
// work through Guarded or RunGuarded, so that no exception crosses Qt's own
// frames: the error is reported and the program goes on.
#pragma once

#include <QString>

#include <functional>
#include <utility>

#include "platform/Guards.h"

class QWidget;

// Shows a message to the user and returns when it was read.
using TMessageBoxFunc = std::function<void(QWidget* Parent, const QString& Text)>;

// A plain modal message box with Text and an OK button, titled with the
// application's name (object name "MessageBox").
void ShowMessageBox(QWidget* Parent, const QString& Text);

// Shows Text through the program's reporter (ShowMessageBox unless replaced).
void ReportMessage(QWidget* Parent, const QString& Text);
// Replaces the program's reporter; an empty function restores ShowMessageBox.
// Returns the reporter that was in use.
TMessageBoxFunc SetMessageReporter(TMessageBoxFunc Reporter);

// Puts a reporter in place for its lifetime (tests), then the previous one back.
class TMessageReporterGuard final {
public:
    explicit TMessageReporterGuard(TMessageBoxFunc Reporter) : FOld(SetMessageReporter(std::move(Reporter))) {}
    ~TMessageReporterGuard() { SetMessageReporter(std::move(FOld)); }
    TMessageReporterGuard(const TMessageReporterGuard&) = delete;
    TMessageReporterGuard& operator=(const TMessageReporterGuard&) = delete;

private:
    TMessageBoxFunc FOld;
};

// The text of the exception being handled: the message of a std::exception
// (ours give UTF-8 there), "Unknown error" for any other object. Call only
// inside a catch block.
QString CurrentExceptionText();

// Reports the exception being handled through Show (the program's reporter
// when empty); call only inside a catch block. Never throws: a report that
// fails itself is dropped.
void HandleException(QWidget* Parent, const TMessageBoxFunc& Show = {}) noexcept;

// Runs Fn; an exception it throws, of any kind, is reported through Show (the
// program's reporter when empty) and goes no further.
template <class F>
void RunGuarded(QWidget* Parent, const TMessageBoxFunc& Show, F&& Fn) noexcept
{
    try {
        std::forward<F>(Fn)();
    } catch (...) {
        HandleException(Parent, Show);
    }
}

// RunGuarded through the program's reporter.
template <class F>
void Guarded(QWidget* Parent, F&& Fn) noexcept
{
    RunGuarded(Parent, TMessageBoxFunc(), std::forward<F>(Fn));
}

// Suspends a widget's repainting for the guard's lifetime, then puts back
// what it was.
class TUpdatesLock final {
public:
    explicit TUpdatesLock(QWidget* Widget);
    ~TUpdatesLock();
    TUpdatesLock(const TUpdatesLock&) = delete;
    TUpdatesLock& operator=(const TUpdatesLock&) = delete;

private:
    QWidget* FWidget;
    bool FWasEnabled;
};

// Shows the busy cursor for the guard's lifetime.
class TBusyCursor final {
public:
    TBusyCursor();
    ~TBusyCursor();
    TBusyCursor(const TBusyCursor&) = delete;
    TBusyCursor& operator=(const TBusyCursor&) = delete;
};
