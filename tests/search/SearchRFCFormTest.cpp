// The Search RFCs window in the real main window, offscreen: rows arrive
// while the search runs, a hit opens at its place, Stop and closing cancel,
// the directory and the placement are kept in the configuration.
#include <QAction>
#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <string>

#include "app/DocumentTabs.h"
#include "app/FindDialogs.h"
#include "app/MainForms.h"
#include "controls/ShellBrowse.h"
#include "controls/XRichEdits.h"
#include "search/SearchRFCForms.h"
#include "selection/RFCDirCatalogue.h"
#include "settings/MainFormConfigs.h"
#include "settings/Settings.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Drives the Search RFCs window through the real main window and checks what the user would see:
// rows, count text, progress bar, buttons and the document opened by a hit. Most tests fill a
// temporary folder, open the window with OpenForm, start a search and spin the event loop with
// QTest::qWaitFor until IsSearching() turns false, since rows reach the model through that loop.
// Only then are the model and labels compared. The main window, its configuration and the
// temporary folder are new for each test, while the RFC directory catalogue is shared and so is
// reset around each one.
class SearchRFCFormTest : public testing::Test {
protected:
    // A fatal failure here makes GoogleTest skip the test body, so the tests can count on a main
    // window that is shown and exposed.
    void SetUp() override
    {
        // The reset comes before the main window is built, so nothing a former test left in the
        // catalogue can reach the new window.
        ResetRFCDirCatalogue();
        Main = std::make_unique<TMainForm>();
        // Messages are collected instead of shown, so a test can assert that opening a hit raised
        // none.
        Main->ShowMessage = [this](QWidget*, const QString& Text) { Messages.push_back(Text); };
        Main->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Main.get()));
    }
    void TearDown() override
    {
        // The window has to go here and not with the fixture's members: those are destroyed in
        // reverse order, Dir and Messages before Main, so the window would outlive both its folder
        // and the vector its message handler writes to.
        Main.reset();
        ResetRFCDirCatalogue();
    }

    // Opens the window through its menu command, with Directory in its field.
    TSearchRFCForm& OpenForm(const std::string& Directory)
    {
        // The command runs first and the field is set after it, because opening the window can
        // fill the field from the configuration.
        Main->EditSearchRFCs()->trigger();
        TSearchRFCForm* Form = Main->SearchRFCForm();
        EXPECT_NE(Form, nullptr);
        Form->RFCDirEdit->setText(QString::fromStdString(Directory));
        return *Form;
    }

    // Copies the fixture folder into Dir (so the title cache is written there).
    void CopyFixtures() const
    {
        // fs::copy_file throws when the target exists, so this can run only once per folder.
        for (const char* Name : {"paged.txt", "utf8.txt", "plain.txt"})
            fs::copy_file(fs::path(LEXTANT_TEST_DATA) / "search" / Name, Dir / Name);
    }

    // Fills Dir with Count small files that each hold "needle".
    void WriteManyFiles(int Count) const
    {
        // Two of the three lines hold the word, so a search for "needle" gives 2 * Count hits:
        // 1500 files make 3000 rows.
        for (int I = 0; I < Count; ++I)
            Dir.Write("f" + std::to_string(I) + ".txt", "a line\nthe needle here\nand the needle again\n");
    }

    // Built in SetUp and released in TearDown. The message handler captures the fixture, so the
    // window must not outlive it.
    std::unique_ptr<TMainForm> Main;
    std::vector<QString> Messages;
    TTempDir Dir;
};

// The command must open a window that is not modal, so that the document stays usable beside the
// result list.
TEST_F(SearchRFCFormTest, MenuItemOpensTheWindow)
{
    QAction* Item = Main->EditSearchRFCs();
    ASSERT_NE(Item, nullptr);
    EXPECT_EQ(Item->text(), QStringLiteral("Search &RFCs..."));
    EXPECT_EQ(Item->shortcut(), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_F));
    Item->trigger();
    ASSERT_NE(Main->SearchRFCForm(), nullptr);
    EXPECT_TRUE(Main->SearchRFCForm()->isVisible());
    EXPECT_FALSE(Main->SearchRFCForm()->isModal());
    EXPECT_EQ(Main->SearchRFCForm()->windowTitle(), QStringLiteral("Search RFCs"));
}

