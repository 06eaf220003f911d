/*
 * Drives the Select RFC dialog with simulated keys and clicks on small temporary directories, and
 * checks its list, column widths, geometry, results and error reports. Some tests build a
 * TSelectRFCForm and work on it directly. Others call ExecuteSelectRFC, which returns only when
 * the dialog has closed, so their steps are queued beforehand with WhenDialogShown and pass what
 * they saw to local variables that are checked afterwards. The tests share process-wide state: the
 * directory catalogue, which is reset around them, and the error reporter, which must be put back
 * by whoever replaces it. A QApplication has to exist before they run.
 */
#include "selection/SelectRFCForms.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGuiApplication>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QStandardItemModel>
#include <QTest>
#include <QTimer>
#include <QTreeView>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <sys/stat.h>

#include "controls/ShellBrowse.h"
#include "platform/Exceptions.h"
#include "platform/QtText.h"
#include "selection/ListHelpers.h"
#include "selection/RFCDirCache.h"
#include "selection/RFCDirCatalogue.h"
#include "selection/WordsFilter.h"
#include "tests/support/TempDir.h"

namespace {

namespace fs = std::filesystem;

// Collects error reports instead of showing message boxes.
class TReportGuard {
public:
    // The installed reporter captures this, so the guard must stay at one address for as long as
    // it is in place. Reports is declared before FOld and is therefore already constructed when
    // the reporter is installed.
    TReportGuard()
        : FOld(SetSelectRFCErrorReporter([this](QWidget*, const QString& Message) { Reports.push_back(Message); }))
    {
    }
    // The old reporter returns before Reports is destroyed, so no report can reach a dead list.
    // Replacements made during the guard's life must be undone before it ends.
    ~TReportGuard() { SetSelectRFCErrorReporter(std::move(FOld)); }
    // One entry for each report in the order of arrival; repeated messages are kept, which lets a
    // test count them.
    QStringList Reports;

private:
    // The reporter that was in place before, held only to be handed back.
    TErrorReporter FOld;
};

// Writes a damaged cache file (a "file" element without its name) into D,
// which makes the catalogue of D fail; returns the error's text.
QString WriteBrokenCache(const TTempDir& D)
{
    D.Write(CRFCDirCacheFileName, "<RFCCache><file>A</file></RFCCache>");
    // Reading into a separate catalogue yields the exact message without touching the process-wide
    // one, so the dialog under test still meets the damaged file for the first time.
    TRFCDirCatalogue Scratch;
    try {
        ReadRFCDirCache(D / CRFCDirCacheFileName, Scratch);
    } catch (const Exception& E) {
        return ToQString(E.Message());
    }
    // FAIL would return without a value, which a function with a result does not allow, so the
    // failure is recorded and an empty text is returned.
    ADD_FAILURE() << "the damaged cache was read";
    return {};
}

// Gives each test a directory of four files whose head lines are chosen for the filters used
// below, and collects error reports in Errors. The individual expectations depend on these texts,
// so a changed line here changes row counts further down.
class SelectRFCForm : public testing::Test {
protected:
    void SetUp() override
    {
        ResetRFCDirCatalogue();
        // "host" finds this file on its third line and rfc3.txt on its second. "rfc" does not find
        // this one, because its lines spell the words out and the file name is not searched; that
        // filter gives two rows, rfc2.txt and rfc3.txt.
        Dir.Write("rfc1.txt", "Network Working Group\nRequest for Comments: 1\nHost Software\n");
        Dir.Write("rfc2.txt", "RFC 2\nfirst\nsecond\nthird\nCarrier Pigeons for IP\n");
        Dir.Write("rfc3.txt", "RFC 3\nHost Protocol\n");
        // Only blank lines: the file is an entry of the catalogue but has no head line, so it is
        // never listed, not even by a filter of spaces.
        Dir.Write("empty.txt", "\n\n");
    }
    void TearDown() override { ResetRFCDirCatalogue(); }

    // Sorted, so the comparison does not depend on row order. It also loses which text belongs to
    // which file; tests that care about that read the rows themselves.
    static QStringList Column(const QTreeView* List, int C)
    {
        QStringList Texts;
        for (int R = 0; R < List->model()->rowCount(); ++R)
            Texts << List->model()->index(R, C).data().toString();
        Texts.sort();
        return Texts;
    }

    static QString Std(const std::string& S) { return QString::fromStdString(S); }

