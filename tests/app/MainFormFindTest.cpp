// Find Next and Find Previous from the main window and the Find dialog, the
// wrap at the ends, the focus after "Text Not Found", and a match kept clear
// of the dialog.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QScrollBar>
#include <QTextBlock>
#include <QTest>
#include <gtest/gtest.h>

#include "app/FindDialogs.h"
#include "app/FindHighlights.h"
#include "app/TextOverlays.h"
#include "tests/app/MainWindowFixture.h"

namespace {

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

    // Searches for Text once through the dialog (typing finds the first
    // match from the caret on), then closes it.
    void SearchOnceAndClose(const char* Text)
    {
        Form->EditFind()->trigger();
        Edit->setText(QString::fromUtf8(Text));
        Dialog->hide();
        Form->activateWindow();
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

    PutCaretOn(0);
    SearchOnceAndClose("internet");
    const TTextRange First = View->Selection();
    ASSERT_EQ(View->textCursor().selectedText().compare(QStringLiteral("internet"), Qt::CaseInsensitive), 0);

    // Forward over every match, round the end to the first one, back round
    // the start to the last one, and back over all of them; the status bar
    // tells of each wrap and only of it.
    const int Count = static_cast<int>(View->toPlainText().count(QStringLiteral("internet"), Qt::CaseInsensitive));
    std::vector<int> Starts{First.Start};
    while (static_cast<int>(Starts.size()) < Count) {
        QTest::keyClick(View, Qt::Key_F3);
        ASSERT_GT(View->Selection().Start, Starts.back());
        ASSERT_EQ(Form->StatusMessage(), QString());
        Starts.push_back(View->Selection().Start);
    }
    QTest::keyClick(View, Qt::Key_F3);
    EXPECT_EQ(View->Selection(), First);
    EXPECT_EQ(Form->StatusMessage(), QString::fromUtf8(CFindWrappedDown));
    QTest::keyClick(View, Qt::Key_F3, Qt::ShiftModifier);
    EXPECT_EQ(View->Selection().Start, Starts.back());
    EXPECT_EQ(Form->StatusMessage(), QString::fromUtf8(CFindWrappedUp));
    for (auto It = Starts.rbegin() + 1; It != Starts.rend(); ++It) {
        QTest::keyClick(View, Qt::Key_F3, Qt::ShiftModifier);
        EXPECT_EQ(View->Selection().Start, *It);
        EXPECT_EQ(Form->StatusMessage(), QString());
    }
    EXPECT_EQ(View->Selection(), First);
    EXPECT_TRUE(Messages.empty());
    EXPECT_FALSE(Dialog->isVisible());

    // The menu items do the same.
    Messages.clear();
    Form->EditFindNext()->trigger();
    EXPECT_EQ(View->Selection().Start, Starts[1]);
    Form->EditFindPrevious()->trigger();
    EXPECT_EQ(View->Selection().Start, Starts[0]);
    EXPECT_TRUE(Messages.empty());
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

// The colour of the view's pixel in the middle of the top row of Range (a
// place above the letters), as drawn with the layer of marks over it.
QColor PixelAbove(TXRichEdit& View, TTextOverlay& Overlay, TTextRange Range)
{
    const QImage Image = View.grab().toImage();
    const QRect Rect = Overlay.RangeRect(Range.Start, Range.End).translated(Overlay.pos());
    return Image.pixelColor(Rect.center().x(), Rect.top() + 1);
}

bool IsYellowish(const QColor& Colour)
{
    return Colour.red() > 200 && Colour.green() > 170 && Colour.blue() < 160;
}

TEST_F(MainFormFindTest, EveryMatchIsHighlightedAndCountedAsTypedAndEscClearsThem)
{
    PutCaretOn(0);
    Form->EditFind()->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Dialog));
    auto* Count = Dialog->findChild<QLabel*>(QStringLiteral("FindCountLabel"));
    ASSERT_NE(Count, nullptr);
    QTest::keyClicks(Edit, QStringLiteral("th"));
    const size_t Th = Form->ViewFind().Count();
    QTest::keyClick(Edit, Qt::Key_E);
    const TViewFind& Find = Form->ViewFind();
    const auto Expected = static_cast<size_t>(View->toPlainText().count(QStringLiteral("the"), Qt::CaseInsensitive));
    EXPECT_EQ(Find.Count(), Expected);
    EXPECT_GT(Th, Expected);
    EXPECT_TRUE(Find.IsHighlighted());
    EXPECT_EQ(Count->text(), QStringLiteral("1 of %1").arg(Expected));
    EXPECT_EQ(View->textCursor().selectedText().compare(QStringLiteral("the"), Qt::CaseInsensitive), 0);

