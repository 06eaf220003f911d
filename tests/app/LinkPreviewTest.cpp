// Previews of links in the main window: the text of each kind of target
// (citation, section of this document, section of another RFC, RFC number,
// STD number, missing targets), shown after the mouse rests on a link, not
// taking the focus, gone when the mouse leaves; and at the caret by the
// Go menu's command.
#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QTest>
#include <gtest/gtest.h>

#include <filesystem>

#include "app/LinkPreviews.h"
#include "app/ReferenceNavigation.h"
#include "controls/TextLinks.h"
#include "platform/QtText.h"
#include "tests/app/MainWindowFixture.h"

namespace {

namespace fs = std::filesystem;

// Runs the link previews against a main window that has a copy of RFC 9110 open, with two more
// RFCs and the RFC index in the same folder. The tests reach the previews by three routes: asking
// for a target's content directly, moving the mouse over a link, and triggering the menu action.
// Links are found by the target they lead to, and the index found that way serves both the list of
// references and the list of text ranges, which run in parallel.
class LinkPreviewTest : public TMainWindowFixture {
protected:
    void SetUp() override
    {
        TMainWindowFixture::SetUp();
        Dir = CopySampleRfcs(Folder, {"rfc9110.txt", "rfc7230.txt", "rfc3986.txt"});
        // The index has to lie beside the RFCs: the table's expected titles and the "not in the
        // RFC index" caption depend on it.
        fs::copy_file(std::string(LEXTANT_TEST_DATA) + "/rfcindex/rfc-index.txt", Dir / "rfc-index.txt");
        Form->LoadDocument((Dir / "rfc9110.txt").string());
        Form->activateWindow();
        // The hover test compares the active window and the focus widget, so the window must be
        // active first; a fatal failure here keeps the test body from running.
        ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    }

    TLinkPreviews& Previews() const { return Form->LinkPreviews(); }

    // An empty Section means the target is the whole document. For dsThis the callers pass 0 as
    // Number.
    static TReferenceTarget Target(TDocumentSeries Series, uint32_t Number, std::string Section = {})
    {
        TReferenceTarget Target;
        Target.Series = Series;
        Target.Number = Number;
        Target.Section = std::move(Section);
        return Target;
    }

    // Gives a point in viewport coordinates, so the link must already be scrolled into view. One
    // character and two pixels in from the link's start keeps the point off its edge.
    QPoint PointOf(size_t Index) const
    {
        QTextCursor Cursor(View->document());
        Cursor.setPosition(Form->Navigation().Links().Links()[Index].Start + 1);
        const QRect Rect = View->cursorRect(Cursor);
        return QPoint(Rect.left() + 2, Rect.center().y());
    }