    TUserCacheGuard UserCache;
    TTempDir Dir;
    TReportGuard Errors;
};

TEST_F(SelectRFCForm, ControlsCaptionsAndPlaces)
{
    TSelectRFCForm Form;
    Form.SetRFCDirectory(Dir.Path());
    Form.show();
    EXPECT_EQ(Form.windowTitle(), QStringLiteral("Select RFC"));
    EXPECT_EQ(Form.size(), QSize(435, 317));
    // The designed size is the least; the dialog may grow.
    EXPECT_EQ(Form.minimumSize(), QSize(435, 317));
    EXPECT_GT(Form.maximumSize().width(), 435);
    EXPECT_GT(Form.maximumSize().height(), 317);
    EXPECT_EQ(Form.Label1->text(), QStringLiteral("Directory:"));
    EXPECT_EQ(Form.Label2->text(), QStringLiteral("Filter:"));
    EXPECT_EQ(Form.RFCDirButton->text(), QStringLiteral("&Browse..."));
    EXPECT_EQ(Form.OpenButton->text(), QStringLiteral("Open"));
    EXPECT_EQ(Form.CancelButton->text(), QStringLiteral("Cancel"));
    EXPECT_TRUE(Form.OpenButton->isDefault());
    // Each rectangle is x, y, width and height within the dialog.
    const struct {
        const char* Name;
        QRect Place;
    } Places[] = {
        {"Label1", {8, 12, 57, 16}},
        {"Label2", {8, 44, 32, 16}},
        {"RFCDirEdit", {72, 8, 269, 24}},
        {"RFCDirButton", {348, 8, 75, 25}},
        {"RFCFilterEdit", {72, 40, 353, 24}},
        {"RFCFileList", {8, 72, 417, 197}},
        {"OpenButton", {212, 280, 101, 27}},
        {"CancelButton", {324, 280, 101, 27}},
    };
    // The lookup goes by object name, so renaming a control fails here even if its place is
    // unchanged.
    for (const auto& P : Places) {
        SCOPED_TRACE(P.Name);
        const QWidget* W = Form.findChild<QWidget*>(QString::fromLatin1(P.Name));
        ASSERT_NE(W, nullptr);
        EXPECT_EQ(W->geometry(), P.Place);
    }
    auto* Browse = Form.findChild<TShellBrowseDialog*>(QStringLiteral("RFCDirBrowseDialog"));
    ASSERT_NE(Browse, nullptr);
    EXPECT_EQ(Browse->Title, "Select RFC Files Directory");
    EXPECT_TRUE(Browse->Flags.IsEmpty());
    EXPECT_EQ(Form.RFCDirEdit->text(), Std(Dir.Path()));
    const QAbstractItemModel* Model = Form.RFCFileList->model();
    EXPECT_EQ(Model->columnCount(), 2);
    EXPECT_EQ(Model->headerData(0, Qt::Horizontal).toString(), QStringLiteral("File"));
    EXPECT_EQ(Model->headerData(1, Qt::Horizontal).toString(), QStringLiteral("Text"));
    // The filter is still empty, so giving the dialog a directory and showing it must not list
    // anything.
    EXPECT_EQ(Model->rowCount(), 0);
    EXPECT_FALSE(Form.RFCFileList->header()->sectionsClickable());
    EXPECT_EQ(Form.RFCFileList->selectionMode(), QAbstractItemView::SingleSelection);
    EXPECT_EQ(Form.RFCFileList->selectionBehavior(), QAbstractItemView::SelectRows);
    EXPECT_EQ(Form.RFCFileList->editTriggers(), QAbstractItemView::NoEditTriggers);
    QApplication::setActiveWindow(&Form);
    // Focus arrives through the event loop after activation, so it is waited for, up to five
    // seconds, rather than checked at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == Form.RFCFilterEdit; }, 5000));
}

TEST_F(SelectRFCForm, ThirdCharacterFillsTheListAndFewerEmptyIt)
{
    TSelectRFCForm Form;
    Form.SetRFCDirectory(Dir.Path());
    Form.show();
    QTest::keyClicks(Form.RFCFilterEdit, QStringLiteral("ho"));
    // Two characters are below the three from which the filter works.
    EXPECT_EQ(Form.RFCFileList->model()->rowCount(), 0);
    QTest::keyClicks(Form.RFCFilterEdit, QStringLiteral("s"));
    EXPECT_EQ(Column(Form.RFCFileList, 0), (QStringList{QStringLiteral("rfc1.txt"), QStringLiteral("rfc3.txt")}));
    EXPECT_EQ(Column(Form.RFCFileList, 1), (QStringList{QStringLiteral("Host Protocol"), QStringLiteral("Host Software")}));
    const QFontMetrics Metrics(Form.RFCFileList->font());
    // The margin is written out as 28 here, while NaiveColumnWidth uses CColumnTextMargin; a
    // change of the margin has to be made in both.
    EXPECT_EQ(Form.RFCFileList->columnWidth(1), Metrics.horizontalAdvance(QStringLiteral("Host Software")) + 28);

    // Back to "ho": the rows go, and with no text left to fit, both columns shrink to their
    // headers.
    QTest::keyClick(Form.RFCFilterEdit, Qt::Key_Backspace);
    EXPECT_EQ(Form.RFCFileList->model()->rowCount(), 0);
    EXPECT_EQ(Form.RFCFileList->columnWidth(0), Metrics.horizontalAdvance(QStringLiteral("File")) + 28);
    EXPECT_EQ(Form.RFCFileList->columnWidth(1), Metrics.horizontalAdvance(QStringLiteral("Text")) + 28);
    EXPECT_TRUE(Errors.Reports.isEmpty());
}

// The width AutoSizeColumns must give a column: its widest text, header
// included, measured one by one, plus the margin.
int NaiveColumnWidth(const QTreeView& List, int Column)
{
    const QFontMetrics Metrics(List.font());
    const QAbstractItemModel* Model = List.model();
    // Starting from the header gives a list without rows the width of its caption plus the margin.
    int Width = Metrics.horizontalAdvance(Model->headerData(Column, Qt::Horizontal).toString());
    for (int Row = 0; Row < Model->rowCount(); ++Row)
        Width = std::max(Width, Metrics.horizontalAdvance(Model->index(Row, Column).data().toString()));
    return Width + CColumnTextMargin;
}

TEST(AutoSizeColumns, EveryColumnFitsItsWidestText)
{
    // Texts whose width as a whole may differ from the sum of their characters: kerned pairs,
    // tabs, ligatures, combining marks, several scripts, a character outside the basic plane, and
    // an empty text. A shortcut that adds up or estimates widths would show here.
    const QString Texts[] = {
        QStringLiteral("AVAVAVAVAVAVAVAV To Ty Wa"),
        QStringLiteral("iiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiiii"),
        QStringLiteral("WWWWWWWWWWWWWWWWWWWWWWW"),
        QStringLiteral("tab\t\t\there"),
        QStringLiteral("ffi ffl fi fl office affluent"),
        QStringLiteral("\u041F\u0440\u043E\u0442\u043E\u043A\u043E\u043B \u0428\u0428\u0428"),
        QStringLiteral("e\u0301e\u0301e\u0301e\u0301"),
        QStringLiteral("\u6F22\u5B57\u304B\u306A\u30AB\u30CA\u6F22\u5B57"),
        QStringLiteral("\U0001F600 smile"),
        QStringLiteral(""),
    };
    // The toolkit's usual font, and one that sets text without kerning and
    // shaping, as the dialog's does.
    QFont Unshaped;
    Unshaped.setKerning(false);
    Unshaped.setStyleStrategy(QFont::PreferNoShaping);
    for (const QFont& Font : {QFont(), Unshaped}) {
        SCOPED_TRACE(Font.kerning());
        // Each text in turn is the one a column must fit, among shorter ones.
        for (const QString& Widest : Texts) {
            SCOPED_TRACE(Widest.toStdString());
            QStandardItemModel Model(0, 2);
            Model.setHorizontalHeaderLabels({QStringLiteral("File"), QStringLiteral("Text")});
            // The first column keeps one text whole and cuts the others to three UTF-16 units, for
            // example "tab" from the text with tabs; the second has all of them whole. The whole
            // text need not be the widest in pixels, since a cut "WWW" may beat it, and for the
            // empty text only cut ones remain. NaiveColumnWidth takes the maximum either way. The
            // model owns the items.
            for (const QString& Text : Texts)
                Model.appendRow({new QStandardItem(Text == Widest ? Text : Text.left(3)), new QStandardItem(Text)});
            QTreeView List;
            // As in the dialog: the last column keeps the width it is given.
            List.header()->setStretchLastSection(false);
            List.setFont(Font);
            List.setModel(&Model);
            AutoSizeColumns(&List);
            for (int Column = 0; Column < 2; ++Column)
                EXPECT_EQ(List.columnWidth(Column), NaiveColumnWidth(List, Column)) << Column;
        }
    }
}

TEST(AutoSizeColumns, RealHeadLinesAreSizedAsOneByOne)
{
    TTempDir Dir;
    // Only the .txt files are taken, and they are copied, so that a cache is made for the
    // temporary directory and not beside the samples.
    for (const auto& Item : fs::directory_iterator(LEXTANT_SAMPLE_RFCS))
        if (Item.path().extension() == ".txt")
            fs::copy_file(Item.path(), Dir / Item.path().filename().string());
    // These tests do not use the fixture, so they drop the process-wide catalogue themselves, here
    // and at the end.
    ResetRFCDirCatalogue();
    TSelectRFCForm Form;
    Form.SetRFCDirectory(Dir.Path());
    for (const char* Filter : {"   ", "the", "protocol", "network working group", "rfc", "internet", "obsoletes"}) {
        SCOPED_TRACE(Filter);
        Form.RFCFilterEdit->setText(QString::fromLatin1(Filter));
        // A filter that matched nothing would compare only header widths, so each must find at
        // least one row in the samples.
        ASSERT_GT(Form.RFCFileList->model()->rowCount(), 0);
        for (int Column = 0; Column < 2; ++Column)
            EXPECT_EQ(Form.RFCFileList->columnWidth(Column), NaiveColumnWidth(*Form.RFCFileList, Column)) << Column;
    }
    ResetRFCDirCatalogue();
}

// A list of thousands of rows is made in parts at the same time: its rows
// are the catalogue's matches in order, each decoded in its file's
// encoding, and its columns are sized as one by one.
TEST(AutoSizeColumns, ThousandsOfRowsAreListedInOrderAndSizedAsOneByOne)
{
    TTempDir Dir;
    // Six kinds of line in turn: plain, accented in UTF-8, bytes that are not valid UTF-8, with a
    // tab, wide and narrow. Each has one %d for the file's number.
    const char* const Lines[] = {"Plain protocol %d", "Caf\xC3\xA9 protocol %d", "\xCF\xF0\xEE\xF2\xEE protocol %d",
        "Tabbed\tprotocol %d", "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW protocol %d", "iiii protocol %d"};
    for (int I = 0; I < 3000; ++I) {
        char Line[128];
        // The longest result is 30 letters, " protocol " and four digits, 44 characters, so 128
        // bytes are enough for each pattern.
        std::snprintf(Line, sizeof Line, Lines[I % 6], I);
        // The longest name and line lie in a late part.
        const std::string Name = I == 2500 ? "rfc-with-the-longest-name-of-all-2500.txt" : "rfc" + std::to_string(I) + ".txt";
        // "head" is accepted on the first line and "protocol" on the second, so the two filters
        // list the same 3000 files with different texts.
        Dir.Write(Name, std::string("Head ") + std::to_string(I) + "\n" + Line + (I == 2600 ? " WWWWWWWWWWWWWW" : "") + "\n");
    }
    ResetRFCDirCatalogue();
    TSelectRFCForm Form;
    Form.SetRFCDirectory(Dir.Path());
    // The reference is to the process-wide catalogue of this directory, so it is used only until
    // the reset at the end of the test.
    const TRFCDirCatalogue& Catalogue = GetRFCDirCatalogue(Dir.Path());
    for (const char* Filter : {"protocol", "head", "caf"}) {
        SCOPED_TRACE(Filter);
        Form.RFCFilterEdit->setText(QString::fromLatin1(Filter));
        // The same filter text is applied directly to the catalogue, which gives the expected rows
        // without going through the list.
        TWordsFilter Words;
        Words.SetFilterText(Filter);
        const auto Matches = Catalogue.FindAccepted(Words);
        const QAbstractItemModel* Model = Form.RFCFileList->model();
        // Rows index Matches below, so unequal counts must stop the test before the loop.
        ASSERT_EQ(Model->rowCount(), static_cast<int>(Matches.size()));
        // Even the rarest filter gives a long list: "caf" matches one pattern in six, 3000 / 6 =
        // 500 rows.
        ASSERT_GT(Model->rowCount(), 400);
        for (int Row = 0; Row < Model->rowCount(); ++Row) {
            const auto& Match = Matches[static_cast<size_t>(Row)];
            // The asserts stop at the first wrong row; otherwise one shifted row could produce
            // thousands of failures.
            ASSERT_EQ(Model->index(Row, 0).data().toString(), QString::fromStdString(Catalogue.GetFileName(Match.Entry)));
            ASSERT_EQ(Model->index(Row, 1).data().toString(),
                      ToQString(Catalogue.GetHeadLine(Match.Entry, Match.Line), Catalogue.GetHeadTextEncoding(Match.Entry)));
        }
        for (int Column = 0; Column < 2; ++Column)
            EXPECT_EQ(Form.RFCFileList->columnWidth(Column), NaiveColumnWidth(*Form.RFCFileList, Column)) << Column;
    }
    ResetRFCDirCatalogue();
}

TEST_F(SelectRFCForm, ThreeSpacesListEveryFileWithAHeadLineByItsFirst)
{
    TSelectRFCForm Form;
    Form.SetRFCDirectory(Dir.Path());
    // Three spaces are long enough to start the filter but contain no word, so each head line is
    // accepted and the first one of each file is shown.
    QTest::keyClicks(Form.RFCFilterEdit, QStringLiteral("   "));
    EXPECT_EQ(Column(Form.RFCFileList, 0),
        (QStringList{QStringLiteral("rfc1.txt"), QStringLiteral("rfc2.txt"), QStringLiteral("rfc3.txt")}));
    EXPECT_EQ(Column(Form.RFCFileList, 1),
        (QStringList{QStringLiteral("Network Working Group"), QStringLiteral("RFC 2"), QStringLiteral("RFC 3")}));
}

TEST_F(SelectRFCForm, FileMatchingOnItsFifthLineShowsThatLine)
{
    TSelectRFCForm Form;
    Form.SetRFCDirectory(Dir.Path());
    // The singular finds "Pigeons", so a filter word need only begin a word of the line.
    QTest::keyClicks(Form.RFCFilterEdit, QStringLiteral("pigeon"));
    ASSERT_EQ(Form.RFCFileList->model()->rowCount(), 1);
    EXPECT_EQ(Form.RFCFileList->model()->index(0, 1).data().toString(), QStringLiteral("Carrier Pigeons for IP"));
}

TEST_F(SelectRFCForm, HeadLinesAreShownInTheirFilesEncoding)
{
    // The bytes of this file are valid UTF-8 and those of ansi.txt are not, so the second is
    // decoded as Windows-1251.
    Dir.Write("utf8.txt", "Caf\xC3\xA9 Protocol\n");
    Dir.Write("ansi.txt", "\xCF\xF0\xEE\xF2\xEE\xEA\xEE\xEB Protocol\n");
    // The line decides nothing itself: the file's other head lines do.
    Dir.Write("late.txt", "Protocol of the caf\xC3\xA9\n");
    // The shown line is plain ASCII and reads the same in either encoding; the second line, which
    // ends in a lone \xE0, settles the encoding and becomes visible only with the "caf" filter
    // below.
    Dir.Write("mixed.txt", "Plain Protocol line\nCaf\xC3\xA9 \xE0\n");
    TSelectRFCForm Form;
    Form.SetRFCDirectory(Dir.Path());
    QTest::keyClicks(Form.RFCFilterEdit, QStringLiteral("protocol"));
    EXPECT_EQ(Column(Form.RFCFileList, 1), (QStringList{QStringLiteral("Caf\u00E9 Protocol"), QStringLiteral("Host Protocol"),
                                               QStringLiteral("Plain Protocol line"), QStringLiteral("Protocol of the caf\u00E9"),
                                               QStringLiteral("\u041F\u0440\u043E\u0442\u043E\u043A\u043E\u043B Protocol")}));
    // Eight backspaces remove the eight letters of "protocol" before "caf" is typed; the assert
    // that follows makes sure the field really ended up so.
    QTest::keyClicks(Form.RFCFilterEdit, QStringLiteral("\b\b\b\b\b\b\b\bcaf"));
    ASSERT_EQ(Form.RFCFilterEdit->text(), QStringLiteral("caf"));
    // Not valid UTF-8 as a whole, so Windows-1251.
    EXPECT_EQ(Column(Form.RFCFileList, 1), (QStringList{QStringLiteral("Caf\u00E9 Protocol"), QStringLiteral("Caf\u0413\u00A9 \u0430"),
                                               QStringLiteral("Protocol of the caf\u00E9")}));
}

// The rows are read from the catalogue as they are shown; when the catalogue
// changes under the list (a sync adds and removes files, or it is dropped),
// the list goes on showing what it showed until the filter changes.
TEST_F(SelectRFCForm, RowsOutliveChangesOfTheCatalogue)
{
    Dir.Write("utf8.txt", "Host caf\xC3\xA9\n");
    TSelectRFCForm Form;
    Form.SetRFCDirectory(Dir.Path());
    QTest::keyClicks(Form.RFCFilterEdit, QStringLiteral("host"));
    const QTreeView* List = Form.RFCFileList;
    // Unlike Column, this keeps the row order and joins each file with its own text, so a row that
    // pairs the name of one entry with the line of another is noticed.
    auto Rows = [&] {
        QStringList Texts;
        for (int R = 0; R < List->model()->rowCount(); ++R)
            Texts << List->model()->index(R, 0).data().toString() + QStringLiteral(": ") +
                         List->model()->index(R, 1).data().toString();
        return Texts;
    };
    const QStringList Before{QStringLiteral("rfc1.txt: Host Software"), QStringLiteral("rfc3.txt: Host Protocol"),
                             QStringLiteral("utf8.txt: Host caf\u00E9")};
    ASSERT_EQ(Rows(), Before);
    fs::remove(Dir / "rfc3.txt");
    Dir.Write("rfc0.txt", "Host Zero\n");
    // Five entries remain: rfc0, rfc1, rfc2, utf8 and empty. One was removed and one added, so the
    // count is the same as before while the entries behind the old indexes have moved.
    ASSERT_EQ(UpdateRFCDirCatalogue(Dir.Path()).GetCount(), 5u);
    EXPECT_EQ(Rows(), Before);
    // Row 1 is asked for by itself after its file and its catalogue entry are gone.
    EXPECT_EQ(Form.RFCFileList->model()->index(1, 0).data().toString(), QStringLiteral("rfc3.txt"));
    // Now the whole catalogue is dropped, so the rows cannot depend on any reference into it.
    ResetRFCDirCatalogue();
    EXPECT_EQ(Rows(), Before);
    // "hos" and then "host" are both real filter changes, so the list is filled anew from the
    // present files: rfc0.txt appears and rfc3.txt is gone.
    QTest::keyClick(Form.RFCFilterEdit, Qt::Key_Backspace);
    QTest::keyClicks(Form.RFCFilterEdit, QStringLiteral("t"));
    EXPECT_EQ(Rows(), (QStringList{QStringLiteral("rfc0.txt: Host Zero"), QStringLiteral("rfc1.txt: Host Software"),
                                   QStringLiteral("utf8.txt: Host caf\u00E9")}));
}

TEST_F(SelectRFCForm, UpAndDownInTheFilterFieldMoveTheSelection)
{
    TSelectRFCForm Form;
    Form.SetRFCDirectory(Dir.Path());
    Form.show();
    QApplication::setActiveWindow(&Form);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == Form.RFCFilterEdit; }, 5000));
    QTest::keyClicks(Form.RFCFilterEdit, QStringLiteral("rfc"));
    ASSERT_EQ(Form.RFCFileList->model()->rowCount(), 2);
    // The names are taken from the model, so the test checks movement between rows without fixing
    // which file comes first.
    const std::string First = Form.RFCFileList->model()->index(0, 0).data().toString().toStdString();
    const std::string Second = Form.RFCFileList->model()->index(1, 0).data().toString().toStdString();
    // Filling the list selects nothing by itself; the first Down goes to the first row.
    EXPECT_FALSE(Form.SelectedFileName());
    QTest::keyClick(Form.RFCFilterEdit, Qt::Key_Down);
    EXPECT_EQ(Form.SelectedFileName(), First);
    QTest::keyClick(Form.RFCFilterEdit, Qt::Key_Down);
    EXPECT_EQ(Form.SelectedFileName(), Second);
    // Up with Shift held moves the selection too, instead of marking text in the field.
    QTest::keyClick(Form.RFCFilterEdit, Qt::Key_Up, Qt::ShiftModifier);
    EXPECT_EQ(Form.SelectedFileName(), First);
    EXPECT_EQ(Form.RFCFilterEdit->text(), QStringLiteral("rfc"));
    EXPECT_EQ(QApplication::focusWidget(), Form.RFCFilterEdit);
    // Left still belongs to the edit field: the cursor goes from 3 to 2 and the chosen row stays.
    QTest::keyClick(Form.RFCFilterEdit, Qt::Key_Left);
    EXPECT_EQ(Form.RFCFilterEdit->cursorPosition(), 2);
    EXPECT_EQ(Form.SelectedFileName(), First);
}