// Uses enough files for the results to come in more than one batch, and counts the insertions made
// before the progress bar is full.
TEST_F(SearchRFCFormTest, RowsArriveWhileTheSearchRuns)
{
    WriteManyFiles(1500);
    TSearchRFCForm& Form = OpenForm(Dir.Path());
    int Insertions = 0;
    int InsertionsWhileRunning = 0;
    QObject::connect(&Form.Model(), &QAbstractItemModel::rowsInserted, [&] {
        ++Insertions;
        // IsSearching() alone would also count rows that come in when the bar already stands at
        // its maximum. The second condition keeps only those that truly precede the end.
        if (Form.IsSearching() && Form.SearchProgressBar->value() < Form.SearchProgressBar->maximum())
            ++InsertionsWhileRunning;
    });
    Form.SearchTextEdit->setText(QStringLiteral("NEEDLE"));
    QTest::mouseClick(Form.SearchButton, Qt::LeftButton);
    // Still true however quickly the files are read, because the window takes in results only when
    // the event loop runs, and that starts with the wait below.
    EXPECT_TRUE(Form.IsSearching());
    EXPECT_FALSE(Form.SearchButton->isEnabled());
    EXPECT_TRUE(Form.StopButton->isEnabled());
    // The wait handles events while it polls, which is what delivers the rows. A plain sleep would
    // leave the search running for the window until the timeout.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Form.IsSearching(); }, 20000));
    EXPECT_GT(Insertions, 1);
    EXPECT_GT(InsertionsWhileRunning, 0);
    EXPECT_EQ(Form.Model().rowCount(), 3000);
    EXPECT_EQ(Form.SearchProgressBar->value(), 1500);
    EXPECT_EQ(Form.SearchProgressBar->maximum(), 1500);
    EXPECT_EQ(Form.CountLabel->text(), QStringLiteral("3000 hits in 1500 files"));
    EXPECT_TRUE(Form.SearchButton->isEnabled());
    EXPECT_FALSE(Form.StopButton->isEnabled());
}

// The bar's text counts the files of the search: none before one and for a
// folder without RFC files (not "0 of 1"), all of them at the end.
TEST_F(SearchRFCFormTest, ProgressTextCountsTheFilesSearched)
{
    TSearchRFCForm& Form = OpenForm(Dir.Path());
    EXPECT_EQ(Form.SearchProgressBar->text(), QStringLiteral("0 of 0 files"));
    Form.SearchTextEdit->setText(QStringLiteral("needle"));
    Form.StartSearch();
    // With no file to search, the search is over when StartSearch returns, so no wait is needed
    // here.
    EXPECT_FALSE(Form.IsSearching());
    EXPECT_EQ(Form.SearchProgressBar->text(), QStringLiteral("0 of 0 files"));
    EXPECT_EQ(Form.CountLabel->text(), QStringLiteral("0 hits in 0 files"));

    WriteManyFiles(3);
    ResetRFCDirCatalogue();
    Form.StartSearch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Form.IsSearching(); }, 10000));
    EXPECT_EQ(Form.SearchProgressBar->text(), QStringLiteral("3 of 3 files"));
}

