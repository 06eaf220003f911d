/*
 * Drives a TXRichEdit, a read-only view built on QPlainTextEdit, through its programming interface
 * and through simulated keys, wheel and scroll bar actions. Text goes in as encoded bytes with CR
 * LF line ends and is then addressed by character positions in which a line break counts as one.
 * Line numbers passed to the view start at one, while the first visible line and the scroll bar
 * count from zero. The fixture makes a new view for each test, and tests that depend on scrolling
 * or visible lines generally show it first. Where a test counts events, it installs its handler or
 * spy after loading the text or resets the counter before the step under test.
 */
#include <QApplication>
#include <QFontInfo>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QTextDocument>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "controls/XRichEdits.h"

namespace {

// Lines "line 1" ... "line N", each followed by CR LF.
std::string NumberedLines(int Count)
{
    std::string Text;
    for (int I = 1; I <= Count; ++I)
        Text += "line " + std::to_string(I) + "\r\n";
    return Text;
}

class XRichEditTest : public testing::Test {
protected:
    void SetUp() override
    {
        // The view has no parent widget, so the unique_ptr is its only owner and destroys it with
        // the fixture.
        View = std::make_unique<TXRichEdit>();
        View->resize(400, 200);
    }

    // Shows the view so that scrolling and the visible range work as on screen.
    void Show()
    {
        View->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(View.get()));
    }

    std::unique_ptr<TXRichEdit> View;
};

TEST_F(XRichEditTest, StartsReadOnlyWithoutWrapAndWithItsDefaults)
{
    // A separate view, because the fixture has already resized its own and would hide the default
    // size.
    TXRichEdit Fresh;
    EXPECT_EQ(Fresh.size(), QSize(185, 89));
    EXPECT_TRUE(Fresh.isReadOnly());
    EXPECT_EQ(Fresh.lineWrapMode(), QPlainTextEdit::NoWrap);
    EXPECT_TRUE(Fresh.textInteractionFlags() & Qt::TextSelectableByKeyboard);
    EXPECT_TRUE(Fresh.textInteractionFlags() & Qt::TextSelectableByMouse);
    EXPECT_FALSE(Fresh.textInteractionFlags() & Qt::TextEditable);
    EXPECT_EQ(Fresh.focusPolicy(), Qt::StrongFocus);
    EXPECT_FLOAT_EQ(Fresh.DefaultTabStop(), 14.173228f);
    EXPECT_FALSE(Fresh.PlainText());
    EXPECT_FALSE(Fresh.SingleLevelUndo());
    EXPECT_FALSE(Fresh.SingleCodePage());
    EXPECT_EQ(Fresh.TextMode(), 42);
    EXPECT_EQ(Fresh.EditCount(), 0);
}

// The count runs 1, 2, 1, 0. Read-only is lifted at the first BeginEdit and returns only when the
// count is back at 0, so a method that opens its own bracket can be called inside another one.
TEST_F(XRichEditTest, EditBracketsNestAndOnlyTheOutermostTouchesReadOnly)
{
    View->BeginEdit();
    EXPECT_FALSE(View->isReadOnly());
    View->BeginEdit();
    View->EndEdit();
    EXPECT_FALSE(View->isReadOnly());
    EXPECT_EQ(View->EditCount(), 1);
    View->EndEdit();
    EXPECT_TRUE(View->isReadOnly());
    // QPlainTextEdit::setReadOnly replaces the interaction flags and leaves only mouse selection,
    // so keyboard selection has to be put back whenever the outermost bracket closes. Without it
    // the caret keys would stop working after an edit.
    EXPECT_TRUE(View->textInteractionFlags() & Qt::TextSelectableByKeyboard);
    View->EndEdit(); // unmatched: nothing happens
    // The count must not go below zero: from -1 the next BeginEdit would only reach 0 and its
    // bracket would not count as open.
    EXPECT_EQ(View->EditCount(), 0);
    EXPECT_TRUE(View->isReadOnly());
}