TEST_F(SelectRFCForm, AnEditedDirectoryCountsFromTheNextFilterChange)
{
    TTempDir Other;
    Other.Write("other.txt", "Other Host\n");
    TSelectRFCForm Form;
    Form.SetRFCDirectory(Dir.Path());
    QTest::keyClicks(Form.RFCFilterEdit, QStringLiteral("host"));
    const QStringList Before = Column(Form.RFCFileList, 0);
    EXPECT_EQ(Before, (QStringList{QStringLiteral("rfc1.txt"), QStringLiteral("rfc3.txt")}));
    Form.RFCDirEdit->setText(Std(Other.Path()));
    EXPECT_EQ(Column(Form.RFCFileList, 0), Before);
    // The added space leaves the filter's only word the same, but the changed text is enough to
    // make the dialog read the directory field again.
    QTest::keyClick(Form.RFCFilterEdit, Qt::Key_Space);
    EXPECT_EQ(Column(Form.RFCFileList, 0), QStringList{QStringLiteral("other.txt")});
    EXPECT_EQ(Column(Form.RFCFileList, 1), QStringList{QStringLiteral("Other Host")});
    EXPECT_TRUE(Errors.Reports.isEmpty());
}

TEST_F(SelectRFCForm, RefilterErrorIsReportedAndLeavesTheListEmpty)
{
    TTempDir Bad;
    const QString Expected = WriteBrokenCache(Bad);
    TSelectRFCForm Form;
    Form.SetRFCDirectory(Dir.Path());
    QTest::keyClicks(Form.RFCFilterEdit, QStringLiteral("rfc"));
    ASSERT_EQ(Form.RFCFileList->model()->rowCount(), 2);
    Form.RFCDirEdit->setText(Std(Bad.Path()));
    // The space triggers a new search, now in the damaged directory. The two rows from the good
    // directory must go, or they would be taken for files of the bad one.
    QTest::keyClicks(Form.RFCFilterEdit, QStringLiteral(" "));
    EXPECT_EQ(Form.RFCFileList->model()->rowCount(), 0);
    EXPECT_EQ(Errors.Reports, QStringList{Expected});
    // The failed catalogue is not kept: the next keystroke tries again.
    QTest::keyClicks(Form.RFCFilterEdit, QStringLiteral("2"));
    EXPECT_EQ(Errors.Reports, (QStringList{Expected, Expected}));
}

