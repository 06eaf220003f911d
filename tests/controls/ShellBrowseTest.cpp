/*
 * Checks the folder chooser by running its Execute and reading back Folder and DisplayName. Some
 * tests put a function in place of the real dialog through TFolderChooserGuard, so they see the
 * request and decide the answer themselves. The others open a real QFileDialog, which blocks
 * Execute in its own event loop. For those, WhenFileDialogShown must be called before Execute,
 * because only a timer firing inside that loop can fill in and close the dialog.
 */
#include "controls/ShellBrowse.h"

#include <QApplication>
#include <QDir>
#include <QFileDialog>
#include <QPointer>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(ShellBrowse, FlagSetValueIsTheOrOfItsFlags)
{
    EXPECT_EQ(TShellBrowseFlags().Value(), 0u);
    // The two flags are different bits, so their or equals their sum: 4097 is 4096 + 1.
    const TShellBrowseFlags Flags = TShellBrowseFlags(TShellBrowseFlag::sbFileSysDirs) | TShellBrowseFlag::sbComputers;
    EXPECT_EQ(Flags.Value(), 4097u);
    EXPECT_TRUE(Flags.Contains(TShellBrowseFlag::sbComputers));
    EXPECT_FALSE(Flags.Contains(TShellBrowseFlag::sbPrinters));
}

TEST(ShellBrowse, ConfirmedChoiceSetsFolderAndDisplayName)
{
    QWidget Form;
    // Holder is no widget, so the request can name Form as owner only by climbing from Holder to
    // its parent. Holder is declared after Form and so destroyed first; otherwise Form would
    // delete a stack object as its child.
    QObject Holder(&Form);
    TShellBrowseDialog Dialog(&Holder);
    Dialog.Title = "Select RFC Files Directory";
    Dialog.SetFolder("/start/here");
    TFolderRequest Seen;
    TFolderChooserGuard Guard([&](const TFolderRequest& R) -> std::optional<QString> {
        Seen = R;
        return QStringLiteral("/chosen/rfc");
    });
    ASSERT_TRUE(Dialog.Execute());
    EXPECT_EQ(Seen.Owner, &Form);
    EXPECT_EQ(Seen.Title, QStringLiteral("Select RFC Files Directory"));
    EXPECT_EQ(Seen.StartFolder, QStringLiteral("/start/here"));
    EXPECT_TRUE(Seen.Flags.IsEmpty());
    EXPECT_EQ(Dialog.Folder(), "/chosen/rfc");
    EXPECT_EQ(Dialog.DisplayName(), "rfc");
}

TEST(ShellBrowse, CancelKeepsFolderAndDisplayName)
{
    TShellBrowseDialog Dialog;
    EXPECT_EQ(Dialog.OwnerWindow(), nullptr);
    bool Confirm = true;
    TFolderChooserGuard Guard([&](const TFolderRequest&) -> std::optional<QString> {
        if (Confirm)
            return QStringLiteral("/first");
        return std::nullopt;
    });
    // A confirmed run comes first, so that the cancelled one has values it could wrongly clear.
    ASSERT_TRUE(Dialog.Execute());
    Confirm = false;
    EXPECT_FALSE(Dialog.Execute());
    EXPECT_EQ(Dialog.Folder(), "/first");
    EXPECT_EQ(Dialog.DisplayName(), "first");
}

// Runs Action on the file dialog as soon as it is shown.
void WhenFileDialogShown(std::function<void(QFileDialog*)> Action)
{
    // The polling timer belongs to the application and removes itself once
    // it has found the dialog.
    auto* Poll = new QTimer(qApp);
    Poll->setInterval(10);
    // Poll and Action are captured by value because the function returns before the first timeout.
    QObject::connect(Poll, &QTimer::timeout, Poll, [Poll, Action] {
        for (QWidget* W : QApplication::topLevelWidgets())
            if (auto* D = qobject_cast<QFileDialog*>(W); D && D->isVisible()) {
                // The timer stops before Action runs, so events handled inside Action cannot start
                // it a second time. It is deleted later because this code runs inside its own
                // signal.
                Poll->stop();
                Poll->deleteLater();
                Action(D);
                return;
            }
    });
    Poll->start();
}

TEST(ShellBrowse, FileDialogShowsTitleStartFolderAndReturnsTheChoice)
{
    QTemporaryDir Temp;
    ASSERT_TRUE(Temp.isValid());
    ASSERT_TRUE(QDir(Temp.path()).mkdir(QStringLiteral("inner")));
    QWidget Form;
    TShellBrowseDialog Dialog(&Form);
    Dialog.Title = "Pick one";
    Dialog.Flags = TShellBrowseFlag::sbFileSysDirs;
    Dialog.SetFolder(Temp.path().toStdString());
    QString Title;
    QString Start;
    bool DirsOnly = false;
    QWidget* Parent = nullptr;
    WhenFileDialogShown([&](QFileDialog* D) {
        Title = D->windowTitle();
        Start = D->directory().absolutePath();
        DirsOnly = D->testOption(QFileDialog::ShowDirsOnly) && D->fileMode() == QFileDialog::Directory;
        Parent = D->parentWidget();
        D->selectFile(Temp.path() + QStringLiteral("/inner"));
        // QFileDialog declares accept as protected, while QDialog has it public; the virtual call
        // still reaches the file dialog's version.
        static_cast<QDialog*>(D)->accept();
    });
    ASSERT_TRUE(Dialog.Execute());
    EXPECT_EQ(Title, QStringLiteral("Pick one"));
    EXPECT_EQ(Start, QDir(Temp.path()).absolutePath());
    EXPECT_TRUE(DirsOnly);
    EXPECT_EQ(Parent, &Form);
    EXPECT_EQ(Dialog.Folder(), (Temp.path() + QStringLiteral("/inner")).toStdString());
    EXPECT_EQ(Dialog.DisplayName(), "inner");

    // The first timer removed itself after one dialog, so each Execute needs its own call.
    WhenFileDialogShown([](QFileDialog* D) { D->reject(); });
    EXPECT_FALSE(Dialog.Execute());
    EXPECT_EQ(Dialog.DisplayName(), "inner");
}

TEST(ShellBrowse, UnknownStartFolderStillLetsTheUserChoose)
{
    QTemporaryDir Temp;
    TShellBrowseDialog Dialog;
    Dialog.SetFolder("/no/such/folder/anywhere");
    WhenFileDialogShown([&](QFileDialog* D) {
        D->selectFile(Temp.path());
        static_cast<QDialog*>(D)->accept();
    });
    ASSERT_TRUE(Dialog.Execute());
    EXPECT_EQ(Dialog.Folder(), Temp.path().toStdString());
}

} // namespace