TEST_F(XRichEditTest, UserKeysDoNotEditTheText)
{
    Show();
    // The program can still replace the text of the read-only view; only what the user types is
    // refused.
    View->SetAllText("abc\r\n");
    View->setFocus();
    QTest::keyClicks(View.get(), QStringLiteral("xyz"));
    QTest::keyClick(View.get(), Qt::Key_Delete);
    QTest::keyClick(View.get(), Qt::Key_Return);
    EXPECT_EQ(View->GetAllText(), "abc\r\n");
}

TEST_F(XRichEditTest, AllTextIsDecodedByItsEncodingAndComesBackAsBytes)
{
    struct TRow {
        const char* Name;
        std::string Bytes;
        TTextEncoding Encoding;
        QString Shown;
    };
    // The UTF-8 literals are split before the "e" because a hex escape takes in all hex digits
    // after it, and "e" is one. Each CR LF appears as a single line feed in the view and must come
    // back as two bytes.
    const TRow Rows[] = {
        {"Windows-1251", "\xCF\xF0\xE8\xE2\xE5\xF2\r\nb\r\n", TTextEncoding::teAnsi,
         QString::fromUtf8("\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82\nb\n")},
        {"UTF-8", "Gr\xC3\xB6\xC3\x9F" "e \xE2\x80\x94 x\r\n", TTextEncoding::teUtf8,
         QString::fromUtf8("Gr\xC3\xB6\xC3\x9F" "e \xE2\x80\x94 x\n")},
        {"empty", "", TTextEncoding::teAnsi, QString()},
    };
    // The rows share one view, so each also checks that the text and encoding of the row before
    // are gone; the empty row follows a UTF-8 one.
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        View->SetAllText(Row.Bytes, Row.Encoding);
        EXPECT_EQ(View->toPlainText(), Row.Shown);
        EXPECT_EQ(View->GetAllText(), Row.Bytes);
        EXPECT_EQ(View->TextEncoding(), Row.Encoding);
        EXPECT_TRUE(View->isReadOnly());
        EXPECT_EQ(View->EditCount(), 0);
    }
}

TEST_F(XRichEditTest, SetAllTextResetsFormattingAndPutsTheCaretAtTheStart)
{
    // The caret or the selection before the change, in "one" (bold in another face) or "two" (plain).
    const TTextRange Before[] = {{5, 7}, {1, 1}, {3, 3}, {1, 2}, {0, 3}, {0, 7}};
    for (const TTextRange& Range : Before) {
        SCOPED_TRACE(std::to_string(Range.Start) + ".." + std::to_string(Range.End));
        View->SetAllText("one\r\ntwo\r\n");
        View->SetRangeBold(View->LineRange(1));
        View->SetRangeFontName(View->LineRange(1), QStringLiteral("Verdana"), QFont::SansSerif);
        View->SetSelection(Range);
        View->SetAllText("three\r\nfour\r\n");
        // In the new text these are the first and last letters of "three" (0 and 4), its line
        // break (5), and the first and last letters of "four" (6 and 9).
        for (const int Position : {0, 4, 5, 6, 9}) {
            SCOPED_TRACE(Position);
            const QTextCharFormat Format = View->FormatAt(Position);
            // Asks whether the property exists at all, which is stricter than comparing weights:
            // an explicitly set normal weight would also be a leftover.
            EXPECT_FALSE(Format.hasProperty(QTextFormat::FontWeight));
            EXPECT_FALSE(Format.hasProperty(QTextFormat::FontFamilies));
        }
        // What the caret would put in is plain too.
        EXPECT_FALSE(View->textCursor().charFormat().hasProperty(QTextFormat::FontWeight));
        EXPECT_EQ(View->Selection(), (TTextRange{0, 0}));
    }
}

TEST_F(XRichEditTest, LinesCountFromOneAndExcludeTheirLineBreak)
{
    View->SetAllText("first\r\nsecond\r\n\r\nlast\r\n");
    EXPECT_EQ(View->LineRange(1), (TTextRange{0, 5}));
    EXPECT_EQ(View->LineRange(2), (TTextRange{6, 12}));
    EXPECT_EQ(View->LineRange(3), (TTextRange{13, 13}));
    EXPECT_EQ(View->LineRange(4), (TTextRange{14, 18}));
    // The final CR LF makes an empty fifth line, so 6 is the first number past the end.
    for (int Line : {0, -1, 6}) {
        SCOPED_TRACE(Line);
        try {
            View->LineRange(Line);
            // Reached only when LineRange returned instead of throwing.
            ADD_FAILURE() << "no error";
        } catch (const EXRichEditError& E) {
            EXPECT_EQ(E.Message(), "Line index out of bounds (" + std::to_string(Line) + ")");
        }
    }
}

