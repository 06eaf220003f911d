#include "platform/QtErrors.h"

#include <QApplication>
#include <QCursor>
#include <QMessageBox>
#include <QWidget>

#include <algorithm>
#include <exception>

namespace {

TMessageBoxFunc& CurrentReporter()
{
    static TMessageBoxFunc Reporter;
    return Reporter;
}

} // namespace

void ShowMessageBox(QWidget* Parent, const QString& Text)
{
    QMessageBox Box(QMessageBox::NoIcon, QApplication::applicationName(), Text, QMessageBox::Ok, Parent);
    Box.setObjectName(QStringLiteral("MessageBox"));
    // A short text makes a narrow box, whose title the window manager elides
    // ("L...t"): the box is made wide enough for the title and its buttons.
    // A fixed least width takes the place of the text's own, so it is set
    // only for a text narrower than that: a wider one sizes the box itself.
    const int TitleWidth = Box.fontMetrics().horizontalAdvance(Box.windowTitle());
    const int Least = std::max(220, 2 * TitleWidth + 120);
    int TextWidth = 0;
    for (const QString& Line : Text.split(QLatin1Char('\n')))
        TextWidth = std::max(TextWidth, Box.fontMetrics().horizontalAdvance(Line));
    if (TextWidth < Least)
        Box.setStyleSheet(QStringLiteral("QLabel#qt_msgbox_label { min-width: %1px; }").arg(Least));
    Box.exec();
}

void ReportMessage(QWidget* Parent, const QString& Text)
{
    // A copy: the reporter may replace itself while it runs.
    const TMessageBoxFunc Reporter = CurrentReporter();
    if (Reporter)
        Reporter(Parent, Text);
    else
        ShowMessageBox(Parent, Text);
}

TMessageBoxFunc SetMessageReporter(TMessageBoxFunc Reporter)
{
    // Moved out before the assignment, so the caller gets the former reporter and can install it
    // again.
    TMessageBoxFunc Old = std::move(CurrentReporter());
    CurrentReporter() = std::move(Reporter);
    return Old;
}

QString CurrentExceptionText()
{
    try {
        // Rethrows the exception being handled to learn its type; with none active this ends the
        // program.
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
            ReportMessage(Parent, Text);
    } catch (...) {
        // Reporting itself failed (no memory for the box): nothing is left to tell the user with.
    }
}

// The former state is read before updates go off: an inner lock on the same widget restores false,
// leaving the outer one to enable them.
TUpdatesLock::TUpdatesLock(QWidget* Widget) : FWidget(Widget), FWasEnabled(Widget->updatesEnabled())
{
    FWidget->setUpdatesEnabled(false);
}

TUpdatesLock::~TUpdatesLock()
{
    FWidget->setUpdatesEnabled(FWasEnabled);
}

TBusyCursor::TBusyCursor()
{
    QApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
}

TBusyCursor::~TBusyCursor()
{
    QApplication::restoreOverrideCursor();
}