// Runs Action on the first widget of type T shown modally from now on.
template <typename T>
void WhenModal(std::function<void(T*)> Action)
{
    // The polling timer belongs to the application and removes itself once
    // it has found the widget.
    auto* Poll = new QTimer(qApp);
    // Has to be called before the call that opens the widget, because that call does not return
    // until the widget closes. The timer fires inside the widget's own event loop, and Action must
    // bring about the closing, or the test never goes on.
    Poll->setInterval(10);
    QObject::connect(Poll, &QTimer::timeout, Poll, [Poll, Action] {
        // A modal widget of another type gives null and polling continues, so a wait for a message
        // box is not satisfied by the dialog under it.
        if (auto* Widget = qobject_cast<T*>(QApplication::activeModalWidget())) {
            // Stopped before Action runs, because Action may process events itself and a running
            // timer would then start it again.
            Poll->stop();
            // The timer is still delivering its signal here, so its deletion is left to the event
            // loop.
            Poll->deleteLater();
            Action(Widget);
        }
    });
    Poll->start();
}

// Runs Action on the Select RFC dialog once it is shown modally.
void WhenDialogShown(std::function<void(TSelectRFCForm*)> Action)
{
    WhenModal<TSelectRFCForm>(std::move(Action));
}

// Counts how often a Select RFC dialog is shown while it lives.
class TShowCounter : public QObject {
public:
    // A filter on the application sees the events of its widgets, so a dialog created inside
    // ExecuteSelectRFC is counted without the test having a pointer to it.
    TShowCounter() { qApp->installEventFilter(this); }
    ~TShowCounter() override { qApp->removeEventFilter(this); }
    int Shown = 0;

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override
    {
        // Counts Show events, not dialogs: the same dialog hidden and shown again would count
        // twice.
        if (Event->type() == QEvent::Show && qobject_cast<TSelectRFCForm*>(Watched))
            ++Shown;
        // False lets the event go on to its receiver; the counter must only watch.
        return false;
    }
};