TEST_F(XRichEditTest, BoldAndFaceNameChangeOnlyTheirRange)
{
    QFont Base(QStringLiteral("Courier New"));
    Base.setStyleHint(QFont::Monospace);
    Base.setPixelSize(15);
    View->setFont(Base);
    View->SetAllText("plain\r\nheading\r\nplain\r\n");
    const TTextRange Heading = View->LineRange(2);
    View->SetRangeBold(Heading);
    View->SetRangeFontName(Heading, QStringLiteral("Verdana"), QFont::SansSerif);

    const QTextCharFormat Emphasised = View->FormatAt(Heading.Start);
    EXPECT_EQ(Emphasised.fontWeight(), QFont::Bold);
    EXPECT_EQ(Emphasised.fontFamilies().toStringList(), QStringList{QStringLiteral("Verdana")});
    EXPECT_EQ(Emphasised.fontStyleHint(), QFont::SansSerif);
    EXPECT_EQ(View->FormatAt(Heading.End - 1).fontWeight(), QFont::Bold);
    // The last letter of the first line is at 4, and Heading.End + 1 skips the line break to the
    // first letter of the third line (13 + 1 = 14).
    for (int Position : {0, 4, Heading.End + 1}) {
        SCOPED_TRACE(Position);
        EXPECT_NE(View->FormatAt(Position).fontWeight(), QFont::Bold);
        EXPECT_FALSE(View->FormatAt(Position).hasProperty(QTextFormat::FontFamilies));
    }
    // The face falls back to a proportional font although the view's base font is monospace.
    QFont Shown = View->document()->defaultFont();
    // The format holds only what was set on the range. QFont::resolve fills in the rest from the
    // document's font, which is how the 15 pixels reach the heading while its face differs.
    Shown = Emphasised.font().resolve(Shown);
    EXPECT_FALSE(QFontInfo(Shown).fixedPitch()) << QFontInfo(Shown).family().toStdString();
    EXPECT_EQ(QFontInfo(Shown).pixelSize(), 15);
}

// A cursor's character format usually comes from the character before it, which at a line start or
// on an empty line may belong to a neighbour. FormatAt has to answer for the line itself, so the
// blank lines around the bold one must read as not bold.
TEST_F(XRichEditTest, TheFormatAtALineEndIsThatLinesOwn)
{
    View->SetAllText("plain\r\n\r\nheading\r\n\r\nplain\r\n");
    View->SetRangeBold(View->LineRange(3));
    struct TRow {
        const char* Name;
        int Position;
        bool Bold;
    };
    // The five lines start at 0, 6, 7, 15 and 16; the bold one covers 7 to 14.
    const TRow Rows[] = {
        {"end of the line above the blank one", View->LineRange(1).End, false},
        {"the empty line above the bold one", View->LineRange(2).Start, false},
        {"first character of the bold line", View->LineRange(3).Start, true},
        {"last character of the bold line", View->LineRange(3).End - 1, true},
        {"the empty line below it", View->LineRange(4).Start, false},
        {"the next text line", View->LineRange(5).Start, false},
    };
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        EXPECT_EQ(View->FormatAt(Row.Position).fontWeight() == QFont::Bold, Row.Bold);
    }
}

TEST_F(XRichEditTest, ChangesInsideOneBracketReachTheLayoutOnce)
{
    View->SetAllText(NumberedLines(50));
    // Created after the text is set, so the changes made by loading aren't counted.
    QSignalSpy Changes(View->document(), &QTextDocument::contentsChange);
    View->BeginEdit();
    // Makes 13 lines bold (2, 6, up to 50). The view's bracket must hold back the document's
    // change signal for all of them, or the text would be laid out again for each line.
    for (int Line = 2; Line <= 50; Line += 4)
        View->SetRangeBold(View->LineRange(Line));
    EXPECT_EQ(Changes.count(), 0);
    View->EndEdit();
    EXPECT_EQ(Changes.count(), 1);
}