// The count reads as English for one hit and one file too.
TEST_F(SearchRFCFormTest, TheCountSaysOneHitAndOneFile)
{
    Dir.Write("a.txt", "one x\n");
    Dir.Write("b.txt", "two y\ntwo y\n");
    TSearchRFCForm& Form = OpenForm(Dir.Path());
    // All cases run in the same window, so each also checks that a new search replaces the rows
    // and count of the one before. For "o", the single line of a.txt and both lines of b.txt
    // match, which gives 3 hits in 2 files.
    const struct {
        const char* Text;
        const char* Count;
    } Cases[] = {
        {"zzz", "0 hits in 0 files"},
        {"one", "1 hit in 1 file"},
        {"two", "2 hits in 1 file"},
        {"o", "3 hits in 2 files"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        Form.SearchTextEdit->setText(QString::fromUtf8(Case.Text));
        Form.StartSearch();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !Form.IsSearching(); }, 10000));
        EXPECT_EQ(Form.CountLabel->text(), QString::fromUtf8(Case.Count));
    }
}

// A file that came into the folder after the first search (a downloaded RFC)
// is searched by the next one, and one that went is not.
TEST_F(SearchRFCFormTest, EachSearchTakesTheFolderAsItIsNow)
{
    WriteManyFiles(2);
    TSearchRFCForm& Form = OpenForm(Dir.Path());
    Form.SearchTextEdit->setText(QStringLiteral("needle"));
    Form.StartSearch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Form.IsSearching(); }, 10000));
    EXPECT_EQ(Form.SearchProgressBar->text(), QStringLiteral("2 of 2 files"));

    // The catalogue is deliberately not reset after this write: the search itself has to notice
    // the new file. The two older files give 2 hits each and this one gives 1, so 5 in 3 files.
    Dir.Write("rfc9112.txt", "Downloaded since\nthe needle\n");
    Form.StartSearch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Form.IsSearching(); }, 10000));
    EXPECT_EQ(Form.SearchProgressBar->text(), QStringLiteral("3 of 3 files"));
    EXPECT_EQ(Form.CountLabel->text(), QStringLiteral("5 hits in 3 files"));

    // Takes away 2 of the 5 hits, which leaves 2 from f1.txt and 1 from rfc9112.txt.
    fs::remove(Dir / "f0.txt");
    Form.StartSearch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Form.IsSearching(); }, 10000));
    EXPECT_EQ(Form.CountLabel->text(), QStringLiteral("3 hits in 2 files"));
}

// Checks the columns of a row: 0 is the file name, 1 the title, 2 the line number and 3 the line's
// text with its leading spaces kept.
TEST_F(SearchRFCFormTest, RowsShowFileTitleLineAndTheHit)
{
    CopyFixtures();
    TSearchRFCForm& Form = OpenForm(Dir.Path());
    Form.SearchTextEdit->setText(QStringLiteral("Widget"));
    Form.MatchCaseCheckBox->setChecked(true);
    Form.StartSearch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Form.IsSearching(); }, 10000));
    // Fatal on purpose, as the checks below read rows 0 and 1.
    ASSERT_EQ(Form.Model().rowCount(), 2);
    const TSearchHitListModel& Model = Form.Model();
    EXPECT_EQ(Model.index(0, 0).data().toString(), QStringLiteral("paged.txt"));
    // The title line below the header, not the header's first line.
    EXPECT_EQ(Model.index(0, 1).data().toString(), QStringLiteral("Paged Widget Protocol"));
    EXPECT_EQ(Model.index(0, 2).data().toInt(), 4);
    EXPECT_EQ(Model.index(0, 3).data().toString(), QStringLiteral("                        Paged Widget Protocol"));
    // The point is used as a pair, x for the start of the hit and y for its length. Here 24
    // leading spaces and the 6 characters of "Paged " put the start at 30, and "Widget" is 6 long.
    EXPECT_EQ(Model.index(0, 3).data(TSearchHitListModel::CHitRangeRole).toPoint(), QPoint(30, 6));
    EXPECT_EQ(Model.index(1, 2).data().toInt(), 8);
    EXPECT_EQ(Form.CountLabel->text(), QStringLiteral("2 hits in 1 file"));
}

