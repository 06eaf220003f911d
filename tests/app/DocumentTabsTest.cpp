// Tabs of the main window: the bar hidden with one document, a link opened
// in a new tab (none made for an RFC that is not here),
// switching with each tab's place, history and Find text kept,
// moving, closing (the last leaves the window empty), and the tabs back at
// the next start with a gone file left out and a damaged place told, and
// a file named again shown in the tab that holds it.
#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTabBar>
#include <QTest>
#include <gtest/gtest.h>

#include <QTextBlock>
#include <QTextCursor>
#include <QTextDocument>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>

#include "app/DocumentTabs.h"
#include "app/FindDialogs.h"
#include "app/ReferenceNavigation.h"
#include "controls/TextLinks.h"
#include "platform/QtText.h"
#include "settings/MainFormConfigs.h"
#include "tests/app/MainWindowFixture.h"

namespace {

namespace fs = std::filesystem;

// Gives each test a window and three RFC files in Dir, which tests may append to, remove or link
// to. Many checks compare the QTextDocument pointer and the first visible line, which tells a
// document that was kept from one that was loaded again with the same text.
class DocumentTabsTest : public TConfiguredWindowFixture {
protected:
    // The base goes first, since the copying below uses the fixture's Folder.
    void SetUp() override
    {
        TConfiguredWindowFixture::SetUp();
        Dir = CopySampleRfcs(Folder, {"rfc9110.txt", "rfc9112.txt", "rfc791.txt"});
    }

    // Builds the path without looking at the disk, so it also serves for files that are not there,
    // such as rfc9999.txt.
    std::string File(const char* Name) const { return (Dir / Name).string(); }
    TDocumentTabs& Tabs() const { return Form->Tabs(); }
    TXRichEdit& View() const { return *Form->TextRichEdit(); }

    // Finds the first reference to RFC Number that names a section. The index returned also
    // selects the entry in Links().Links(), so the two lists must stay in step. With no match the
    // test is marked as failed and goes on with index 0.
    size_t ReferenceTo(uint32_t Number) const
    {
        const std::vector<TReference>& References = Form->Navigation().References();
        for (size_t I = 0; I < References.size(); ++I)
            if (References[I].Target.Series == TDocumentSeries::dsRfc && References[I].Target.Number == Number &&
                !References[I].Target.Section.empty())
                return I;
        ADD_FAILURE() << "no reference to RFC " << Number;
        return 0;
    }

    // The first reference of the open document to RFC Number (with or without a section).
    size_t LinkTo(uint32_t Number) const
    {
        const std::vector<TReference>& References = Form->Navigation().References();
        for (size_t I = 0; I < References.size(); ++I)
            if (References[I].Target.Series == TDocumentSeries::dsRfc && References[I].Target.Number == Number)
                return I;
        ADD_FAILURE() << "no reference to RFC " << Number;
        return 0;
    }

    // Gives a point inside a link, in viewport coordinates, for a mouse click. Start + 1 puts the
    // cursor behind the link's first character and the 2 pixels lead into the second, so the click
    // does not land on the link's edge. The link must be scrolled into view first, or the point
    // lies outside the viewport.
    QPoint PointOf(size_t Index) const
    {
        QTextCursor Cursor(View().document());
        Cursor.setPosition(Form->Navigation().Links().Links()[Index].Start + 1);
        const QRect Rect = View().cursorRect(Cursor);
        return QPoint(Rect.left() + 2, Rect.center().y());
    }

