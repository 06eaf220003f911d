// Find Next and Find Previous from the main window and the Find dialog, the
// focus after "Text Not Found", and a match kept clear of the dialog.
#include <QAction>
#include <QApplication>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTest>
#include <gtest/gtest.h>

#include "app/FindDialogs.h"
#include "tests/app/MainWindowFixture.h"

namespace {

// Searches rfc791.txt with the dialog's button, the F3 keys and the menu items, and checks the
// outcome by the view's selection and the texts in Messages. SetUp loads the document, fetches the
// dialog's controls and waits for an active window, since the tests send keys. The last search
// carries over to later F3 presses, so the case with nothing searched yet must come first in its
// test. A failed search adds "Text Not Found" to Messages, which has to be cleared before the next
// check.
class MainFormFindTest : public TMainWindowFixture {
protected:
    void SetUp() override
    {
        TMainWindowFixture::SetUp();
        Form->LoadDocument(RfcPath("rfc791.txt"));
        Dialog = Form->FindDialog();
        Edit = Dialog->findChild<QLineEdit*>(QStringLiteral("FindWhatEdit"));
        Button = Dialog->findChild<QPushButton*>(QStringLiteral("FindNextButton"));
        Form->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    }

    // Searches for Text once through the dialog, then closes it.
    void SearchOnceAndClose(const char* Text)
    {
        Form->EditFind()->trigger();
        Edit->setText(QString::fromUtf8(Text));
        QTest::mouseClick(Button, Qt::LeftButton);
        Dialog->hide();
        Form->activateWindow();
        // A failed ASSERT here leaves only this helper; the calling test goes on.
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    }

    // Index counts from 0. Both ends are the line's start, so nothing is selected and the next
    // search begins at that line.
    void PutCaretOn(int Index) { View->SetSelection({View->LineRange(Index + 1).Start, View->LineRange(Index + 1).Start}); }

    TFindDialog* Dialog = nullptr;
    QLineEdit* Edit = nullptr;
    QPushButton* Button = nullptr;
};

TEST_F(MainFormFindTest, TheEditMenuHoldsFindNextAndFindPrevious)
{
    EXPECT_EQ(Form->EditFindNext()->objectName(), QStringLiteral("EditFindNext"));
    EXPECT_EQ(Form->EditFindNext()->text(), QStringLiteral("Find &Next"));
    EXPECT_EQ(Form->EditFindNext()->shortcut(), QKeySequence(QStringLiteral("F3")));
    EXPECT_EQ(Form->EditFindPrevious()->objectName(), QStringLiteral("EditFindPrevious"));
    EXPECT_EQ(Form->EditFindPrevious()->text(), QStringLiteral("Find &Previous"));
    EXPECT_EQ(Form->EditFindPrevious()->shortcut(), QKeySequence(QStringLiteral("Shift+F3")));
    const QList<QAction*> Items = Form->EditMenu()->actions();
    const qsizetype Find = Items.indexOf(Form->EditFind());
    ASSERT_GE(Find, 0);
    // Keeps the two index reads below inside the list.
    ASSERT_GT(Items.size(), Find + 2);
    EXPECT_EQ(Items[Find + 1], Form->EditFindNext());
    EXPECT_EQ(Items[Find + 2], Form->EditFindPrevious());
}

TEST_F(MainFormFindTest, F3AndShiftF3RepeatTheSearchWithoutTheDialog)
{
    // Nothing searched for yet: F3 asks what to find.
    QTest::keyClick(View, Qt::Key_F3);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Dialog->isVisible(); }, 5000));
    Dialog->hide();
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));

    // Starting at the top makes the first hit the document's first match, so the hits that follow
    // can add up to Count.
    PutCaretOn(0);
    SearchOnceAndClose("internet");
    const TTextRange First = View->Selection();
    ASSERT_EQ(View->textCursor().selectedText().compare(QStringLiteral("internet"), Qt::CaseInsensitive), 0);

    // Forward over every match to "Text Not Found", then back over all of them.
    const int Count = static_cast<int>(View->toPlainText().count(QStringLiteral("internet"), Qt::CaseInsensitive));
    std::vector<int> Starts{First.Start};
    // With 3 matches, Starts begins with one, two presses add the others and the third press
    // brings the message. The size limit ends the loop if the message fails to come.
    while (Messages.empty() && static_cast<int>(Starts.size()) <= Count) {
        QTest::keyClick(View, Qt::Key_F3);
        if (Messages.empty()) {
            // A search that stood still or wrapped to the top would fail here.
            ASSERT_GT(View->Selection().Start, Starts.back());
            Starts.push_back(View->Selection().Start);
        }
    }
    EXPECT_EQ(static_cast<int>(Starts.size()), Count);
    ASSERT_EQ(Messages, std::vector<QString>{QStringLiteral("Text Not Found")});
    EXPECT_FALSE(Dialog->isVisible());
    Messages.clear();
    // Starts from the last match but one, because the failed F3 left the last match selected. With
    // starts 10, 50 and 90 the selection goes from 90 to 50, then to 10.
    for (auto It = Starts.rbegin() + 1; It != Starts.rend(); ++It) {
        QTest::keyClick(View, Qt::Key_F3, Qt::ShiftModifier);
        ASSERT_TRUE(Messages.empty());
        EXPECT_EQ(View->Selection().Start, *It);
    }
    QTest::keyClick(View, Qt::Key_F3, Qt::ShiftModifier);
    ASSERT_EQ(Messages, std::vector<QString>{QStringLiteral("Text Not Found")});
    // A failed search backward leaves the first match selected, so Find Next below moves on to
    // Starts[1].
    EXPECT_EQ(View->Selection(), First);
    EXPECT_FALSE(Dialog->isVisible());

    // The menu items do the same.
    Messages.clear();
    Form->EditFindNext()->trigger();
    EXPECT_EQ(View->Selection().Start, Starts[1]);
    Form->EditFindPrevious()->trigger();
    EXPECT_EQ(View->Selection().Start, Starts[0]);
    EXPECT_TRUE(Messages.empty());
    // The count must be back at 0 after failed searches as well as successful ones.
    EXPECT_EQ(Form->SyncLock(), 0);
}