    // A hit in sight other than the selected one is painted over.
    View->SetSelection({0, 0});
    View->ScrollRangeToTop(Find.HitRange(0));
    ASSERT_GT(Find.Count(), 1u);
    const TTextRange Second = Find.HitRange(1);
    ASSERT_TRUE(Second.End <= View->VisibleRange().End);
    EXPECT_EQ(Count->text(), QStringLiteral("%1 matches").arg(Expected));
    EXPECT_TRUE(IsYellowish(PixelAbove(*View, Form->TextOverlay(), Second)));

    QTest::keyClick(Dialog, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Dialog->isVisible(); }, 5000));
    EXPECT_FALSE(Find.IsHighlighted());
    EXPECT_EQ(Count->text(), QString());
    EXPECT_EQ(PixelAbove(*View, Form->TextOverlay(), Second), View->palette().color(QPalette::Base));

    // Find again: the text it still holds is highlighted and counted at once, the selection kept.
    Form->EditFind()->trigger();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Dialog));
    EXPECT_TRUE(Find.IsHighlighted());
    EXPECT_EQ(Count->text(), QStringLiteral("%1 matches").arg(Expected));
    EXPECT_EQ(View->Selection(), (TTextRange{0, 0}));
}

TEST_F(MainFormFindTest, UnicodeCaseAndTheOptionsAsTyped)
{
    Form->LoadDocument(RfcPath("rfc9000.txt"));
    PutCaretOn(0);
    Form->EditFind()->trigger();
    Edit->setText(QStringLiteral("J\u00D8RGENSEN"));
    EXPECT_EQ(View->textCursor().selectedText(), QStringLiteral("J\u00F8rgensen"));
    EXPECT_GE(Form->ViewFind().Count(), 1u);
    // Match case ticked finds it no more; the count says so at once.
    Dialog->findChild<QCheckBox*>(QStringLiteral("MatchCaseCheckBox"))->setChecked(true);
    EXPECT_EQ(Form->ViewFind().Count(), 0u);
    EXPECT_EQ(Dialog->findChild<QLabel*>(QStringLiteral("FindCountLabel"))->text(), QStringLiteral("No matches"));
    // Whole word: "_" joins words, as in the search.
    Dialog->findChild<QCheckBox*>(QStringLiteral("MatchCaseCheckBox"))->setChecked(false);
    Dialog->findChild<QCheckBox*>(QStringLiteral("WholeWordCheckBox"))->setChecked(true);
    Edit->setText(QStringLiteral("ack"));
    for (size_t I = 0; I < Form->ViewFind().Count(); ++I) {
        const TTextRange Range = Form->ViewFind().HitRange(I);
        const QString Text = View->toPlainText();
        ASSERT_TRUE(Range.Start == 0 || (!Text.at(Range.Start - 1).isLetterOrNumber() && Text.at(Range.Start - 1) != u'_'));
        ASSERT_TRUE(Range.End >= Text.size() || (!Text.at(Range.End).isLetterOrNumber() && Text.at(Range.End) != u'_'));
    }
    EXPECT_GT(Form->ViewFind().Count(), 100u);
    EXPECT_TRUE(Messages.empty());
}

} // namespace