TEST_F(XRichEditTest, ScrollsALineToTheTopAsFarAsTheTextAllows)
{
    View->SetAllText(NumberedLines(200));
    Show();
    EXPECT_EQ(View->FirstVisibleLine(), 0);
    View->ScrollRangeToTop(View->LineRange(51));
    EXPECT_EQ(View->FirstVisibleLine(), 50);
    EXPECT_EQ(View->VisibleRange().Start, View->LineRange(51).Start);

    View->ScrollRangeToTop(View->LineRange(200));
    const int Top = View->FirstVisibleLine();
    EXPECT_LT(Top, 199);
    EXPECT_GT(Top, 150);
    // The visible range reaches into the empty line after the last CR LF.
    EXPECT_EQ(View->VisibleRange().End, View->LineRange(201).End);

    View->ScrollRangeToTop({0, 0});
    EXPECT_EQ(View->FirstVisibleLine(), 0);
}

TEST_F(XRichEditTest, ScrollingARangeToTheTopBringsItsStartIntoSightSideways)
{
    // Lines far wider than the view.
    std::string Text;
    for (int I = 1; I <= 200; ++I)
        Text += "line " + std::to_string(I) + " " + std::string(300, 'x') + "\r\n";
    View->SetAllText(Text);
    Show();
    // The lines are about 300 characters wide in a view of 400 pixels, so the sideways scroll bar
    // has a range to move in.
    QScrollBar* Bar = View->horizontalScrollBar();
    ASSERT_GT(Bar->maximum(), 0);

    struct TRow {
        const char* Name;
        int Column;     // of the range's start in line 51
        bool ScrolledRight; // the view is scrolled fully right before
        bool AtTheLeft; // the view ends scrolled fully left
    };
    const TRow Rows[] = {
        {"a line's start, view scrolled right", 0, true, true},
        {"a line's start, view at the left", 0, false, true},
        {"a start in sight stays where it is", 5, false, true},
        {"a start far right, view at the left", 250, false, false},
        {"a start far right, view scrolled right", 250, true, false},
    };
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        View->ScrollRangeToTop({0, 0});
        // Set after the scroll to the start, since that call may move the view sideways too and
        // would undo the row's starting point.
        Bar->setValue(Row.ScrolledRight ? Bar->maximum() : 0);
        const int Start = View->LineRange(51).Start + Row.Column;
        View->ScrollRangeToTop({Start, Start + 1});
        EXPECT_EQ(View->FirstVisibleLine(), 50);
        EXPECT_EQ(Bar->value() == 0, Row.AtTheLeft) << Bar->value();
        QTextCursor AtStart(View->document());
        AtStart.setPosition(Start);
        const QRect StartRect = View->cursorRect(AtStart);
        // cursorRect is in viewport coordinates, so a left edge of at least 0 and a right edge
        // below the width mean that the start is really in sight.
        EXPECT_GE(StartRect.left(), 0);
        EXPECT_LT(StartRect.right(), View->viewport()->width());
        // What is drawn at the left edge of the top line is the column the bar tells.
        const QTextCursor Left = View->cursorForPosition(QPoint(0, StartRect.center().y()));
        EXPECT_EQ(Left.blockNumber(), 50);
        if (Row.AtTheLeft)
            EXPECT_EQ(Left.positionInBlock(), 0);
        else
            EXPECT_GT(Left.positionInBlock(), 0);
    }
}