// With the folder's RFC index a file's title is its entry's; the index
// itself is not searched.
TEST_F(SearchRFCFormTest, TitlesComeFromTheIndexAndTheIndexIsNotSearched)
{
    CopyFixtures();
    fs::copy_file(fs::path(LEXTANT_SAMPLE_RFCS) / "rfc791.txt", Dir / "rfc791.txt");
    fs::copy_file(fs::path(LEXTANT_SAMPLE_RFCS) / "rfc1149.txt", Dir / "rfc1149.txt");
    fs::copy_file(fs::path(LEXTANT_TEST_DATA) / "rfcindex" / "rfc-index.txt", Dir / "rfc-index.txt");
    // The appended line makes sure that the index would give a hit if it were searched. The
    // temporary stream is closed at the end of the statement, so the text is in the file before
    // the search starts.
    std::ofstream(Dir / "rfc-index.txt", std::ios::app) << "\nA line of the index on datagrams.\n";
    TSearchRFCForm& Form = OpenForm(Dir.Path());
    // A line of the index holds the word too.
    Form.SearchTextEdit->setText(QStringLiteral("datagram"));
    Form.StartSearch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Form.IsSearching(); }, 10000));
    // Three fixtures and two RFCs make five. The index is the sixth file in the folder and must
    // not be counted.
    EXPECT_EQ(Form.SearchProgressBar->text(), QStringLiteral("5 of 5 files"));
    // Keyed by file name, so a file with several hits gives one entry and the order in which rows
    // came does not matter. Comparing the whole map also proves that no other file, the index
    // among them, has a row.
    std::map<QString, QString> Titles;
    for (int Row = 0; Row < Form.Model().rowCount(); ++Row)
        Titles[Form.Model().index(Row, 0).data().toString()] = Form.Model().index(Row, 1).data().toString();
    // RFC 1149 has no entry in the index: its title line stands in.
    EXPECT_EQ(Titles, (std::map<QString, QString>{
                          {QStringLiteral("rfc791.txt"), QStringLiteral("Internet Protocol")},
                          {QStringLiteral("rfc1149.txt"),
                           QStringLiteral("A Standard for the Transmission of IP Datagrams on Avian Carriers")}}));
}

// Follows a hit from the result list into the document, then on to the next hit with the main
// window's own Find Next.
TEST_F(SearchRFCFormTest, EnterOpensTheDocumentAtTheHitAndFindGoesOn)
{
    CopyFixtures();
    TSearchRFCForm& Form = OpenForm(Dir.Path());
    Form.SearchTextEdit->setText(QString::fromUtf8("мир"));
    Form.StartSearch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Form.IsSearching(); }, 10000));
    ASSERT_EQ(Form.Model().rowCount(), 2);
    Form.ResultList->setFocus();
    Form.ResultList->setCurrentIndex(Form.Model().index(0, 0));
    QTest::keyClick(Form.ResultList, Qt::Key_Return);

    EXPECT_EQ(Main->windowTitle(), QStringLiteral("utf8.txt"));
    TXRichEdit* View = Main->TextRichEdit();
    const TTextRange Line = View->LineRange(5);
    // Selection offsets count characters, not bytes: the word is 3 long here, from 11 to 14,
    // although it takes 6 bytes in UTF-8. LineRange counts lines from 1.
    EXPECT_EQ(View->Selection().Start, Line.Start + 11);
    EXPECT_EQ(View->Selection().End, Line.Start + 14);
    EXPECT_EQ(View->textCursor().selectedText(), QString::fromUtf8("мир"));
    EXPECT_TRUE(View->IsSelectionInView());
    // Find Next (F3) from the hit reaches the next one in the document.
    EXPECT_EQ(Main->FindDialog()->FindText(), QString::fromUtf8("мир"));
    QAction* FindNext = Main->EditFindNext();
    ASSERT_NE(FindNext, nullptr);
    EXPECT_EQ(FindNext->shortcut(), QKeySequence(Qt::Key_F3));
    // Works without the Find dialog ever being shown, because opening the hit has already handed
    // it the search text.
    FindNext->trigger();
    EXPECT_EQ(View->Selection().Start, View->LineRange(6).Start + 21);
    EXPECT_FALSE(Main->FindDialog()->isVisible());
    EXPECT_TRUE(Messages.empty());
}