    fs::path Dir;
};

TEST_F(LinkPreviewTest, TheTextOfEachKindOfTarget)
{
    const size_t Citation = ReferenceWhere([](const TReferenceTarget& T) { return T.Tag == "URI"; });
    const TReferenceTarget Cited = Form->Navigation().References()[Citation].Target;
    // The expected entry is read from the loaded document by its line index and decoded with that
    // document's encoding, not written out as a literal.
    const QString Entry = ToQString(Form->Lines()[Cited.EntryLine], Form->Lines().GetEncoding());
    struct TCase {
        const char* Name;
        TReferenceTarget Target;
        QString Caption;
        QString FirstLine; // empty: not checked
        QString AnyLine;   // a line the preview holds; empty: not checked
        bool Missing;
    };
    // The caption depends on how the target is given: RFC 3986 by number alone has just its title,
    // while with a section the status "(INTERNET STANDARD)" follows. The explanation of a missing
    // target may be in the caption, as for section 99.9, or in the lines, as for STD 99.
    const TCase Cases[] = {
        {"a citation: its reference entry", Cited, QStringLiteral("[URI]"), Entry, {}, false},
        {"a section of this document", Target(TDocumentSeries::dsThis, 0, "6.1"), QStringLiteral("6.1.  Framing and Completeness"), {}, {}, false},
        {"a section of another RFC", Target(TDocumentSeries::dsRfc, 7230, "3.3.1"),
         QStringLiteral("RFC 7230: Hypertext Transfer Protocol (HTTP/1.1): Message Syntax and Routing (PROPOSED STANDARD)"), {},
         QStringLiteral("3.3.1.  Transfer-Encoding"), false},
        {"an RFC number: its index entry", Target(TDocumentSeries::dsRfc, 3986),
         QStringLiteral("RFC 3986: Uniform Resource Identifier (URI): Generic Syntax"), {},
         QStringLiteral("Also: STD 66"), false},
        {"STD 66: the RFCs it names", Target(TDocumentSeries::dsStd, 66), QStringLiteral("STD 66"),
         QStringLiteral("RFC 3986: Uniform Resource Identifier (URI): Generic Syntax"), {}, false},
        {"a missing section of this document", Target(TDocumentSeries::dsThis, 0, "99.9"),
         QStringLiteral("Section 99.9 is not in this document"), {}, {}, true},
        {"a section of a missing RFC", Target(TDocumentSeries::dsRfc, 9999, "1"), QStringLiteral("RFC 9999 (not in the RFC index)"), {},
         QStringLiteral("rfc9999.txt is not in the document's folder"), true},
        {"a missing section of another RFC", Target(TDocumentSeries::dsRfc, 3986, "99"),
         QStringLiteral("RFC 3986: Uniform Resource Identifier (URI): Generic Syntax (INTERNET STANDARD)"), {},
         QStringLiteral("Section 99 is not in rfc3986.txt"), true},
        {"a STD the index does not know", Target(TDocumentSeries::dsStd, 99), QStringLiteral("STD 99"),
         QStringLiteral("The RFC index names no RFC for it"), {}, true},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TPreviewContent Content = Previews().ContentFor(Case.Target);
        EXPECT_EQ(Content.Caption, Case.Caption);
        EXPECT_EQ(Content.Missing, Case.Missing);
        if (!Case.FirstLine.isEmpty()) {
            ASSERT_FALSE(Content.Lines.isEmpty());
            EXPECT_EQ(Content.Lines[0], Case.FirstLine);
        }
        if (!Case.AnyLine.isEmpty()) {
            EXPECT_TRUE(Content.Lines.contains(Case.AnyLine)) << Content.PlainText().toStdString();
        }
        // A missing target may have a caption and no lines, so only found ones must have some.
        if (!Case.Missing) {
            EXPECT_FALSE(Content.Lines.isEmpty());
        }
        EXPECT_LE(Content.Lines.size(), 9);
    }
    // The section of another RFC shows its first lines after the heading, without page furniture.
    const TPreviewContent Other = Previews().ContentFor(Target(TDocumentSeries::dsRfc, 7230, "3.3.1"));
    // indexOf gives -1 for an absent heading, so both bounds are asserted before the next line is
    // read. That line must already be body text; a blank line or page header left between them
    // would fail the check.
    const qsizetype Heading = Other.Lines.indexOf(QStringLiteral("3.3.1.  Transfer-Encoding"));
    ASSERT_GE(Heading, 0);
    ASSERT_GT(Other.Lines.size(), Heading + 1);
    EXPECT_TRUE(Other.Lines[Heading + 1].startsWith(QStringLiteral("   The Transfer-Encoding header field")));
    // Missing targets are explained in the preview itself and must not raise a message.
    EXPECT_TRUE(Messages.empty());
}

TEST_F(LinkPreviewTest, RestingOnALinkShowsItsPreviewWithoutTakingTheFocusUntilTheMouseLeaves)
{
    const size_t Link = ReferenceWhere([](const TReferenceTarget& T) { return T.Tag == "URI"; });
    // Without the scroll, PointOf could give a point outside the viewport and the mouse would miss
    // the link.
    View->ScrollRangeToTop(Form->Navigation().Links().Links()[Link]);
    View->setFocus();
    QTest::mouseMove(View->viewport(), PointOf(Link));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Form->Navigation().Links().HoveredLink() == Link; }));
    // The link already counts as hovered here but the preview is still hidden: it appears only
    // after a delay, hence the polling below.
    EXPECT_FALSE(Previews().IsShown());
    QTRY_VERIFY_WITH_TIMEOUT(Previews().IsShown(), 5000);
    EXPECT_EQ(Previews().Popup()->Content().Caption, QStringLiteral("[URI]"));
    EXPECT_EQ(QApplication::activeWindow(), Form.get());
    EXPECT_EQ(QApplication::focusWidget(), View);
    // Below the link's line.
    EXPECT_GT(Previews().Popup()->geometry().top(), View->viewport()->mapToGlobal(PointOf(Link)).y());

    // This point is still inside the viewport, in the corner opposite the link, so leaving the
    // link is enough to close the preview.
    QTest::mouseMove(View->viewport(), QPoint(View->viewport()->width() - 5, View->viewport()->height() - 5));
    QTRY_VERIFY_WITH_TIMEOUT(!Previews().IsShown(), 5000);
}

TEST_F(LinkPreviewTest, TheGoMenusCommandPreviewsTheLinkAtTheCaretAndAKeyClosesIt)
{
    QAction* Action = Previews().PreviewLinkAction();
    EXPECT_EQ(Action->objectName(), QStringLiteral("GoPreviewLink"));
    EXPECT_TRUE(Form->findChild<QMenu*>(QStringLiteral("GoMenu"))->actions().contains(Action));
    // The series is checked too, since a section 6.1 of another RFC would otherwise match.
    const size_t Link = ReferenceWhere([](const TReferenceTarget& T) { return T.Series == TDocumentSeries::dsThis && T.Section == "6.1"; });
    const TTextRange Range = Form->Navigation().Links().Links()[Link];
    View->SetSelection({Range.Start + 1, Range.Start + 1});
    View->setFocus();
    Action->trigger();
    // No waiting here, unlike with the mouse: the command must show the preview before trigger()
    // returns.
    ASSERT_TRUE(Previews().IsShown());
    EXPECT_EQ(Previews().Popup()->Content().Caption, QStringLiteral("6.1.  Framing and Completeness"));
    QTest::keyClick(View, Qt::Key_Down);
    EXPECT_FALSE(Previews().IsShown());
    // Nothing at a caret outside links.
    View->SetSelection({0, 0});
    // The key press has already closed the preview, so this shows that the command does not open
    // one again.
    Action->trigger();
    EXPECT_FALSE(Previews().IsShown());
}

} // namespace