    fs::path Dir;
};

TEST_F(DocumentTabsTest, OneDocumentHidesTheBarAndALinkOpensInANewTab)
{
    Form->LoadDocument(File("rfc9110.txt"));
    EXPECT_EQ(Tabs().Count(), 1);
    EXPECT_FALSE(Tabs().Bar()->isVisible());
    EXPECT_EQ(Tabs().Caption(0), QStringLiteral("RFC 9110"));

    const size_t Link = ReferenceTo(9112);
    // Brings the link into view for PointOf; the line then at the top is the place the first tab
    // must come back to.
    View().ScrollRangeToTop(Form->Navigation().Links().Links()[Link]);
    const int Top = View().FirstVisibleLine();
    QTest::mouseClick(View().viewport(), Qt::MiddleButton, Qt::NoModifier, PointOf(Link));
    // The tab need not be there when the click returns, so the count is polled for up to 5000 ms
    // while events are handled.
    QTRY_COMPARE_WITH_TIMEOUT(Tabs().Count(), 2, 5000);
    EXPECT_TRUE(Tabs().Bar()->isVisible());
    EXPECT_EQ(Tabs().Current(), 1);
    EXPECT_EQ(Tabs().Bar()->tabText(1), QStringLiteral("RFC 9112"));
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc9112.txt"));

    // Back to the first tab: its document at its place.
    QTest::keyClick(Form.get(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(Tabs().Current(), 0);
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc9110.txt"));
    EXPECT_EQ(View().FirstVisibleLine(), Top);
    // Ctrl+Click opens a third; the context menu offers the same.
    QTest::mouseClick(View().viewport(), Qt::LeftButton, Qt::ControlModifier, PointOf(Link));
    QTRY_COMPARE_WITH_TIMEOUT(Tabs().Count(), 3, 5000);
    // A new tab goes right after the current one: opened from tab 0 it becomes 1, and the tab of
    // the first click moves on to 2.
    EXPECT_EQ(Tabs().Current(), 1);
    Tabs().Switch(0);
    // The menu is built but not run, so no modal loop starts; the test owns it and deletes it.
    std::unique_ptr<QMenu> Menu(Form->Navigation().Links().CreateContextMenu(PointOf(Link)));
    QAction* NewTab = Menu->findChild<QAction*>(QStringLiteral("OpenLinkInNewTab"));
    ASSERT_NE(NewTab, nullptr);
    EXPECT_TRUE(NewTab->isEnabled());
    EXPECT_TRUE(Messages.empty());
}

// The three ways of asking for a new tab on a link.
enum class TNewTabWay { ntMiddleClick, ntControlClick, ntContextMenu };

// Tries the three ways one after another in the same window. Each must therefore leave tabs,
// document, place and history untouched, or the next round starts from a wrong state.
TEST_F(DocumentTabsTest, ALinkToAnRfcThatIsNotHereOffersItsDownloadAndMakesNoTab)
{
    Form->LoadDocument(File("rfc9110.txt"));
    // A second tab, left at once, shows that the failed opening does not cost another tab its kept
    // document either.
    Tabs().OpenFileInNewTab(File("rfc9112.txt"));
    Tabs().Switch(0);
    const size_t Link = LinkTo(7231); // rfc7231.txt is in neither folder
    View().ScrollRangeToTop(View().LineRange(7000));
    View().ScrollRangeToTop(Form->Navigation().Links().Links()[Link]);
    const int Top = View().FirstVisibleLine();
    const QTextDocument* Shown = View().document();
    for (const TNewTabWay Way : {TNewTabWay::ntMiddleClick, TNewTabWay::ntControlClick, TNewTabWay::ntContextMenu}) {
        SCOPED_TRACE(static_cast<int>(Way));
        // Empties the status line, so that the wait below ends on this round's message and not on
        // the one left by the round before.
        Form->ShowStatusMessage(QString());
        if (Way == TNewTabWay::ntMiddleClick) {
            QTest::mouseClick(View().viewport(), Qt::MiddleButton, Qt::NoModifier, PointOf(Link));
        } else if (Way == TNewTabWay::ntControlClick) {
            QTest::mouseClick(View().viewport(), Qt::LeftButton, Qt::ControlModifier, PointOf(Link));
        } else {
            std::unique_ptr<QMenu> Menu(Form->Navigation().Links().CreateContextMenu(PointOf(Link)));
            QAction* NewTab = Menu->findChild<QAction*>(QStringLiteral("OpenLinkInNewTab"));
            ASSERT_NE(NewTab, nullptr);
            NewTab->trigger();
        }
        // The offer of the same link followed in place, and the tab it came from as it was.
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Form->StatusMessage().isEmpty(); }, 5000));
        EXPECT_EQ(Form->StatusMessage(), QStringLiteral("rfc7231.txt is not here"));
        EXPECT_TRUE(Form->StatusLinkLabel()->isVisibleTo(Form.get()));
        EXPECT_TRUE(Form->StatusLinkLabel()->text().contains(QStringLiteral(">Download</a>")));
        // The list of tabs and the bar are counted separately: a tab added to one and taken back
        // from the other alone would show here.
        EXPECT_EQ(Tabs().Count(), 2);
        EXPECT_EQ(Tabs().Bar()->count(), 2);
        EXPECT_EQ(Tabs().Current(), 0);
        EXPECT_EQ(Tabs().Path(0), File("rfc9110.txt"));
        EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc9110.txt"));
        EXPECT_EQ(View().document(), Shown);
        EXPECT_EQ(View().FirstVisibleLine(), Top);
        EXPECT_TRUE(Tabs().KeepsDocument(1));
        EXPECT_FALSE(Form->Navigation().History().CanGoBack());
    }
    EXPECT_TRUE(Messages.empty());
}