TEST_F(XRichEditTest, TheSelectionIsInViewOnlyWhollyInsideTheVisibleLines)
{
    View->SetAllText(NumberedLines(200));
    Show();
    View->ScrollRangeToTop(View->LineRange(41));
    const TTextRange Visible = View->VisibleRange();
    ASSERT_EQ(Visible.Start, View->LineRange(41).Start);

    struct TRow {
        const char* Name;
        TTextRange Selection;
        bool InView;
    };
    // Visible.Start - 1 is the end of the line above, and Visible.End + 1 the start of the line
    // below, each the nearest position that must count as out of view.
    const TRow Rows[] = {
        {"caret on the top line", {Visible.Start, Visible.Start}, true},
        {"caret at the end of the last visible line", {Visible.End, Visible.End}, true},
        {"caret on the line above", {Visible.Start - 1, Visible.Start - 1}, false},
        {"caret after the last visible line", {Visible.End + 1, Visible.End + 1}, false},
        {"selection reaching above", {Visible.Start - 2, Visible.Start + 2}, false},
        {"selection inside", {Visible.Start + 1, Visible.End - 1}, true},
    };
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        // Selecting programmatically scrolls the caret into view; put the view back first.
        View->SetSelection(Row.Selection);
        View->verticalScrollBar()->setValue(40);
        EXPECT_EQ(View->IsSelectionInView(), Row.InView);
    }
    View->SetSelection({View->LineRange(45).Start + 2, View->LineRange(47).Start});
    EXPECT_EQ(View->CaretLine(), 45);
}

// Forward from the selection's start, or backward to the last match that starts before it.
TEST_F(XRichEditTest, FindSearchesEitherWayFromTheSelectionStart)
{
    // Positions used below: "Internet" 4 to 12, "internetwork" 22 to 34, "INTERNET" 35 to 43,
    // "inter net aaaa" 44 to 58.
    View->SetAllText("The Internet protocol\r\ninternetwork INTERNET\r\ninter net aaaa\r\n");
    struct TRow {
        const char* Name;
        TTextRange Selection;
        const char* Text;
        // Judging by the rows, the flags in order are match case, whole word and backward; those
        // left out are false.
        TFindOptions Options;
        TTextRange Expected; // {0, 0}: not found
    };
    // An empty selection at 22 finds the match at 22, but with 22 to 30 selected the search goes
    // on to 35; otherwise repeating it would never leave the first match. Backward, only the start
    // of a match counts: from 25 the match 22 to 30 qualifies although it ends later.
    const TRow Rows[] = {
        {"case ignored", {0, 0}, "internet", {}, {4, 12}},
        {"from the caret", {5, 5}, "internet", {}, {22, 30}},
        {"match at the caret", {22, 22}, "internet", {}, {22, 30}},
        {"selected match goes on", {22, 30}, "internet", {}, {35, 43}},
        {"match case", {0, 0}, "internet", {true, false}, {22, 30}},
        {"whole word", {0, 0}, "internet", {false, true}, {4, 12}},
        {"whole word skips part of a word", {5, 5}, "internet", {false, true}, {35, 43}},
        {"case and word", {0, 0}, "INTERNET", {true, true}, {35, 43}},
        {"not across lines", {0, 0}, "internet\r\ninter", {}, {0, 0}},
        {"after the last", {35, 43}, "internet", {}, {0, 0}},
        {"empty text", {0, 0}, "", {}, {0, 0}},
        {"backward from the end", {58, 58}, "internet", {false, false, true}, {35, 43}},
        {"backward, the selected match goes back", {35, 43}, "internet", {false, false, true}, {22, 30}},
        {"backward, a match ending at the caret", {30, 30}, "internet", {false, false, true}, {22, 30}},
        {"backward, a match holding the caret", {25, 25}, "internet", {false, false, true}, {22, 30}},
        {"backward to the previous line", {22, 30}, "internet", {false, false, true}, {4, 12}},
        {"backward before the first", {4, 12}, "internet", {false, false, true}, {0, 0}},
        {"backward at the very start", {0, 0}, "the", {false, false, true}, {0, 0}},
        {"backward, match case", {58, 58}, "internet", {true, false, true}, {22, 30}},
        {"backward, whole word", {58, 58}, "internet", {false, true, true}, {35, 43}},
        {"backward, whole word skips part of a word", {35, 43}, "internet", {false, true, true}, {4, 12}},
        {"backward, overlapping matches one by one", {58, 58}, "aa", {false, false, true}, {56, 58}},
        {"backward, overlapping, the next one back", {56, 58}, "aa", {false, false, true}, {55, 57}},
        {"backward, empty text", {58, 58}, "", {false, false, true}, {0, 0}},
    };
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        View->SetSelection(Row.Selection);
        const int Length = View->FindText(QString::fromUtf8(Row.Text), Row.Options);
        if (Row.Expected.Length() == 0) {
            EXPECT_EQ(Length, 0);
            // A failed search must leave the selection alone, so the user keeps the place.
            EXPECT_EQ(View->Selection(), Row.Selection);
        } else {
            EXPECT_EQ(Length, Row.Expected.Length());
            EXPECT_EQ(View->Selection(), Row.Expected);
        }
    }
}