TEST_F(SelectRFCForm, EnterWithNoRowChosenOpensTheFirstListed)
{
    std::string Directory = Dir.Path();
    std::string FileName;
    // The lambda may hold the test's locals by reference, since ExecuteSelectRFC runs it before
    // returning.
    WhenDialogShown([&](TSelectRFCForm* Form) {
        QTest::keyClicks(Form->RFCFilterEdit, QStringLiteral("host"));
        ASSERT_EQ(Form->RFCFileList->model()->rowCount(), 2);
        // Makes sure that the file opened below comes from the rule for Enter and not from a
        // selection. A click on Open in the same state gives no file name.
        ASSERT_FALSE(Form->SelectedFileName());
        QTest::keyClick(Form->RFCFilterEdit, Qt::Key_Return);
    });
    ASSERT_TRUE(ExecuteSelectRFC(Directory, FileName));
    EXPECT_EQ(FileName, Dir.Path() + "/rfc1.txt");
}

// Ctrl+Enter opens as Enter does and asks for a new tab; Enter does not.
TEST_F(SelectRFCForm, CtrlEnterOpensInANewTab)
{
    for (const bool Ctrl : {true, false}) {
        SCOPED_TRACE(Ctrl ? "Ctrl+Enter" : "Enter");
        std::string Directory = Dir.Path();
        std::string FileName;
        // Starts as the opposite of the expected value, so the call has to write it both for true
        // and for false.
        bool InNewTab = !Ctrl;
        WhenDialogShown([&](TSelectRFCForm* Form) {
            QTest::keyClicks(Form->RFCFilterEdit, QStringLiteral("host"));
            ASSERT_EQ(Form->RFCFileList->model()->rowCount(), 2);
            QTest::keyClick(Form->RFCFilterEdit, Qt::Key_Return, Ctrl ? Qt::ControlModifier : Qt::NoModifier);
        });
        ASSERT_TRUE(ExecuteSelectRFC(Directory, FileName, nullptr, nullptr, &InNewTab));
        EXPECT_EQ(FileName, Dir.Path() + "/rfc1.txt");
        EXPECT_EQ(InNewTab, Ctrl);
    }
}