TEST_F(DocumentTabsTest, ATargetWhoseFileWentBeforeItsTabOpenedLeavesTheTabBeforeAsItWas)
{
    Form->LoadDocument(File("rfc9110.txt"));
    View().ScrollRangeToTop(View().LineRange(700));
    const QTextDocument* Shown = View().document();
    // As when the file was found for the new tab and went before it opened.
    TReferenceTarget Target;
    // The target is made by hand and given straight to OpenInNewTab, so no click and no link of
    // the document take part.
    Target.Series = TDocumentSeries::dsRfc;
    Target.Number = 7231;
    Tabs().OpenInNewTab(Target);
    EXPECT_EQ(Tabs().Count(), 1);
    EXPECT_EQ(Tabs().Bar()->count(), 1);
    EXPECT_EQ(Tabs().Current(), 0);
    EXPECT_FALSE(Tabs().Bar()->isVisible());
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc9110.txt"));
    EXPECT_EQ(View().document(), Shown);
    EXPECT_EQ(View().FirstVisibleLine(), 699);
    EXPECT_FALSE(Form->Navigation().History().CanGoBack());
    EXPECT_EQ(Form->StatusMessage(), QStringLiteral("rfc7231.txt is not here"));
    EXPECT_TRUE(Form->StatusLinkLabel()->isVisibleTo(Form.get()));
    EXPECT_TRUE(Messages.empty());
}

// Follows two links from the same tab, one to another RFC and one to a section of the document
// itself. In both cases the new tab can go back, although nothing was shown in it before.
TEST_F(DocumentTabsTest, TheTabLeftForALinkToAnotherRfcKeepsItsDocument)
{
    Form->LoadDocument(File("rfc9110.txt"));
    const size_t Link = ReferenceTo(9112);
    View().ScrollRangeToTop(Form->Navigation().Links().Links()[Link]);
    const int Top = View().FirstVisibleLine();
    const QTextDocument* Shown = View().document();
    QTest::mouseClick(View().viewport(), Qt::MiddleButton, Qt::NoModifier, PointOf(Link));
    // An assertion, as the steps below use the second tab and make no sense without it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Tabs().Count() == 2; }, 5000));
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc9112.txt"));
    EXPECT_TRUE(Tabs().KeepsDocument(0));
    // Back in the new tab leads to the place the link was followed from.
    EXPECT_TRUE(Form->Navigation().History().CanGoBack());

    Tabs().Switch(0);
    // The same pointer proves that the document was put back and not built again from the file.
    EXPECT_EQ(View().document(), Shown);
    EXPECT_EQ(View().FirstVisibleLine(), Top);
    EXPECT_TRUE(Tabs().KeepsDocument(1));

    // A link to a section of the document shows it in a new tab at that section.
    const std::vector<TReference>& References = Form->Navigation().References();
    // Picks a reference to the open document itself (dsThis) by its section; its distance from the
    // list's start is the index of its link.
    const auto Own = std::find_if(References.begin(), References.end(), [](const TReference& Reference) {
        return Reference.Target.Series == TDocumentSeries::dsThis && Reference.Target.Section == "15.5.5";
    });
    ASSERT_NE(Own, References.end());
    const size_t OwnLink = static_cast<size_t>(Own - References.begin());
    View().ScrollRangeToTop(Form->Navigation().Links().Links()[OwnLink]);
    QTest::mouseClick(View().viewport(), Qt::MiddleButton, Qt::NoModifier, PointOf(OwnLink));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Tabs().Count() == 3; }, 5000));
    // The new tab stands between the one it came from and rfc9112, now tab 2. Tabs 0 and 1 both
    // hold rfc9110.txt: following a link does not switch to a tab that has the file already.
    EXPECT_EQ(Tabs().Current(), 1);
    EXPECT_EQ(Tabs().Path(1), File("rfc9110.txt"));
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc9110.txt"));
    // Searched backwards from the document's last position, so that the heading in the body is
    // found before the same title in the table of contents.
    const int Heading = View().document()->find(QStringLiteral("15.5.5.  404 Not Found"), View().document()->characterCount() - 1,
                                                QTextDocument::FindBackward).blockNumber();
    EXPECT_LE(View().FirstVisibleLine(), Heading);
    EXPECT_GT(View().FirstVisibleLine(), Heading - 10);
    EXPECT_TRUE(Form->Navigation().History().CanGoBack());
    EXPECT_TRUE(Messages.empty());
}