TEST_F(XRichEditTest, ASelectionUnderAWindowIsScrolledClearOfIt)
{
    View->resize(300, 300);
    View->SetAllText(NumberedLines(300));
    // The window's rectangle is passed in screen coordinates, so the viewport is mapped to the
    // screen before rows are measured from it.
    const QRect Viewport(View->viewport()->mapToGlobal(QPoint(0, 0)), View->viewport()->size());
    const int LineHeight = View->cursorRect(QTextCursor(View->document())).height();
    // The rows used below reach down to the ninth, and there must be a free place under the
    // covered part.
    ASSERT_GT(Viewport.height(), 10 * LineHeight);
    const auto SelectLine = [&](int Line) {
        View->SetSelection({View->LineRange(Line).Start, View->LineRange(Line).Start + 3});
        View->verticalScrollBar()->setValue(Line - 1 - 6); // the selection on the seventh visible line
    };
    // Covers the rows of the view from From to To (counted in lines from the top, To exclusive).
    const auto Rows = [&](int From, int To) {
        return QRect(Viewport.left(), Viewport.top() + From * LineHeight, Viewport.width(), (To - From) * LineHeight);
    };

    // Over the middle: the line goes near the top.
    SelectLine(100);
    View->KeepSelectionClearOf(Rows(4, 9));
    // The space above the covered rows is enough here, so the line goes there with
    // CSelectionContextLines lines of text kept above it.
    EXPECT_EQ(View->FirstVisibleLine(), 99 - CSelectionContextLines);
    // Over the top: the line goes just below it.
    SelectLine(100);
    View->KeepSelectionClearOf(Rows(0, 8));
    EXPECT_FALSE(Rows(0, 8).intersects(QRect(View->viewport()->mapToGlobal(View->cursorRect().topLeft()), View->cursorRect().size())));
    // Rows 0 to 7 are covered, so row 8 is the first free one: 99 - 8 = 91 becomes the top line.
    EXPECT_EQ(View->FirstVisibleLine(), 99 - 8);
    // Not over the selection: nothing moves.
    SelectLine(100);
    View->KeepSelectionClearOf(Rows(0, 3));
    // The selection is on row 6 and the window covers rows 0 to 2, so the view stays at 93.
    EXPECT_EQ(View->FirstVisibleLine(), 93);
    // Over the whole view: no place shows it, nothing moves.
    SelectLine(100);
    View->KeepSelectionClearOf(Viewport);
    EXPECT_EQ(View->FirstVisibleLine(), 93);
}

TEST_F(XRichEditTest, FindNextWalksOverlappingMatchesOneByOne)
{
    View->SetAllText("aaaa\r\n");
    View->SetSelection({0, 0});
    // With 0 to 2 selected the search goes on from 1, not from 2, so "aaaa" yields matches at 0, 1
    // and 2. After the last one nothing is found and 2 to 4 stays selected.
    for (int Start : {0, 1, 2}) {
        SCOPED_TRACE(Start);
        ASSERT_EQ(View->FindText(QStringLiteral("aa")), 2);
        EXPECT_EQ(View->Selection(), (TTextRange{Start, Start + 2}));
    }
    EXPECT_EQ(View->FindText(QStringLiteral("aa")), 0);
    EXPECT_EQ(View->Selection(), (TTextRange{2, 4}));
}

