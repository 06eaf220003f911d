// Go > Go to RFC... in the main window: the forms typed, the document's
// folder, STD numbers through the RFC index, completion with the index's
// titles, and what an unknown name or a missing file gives.
#include <QAbstractItemView>
#include <QAction>
#include <QCompleter>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

#include "app/GoToRFC.h"
#include "tests/app/MainWindowFixture.h"

namespace {

namespace fs = std::filesystem;

// Adds three RFCs and an index in one folder to the main window fixture and opens rfc791.txt, so
// that the other two can be found from the document's folder.
class GoToRFCTest : public TMainWindowFixture {
protected:
    void SetUp() override
    {
        // Has to come first: the folder and the window used below are set up by the base class.
        TMainWindowFixture::SetUp();
        Dir = CopySampleRfcs(Folder, {"rfc791.txt", "rfc3986.txt", "rfc7230.txt"});
        // The index turns STD numbers into RFCs and supplies the titles for completion.
        fs::copy_file(std::string(LEXTANT_TEST_DATA) + "/rfcindex/rfc-index.txt", Dir / "rfc-index.txt");
        Form->LoadDocument((Dir / "rfc791.txt").string());
        Form->activateWindow();
        // Keyboard shortcuts work only in the active window, and activation can take a moment.
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    }

    // Ctrl+G, Text typed, Enter.
    void Go(const QString& Text)
    {
        QTest::keyClick(View, Qt::Key_G, Qt::ControlModifier);
        // Fetched after the shortcut and kept in the member, so that tests can look at the dialog
        // once Go has returned. A failed ASSERT here ends Go but not the test that called it.
        Dialog = Form->GoToRFC().Dialog();
        ASSERT_NE(Dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Dialog->isVisible(); }, 5000));
        QTest::keyClicks(Dialog->Edit(), Text);
        // Closes the list of completions, so that Enter is tried on the field alone. Enter over
        // the open list has its own test.
        Dialog->Edit()->completer()->popup()->hide();
        QTest::keyClick(Dialog->Edit(), Qt::Key_Return);
    }

    fs::path Dir;
    // Not owned here; it stays nullptr until a test opens the dialog.
    TGoToRFCDialog* Dialog = nullptr;
};

TEST_F(GoToRFCTest, TheGoMenuHoldsTheCommand)
{
    QAction* Action = Form->GoToRFC().Action();
    EXPECT_EQ(Action->objectName(), QStringLiteral("GoGoToRFC"));
    EXPECT_EQ(Action->text(), QStringLiteral("Go to &RFC..."));
    EXPECT_EQ(Action->shortcut(), QKeySequence(QStringLiteral("Ctrl+G")));
    auto* Menu = Form->findChild<QMenu*>(QStringLiteral("GoMenu"));
    ASSERT_NE(Menu, nullptr);
    EXPECT_TRUE(Menu->actions().contains(Action));
}

TEST_F(GoToRFCTest, EachFormOpensItsRfcFromTheDocumentsFolder)
{
    struct TCase {
        const char* Typed;
        const char* Opened;
    };
    // "STD 66" is found through the index, which gives RFC 3986. The last case shows that words
    // after the number don't matter, as in a completed entry with its title.
    for (const TCase& Case : {TCase{"7230", "rfc7230.txt"}, TCase{"rfc791", "rfc791.txt"}, TCase{"RFC 3986", "rfc3986.txt"},
                              TCase{"STD 66", "rfc3986.txt"}, TCase{"rfc7230 trailing title words", "rfc7230.txt"}}) {
        SCOPED_TRACE(Case.Typed);
        // Goes back to the first document each time. "STD 66" opens the same file as the case
        // before it, so the title would otherwise match already.
        Form->LoadDocument((Dir / "rfc791.txt").string());
        Go(QString::fromUtf8(Case.Typed));
        EXPECT_FALSE(Dialog->isVisible());
        EXPECT_EQ(Form->windowTitle(), QString::fromUtf8(Case.Opened));
    }
    EXPECT_TRUE(Messages.empty());
}

TEST_F(GoToRFCTest, ANameOfNoRfcKeepsTheDialogAndAMissingFileIsTold)
{
    Go(QStringLiteral("banana"));
    EXPECT_TRUE(Dialog->isVisible());
    EXPECT_TRUE(Dialog->findChild<QLabel*>(QStringLiteral("GoToRFCHint"))->text().startsWith(QStringLiteral("\"banana\" names no RFC")));
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc791.txt"));
    // The dialog stayed open after the unknown name; it's closed so that the next Go starts
    // afresh.
    Dialog->reject();

    // A well-formed number whose file is missing: the dialog closes, the document stays and the
    // status line names the file.
    Go(QStringLiteral("RFC 9999"));
    EXPECT_FALSE(Dialog->isVisible());
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc791.txt"));
    EXPECT_EQ(Form->StatusMessage(), QStringLiteral("rfc9999.txt is not here"));
}

// Enter while the completions are listed, none chosen, opens what was typed
// at once (not only closing the list).
TEST_F(GoToRFCTest, EnterOverTheListedCompletionsOpensWhatWasTyped)
{
    struct TCase {
        const char* Typed;
        const char* Opened;
    };
    for (const TCase& Case : {TCase{"RFC 3986", "rfc3986.txt"}, TCase{"7230", "rfc7230.txt"}}) {
        SCOPED_TRACE(Case.Typed);
        Form->LoadDocument((Dir / "rfc791.txt").string());
        QTest::keyClick(View, Qt::Key_G, Qt::ControlModifier);
        Dialog = Form->GoToRFC().Dialog();
        ASSERT_NE(Dialog, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([&] { return Dialog->isVisible(); }, 5000));
        QTest::keyClicks(Dialog->Edit(), QString::fromUtf8(Case.Typed));
        QAbstractItemView* List = Dialog->Completer()->popup();
        // The list has to be open before Enter is sent, or the case under test wouldn't arise.
        ASSERT_TRUE(QTest::qWaitFor([&] { return List->isVisible(); }, 5000));
        // The key goes to the list and not to the field, as the popup is what takes the keyboard
        // while it's open.
        QTest::keyClick(List, Qt::Key_Return);
        EXPECT_FALSE(List->isVisible());
        EXPECT_FALSE(Dialog->isVisible());
        EXPECT_EQ(Form->windowTitle(), QString::fromUtf8(Case.Opened));
    }
    EXPECT_TRUE(Messages.empty());
}

TEST_F(GoToRFCTest, TheFieldCompletesWithTheIndexsTitles)
{
    QTest::keyClick(View, Qt::Key_G, Qt::ControlModifier);
    Dialog = Form->GoToRFC().Dialog();
    ASSERT_NE(Dialog, nullptr);
    QCompleter* Completer = Dialog->Completer();
    // Sets the prefix without typing. The words stand at the end of the title and in other case,
    // so the match must be found anywhere in the entry and ignore case.
    Completer->setCompletionPrefix(QStringLiteral("generic syntax"));
    ASSERT_EQ(Completer->completionCount(), 1);
    EXPECT_EQ(Completer->currentCompletion(), QStringLiteral("RFC 3986 Uniform Resource Identifier (URI): Generic Syntax"));
    // A completion chosen opens its RFC.
    emit Completer->activated(Completer->currentCompletion());
    // No Enter is needed after the choice: the signal alone closes the dialog and opens the file.
    EXPECT_FALSE(Dialog->isVisible());
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc3986.txt"));
}

} // namespace