// Gives two tabs different places, histories and search texts, then switches both ways to see that
// neither takes over the other's.
TEST_F(DocumentTabsTest, EachTabKeepsItsPlaceHistoryAndFindText)
{
    Form->LoadDocument(File("rfc791.txt"));
    // LoadDocument stays in the current tab, so this replaces rfc791 there and leaves one step in
    // the tab's history.
    Form->LoadDocument(File("rfc9110.txt")); // rfc791 is behind, for Back
    View().ScrollRangeToTop(View().LineRange(400));
    Form->FindDialog()->SetFindText(QStringLiteral("semantics"));
    Tabs().OpenFileInNewTab(File("rfc9112.txt"));
    // A tab opened for a file starts with an empty history, unlike one opened from a link, which
    // can go back.
    EXPECT_FALSE(Form->Navigation().History().CanGoBack());
    View().ScrollRangeToTop(View().LineRange(200));
    Form->FindDialog()->SetFindText(QStringLiteral("chunked"));

    // The current tab is the last of the two, so Ctrl+Tab goes round to the first.
    QTest::keyClick(Form.get(), Qt::Key_Tab, Qt::ControlModifier);
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc9110.txt"));
    EXPECT_EQ(View().FirstVisibleLine(), 399);
    EXPECT_EQ(Form->FindDialog()->FindText(), QStringLiteral("semantics"));
    ASSERT_TRUE(Form->Navigation().History().CanGoBack());
    // Still the one step from loading the second file: switching tabs adds none.
    EXPECT_EQ(Form->Navigation().History().BackCount(), 1u);
    EXPECT_TRUE(Form->Navigation().GoBack()->isEnabled());

    QTest::keyClick(Form.get(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc9112.txt"));
    EXPECT_EQ(View().FirstVisibleLine(), 199);
    EXPECT_EQ(Form->FindDialog()->FindText(), QStringLiteral("chunked"));
    EXPECT_FALSE(Form->Navigation().GoBack()->isEnabled());

    // Moving a tab keeps which document each is.
    Tabs().Bar()->moveTab(1, 0);
    EXPECT_EQ(Tabs().Path(0), File("rfc9112.txt"));
    EXPECT_EQ(Tabs().Path(1), File("rfc9110.txt"));
    EXPECT_EQ(Tabs().Current(), 0);
    EXPECT_TRUE(Messages.empty());
}

// The weight of the text at the start of the first line that starts with Start and has no dot leaders.
int HeadingWeight(const QTextDocument& Document, const QString& Start)
{
    // Contents lines carry dot leaders, so skipping lines with "..." leads past the entry there to
    // the heading itself. If no line fits, the test fails and 0 is returned, which is not
    // QFont::Bold.
    for (QTextBlock Block = Document.firstBlock(); Block.isValid(); Block = Block.next())
        if (Block.text().startsWith(Start) && !Block.text().contains(QStringLiteral("..."))) {
            QTextCursor Cursor(Block);
            Cursor.movePosition(QTextCursor::NextCharacter); // the format of the line's first character
            return Cursor.charFormat().fontWeight();
        }
    ADD_FAILURE() << "no line starts with " << Start.toStdString();
    return 0;
}

// KeepsDocument tells whether a tab that was left still holds its built document; for the tab
// being shown it is false, as the view has the document. The test follows one document out of the
// view and back, then changes a file to force a new load.
TEST_F(DocumentTabsTest, ATabLeftKeepsItsDocumentUntilItsFileChanges)
{
    Form->LoadDocument(File("rfc9110.txt"));
    Tabs().OpenFileInNewTab(File("rfc9112.txt"));
    EXPECT_TRUE(Tabs().KeepsDocument(0));
    View().ScrollRangeToTop(View().LineRange(300));
    const QTextDocument* Shown = View().document();
    // Counted before leaving, to be compared after the return: the links must come back with the
    // document.
    const size_t Links = Form->Navigation().Links().Links().size();
    ASSERT_GT(Links, 0u);

    QTest::keyClick(Form.get(), Qt::Key_PageUp, Qt::ControlModifier);
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc9110.txt"));
    EXPECT_TRUE(Tabs().KeepsDocument(1));
    EXPECT_FALSE(Tabs().KeepsDocument(0));
    EXPECT_NE(View().document(), Shown);

    // Back: the same document, its headings still bold, its links and place back.
    QTest::keyClick(Form.get(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(View().document(), Shown);
    EXPECT_TRUE(Tabs().KeepsDocument(0));
    EXPECT_FALSE(Tabs().KeepsDocument(1));
    EXPECT_EQ(View().FirstVisibleLine(), 299);
    // The form's lines must change along with the view, or the text shown and the lines behind it
    // would belong to different files.
    EXPECT_TRUE(View().toPlainText().startsWith(ToQString(Form->Lines()[0])));
    EXPECT_EQ(Form->Navigation().Links().Links().size(), Links);
    EXPECT_EQ(HeadingWeight(*View().document(), QStringLiteral("2.  Message")), QFont::Bold);

    // Another document loaded into a kept one is built and formatted as ever.
    Form->LoadDocument(File("rfc791.txt"));
    EXPECT_EQ(HeadingWeight(*View().document(), QStringLiteral("1.1.  Motivation")), QFont::Bold);

    // A file changed on disk while its tab was left is read again.
    QTest::keyClick(Form.get(), Qt::Key_PageUp, Qt::ControlModifier);
    ASSERT_EQ(Form->windowTitle(), QStringLiteral("rfc9110.txt"));
    {
        // The block closes the stream, so the added line is on disk before the tab is shown again.
        // Appending keeps the old text, so the heading checked below is still there.
        std::ofstream Out(File("rfc791.txt"), std::ios::app | std::ios::binary);
        Out << "\r\nA line added while the tab was left\r\n";
    }
    QTest::keyClick(Form.get(), Qt::Key_PageDown, Qt::ControlModifier);
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc791.txt"));
    EXPECT_TRUE(View().toPlainText().contains(QStringLiteral("A line added while the tab was left")));
    EXPECT_EQ(HeadingWeight(*View().document(), QStringLiteral("1.1.  Motivation")), QFont::Bold);
    EXPECT_TRUE(Messages.empty());
}

// Unlike an RFC target that is not here, which ends in a status message, a file path that cannot
// be opened throws to the caller. The tab, its document and its place must be as before by then.
TEST_F(DocumentTabsTest, AFileThatCannotBeOpenedInANewTabLeavesTheTabBeforeAsItWas)
{
    Form->LoadDocument(File("rfc9110.txt"));
    View().ScrollRangeToTop(View().LineRange(500));
    const QTextDocument* Shown = View().document();
    EXPECT_ANY_THROW(Tabs().OpenFileInNewTab(File("rfc9999.txt")));
    EXPECT_EQ(Tabs().Count(), 1);
    EXPECT_EQ(Tabs().Current(), 0);
    EXPECT_EQ(View().document(), Shown);
    EXPECT_EQ(View().FirstVisibleLine(), 499);
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc9110.txt"));
    // The old lines must survive the failed load, not just the document in the view.
    EXPECT_FALSE(Form->Lines().IsEmpty());
}

TEST_F(DocumentTabsTest, ClosingTabsAndTheLastLeavesTheWindowEmpty)
{
    Form->LoadDocument(File("rfc791.txt"));
    Tabs().OpenFileInNewTab(File("rfc9112.txt"));
    ASSERT_EQ(Tabs().Count(), 2);
    // Closes the current tab, 1, so the one before it is shown; with a single tab left the bar
    // hides again.
    QTest::keyClick(Form.get(), Qt::Key_W, Qt::ControlModifier);
    EXPECT_EQ(Tabs().Count(), 1);
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc791.txt"));
    EXPECT_FALSE(Tabs().Bar()->isVisible());
    QTest::keyClick(Form.get(), Qt::Key_W, Qt::ControlModifier);
    // Closing the last tab does not close the window: it stays open with its plain title and
    // neither lines nor text.
    EXPECT_EQ(Tabs().Count(), 0);
    EXPECT_TRUE(Form->isVisible());
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Lextant"));
    EXPECT_TRUE(Form->Lines().IsEmpty());
    EXPECT_TRUE(View().toPlainText().isEmpty());
    // A document opened then is the first tab again.
    Form->LoadDocument(File("rfc9110.txt"));
    EXPECT_EQ(Tabs().Count(), 1);
    EXPECT_TRUE(Messages.empty());
}

// Stores three tabs with 1 as the current one, removes the file of tab 2 and starts again. The two
// others must come back in order, each at its own place.
TEST_F(DocumentTabsTest, TheTabsComeBackAtTheNextStartAndAGoneFileIsLeftOut)
{
    Form->LoadDocument(File("rfc9110.txt"));
    View().ScrollRangeToTop(View().LineRange(301));
    Tabs().OpenFileInNewTab(File("rfc9112.txt"));
    Tabs().OpenFileInNewTab(File("rfc791.txt"));
    Tabs().Switch(1);
    View().ScrollRangeToTop(View().LineRange(51));
    // The window goes first and the file after it, so the stored list still names rfc791.txt and
    // the next start has to deal with it.
    Form.reset();
    fs::remove(Dir / "rfc791.txt");

    Form = Start();
    ASSERT_TRUE(Form->Tabs().RestoreStored());
    EXPECT_EQ(Tabs().Count(), 2);
    EXPECT_EQ(Tabs().Current(), 1);
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc9112.txt"));
    EXPECT_EQ(View().FirstVisibleLine(), 50);
    EXPECT_EQ(Form->StatusMessage(),
              QStringLiteral("The tab of \"%1\" is left out: the file is gone").arg(QString::fromStdString(File("rfc791.txt"))));
    Tabs().Switch(0);
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc9110.txt"));
    EXPECT_EQ(View().FirstVisibleLine(), 300);

    // Off in the configuration: nothing comes back.
    Form->Config().ConfigRoot()->SetAttribute("RestoreTabs", "false");
    Form.reset();
    Form = Start();
    EXPECT_FALSE(Form->Tabs().RestoreStored());
    EXPECT_EQ(Tabs().Count(), 0);
}

// A file named when the viewer starts beside restored tabs: a tab that holds
// it (under any spelling or link) becomes current; another file gets its own.
TEST_F(DocumentTabsTest, AFileShownAgainSwitchesToTheTabThatHoldsIt)
{
    Form->LoadDocument(File("rfc9110.txt"));
    Tabs().OpenFileInNewTab(File("rfc9112.txt"));
    fs::create_symlink(Dir / "rfc9110.txt", Dir / "http-semantics.txt");
    // Three names of one file: the plain path, the same with a "." part, and a symbolic link.
    // Comparing the strings would match just the first.
    for (const std::string& Spelling :
         {File("rfc9110.txt"), (Dir / "." / "rfc9110.txt").string(), File("http-semantics.txt")}) {
        SCOPED_TRACE(Spelling);
        // Leaves the wanted tab before each round; otherwise tab 0 would be current already and
        // the check would prove nothing.
        Tabs().Switch(1);
        Tabs().ShowFile(Spelling);
        EXPECT_EQ(Tabs().Count(), 2);
        EXPECT_EQ(Tabs().Current(), 0);
        EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc9110.txt"));
    }
    Tabs().ShowFile(File("rfc791.txt")); // after the current tab
    EXPECT_EQ(Tabs().Count(), 3);
    EXPECT_EQ(Tabs().Current(), 1);
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc791.txt"));
    EXPECT_TRUE(Messages.empty());
}

// Puts a word where the stored number of the current tab belongs. The tabs must still come back,
// with the first one shown and the user told about the value.
TEST_F(DocumentTabsTest, AStoredCurrentTabThatIsNoNumberShowsTheFirstAndIsTold)
{
    Form->LoadDocument(File("rfc9110.txt"));
    Tabs().OpenFileInNewTab(File("rfc9112.txt"));
    // Destroying the window writes the configuration, so the file can be read and changed from
    // here on.
    Form.reset();
    std::string Config;
    {
        std::ifstream In(ConfigPath, std::ios::binary);
        Config.assign(std::istreambuf_iterator<char>(In), {});
    }
    const size_t At = Config.find("currentTab=\"1\"");
    ASSERT_NE(At, std::string::npos) << Config;
    Config.replace(At, std::string("currentTab=\"1\"").size(), "currentTab=\"second\"");
    // The unnamed stream is closed at the end of this statement, so the changed text is complete
    // before Start reads it.
    std::ofstream(ConfigPath, std::ios::binary | std::ios::trunc) << Config;

    Form = Start();
    // Starting alone reports nothing: the bad value is told when RestoreStored reads it.
    EXPECT_TRUE(Messages.empty());
    ASSERT_TRUE(Form->Tabs().RestoreStored());
    EXPECT_EQ(Tabs().Count(), 2);
    EXPECT_EQ(Tabs().Current(), 0);
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc9110.txt"));
    EXPECT_EQ(Messages, QStringList{QStringLiteral("Configuration file \"%1\": the setting \"currentTab\" has the value "
                                                   "\"second\", which is not valid; its default is used.")
                                        .arg(QString::fromStdString(ConfigPath))});
    // The others are kept, and the tab shown is written back.
    Form.reset();
    // Read after the window is gone: the bad word has been replaced by the index of the tab shown,
    // and the second tab is still in the list.
    std::ifstream In(ConfigPath, std::ios::binary);
    const std::string Written((std::istreambuf_iterator<char>(In)), {});
    EXPECT_NE(Written.find("currentTab=\"0\""), std::string::npos) << Written;
    EXPECT_NE(Written.find("rfc9112.txt"), std::string::npos) << Written;
}

// Takes the menu item through three starts: switched off with tabs open, found off and switched on
// again, then found on with the tabs of the run before.
TEST_F(DocumentTabsTest, TheViewMenuItemTurnsRestoringTheTabsOnAndOff)
{
    // Looks the item up at each call, since every restart makes a new window and a pointer kept
    // from the old one would dangle.
    const auto Item = [this] { return Form->findChild<QAction*>(QStringLiteral("ViewRestoreTabs")); };
    ASSERT_NE(Item(), nullptr);
    EXPECT_TRUE(Item()->isChecked());
    Form->LoadDocument(File("rfc9110.txt"));
    Tabs().OpenFileInNewTab(File("rfc9112.txt"));
    Item()->trigger();
    EXPECT_FALSE(Item()->isChecked());

    // Off: the next start shows the item off and brings nothing back.
    Form.reset();
    Form = Start();
    EXPECT_FALSE(Item()->isChecked());
    // Two tabs were open when the window went, yet none comes back: with the item off
    // RestoreStored returns false and opens nothing.
    EXPECT_FALSE(Form->Tabs().RestoreStored());
    EXPECT_EQ(Tabs().Count(), 0);

    // On again: the tabs of that run come back at the one after.
    Item()->trigger();
    EXPECT_TRUE(Item()->isChecked());
    Form->LoadDocument(File("rfc791.txt"));
    Tabs().OpenFileInNewTab(File("rfc9112.txt"));
    Form.reset();
    Form = Start();
    EXPECT_TRUE(Item()->isChecked());
    ASSERT_TRUE(Form->Tabs().RestoreStored());
    ASSERT_EQ(Tabs().Count(), 2);
    // These are the tabs of the second run; rfc9110.txt from the first must not turn up again.
    EXPECT_EQ(Tabs().Path(0), File("rfc791.txt"));
    EXPECT_EQ(Tabs().Path(1), File("rfc9112.txt"));
    EXPECT_TRUE(Messages.empty());
}

} // namespace