TEST_F(MainFormFindTest, TheKeysWorkInTheDialogAndTextNotFoundFocusesFindWhat)
{
    PutCaretOn(0);
    Form->EditFind()->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Dialog));
    Edit->setText(QStringLiteral("internet"));
    QTest::keyClick(Edit, Qt::Key_F3);
    const TTextRange First = View->Selection();
    ASSERT_GT(First.Length(), 0);
    QTest::keyClick(Edit, Qt::Key_F3);
    EXPECT_GT(View->Selection().Start, First.Start);
    QTest::keyClick(Edit, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(View->Selection(), First);
    ASSERT_TRUE(Messages.empty());

    // Find Next pressed with the mouse: after "Text Not Found" the text has the focus, ready to be typed over.
    Edit->setText(QStringLiteral("no such words"));
    // Puts the focus away from the edit, so the check below proves that the failed search moved it
    // there.
    Button->setFocus();
    ASSERT_EQ(Dialog->focusWidget(), Button);
    QTest::mouseClick(Button, Qt::LeftButton);
    ASSERT_EQ(Messages, std::vector<QString>{QStringLiteral("Text Not Found")});
    EXPECT_TRUE(Dialog->isVisible());
    // The dialog's own focus: what has the keys whenever the dialog is the active window.
    EXPECT_EQ(Dialog->focusWidget(), Edit);
    EXPECT_EQ(Edit->selectedText(), QStringLiteral("no such words"));
}

TEST_F(MainFormFindTest, AMatchUnderTheDialogIsMovedIntoTheUpperPartOfTheView)
{
    // "Transmission Control Protocol" first appears well down the document.
    const QString Word = QStringLiteral("Transmission Control Protocol");
    // An index into the plain text serves as a document position, since a line break counts as one
    // character in both. A missing phrase would give -1 and stop at the next check.
    const int Position = static_cast<int>(View->toPlainText().indexOf(Word));
    ASSERT_GT(Position, 0);
    const int Line = View->document()->findBlock(Position).blockNumber();
    const int LineHeight = View->cursorRect().height();

    Form->EditFind()->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Dialog));
    Edit->setText(Word);
    // In screen coordinates, like the dialog's frame, so the rectangles can be compared directly.
    const QRect Viewport(View->viewport()->mapToGlobal(QPoint(0, 0)), View->viewport()->size());
    struct TRow {
        const char* Name;
        int DialogTop;  // in lines from the view's top
        bool Moves;
    };
    const TRow Rows[] = {{"dialog over the match", 6, true}, {"dialog below the match", 12, false}};
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        // The match's line the ninth in view, the caret on the line above it.
        PutCaretOn(Line - 1);
        // Set after the caret, so any scrolling caused by placing the caret is undone. First
        // visible line Line - 8 puts the match ninth.
        View->verticalScrollBar()->setValue(Line - 8);
        Dialog->move(Viewport.left() + 20, Viewport.top() + Row.DialogTop * LineHeight);
        // The window system may carry out the move later, so this waits for the frame to arrive,
        // with 2 pixels of tolerance.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Dialog->frameGeometry().top() >= Viewport.top() + Row.DialogTop * LineHeight - 2; }, 5000));
        QTest::mouseClick(Button, Qt::LeftButton);
        ASSERT_TRUE(Messages.empty());
        ASSERT_EQ(View->Selection().Start, Position);
        const QRect Match(View->viewport()->mapToGlobal(View->cursorRect().topLeft()), View->cursorRect().size());
        EXPECT_FALSE(Dialog->frameGeometry().intersects(Match));
        EXPECT_TRUE(Viewport.contains(Match));
        // A covered match is scrolled until CSelectionContextLines lines stand above it; an
        // uncovered one must leave the view where it was.
        EXPECT_EQ(View->FirstVisibleLine(), Row.Moves ? Line - CSelectionContextLines : Line - 8);
    }
}

} // namespace