// Ctrl+Enter opens the hit in a new tab beside the document open before.
TEST_F(SearchRFCFormTest, CtrlEnterOpensTheHitInANewTab)
{
    CopyFixtures();
    // Takes the first tab, index 0, so the hit must show up as tab 1 and leave this one as it is.
    Main->LoadDocument(Dir.Path() + "/plain.txt");
    TSearchRFCForm& Form = OpenForm(Dir.Path());
    Form.SearchTextEdit->setText(QString::fromUtf8("мир"));
    Form.StartSearch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Form.IsSearching(); }, 10000));
    ASSERT_GE(Form.Model().rowCount(), 1);
    Form.ResultList->setFocus();
    Form.ResultList->setCurrentIndex(Form.Model().index(0, 0));
    QTest::keyClick(Form.ResultList, Qt::Key_Return, Qt::ControlModifier);
    EXPECT_EQ(Main->windowTitle(), QStringLiteral("utf8.txt"));
    ASSERT_EQ(Main->Tabs().Count(), 2);
    EXPECT_EQ(Main->Tabs().Current(), 1);
    EXPECT_EQ(Main->Tabs().Caption(0), QStringLiteral("plain.txt"));
    EXPECT_EQ(Main->TextRichEdit()->textCursor().selectedText(), QString::fromUtf8("мир"));
    EXPECT_TRUE(Messages.empty());
}

// A hit on a line of a megabyte is listed as an excerpt around the hit,
// marked where it is cut, and opens at its place in the whole line.
TEST_F(SearchRFCFormTest, AHitOnAHugeLineShowsAnExcerptAndOpensAtItsPlace)
{
    const std::string Before(size_t(1) << 20, 'x');
    Dir.Write("huge.txt", "\n   Huge Lines\n\n" + Before + " needle " + std::string(5000, 'y') + "\n");
    TSearchRFCForm& Form = OpenForm(Dir.Path());
    Form.SearchTextEdit->setText(QStringLiteral("needle"));
    Form.StartSearch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Form.IsSearching(); }, 20000));
    ASSERT_EQ(Form.Model().rowCount(), 1);
    const QModelIndex Text = Form.Model().index(0, 3);
    const QString Row = Text.data().toString();
    const QString Cut = QStringLiteral("\u2026");
    // The excerpt is 320 characters: 31 of x and a space before the hit, "needle", then a space
    // and 281 of y. An ellipsis at each end shows that the line goes on.
    EXPECT_EQ(Row, Cut + QString(31, QLatin1Char('x')) + QStringLiteral(" needle ") + QString(281, QLatin1Char('y')) + Cut);
    const QPoint Range = Text.data(TSearchHitListModel::CHitRangeRole).toPoint();
    // The range has to count the leading ellipsis: the hit starts at 1 + 32 = 33 in the row's
    // text, not at 32.
    EXPECT_EQ(Row.mid(Range.x(), Range.y()), QStringLiteral("needle"));

    Form.OpenRow(0);
    EXPECT_EQ(Main->windowTitle(), QStringLiteral("huge.txt"));
    TXRichEdit* View = Main->TextRichEdit();
    // The place comes from the whole line and not from the excerpt: 1048576 characters of x and
    // one space come before the hit.
    EXPECT_EQ(View->Selection().Start, View->LineRange(4).Start + static_cast<int>(Before.size()) + 1);
    EXPECT_EQ(View->textCursor().selectedText(), QStringLiteral("needle"));
}