TEST_F(SelectRFCForm, EnterWithNoRowListedDoesNothingAndTheDialogStays)
{
    // Too short a filter, and a filter nothing matches.
    for (const char* Filter : {"ho", "nothing matches this"}) {
        SCOPED_TRACE(Filter);
        std::string Directory = Dir.Path();
        // A value the dialog would not produce, to show that a cancelled call leaves the caller's
        // file name as it was.
        std::string FileName = "kept";
        bool StayedOpen = false;
        WhenDialogShown([&](TSelectRFCForm* Form) {
            QTest::keyClicks(Form->RFCFilterEdit, QString::fromUtf8(Filter));
            ASSERT_EQ(Form->RFCFileList->model()->rowCount(), 0);
            QTest::keyClick(Form->RFCFilterEdit, Qt::Key_Return);
            // The keypad's Enter has a key code of its own, so it is tried separately.
            QTest::keyClick(Form->RFCFilterEdit, Qt::Key_Enter, Qt::KeypadModifier);
            // Lets a close that was only queued take effect before the dialog's state is read.
            QApplication::processEvents();
            // Rejected is also the result of a dialog that was never closed, so visibility is what
            // shows that it stayed open.
            StayedOpen = Form->isVisible() && Form->result() == QDialog::Rejected;
            Form->CancelButton->click();
        });
        EXPECT_FALSE(ExecuteSelectRFC(Directory, FileName));
        EXPECT_TRUE(StayedOpen);
        EXPECT_EQ(FileName, "kept");
    }
}

TEST_F(SelectRFCForm, TheDialogGrowsWithItsFieldsAndListAndNotBelowItsDesign)
{
    TSelectRFCForm Form;
    Form.SetRFCDirectory(Dir.Path());
    Form.show();
    Form.resize(700, 500);
    // 700 - 435 = 265 and 500 - 317 = 183. The fields and the list take up the extra width, and
    // only the list the extra height, becoming 682 by 380; the buttons keep their size and move
    // with the right or bottom edge.
    const int Wider = 700 - 435;
    const int Higher = 500 - 317;
    const struct {
        const char* Name;
        QRect Place;
    } Places[] = {
        {"Label1", {8, 12, 57, 16}},
        {"Label2", {8, 44, 32, 16}},
        {"RFCDirEdit", {72, 8, 269 + Wider, 24}},
        {"RFCDirButton", {348 + Wider, 8, 75, 25}},
        {"RFCFilterEdit", {72, 40, 353 + Wider, 24}},
        {"RFCFileList", {8, 72, 417 + Wider, 197 + Higher}},
        {"OpenButton", {212 + Wider, 280 + Higher, 101, 27}},
        {"CancelButton", {324 + Wider, 280 + Higher, 101, 27}},
    };
    for (const auto& P : Places) {
        SCOPED_TRACE(P.Name);
        EXPECT_EQ(Form.findChild<QWidget*>(QString::fromLatin1(P.Name))->geometry(), P.Place);
    }
    // A size below the minimum is raised to it, and the list returns to its designed rectangle.
    Form.resize(200, 100);
    EXPECT_EQ(Form.size(), QSize(435, 317));
    EXPECT_EQ(Form.RFCFileList->geometry(), QRect(8, 72, 417, 197));
}

TEST_F(SelectRFCForm, AGivenSizeIsUsedBoundedAndGivenBack)
{
    const QSize Screen = QGuiApplication::primaryScreen()->availableGeometry().size();
    // An invalid size, as QSize() is, means the designed one; a size that is too small is raised
    // to the design and one that is too large is cut to the screen's available area.
    const struct {
        QSize Given;
        QSize Opened;
    } Rows[] = {
        {QSize(), QSize(435, 317)},
        {QSize(600, 400), QSize(600, 400)},
        {QSize(100, 50), QSize(435, 317)},
        {QSize(100000, 100000), Screen},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(std::to_string(Row.Given.width()) + "x" + std::to_string(Row.Given.height()));
        std::string Directory = Dir.Path();
        std::string FileName;
        QSize Opened;
        WhenDialogShown([&](TSelectRFCForm* Form) {
            Opened = Form->size();
            // Changing the size while the dialog is open tells the size given back apart from the
            // one passed in: 600 by 400 must return as 610 by 420.
            Form->resize(Opened + QSize(10, 20));
            Form->CancelButton->click();
        });
        QSize Size = Row.Given;
        // Size is read on opening and written on closing, even when the dialog is cancelled.
        EXPECT_FALSE(ExecuteSelectRFC(Directory, FileName, nullptr, &Size));
        EXPECT_EQ(Opened, Row.Opened);
        // What it had at closing (a screen-sized dialog may not grow further).
        EXPECT_EQ(Size, Row.Opened == Screen ? Size : Row.Opened + QSize(10, 20));
    }
}

TEST_F(SelectRFCForm, ItOpensCentredOverItsParent)
{
    QWidget Parent;
    Parent.setGeometry(40, 30, 700, 500);
    Parent.show();
    // The parent's frame is known reliably only once its window is on screen, and the centre is
    // compared with that frame.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Parent));
    std::string Directory = Dir.Path();
    std::string FileName;
    QPoint Centre;
    WhenDialogShown([&](TSelectRFCForm* Form) {
        Centre = Form->frameGeometry().center();
        Form->CancelButton->click();
    });
    ExecuteSelectRFC(Directory, FileName, &Parent);
    // The horizontal and vertical distances are added, and up to 4 pixels together are allowed for
    // rounding and window frames.
    EXPECT_LE((Centre - Parent.frameGeometry().center()).manhattanLength(), 4)
        << Centre.x() << "," << Centre.y() << " for " << Parent.frameGeometry().center().x() << ","
        << Parent.frameGeometry().center().y();
}