TEST_F(XRichEditTest, SelectionEventsFollowTheProgramAndTheKeyboard)
{
    View->SetAllText(NumberedLines(100));
    Show();
    View->setFocus();
    int Raised = 0;
    View->OnSelectionChange = [&](TCustomXRichEdit* Sender) {
        EXPECT_EQ(Sender, View.get());
        ++Raised;
    };
    View->SetSelection({3, 3});
    EXPECT_EQ(Raised, 1);
    // Setting the same selection again is no change and must not raise the event.
    View->SetSelection({3, 3});
    EXPECT_EQ(Raised, 1);

    QTest::keyClick(View.get(), Qt::Key_Down);
    EXPECT_EQ(Raised, 2);
    EXPECT_EQ(View->CaretLine(), 2);
    QTest::keyClick(View.get(), Qt::Key_Down, Qt::ShiftModifier);
    EXPECT_EQ(Raised, 3);
    EXPECT_GT(View->Selection().Length(), 0);
    QTest::keyClick(View.get(), Qt::Key_End, Qt::ControlModifier);
    EXPECT_EQ(View->CaretLine(), 101);
    // The caret is in view when the event arrives.
    EXPECT_TRUE(View->IsSelectionInView());
    QTest::keyClick(View.get(), Qt::Key_Home, Qt::ControlModifier);
    EXPECT_EQ(View->CaretLine(), 1);
    EXPECT_EQ(View->FirstVisibleLine(), 0);
    QTest::keyClick(View.get(), Qt::Key_PageDown);
    EXPECT_GT(View->CaretLine(), 5);
}

TEST_F(XRichEditTest, CaretMovedBelowTheViewIsInViewWhenTheEventArrives)
{
    View->SetAllText(NumberedLines(100));
    Show();
    View->setFocus();
    bool InView = false;
    int Top = -1;
    View->OnSelectionChange = [&](TCustomXRichEdit*) {
        // Recorded inside the handler, because after the key press the view would have scrolled in
        // any case. A handler that reacts to the caret's place needs the scrolling to be done
        // before it is called.
        InView = View->IsSelectionInView();
        Top = View->FirstVisibleLine();
    };
    const TTextRange Visible = View->VisibleRange();
    // The caret starts at the end of the last visible line, so one step down has to scroll.
    View->SetSelection({Visible.End, Visible.End});
    QTest::keyClick(View.get(), Qt::Key_Down);
    EXPECT_TRUE(InView);
    EXPECT_GT(Top, 0);
}

TEST_F(XRichEditTest, ScrollEventsComeOnlyFromTheUser)
{
    View->SetAllText(NumberedLines(300));
    Show();
    int Raised = 0;
    // Installed after loading and showing, so only the steps below can raise it.
    View->OnVScroll = [&](TCustomXRichEdit*) { ++Raised; };

    View->ScrollRangeToTop(View->LineRange(100));
    // Setting the bar's value is the program's doing. Actions triggered on the bar and wheel
    // events stand for the user, and only those raise OnVScroll.
    View->verticalScrollBar()->setValue(10);
    EXPECT_EQ(Raised, 0);

    View->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
    EXPECT_EQ(Raised, 1);
    // One single step from 10 leads to 11.
    EXPECT_EQ(View->FirstVisibleLine(), 11);

    QWheelEvent Wheel(QPointF(50, 50), View->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    // Sent to the viewport, where a scroll area receives its mouse and wheel input. The delta of
    // -120 is one notch downwards.
    QApplication::sendEvent(View->viewport(), &Wheel);
    EXPECT_EQ(Raised, 2);
    EXPECT_GT(View->FirstVisibleLine(), 11);

    // At the top already: the action scrolls nothing and raises nothing, also later.
    View->verticalScrollBar()->setValue(0);
    View->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepSub);
    // If the action without effect were remembered as a pending user scroll, this change by the
    // program would be reported in its place.
    View->verticalScrollBar()->setValue(5);
    EXPECT_EQ(Raised, 2);
}