// A file too large to be read whole (sparse: its hole is NUL bytes, no
// text) is searched in blocks: its hit is a row like any other.
TEST_F(SearchRFCFormTest, AHitInAFileBeyondAQuarterGigabyteIsARow)
{
    Dir.Write("huge.txt", "Header\n\nHuge File Title\n");
    std::filesystem::resize_file(Dir / "huge.txt", (size_t(256) << 20) + 1);
    std::ofstream(Dir / "huge.txt", std::ios::binary | std::ios::app) << "a needle here\n";
    TSearchRFCForm& Form = OpenForm(Dir.Path());
    Form.SearchTextEdit->setText(QStringLiteral("needle"));
    Form.StartSearch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Form.IsSearching(); }, 20000));
    ASSERT_EQ(Form.Model().rowCount(), 1);
    EXPECT_EQ(Form.Model().index(0, 0).data().toString(), QStringLiteral("huge.txt"));
    EXPECT_EQ(Form.Model().index(0, 1).data().toString(), QStringLiteral("Huge File Title"));
    EXPECT_EQ(Form.Model().index(0, 2).data().toString(), QStringLiteral("4"));
    const QModelIndex Text = Form.Model().index(0, 3);
    EXPECT_EQ(Text.data().toString(), QStringLiteral("a needle here"));
    // The NUL bytes before the text are not counted: the hit starts at 2, after "a ", in the row's
    // text.
    EXPECT_EQ(Text.data(TSearchHitListModel::CHitRangeRole).toPoint(), QPoint(2, 6));
}

// Opens the second row, not the first, so a double click that ignored its position would not pass
// unnoticed, and checks that the search options reach the Find dialog.
TEST_F(SearchRFCFormTest, DoubleClickOpensAndWholeWordCarriesOver)
{
    CopyFixtures();
    TSearchRFCForm& Form = OpenForm(Dir.Path());
    Form.SearchTextEdit->setText(QStringLiteral("count"));
    Form.WholeWordCheckBox->setChecked(true);
    Form.StartSearch();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Form.IsSearching(); }, 10000));
    ASSERT_EQ(Form.Model().rowCount(), 2);
    // visualRect gives viewport coordinates, so the mouse events below go to the viewport and not
    // to the list itself.
    const QRect Cell = Form.ResultList->visualRect(Form.Model().index(1, 3));
    // The single click makes this cell the pressed one. An item view takes a double click on a
    // cell that was not pressed before as a mere press.
    QTest::mouseClick(Form.ResultList->viewport(), Qt::LeftButton, {}, Cell.center());
    QTest::mouseDClick(Form.ResultList->viewport(), Qt::LeftButton, {}, Cell.center());
    EXPECT_EQ(Main->windowTitle(), QStringLiteral("paged.txt"));
    EXPECT_EQ(Main->TextRichEdit()->textCursor().selectedText(), QStringLiteral("count"));
    EXPECT_TRUE(Main->FindDialog()->WholeWord());
    // The option left off must carry over as well, or Find Next would look for something other
    // than the search did.
    EXPECT_FALSE(Main->FindDialog()->MatchCase());
}

// Stopping must take effect at once for the window, and results still on their way from the
// workers must not add rows afterwards.
TEST_F(SearchRFCFormTest, StopCancelsAndNoRowFollows)
{
    WriteManyFiles(4000);
    TSearchRFCForm& Form = OpenForm(Dir.Path());
    Form.SearchTextEdit->setText(QStringLiteral("needle"));
    Form.StartSearch();
    // Stopped before the window has taken in any result: however fast the
    // workers are, the search is still running for the window then.
    ASSERT_TRUE(Form.IsSearching());
    QTest::mouseClick(Form.StopButton, Qt::LeftButton);
    EXPECT_FALSE(Form.IsSearching());
    EXPECT_TRUE(Form.SearchButton->isEnabled());
    EXPECT_FALSE(Form.StopButton->isEnabled());
    EXPECT_TRUE(Form.CountLabel->text().endsWith(QStringLiteral(", stopped")));
    // The number itself does not matter, only that it stays the same.
    const int Rows = Form.Model().rowCount();
    // Runs the event loop for a while, so that anything the workers had already queued gets its
    // chance to arrive. Comparing at once would prove nothing.
    QTest::qWait(200);
    EXPECT_EQ(Form.Model().rowCount(), Rows);
}