TEST_F(SelectRFCForm, TabGoesThroughTheControlsInTheirLayoutsOrder)
{
    TSelectRFCForm Form;
    Form.SetRFCDirectory(Dir.Path());
    Form.show();
    QApplication::setActiveWindow(&Form);
    ASSERT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == Form.RFCFilterEdit; }, 5000));
    // The dialog starts in the filter field; moving to the directory field first makes the
    // expected order one full round that ends where it began.
    Form.RFCDirEdit->setFocus();
    const QWidget* Expected[] = {Form.RFCDirButton, Form.RFCFilterEdit, Form.RFCFileList, Form.OpenButton,
                                 Form.CancelButton, Form.RFCDirEdit};
    for (const QWidget* Next : Expected) {
        SCOPED_TRACE(Next->objectName().toStdString());
        // The key goes to whichever widget has the focus now, so each step starts from the result
        // of the one before.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        EXPECT_EQ(QApplication::focusWidget(), Next)
            << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "none");
    }
}

TEST_F(SelectRFCForm, OpenJoinsTheDirectoryFieldAndTheSelectedFile)
{
    TTempDir Other;
    std::string Directory = Dir.Path();
    std::string FileName;
    WhenDialogShown([&](TSelectRFCForm* Form) {
        QTest::keyClicks(Form->RFCFilterEdit, QStringLiteral("pigeons"));
        // The row is chosen before the directory field is changed. Changing the field neither
        // refilters nor clears the selection, so rfc2.txt is still the selected name on Enter.
        QTest::keyClick(Form->RFCFilterEdit, Qt::Key_Down);
        Form->RFCDirEdit->setText(Std(Other.Path()));
        QTest::keyClick(Form->RFCFilterEdit, Qt::Key_Return);
    });
    ASSERT_TRUE(ExecuteSelectRFC(Directory, FileName));
    EXPECT_EQ(Directory, Other.Path());
    // The new directory is empty: the path is put together from the field and the row without
    // checking that the file exists.
    EXPECT_EQ(FileName, Other.Path() + "/rfc2.txt");
}

TEST_F(SelectRFCForm, OpenWithoutSelectionConfirmsOnlyTheDirectory)
{
    TTempDir Other;
    std::string Directory = Dir.Path();
    std::string FileName = "stale";
    WhenDialogShown([&](TSelectRFCForm* Form) {
        QTest::keyClicks(Form->RFCFilterEdit, QStringLiteral("host"));
        Form->RFCDirEdit->setText(Std(Other.Path()));
        // Open is clicked rather than Enter pressed. Enter would take the first listed row,
        // whereas the button uses only an actual selection and otherwise confirms the directory
        // alone.
        Form->OpenButton->click();
    });
    ASSERT_TRUE(ExecuteSelectRFC(Directory, FileName));
    EXPECT_EQ(Directory, Other.Path());
    // Nothing to load: the caller stores the directory and opens no file.
    EXPECT_EQ(FileName, "");
    EXPECT_TRUE(Errors.Reports.isEmpty());
}

TEST_F(SelectRFCForm, ErrorWhilePreparingShowsNoDialog)
{
    TTempDir Bad;
    Bad.Write("a.txt", "A\n");
    const QString Expected = WriteBrokenCache(Bad);
    const TShowCounter Shows;
    std::string Directory = Bad.Path();
    std::string FileName = "kept";
    // An error before the dialog exists goes to the caller as an exception, not to the reporter,
    // so both the exception and the empty report list are checked.
    try {
        ExecuteSelectRFC(Directory, FileName);
        ADD_FAILURE() << "no error";
    } catch (const Exception& E) {
        EXPECT_EQ(ToQString(E.Message()), Expected);
    }
    EXPECT_EQ(Shows.Shown, 0);
    EXPECT_EQ(Directory, Bad.Path());
    EXPECT_EQ(FileName, "kept");
    EXPECT_TRUE(Errors.Reports.isEmpty());
    // No window may be left behind by the failed call. The count covers the whole application, so
    // a top-level widget leaked by an earlier test would fail here too.
    EXPECT_EQ(QApplication::topLevelWidgets().count(), 0);
}

// A cache that can be written nowhere: the dialog opens all the same on
// the scanned folder, and the note for the status bar says so once.
TEST_F(SelectRFCForm, UnwritableCacheStillOpensTheDialog)
{
    // Permissions stop no write for root, so a directory takes the file's
    // place, and a file the place of the user's cache directory.
    const std::string CachePath = Dir / CRFCDirCacheFileName;
    fs::create_directory(CachePath);
    // With both places blocked there is nowhere to keep the titles; leaving this one free gives
    // the case tested next, where no note is needed.
    UserCache.Dir().Write("lextant", "");
    const TShowCounter Shows;
    std::string Directory = Dir.Path();
    std::string FileName;
    QStringList Listed;
    WhenDialogShown([&](TSelectRFCForm* Form) {
        QTest::keyClicks(Form->RFCFilterEdit, QStringLiteral("   "));
        Listed = Column(Form->RFCFileList, 0);
        Form->CancelButton->click();
    });
    EXPECT_FALSE(ExecuteSelectRFC(Directory, FileName));
    EXPECT_EQ(Shows.Shown, 1);
    EXPECT_EQ(Listed, (QStringList{QStringLiteral("rfc1.txt"), QStringLiteral("rfc2.txt"), QStringLiteral("rfc3.txt")}));
    EXPECT_TRUE(Errors.Reports.isEmpty());
    // The note is kept apart from the error reports and fetched with a call of its own. It names
    // the file in the chosen directory, not the one in the user's cache directory.
    EXPECT_EQ(TakeRFCDirCacheNote(), "The titles could not be cached: Cannot create file \"" + CachePath + "\". Is a directory");
}

// A directory that cannot take its cache file: the first Select RFC opens
// the dialog, and the cache lands in the user's cache directory.
TEST_F(SelectRFCForm, UnwritableFolderOpensTheDialogAtOnce)
{
    fs::create_directory(Dir / CRFCDirCacheFileName);
    const TShowCounter Shows;
    std::string Directory = Dir.Path();
    std::string FileName;
    QStringList Listed;
    WhenDialogShown([&](TSelectRFCForm* Form) {
        QTest::keyClicks(Form->RFCFilterEdit, QStringLiteral("host"));
        Listed = Column(Form->RFCFileList, 0);
        Form->CancelButton->click();
    });
    EXPECT_FALSE(ExecuteSelectRFC(Directory, FileName));
    EXPECT_EQ(Shows.Shown, 1);
    EXPECT_EQ(Listed, (QStringList{QStringLiteral("rfc1.txt"), QStringLiteral("rfc3.txt")}));
    EXPECT_TRUE(Errors.Reports.isEmpty());
    // The directory's path determines the name of its cache here, so the test asks for that path
    // instead of spelling it out.
    EXPECT_TRUE(fs::is_regular_file(UserRFCDirCachePath(Dir.Path())));
}