TEST_F(XRichEditTest, AKeyThatScrollsRaisesOneScrollEvent)
{
    View->SetAllText(NumberedLines(300));
    Show();
    View->setFocus();
    int Raised = 0;
    View->OnVScroll = [&](TCustomXRichEdit*) { ++Raised; };
    struct TRow {
        const char* Name;
        Qt::Key Key;
        Qt::KeyboardModifiers Modifiers;
        int Expected;
    };
    // A key may move both caret and view, yet must raise one event, not one for each scrolling
    // step. Ctrl with Down scrolls while the caret stays.
    const TRow Rows[] = {
        {"caret down inside the view", Qt::Key_Down, Qt::NoModifier, 0},
        {"page down", Qt::Key_PageDown, Qt::NoModifier, 1},
        {"scroll a line without the caret", Qt::Key_Down, Qt::ControlModifier, 1},
        {"to the end", Qt::Key_End, Qt::ControlModifier, 1},
    };
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        View->SetSelection({0, 0});
        View->verticalScrollBar()->setValue(0);
        // Cleared after the view is put back, so only the key press is counted.
        Raised = 0;
        QTest::keyClick(View.get(), Row.Key, Row.Modifiers);
        EXPECT_EQ(Raised, Row.Expected);
        EXPECT_EQ(View->FirstVisibleLine() > 0, Row.Expected > 0);
    }

    // The caret walks down: only the step that leaves the view scrolls it.
    View->SetSelection({0, 0});
    View->verticalScrollBar()->setValue(0);
    Raised = 0;
    int Presses = 0;
    // The limit of 50 ends the loop if the view never scrolls, and the checks then fail instead of
    // hanging.
    while (View->FirstVisibleLine() == 0 && Presses < 50) {
        QTest::keyClick(View.get(), Qt::Key_Down);
        ++Presses;
    }
    // More than five presses happened before the view moved, so the single event belongs to the
    // last of them.
    EXPECT_GT(Presses, 5);
    EXPECT_EQ(Raised, 1);
}

TEST_F(XRichEditTest, ChangeEventFollowsTheText)
{
    int Raised = 0;
    View->OnChange = [&](TCustomXRichEdit*) { ++Raised; };
    View->SetAllText("x\r\n");
    // At least one, because replacing the text may be signalled as more than one change.
    EXPECT_GE(Raised, 1);
}

TEST_F(XRichEditTest, LongLinesAreNotWrapped)
{
    View->SetAllText(std::string(2000, 'x') + "\r\nshort\r\n");
    Show();
    // Two lines of text and the empty one after the last break; wrapping would split the line of
    // 2000 characters and raise the count.
    EXPECT_EQ(View->document()->lineCount(), 3);
    EXPECT_GT(View->horizontalScrollBar()->maximum(), 0);
}

TEST_F(XRichEditTest, ModeAndTabStopSettersActOnlyOnAChange)
{
    const int Updates = View->TextModeUpdates();
    View->SetPlainText(false);
    View->SetSingleLevelUndo(false);
    View->SetSingleCodePage(false);
    // Setting a value that is already in force must not count as an update of the mode.
    EXPECT_EQ(View->TextModeUpdates(), Updates);

    struct TRow {
        const char* Name;
        void (TCustomXRichEdit::*Setter)(bool);
        int Mode;
    };
    // Starting from 42, the setters lower the mode by 1, 4 and 16, so a setter that changed the
    // wrong part would show.
    const TRow Rows[] = {
        {"plain text", &TCustomXRichEdit::SetPlainText, 41},
        {"single-level undo", &TCustomXRichEdit::SetSingleLevelUndo, 38},
        {"single code page", &TCustomXRichEdit::SetSingleCodePage, 26},
    };
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        // A new view for each row, so the changes don't add up.
        TXRichEdit Fresh;
        (Fresh.*Row.Setter)(true);
        EXPECT_EQ(Fresh.TextMode(), Row.Mode);
    }

    const qreal Distance = View->tabStopDistance();
    View->SetDefaultTabStop(14.173228f);
    // The same tab stop again leaves the distance exactly as it was, hence the exact comparison.
    // The next value is twice as large and must double the distance.
    EXPECT_EQ(View->tabStopDistance(), Distance);
    View->SetDefaultTabStop(28.346456f);
    EXPECT_NEAR(View->tabStopDistance(), 2 * Distance, 0.01);
}

} // namespace