// Closing must end the search just as Stop does. The form object is still there after close(), so
// its state and model can be read.
TEST_F(SearchRFCFormTest, ClosingTheWindowCancels)
{
    WriteManyFiles(4000);
    TSearchRFCForm& Form = OpenForm(Dir.Path());
    Form.SearchTextEdit->setText(QStringLiteral("needle"));
    Form.StartSearch();
    ASSERT_TRUE(Form.IsSearching());
    Form.close();
    EXPECT_FALSE(Form.IsSearching());
    const int Rows = Form.Model().rowCount();
    QTest::qWait(200);
    EXPECT_EQ(Form.Model().rowCount(), Rows);
}

// The fixtures do hold runs of spaces, such as the 24 before the title in paged.txt, so a literal
// search for this text would find rows. None may come, and no search may be left running.
TEST_F(SearchRFCFormTest, BlankTextSearchesNothing)
{
    CopyFixtures();
    TSearchRFCForm& Form = OpenForm(Dir.Path());
    Form.SearchTextEdit->setText(QStringLiteral("   "));
    Form.StartSearch();
    EXPECT_FALSE(Form.IsSearching());
    EXPECT_EQ(Form.Model().rowCount(), 0);
}

TEST_F(SearchRFCFormTest, DirectoryComesFromAndGoesToTheConfiguration)
{
    TTempDir Other;
    // Set before the window is opened, and the command is triggered directly: OpenForm would
    // overwrite the field that is checked here.
    Main->Config().ConfigRoot()->SetAttribute("RFCDirectory", Dir.Path());
    Main->EditSearchRFCs()->trigger();
    TSearchRFCForm& Form = *Main->SearchRFCForm();
    EXPECT_EQ(Form.RFCDirectory(), Dir.Path());

    // Answers the folder dialog in the test's place while the guard lives. The request must start
    // from the directory now in the field, and the answer becomes the new one.
    TFolderChooserGuard Chooser([&](const TFolderRequest& Request) -> std::optional<QString> {
        EXPECT_EQ(Request.StartFolder.toStdString(), Dir.Path());
        EXPECT_EQ(Request.Title, QStringLiteral("Select RFC Files Directory"));
        return QString::fromStdString(Other.Path());
    });
    QTest::mouseClick(Form.RFCDirButton, Qt::LeftButton);
    EXPECT_EQ(Form.RFCDirectory(), Other.Path());
    // The choice is stored by the button itself, before any search.
    EXPECT_EQ(Main->Config().ConfigRoot()->GetAttribute("RFCDirectory", ""), Other.Path());

    // A directory typed in and searched is stored too.
    Form.RFCDirEdit->setText(QString::fromStdString(Dir.Path()));
    Form.SearchTextEdit->setText(QStringLiteral("x"));
    Form.StartSearch();
    // Read before the wait below, so the directory must be stored when the search starts and not
    // when it ends.
    EXPECT_EQ(Main->Config().ConfigRoot()->GetAttribute("RFCDirectory", ""), Dir.Path());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Form.IsSearching(); }, 10000));
}

// Sizes one window, closes it, and expects a second one built on the same settings to take over
// the size.
TEST_F(SearchRFCFormTest, WindowKeepsItsPlacement)
{
    Main->EditSearchRFCs()->trigger();
    TSearchRFCForm* Form = Main->SearchRFCForm();
    Form->resize(640, 380);
    // Lets the resize events be handled before the window closes.
    QTest::qWait(20);
    Form->close();
    TSearchRFCForm Again(Main->Settings(), Main.get());
    // The size is read without showing the window, so it must be restored by the time the
    // constructor returns.
    EXPECT_EQ(Again.size(), QSize(640, 380));
}

} // namespace