// Files that cannot be read are left out of the list and reported once,
// after the dialog has appeared; the list works as usual.
TEST_F(SelectRFCForm, UnreadableFilesAreReportedOnceTheDialogIsShown)
{
    fs::create_symlink(Dir / "nowhere", Dir / "bad.txt");
    // The FIFO is neither listed nor counted: the report speaks of one file, the broken link.
    // Opening a FIFO for reading would normally block until a writer came, so the scan must not
    // wait on it.
    ASSERT_EQ(::mkfifo((Dir / "fifo.txt").c_str(), 0644), 0);
    QStringList Reports;
    bool ShownAtReport = false;
    // Takes the place of the fixture's collector to see the parent widget as well, at the moment
    // of the report.
    const TErrorReporter Old = SetSelectRFCErrorReporter([&](QWidget* Parent, const QString& Message) {
        ShownAtReport = qobject_cast<TSelectRFCForm*>(Parent) != nullptr && Parent->isVisible();
        Reports << Message;
    });
    std::string Directory = Dir.Path();
    std::string FileName;
    QStringList Listed;
    WhenDialogShown([&](TSelectRFCForm* Form) {
        // The report comes only after the dialog is shown, so events are processed until it is
        // there; typing first could hide a report that comes too late.
        EXPECT_TRUE(QTest::qWaitFor([&] { return !Reports.isEmpty(); }));
        QTest::keyClicks(Form->RFCFilterEdit, QStringLiteral("   "));
        Listed = Column(Form->RFCFileList, 0);
        Form->CancelButton->click();
    });
    EXPECT_FALSE(ExecuteSelectRFC(Directory, FileName));
    // Put back before the locals captured by reference go out of scope, and before the fixture's
    // guard restores its own predecessor.
    SetSelectRFCErrorReporter(Old);
    EXPECT_TRUE(ShownAtReport);
    EXPECT_EQ(Reports, QStringList{QStringLiteral("1 files could not be read: bad.txt (No such file or directory)")});
    EXPECT_EQ(Listed, (QStringList{QStringLiteral("rfc1.txt"), QStringLiteral("rfc2.txt"), QStringLiteral("rfc3.txt")}));
}

TEST_F(SelectRFCForm, RefilterErrorShowsAMessageBoxAndTheDialogStays)
{
    TTempDir Bad;
    const QString Expected = WriteBrokenCache(Bad);
    // The program's own report: a message box over the dialog.
    const TErrorReporter Collector = SetSelectRFCErrorReporter({});
    std::string Directory = Dir.Path();
    std::string FileName;
    QString BoxText;
    bool ShownUnderBox = false;
    bool ShownAfter = false;
    int RowsAfter = -1;
    WhenDialogShown([&](TSelectRFCForm* Form) {
        // Queued before typing, because the third key opens the box and keyClicks then does not
        // return until the box is closed. Form is captured by value, as it is a parameter of the
        // outer lambda.
        WhenModal<QMessageBox>([&, Form](QMessageBox* Box) {
            BoxText = Box->text();
            ShownUnderBox = Form->isVisible();
            Box->accept();
        });
        Form->RFCDirEdit->setText(Std(Bad.Path()));
        QTest::keyClicks(Form->RFCFilterEdit, QStringLiteral("rfc"));
        // Once the box is accepted, the dialog must be the active modal window again, not merely
        // visible behind something else.
        ShownAfter = Form->isVisible() && QApplication::activeModalWidget() == Form;
        RowsAfter = Form->RFCFileList->model()->rowCount();
        Form->CancelButton->click();
    });
    EXPECT_FALSE(ExecuteSelectRFC(Directory, FileName));
    SetSelectRFCErrorReporter(Collector);
    EXPECT_EQ(BoxText, Expected);
    EXPECT_TRUE(ShownUnderBox);
    EXPECT_TRUE(ShownAfter);
    EXPECT_EQ(RowsAfter, 0);
    // The directory field was edited, but the dialog was cancelled, so the caller's directory
    // keeps its value.
    EXPECT_EQ(Directory, Dir.Path());
}

TEST_F(SelectRFCForm, CancelAfterBrowsingLeavesTheDirectory)
{
    TTempDir Other;
    Other.Write("other.txt", "Other Host\n");
    // Answers the request for a folder in place of a real chooser, and checks that browsing starts
    // from the directory in the field with the browse dialog's title.
    TFolderChooserGuard Chooser([&](const TFolderRequest& R) -> std::optional<QString> {
        EXPECT_EQ(R.StartFolder, Std(Dir.Path()));
        EXPECT_EQ(R.Title, QStringLiteral("Select RFC Files Directory"));
        return Std(Other.Path());
    });
    std::string Directory = Dir.Path();
    std::string FileName;
    QStringList Shown;
    WhenDialogShown([&](TSelectRFCForm* Form) {
        QTest::keyClicks(Form->RFCFilterEdit, QStringLiteral("host"));
        Form->RFCDirButton->click();
        // The list keeps the old directory's rows until the filter changes.
        Shown = Column(Form->RFCFileList, 0);
        EXPECT_EQ(Form->RFCDirEdit->text(), Std(Other.Path()));
        // Escape typed into the filter field must reach the dialog and cancel it, which discards
        // the folder chosen by browsing.
        QTest::keyClick(Form->RFCFilterEdit, Qt::Key_Escape);
    });
    EXPECT_FALSE(ExecuteSelectRFC(Directory, FileName));
    EXPECT_EQ(Shown, (QStringList{QStringLiteral("rfc1.txt"), QStringLiteral("rfc3.txt")}));
    EXPECT_EQ(Directory, Dir.Path());
    EXPECT_EQ(FileName, "");
    // Cancelling does not prevent a later request for the browsed directory: the catalogue
    // returned is the one of that path, not of the directory listed before.
    EXPECT_EQ(GetRFCDirCatalogue(Other.Path()).GetKey(), Other.Path());
}

} // namespace
