/*
 * Drives the main window as a user would, by menu actions, keys, mouse and scroll bars, and checks
 * the title, text, contents tree, menus and dialogs that follow. The base class gives a test a
 * shown window whose message and file-choosing hooks are replaced, so text meant for message boxes
 * collects in Messages and File > Open gets ChosenFile. Sample RFCs supply known line numbers;
 * small written files put headings where a test needs them. Lines are counted from 0 in the tree,
 * the first visible line and the helpers, but from 1 by CaretLine and LineRange. SyncLock
 * returning to 0 shows that synchronising text and tree has ended.
 */
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QFile>
#include <QFileInfo>
#include <QFileDialog>
#include <QFileSystemModel>
#include <QFontInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QScrollBar>
#include <QStyle>
#include <QStyleOptionSlider>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "app/ContentTreeViews.h"
#include "app/FindDialogs.h"
#include "app/MainForms.h"
#include "controls/Splitpan.h"
#include "controls/XRichEdits.h"
#include "settings/MainFormConfigs.h"
#include "platform/Exceptions.h"

namespace {

std::string RfcPath(const char* Name)
{
    return std::string(LEXTANT_SAMPLE_RFCS) + "/" + Name;
}

QString Q(const char* Utf8)
{
    return QString::fromUtf8(Utf8);
}

// View and Tree belong to Form and are only borrowed here. Form is declared after the members its
// hooks use, so it is destroyed before them. LineStart adds 1 to its index because LineRange
// counts from 1.
class MainFormTest : public testing::Test {
protected:
    void SetUp() override
    {
        Form = std::make_unique<TMainForm>();
        Form->ShowMessage = [this](QWidget*, const QString& Text) { Messages.push_back(Text); };
        // OfferedFilters is filled only when the program asks for a file, so a test can tell from
        // it that the dialog would have opened.
        Form->GetOpenFileName = [this](QWidget*, const QStringList& Filters) {
            OfferedFilters = Filters;
            return ChosenFile;
        };
        // These tests read the numbered-sections tree (View > All Headings off).
        Form->findChild<QAction*>(QStringLiteral("ViewAllHeadings"))->setChecked(false);
        Form->show();
        // Geometry, scrolling and clicks depend on a laid-out window, so the tests start only once
        // it is exposed.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        View = Form->findChild<TXRichEdit*>(QStringLiteral("TextRichEdit"));
        Tree = Form->findChild<TContentTreeView*>(QStringLiteral("ContentTreeView"));
        ASSERT_NE(View, nullptr);
        ASSERT_NE(Tree, nullptr);
    }

    // Looks an action up by its object name and gives null for an unknown one. The names are
    // therefore part of what these tests hold fixed.
    QAction* Action(const char* Name) const { return Form->findChild<QAction*>(Q(Name)); }

    // The start of the line at Index (counted from 0) in the view.
    int LineStart(int Index) const { return View->LineRange(Index + 1).Start; }

    // Moves the caret to the start of the line at Index, as a click there would.
    void PutCaretOn(int Index) { View->SetSelection({LineStart(Index), LineStart(Index)}); }

    // The title of the selected node, or "(none)".
    QString SelectedTitle() const
    {
        // The result may be null, as after loading, before the caret or a scroll has selected
        // anything. ItemOf takes a node that is not const, hence the cast; nothing is changed
        // through it.
        const TContentsNode* Node = Tree->SelectedNode();
        return Node == nullptr ? QStringLiteral("(none)") : TContentTreeView::ItemOf(*const_cast<TContentsNode*>(Node))->text(0);
    }

    // A user's scroll that puts the line at Index on top.
    void UserScrollTo(int Index)
    {
        QScrollBar* Bar = View->verticalScrollBar();
        Bar->setSliderPosition(Index - 1);
        Bar->triggerAction(QAbstractSlider::SliderSingleStepAdd);
        ASSERT_EQ(View->FirstVisibleLine(), Index);
    }

    // Writes Lines (each followed by LF) as a file in a temporary folder.
    std::string WriteFile(const char* Name, const std::vector<std::string>& Lines)
    {
        const std::string Path = Folder.filePath(Q(Name)).toStdString();
        QFile File(QString::fromStdString(Path));
        EXPECT_TRUE(File.open(QIODevice::WriteOnly));
        for (const std::string& Line : Lines)
            File.write((Line + "\n").c_str());
        // File is closed on leaving, so the text is on disk by the time the caller loads it.
        // Folder removes it after the test.
        return Path;
    }

    // Finds Text with the Find dialog: typing it finds the first match from
    // the caret on; when it is typed already, Find Next goes on.
    void FindNext(const char* Text)
    {
        auto* Dialog = Form->findChild<TFindDialog*>(QStringLiteral("FindDialog"));
        auto* Edit = Dialog->findChild<QLineEdit*>(QStringLiteral("FindWhatEdit"));
        // Setting a line edit to the text it already has sends no change signal and so would start
        // no search. A repeated text therefore has to press the button.
        if (Edit->text() != Q(Text))
            Edit->setText(Q(Text));
        else
            QTest::mouseClick(Dialog->findChild<QPushButton*>(QStringLiteral("FindNextButton")), Qt::LeftButton);
    }

    // A line break inside a selection would come back as U+2029 and not as LF; the tests select
    // text within one line.
    QString SelectedText() const { return View->textCursor().selectedText(); }

    QTemporaryDir Folder;
    std::vector<QString> Messages;
    QStringList OfferedFilters;
    QString ChosenFile;
    std::unique_ptr<TMainForm> Form;
    TXRichEdit* View = nullptr;
    TContentTreeView* Tree = nullptr;
};

TEST_F(MainFormTest, ANewWindowHasItsPartsAndNoDocument)
{
    EXPECT_EQ(Form->objectName(), QStringLiteral("MainForm"));
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Lextant"));
    auto* Frame = Form->findChild<TPaneFrame*>(QStringLiteral("MainFrame"));
    ASSERT_NE(Frame, nullptr);
    // At least the designed client area, the frame filling the window's width.
    EXPECT_EQ(Frame->width(), Form->width());
    EXPECT_GE(Frame->width(), 667);
    EXPECT_GE(Frame->height(), 415);
    ASSERT_EQ(Frame->PaneCount(), 2);
    EXPECT_EQ(Frame->Pane(0)->objectName(), QStringLiteral("ContentPane"));
    EXPECT_EQ(Frame->Pane(0)->Caption(), "Content");
    EXPECT_EQ(Frame->Pane(0)->Control(), Tree);
    // Percent tells where a pane ends and not how much it takes: the contents end at 30 and the
    // text at 100, which leaves the text 70.
    EXPECT_EQ(Frame->Pane(0)->Percent(), 30);
    EXPECT_EQ(Frame->Pane(0)->MinSize(), 21);
    EXPECT_EQ(Frame->Pane(1)->objectName(), QStringLiteral("DetailsPane"));
    EXPECT_EQ(Frame->Pane(1)->Caption(), "Text");
    EXPECT_EQ(Frame->Pane(1)->Control(), View);
    EXPECT_EQ(Frame->Pane(1)->Percent(), 100);
    // The tree is beside the text, not above it.
    EXPECT_LT(Tree->geometry().right(), View->geometry().left());
    EXPECT_EQ(Tree->geometry().top(), View->geometry().top());

    EXPECT_EQ(Tree->indentation(), 19);
    EXPECT_EQ(Tree->editTriggers(), QAbstractItemView::NoEditTriggers);
    // The selection looks the same when the tree does not have the focus.
    for (QPalette::ColorRole Role : {QPalette::Highlight, QPalette::HighlightedText})
        EXPECT_EQ(Tree->palette().color(QPalette::Inactive, Role), Tree->palette().color(QPalette::Active, Role));
    EXPECT_EQ(Tree->topLevelItemCount(), 0);
    EXPECT_TRUE(View->isReadOnly());
    EXPECT_TRUE(View->toPlainText().isEmpty());
    EXPECT_EQ(View->font().pixelSize(), 15);
    // QFontInfo tells which font was really found, while QFont would only repeat what was asked
    // for.
    EXPECT_TRUE(QFontInfo(View->font()).fixedPitch()) << QFontInfo(View->font()).family().toStdString();
    // The lock is a count; 0 means that nothing is holding back the synchronisation.
    EXPECT_EQ(Form->SyncLock(), 0);
}

TEST_F(MainFormTest, TheWindowIsCentredWhenFirstShownUnlessPlacedBefore)
{
    const QRect Screen = Form->screen()->availableGeometry();
    // Width or height may be odd, so the two centres can differ by a pixel in each direction; a
    // distance of 2 covers that.
    EXPECT_LE((Form->frameGeometry().center() - Screen.center()).manhattanLength(), 2)
        << Form->frameGeometry().x() << "," << Form->frameGeometry().y();

    TMainForm Placed;
    // Moved before it is first shown, which is what must keep the window from being centred. pos()
    // includes the frame, as move() does, so the two can be compared directly.
    Placed.move(10, 20);
    Placed.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Placed));
    EXPECT_EQ(Placed.pos(), QPoint(10, 20));
}

TEST_F(MainFormTest, MenusAndActionsCarryTheirCaptionsAndShortcuts)
{
    struct TRow {
        const char* Name;
        const char* Caption;
        QKeySequence Shortcut;
    };
    // An empty key sequence is a claim too: it says that the action must have no shortcut.
    const TRow Rows[] = {
        {"FileOpen", "&Open", QKeySequence(QStringLiteral("Ctrl+O"))},
        {"FileSelect", "&Select RFC", QKeySequence(QStringLiteral("Ctrl+S"))},
        {"FileExit", "E&xit", QKeySequence(QStringLiteral("Alt+X"))},
        {"EditFind", "&Find", QKeySequence(QStringLiteral("Ctrl+F"))},
        {"EditFindNext", "Find &Next", QKeySequence(QStringLiteral("F3"))},
        {"EditFindPrevious", "Find &Previous", QKeySequence(QStringLiteral("Shift+F3"))},
        {"EditSearchRFCs", "Search &RFCs...", QKeySequence(QStringLiteral("Ctrl+Shift+F"))},
        {"About1", "&About...", QKeySequence()},
        {"FilePrint", "&Print...", QKeySequence(QStringLiteral("Ctrl+P"))},
        {"FileExportPdf", "Export as &PDF...", QKeySequence()},
        {"ViewZoomIn", "Zoom &In", QKeySequence(QStringLiteral("Ctrl++"))},
        {"ViewZoomOut", "Zoom &Out", QKeySequence(QStringLiteral("Ctrl+-"))},
        {"ViewActualSize", "&Actual Size", QKeySequence(QStringLiteral("Ctrl+0"))},
        {"ViewFont", "&Font...", QKeySequence()},
        {"ViewDarkColours", "&Dark Colours", QKeySequence()},
        {"GoBack", "&Back", QKeySequence(QStringLiteral("Alt+Left"))},
        {"GoForward", "&Forward", QKeySequence(QStringLiteral("Alt+Right"))},
    };
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        QAction* A = Action(Row.Name);
        ASSERT_NE(A, nullptr);
        EXPECT_EQ(A->text(), Q(Row.Caption));
        EXPECT_EQ(A->shortcut(), Row.Shortcut);
    }

    // On many keyboards the plus sign needs Shift and shares its key with "=", so the second
    // sequence lets the same key zoom in without Shift.
    EXPECT_EQ(Action("ViewZoomIn")->shortcuts(),
              (QList<QKeySequence>{QKeySequence(QStringLiteral("Ctrl++")), QKeySequence(QStringLiteral("Ctrl+="))}));
    EXPECT_TRUE(Action("ViewDarkColours")->isCheckable());

    const QList<QAction*> Menus = Form->menuBar()->actions();
    ASSERT_EQ(Menus.size(), 5);
    EXPECT_EQ(Menus[0]->text(), QStringLiteral("&File"));
    EXPECT_EQ(Menus[1]->text(), QStringLiteral("&Edit"));
    EXPECT_EQ(Menus[2]->text(), QStringLiteral("&View"));
    EXPECT_EQ(Menus[3]->text(), QStringLiteral("&Go"));
    EXPECT_EQ(Menus[4]->text(), QStringLiteral("&Help"));
    const QList<QAction*> File = Menus[0]->menu()->actions();
    // With no recent files, the recent-files separator stands above Exit.
    ASSERT_EQ(File.size(), 9);
    EXPECT_EQ(File[0], Action("FileOpen"));
    EXPECT_EQ(File[1], Action("FileSelect"));
    EXPECT_EQ(File[2], Action("FileGetCollection"));
    EXPECT_EQ(File[3], Action("FilePrint"));
    EXPECT_EQ(File[4], Action("FileExportPdf"));
    EXPECT_EQ(File[5], Action("FileCloseTab"));
    EXPECT_EQ(File[5]->shortcut(), QKeySequence(QStringLiteral("Ctrl+W")));
    // Two separators in a row: ExitDelimiter comes first, and the one for recent files stays even
    // while there are none. Recent items would appear after the second.
    EXPECT_TRUE(File[6]->isSeparator());
    EXPECT_EQ(File[6]->objectName(), QStringLiteral("ExitDelimiter"));
    EXPECT_TRUE(File[7]->isSeparator());
    EXPECT_EQ(File[8], Action("FileExit"));
    EXPECT_EQ(File[8], Form->FileExitMenu());
    EXPECT_EQ(Menus[1]->menu()->actions(), (QList<QAction*>{Action("EditFind"), Action("EditFindNext"),
                                                            Action("EditFindPrevious"), Action("EditSearchRFCs")}));
    // From here on View is the list of the menu's actions and hides the text view of the same
    // name.
    const QList<QAction*> View = Menus[2]->menu()->actions();
    ASSERT_EQ(View.size(), 11);
    EXPECT_EQ(View[0], Action("ViewZoomIn"));
    EXPECT_EQ(View[1], Action("ViewZoomOut"));
    EXPECT_EQ(View[2], Action("ViewActualSize"));
    EXPECT_TRUE(View[3]->isSeparator());
    EXPECT_EQ(View[4], Action("ViewFont"));
    EXPECT_EQ(View[5], Action("ViewDarkColours"));
    EXPECT_TRUE(View[6]->isSeparator());
    EXPECT_EQ(View[7], Action("ViewAllHeadings"));
    EXPECT_EQ(View[7]->text(), QStringLiteral("All &Headings"));
    EXPECT_TRUE(View[7]->isCheckable());
    // Off because SetUp turned it off, not because a new window starts that way.
    EXPECT_FALSE(View[7]->isChecked());
    EXPECT_EQ(View[8], Action("ViewRFCInformation"));
    EXPECT_EQ(View[8]->text(), QStringLiteral("RFC &Information"));
    EXPECT_TRUE(View[8]->isCheckable());
    EXPECT_TRUE(View[8]->isChecked());
    EXPECT_EQ(View[9], Action("ViewErrata"));
    EXPECT_EQ(View[9]->text(), QStringLiteral("&Errata"));
    EXPECT_TRUE(View[9]->isCheckable());
    EXPECT_EQ(View[10], Action("ViewRestoreTabs"));
    EXPECT_TRUE(View[10]->isCheckable());
    EXPECT_TRUE(View[10]->isChecked());
    EXPECT_FALSE(View[9]->isChecked());
    const QList<QAction*> Go = Menus[3]->menu()->actions();
    ASSERT_EQ(Go.size(), 8);
    EXPECT_EQ(Go.mid(0, 2), (QList<QAction*>{Action("GoBack"), Action("GoForward")}));
    EXPECT_TRUE(Go[2]->isSeparator());
    EXPECT_EQ(Go[3], Action("GoGoToRFC"));
    EXPECT_EQ(Go[4], Action("GoPreviewLink"));
    EXPECT_EQ(Go[4]->shortcut(), QKeySequence(QStringLiteral("Ctrl+Shift+P")));
    EXPECT_TRUE(Go[5]->isSeparator());
    EXPECT_EQ(Go[6], Action("GoNextTab"));
    EXPECT_EQ(Go[7], Action("GoPreviousTab"));
    EXPECT_EQ(Menus[4]->menu()->actions(), QList<QAction*>{Action("About1")});
}

TEST_F(MainFormTest, OpeningAnRfcShowsItFromTheTopWithItsContents)
{
    // Opens through the menu and the hook and not by LoadDocument, so the filters offered are
    // checked as well.
    ChosenFile = QString::fromStdString(RfcPath("rfc791.txt"));
    Action("FileOpen")->trigger();
    ASSERT_TRUE(Messages.empty()) << Messages.front().toStdString();
    EXPECT_EQ(OfferedFilters, (QStringList{Q("Text Files (*.txt)"), Q("All Fles (*.*)")}));

    EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc791.txt"));
    EXPECT_EQ(View->FirstVisibleLine(), 0);
    // Both this and the check above mean the first line: the caret is counted from 1, the first
    // visible line from 0.
    EXPECT_EQ(View->CaretLine(), 1);
    EXPECT_EQ(Form->Lines().GetCount(), 1894u);
    ASSERT_GE(Tree->topLevelItemCount(), 3);
    EXPECT_EQ(Tree->topLevelItem(0)->text(0), QStringLiteral("Introduction"));
    EXPECT_EQ(Tree->topLevelItem(0)->childCount(), 4);
    EXPECT_EQ(Tree->topLevelItem(2)->text(0), QStringLiteral("Specification"));
    EXPECT_EQ(Tree->topLevelItem(2)->child(0)->text(0), QStringLiteral("Internet header format"));
    EXPECT_EQ(Form->SyncLock(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // Heading lines are bold in the heading face (a sans-serif where it is missing); text lines are not.
    const QTextCharFormat Heading = View->FormatAt(LineStart(89));
    EXPECT_EQ(Heading.fontWeight(), QFont::Bold);
    EXPECT_EQ(Heading.fontFamilies().toStringList(), QStringList{QStringLiteral("Verdana")});
    // The heading's format sets only some font properties; resolving it against the document's
    // default font fills in the others and gives the font that is drawn.
    const QFont Shown = Heading.font().resolve(View->document()->defaultFont());
    // Verdana may be missing on the machine, so what is checked is that the replacement is not a
    // fixed-pitch face.
    EXPECT_FALSE(QFontInfo(Shown).fixedPitch()) << QFontInfo(Shown).family().toStdString();
    EXPECT_EQ(QFontInfo(Shown).pixelSize(), 15);
    // LineRange(90) is the line with index 89, the heading above. Its last character is checked
    // too, so the bold face must cover the whole line.
    EXPECT_EQ(View->FormatAt(View->LineRange(90).End - 1).fontWeight(), QFont::Bold);
    // Line 90 is the blank line below the heading, 91 the next heading, 93 text.
    for (int Index : {88, 90, 93}) {
        SCOPED_TRACE(Index);
        EXPECT_NE(View->FormatAt(LineStart(Index)).fontWeight(), QFont::Bold);
    }
    EXPECT_NE(View->FormatAt(LineStart(88) - 1).fontWeight(), QFont::Bold);
    EXPECT_EQ(View->FormatAt(LineStart(91)).fontWeight(), QFont::Bold);
}

TEST_F(MainFormTest, LoadingRunsWithTheBusyCursorAndTheSynchronisationLocked)
{
    std::vector<int> Cursors;
    std::vector<int> Locks;
    // Called whenever the text changes, so it samples the cursor and the lock in the middle of the
    // load. -1 stands for no busy cursor.
    View->OnChange = [&](TCustomXRichEdit*) {
        Cursors.push_back(QApplication::overrideCursor() == nullptr ? -1 : QApplication::overrideCursor()->shape());
        Locks.push_back(Form->SyncLock());
    };
    Form->LoadDocument(RfcPath("rfc791.txt"));
    // Without a single sample the loop below would pass without checking anything.
    ASSERT_FALSE(Cursors.empty());
    for (size_t I = 0; I < Cursors.size(); ++I) {
        SCOPED_TRACE(I);
        EXPECT_EQ(Cursors[I], Qt::WaitCursor);
        EXPECT_EQ(Locks[I], 1);
    }
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    EXPECT_EQ(Form->SyncLock(), 0);
}

TEST_F(MainFormTest, TheOpenDialogListsTextFilesFirstThenAllFiles)
{
    QStringList Filters;
    QString Selected;
    QString Name;
    QStringList Patterns;
    QString SelectedLater;
    QStringList PatternsLater;
    // The dialog is modal: look at it from the event loop it runs, choose the
    // second filter as a user would, then cancel it.
    QTimer Timer;
    Timer.setInterval(10);
    // Runs inside the dialog's own event loop, since ExecuteOpenRFCDialog returns only after the
    // dialog has closed. The first timeouts may come before it is up and are passed over.
    QObject::connect(&Timer, &QTimer::timeout, [&] {
        auto* Dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        if (Dialog == nullptr)
            return;
        Timer.stop();
        Name = Dialog->objectName();
        Filters = Dialog->nameFilters();
        Selected = Dialog->selectedNameFilter();
        // The file model and the type box are parts of Qt's own dialog. Where they are not found
        // the lists stay empty, the dialog is still closed, and the checks at the end fail without
        // a hang.
        auto* Files = Dialog->findChild<QFileSystemModel*>();
        auto* Types = Dialog->findChild<QComboBox*>(QStringLiteral("fileTypeCombo"));
        if (Files != nullptr && Types != nullptr) {
            Patterns = Files->nameFilters();
            // Moves the type box from the first filter to the second, as the Down key does for a
            // user, so the change of listed patterns is tested and not just the names.
            QTest::keyClick(Types, Qt::Key_Down);
            SelectedLater = Dialog->selectedNameFilter();
            PatternsLater = Files->nameFilters();
        }
        // Cancelling ends the modal loop, and the call below returns an empty name.
        Dialog->reject();
    });
    Timer.start();
    EXPECT_EQ(ExecuteOpenRFCDialog(Form.get(), OpenRFCDialogFilters()), QString());
    EXPECT_EQ(Name, QStringLiteral("OpenRFCDialog"));
    EXPECT_EQ(Filters, (QStringList{Q("Text Files (*.txt)"), Q("All Fles (*.*)")}));
    EXPECT_EQ(Selected, Q("Text Files (*.txt)"));
    EXPECT_EQ(Patterns, QStringList{Q("*.txt")});
    // "All Fles (*.*)" lists every file, also names without a period.
    EXPECT_EQ(SelectedLater, Q("All Fles (*.*)"));
    EXPECT_EQ(PatternsLater, QStringList{Q("*")});
}

TEST_F(MainFormTest, TheOpenShortcutAndACancelledDialog)
{
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    // An empty name is how the hook says that the dialog was cancelled; the title must then stay
    // as it is and no message may appear.
    ChosenFile.clear();
    QTest::keyClick(Form.get(), Qt::Key_O, Qt::ControlModifier);
    // Both filters arrived, so the shortcut did ask for a file, even though nothing was opened.
    EXPECT_EQ(OfferedFilters.size(), 2);
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Lextant"));
    EXPECT_TRUE(Messages.empty());

    ChosenFile = QString::fromStdString(RfcPath("rfc791.txt"));
    QTest::keyClick(Form.get(), Qt::Key_O, Qt::ControlModifier);
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc791.txt"));
}

TEST_F(MainFormTest, AFileThatCannotBeOpenedLeavesThePreviousDocument)
{
    Form->LoadDocument(RfcPath("rfc791.txt"));
    const int Nodes = Tree->topLevelItemCount();
    const QString Text = View->toPlainText();

    const std::string Missing = RfcPath("no-such-rfc.txt");
    std::string Expected;
    // The same load is made on a separate object to learn the exact message, so the test need not
    // spell out the system's wording.
    try {
        TDocumentLines Probe;
        Probe.LoadFromFile(Missing);
        // Reached only when the load does not throw; the test could then prove nothing about
        // failures.
        FAIL() << "the file exists";
    } catch (const Exception& E) {
        Expected = E.what();
    }
    ChosenFile = QString::fromStdString(Missing);
    Action("FileOpen")->trigger();

    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], QString::fromStdString(Expected));
    // Title, tree, text and lines must all still belong to the old document. A load that cleared
    // the view before it had read the file would show here.
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc791.txt"));
    EXPECT_EQ(Tree->topLevelItemCount(), Nodes);
    EXPECT_EQ(View->toPlainText(), Text);
    EXPECT_EQ(Form->Lines().GetCount(), 1894u);
    EXPECT_EQ(Form->SyncLock(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // The same through the call itself: it throws and restores as well.
    EXPECT_THROW(Form->LoadDocument(Missing), EFOpenError);
    EXPECT_EQ(Form->SyncLock(), 0);
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

TEST_F(MainFormTest, SelectingANodeScrollsItsHeadingToTwoLinesBelowTheTop)
{
    // A heading on line 120, with text around it.
    std::vector<std::string> Lines;
    for (int I = 0; I < 400; ++I)
        Lines.push_back(I == 119 || I == 121 ? "" : I == 120 ? "1. Section" : "text " + std::to_string(I));
    Form->LoadDocument(WriteFile("line120.txt", Lines));
    ASSERT_EQ(Tree->topLevelItemCount(), 1);
    Tree->setCurrentItem(Tree->topLevelItem(0));
    EXPECT_EQ(View->FirstVisibleLine(), 118);
    // The caret does not move.
    EXPECT_EQ(View->CaretLine(), 1);

    Form->LoadDocument(RfcPath("rfc791.txt"));
    QTreeWidgetItem* Interfaces = Tree->topLevelItem(0)->child(2);
    ASSERT_EQ(Interfaces->text(0), QStringLiteral("Interfaces"));
    QTest::mouseClick(Tree->viewport(), Qt::LeftButton, {}, Tree->visualItemRect(Tree->topLevelItem(0)).center());
    EXPECT_EQ(View->FirstVisibleLine(), 87);
    Tree->setCurrentItem(Interfaces);
    EXPECT_EQ(View->FirstVisibleLine(), 111);
    EXPECT_EQ(Form->SyncLock(), 0);
}

TEST_F(MainFormTest, AChosenNodeShowsItsHeadingFromColumnZeroAndTheBarSaysSo)
{
    Form->LoadDocument(RfcPath("rfc791.txt"));
    QScrollBar* Bar = View->horizontalScrollBar();
    // The horizontal bar gets its range only once the text is laid out, and without a range there
    // would be nothing to scroll back from.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Bar->isVisible() && Bar->maximum() > 0; }, 5000));
    // Where the style draws the thumb within its groove.
    const auto Thumb = [Bar] {
        // Filled by hand from the bar's public values, because the bar's own way of doing it is
        // protected. The style then gives the rectangles it would draw.
        QStyleOptionSlider Option;
        Option.initFrom(Bar);
        Option.orientation = Bar->orientation();
        Option.minimum = Bar->minimum();
        Option.maximum = Bar->maximum();
        Option.sliderPosition = Bar->sliderPosition();
        Option.sliderValue = Bar->value();
        Option.singleStep = Bar->singleStep();
        Option.pageStep = Bar->pageStep();
        Option.upsideDown = Bar->invertedAppearance();
        const QRect Groove = Bar->style()->subControlRect(QStyle::CC_ScrollBar, &Option, QStyle::SC_ScrollBarGroove, Bar);
        const QRect Slider = Bar->style()->subControlRect(QStyle::CC_ScrollBar, &Option, QStyle::SC_ScrollBarSlider, Bar);
        // The free space to the left and to the right of the thumb: a first value of 0 means that
        // it touches the left end, a second of 0 the right.
        return std::pair{Slider.left() - Groove.left(), Groove.right() - Slider.right()};
    };
    QTreeWidgetItem* Format = Tree->topLevelItem(2)->child(0);
    ASSERT_EQ(Format->text(0), QStringLiteral("Internet header format"));
    // An item inside a closed branch has no place on the screen, so there would be nothing to
    // click.
    Tree->expandItem(Format->parent());

    for (const bool ScrolledRight : {false, true}) {
        SCOPED_TRACE(ScrolledRight ? "scrolled right before" : "at the left before");
        // Both rounds start from another node, so that the click on Format is a change of
        // selection each time.
        Tree->setCurrentItem(Tree->topLevelItem(0));
        if (ScrolledRight) {
            Bar->triggerAction(QAbstractSlider::SliderToMaximum);
            ASSERT_EQ(Bar->value(), Bar->maximum());
            // The thumb is at the right end then, so its place does tell the value.
            EXPECT_GT(Thumb().first, 0);
            EXPECT_EQ(Thumb().second, 0);
        }
        QTest::mouseClick(Tree->viewport(), Qt::LeftButton, {}, Tree->visualItemRect(Format).center());
        ASSERT_EQ(Tree->currentItem(), Format);
        // GetLine gives the heading's index from 0, which can be compared with FirstVisibleLine
        // and blockNumber directly.
        const int Heading = static_cast<int>(static_cast<TContentTreeItem*>(Format)->GetLine());
        EXPECT_EQ(View->FirstVisibleLine(), Heading - 2);
        // The heading starts at column 0: the view shows it from there, the thumb sits at the left.
        EXPECT_EQ(Bar->value(), 0);
        QTextCursor AtHeading(View->document());
        AtHeading.setPosition(LineStart(Heading));
        // Asks which character is shown at the left edge at the heading's height. This tests the
        // painted text, which a bar standing at 0 alone would not prove.
        const QTextCursor Left = View->cursorForPosition(QPoint(0, View->cursorRect(AtHeading).center().y()));
        EXPECT_EQ(Left.blockNumber(), Heading);
        EXPECT_EQ(Left.positionInBlock(), 0);
        EXPECT_EQ(Thumb().first, 0);
        EXPECT_GT(Thumb().second, 0);
    }
}

TEST_F(MainFormTest, NodesAtTheStartAndUntitledNodesScrollToAHeading)
{
    Form->LoadDocument(WriteFile("early.txt", {
        "",             // 0
        "1. First",     // 1: heading on line 1
        "",             // 2
        "text",         // 3
        "",             // 4
        "2.1 Deeper",   // 5: creates the untitled node 2
        "",             // 6
    }));
    // Enough text below for any line to reach the top.
    ASSERT_EQ(Tree->topLevelItemCount(), 2);
    EXPECT_EQ(Tree->topLevelItem(1)->text(0), QString());

    Tree->setCurrentItem(Tree->topLevelItem(1));
    EXPECT_TRUE(Messages.empty());
    // The document has seven lines and fits into the window, so the view stays at the top,
    // whichever heading is chosen.
    EXPECT_EQ(View->FirstVisibleLine(), 0);

    std::vector<std::string> Lines = {"", "1. First", ""};
    for (int I = 0; I < 300; ++I)
        Lines.push_back("text " + std::to_string(I));
    // The three lines before and the 300 text lines fill indexes 0 to 302; the blank line is 303
    // and "2.1 Deeper" is 304.
    Lines.insert(Lines.end(), {"", "2.1 Deeper", ""});
    for (int I = 0; I < 300; ++I)
        Lines.push_back("more " + std::to_string(I));
    Form->LoadDocument(WriteFile("untitled.txt", Lines));
    ASSERT_EQ(Tree->topLevelItemCount(), 2);
    Tree->setCurrentItem(Tree->topLevelItem(1)); // untitled node 2: its child's heading is line 304
    // A node without a title has no heading of its own, so it goes to its child's: 304 less 2 is
    // 302.
    EXPECT_EQ(View->FirstVisibleLine(), 302);
    Tree->setCurrentItem(Tree->topLevelItem(0)); // heading on line 1
    EXPECT_EQ(View->FirstVisibleLine(), 0);
    EXPECT_TRUE(Messages.empty());
}

TEST_F(MainFormTest, TheCaretSelectsTheSectionBeingRead)
{
    Form->LoadDocument(RfcPath("rfc791.txt"));
    // Interfaces is on line 113, Scope on line 102.
    PutCaretOn(112); // the blank line above the heading
    // The caret is on index 112, which CaretLine counts as 113, the very number of the heading's
    // index. One line higher it gives 112, which still belongs to Scope.
    EXPECT_EQ(SelectedTitle(), QStringLiteral("Interfaces"));
    PutCaretOn(111); // the text line above it
    EXPECT_EQ(SelectedTitle(), QStringLiteral("Scope"));

    // The same with the keyboard.
    View->setFocus();
    QTest::keyClick(View, Qt::Key_Down);
    EXPECT_EQ(View->CaretLine(), 113);
    EXPECT_EQ(SelectedTitle(), QStringLiteral("Interfaces"));
    QTest::keyClick(View, Qt::Key_Up);
    EXPECT_EQ(SelectedTitle(), QStringLiteral("Scope"));
    QTest::keyClick(View, Qt::Key_End, Qt::ControlModifier);
    // Section 3.3 has the same title as 1.3, so the title alone would not show that the selection
    // moved; the line number in the next check does.
    EXPECT_EQ(SelectedTitle(), QStringLiteral("Interfaces")); // 3.3 Interfaces, line 1393
    EXPECT_EQ(Tree->SelectedNode()->GetLine(), 1393u);
    QTest::keyClick(View, Qt::Key_Home, Qt::ControlModifier);
    // Above the first heading nothing qualifies: the selection stays.
    EXPECT_EQ(Tree->SelectedNode()->GetLine(), 1393u);
    EXPECT_EQ(View->FirstVisibleLine(), 0);
    EXPECT_EQ(Form->SyncLock(), 0);
}

TEST_F(MainFormTest, ScrollingKeepsOnlyThePathOfTheSectionReadAndWhatTheUserOpened)
{
    // Sections 1 to 4, each with two subsections far enough apart to scroll to.
    std::vector<std::string> Lines;
    std::vector<int> Heading; // line index of each subsection's heading, in order
    for (int Section = 1; Section <= 4; ++Section) {
        Lines.insert(Lines.end(), {std::to_string(Section) + ".  Section " + std::to_string(Section), ""});
        for (int Sub = 1; Sub <= 2; ++Sub) {
            // The index is noted just before the heading is added. A section takes 128 lines, 2
            // for its own heading and 63 for each part, so the list begins 2, 65, 130.
            Heading.push_back(static_cast<int>(Lines.size()));
            Lines.insert(Lines.end(), {std::to_string(Section) + "." + std::to_string(Sub) + ".  Part", ""});
            // The lines after the last heading, 4.2, matter as well: they let it be scrolled to
            // the top like the others.
            for (int I = 0; I < 60; ++I)
                Lines.push_back("   Text " + std::to_string(I) + ".");
            Lines.push_back("");
        }
    }
    Form->LoadDocument(WriteFile("rfc9.txt", Lines));
    ASSERT_EQ(Tree->topLevelItemCount(), 4);
    // Gives the numbers of the open sections counted from 1, so they read like the section numbers
    // in the file.
    const auto Expanded = [&] {
        std::vector<int> Open;
        for (int I = 0; I < Tree->topLevelItemCount(); ++I)
            if (Tree->topLevelItem(I)->isExpanded())
                Open.push_back(I + 1);
        return Open;
    };
    // The steps build on each other and cannot be reordered. Section 3 opens by reading and closes
    // once 1.1 is read, while section 4, opened by hand, stays open to the end, even after 4.2 has
    // been read and left again.
    const struct {
        const char* Action;
        int Subsection;          // scroll its heading to the top; -1: open section 4 by hand
        std::vector<int> Open;   // the top-level sections expanded afterwards
    } Steps[] = {
        {"reading 1.2", 1, {1}},
        {"reading 2.1", 2, {2}},
        {"reading 3.2", 5, {3}},
        {"the user opens section 4", -1, {3, 4}},
        {"reading 1.1", 0, {1, 4}},
        {"reading 4.2", 7, {4}},
        {"reading 2.2", 3, {2, 4}},
    };
    for (const auto& Step : Steps) {
        SCOPED_TRACE(Step.Action);
        if (Step.Subsection < 0) {
            // The branch indicator's key, as the user gives it.
            Tree->setFocus();
            // Makes section 4 the current item without selecting it, so the text does not jump
            // there. The Right key then only opens the branch.
            Tree->setCurrentItem(Tree->topLevelItem(3), 0, QItemSelectionModel::NoUpdate);
            QTest::keyClick(Tree, Qt::Key_Right);
            View->setFocus();
        } else {
            // Scrolling selects the node for the top line, and it is this selection that opens and
            // closes the branches.
            UserScrollTo(Heading[static_cast<size_t>(Step.Subsection)]);
        }
        EXPECT_EQ(Expanded(), Step.Open);
    }
    EXPECT_EQ(SelectedTitle(), QStringLiteral("Part"));
    // All subsections are called "Part", so the line has to tell which one it is: Heading[3] is
    // 2.2, the last one read.
    EXPECT_EQ(Tree->SelectedNode()->GetLine(), static_cast<size_t>(Heading[3]));
}

TEST_F(MainFormTest, TheSplitKeepsItsShareAsTheWindowIsResized)
{
    Form->LoadDocument(RfcPath("rfc791.txt"));
    TPaneFrame* Frame = Form->MainFrame();
    // Made large, the user drags the bar to a fifth of the width.
    Form->resize(1500, 700);
    QApplication::processEvents();
    // The middle of the bar: where the contents pane ends, plus half the bar's thickness. A press
    // outside the bar would not start a drag.
    const int Bar = Form->ContentPane()->Start() + Form->ContentPane()->Size() + Frame->SplitterThickness() / 2;
    const int Target = Frame->width() / 5;
    QTest::mousePress(Frame, Qt::LeftButton, Qt::NoModifier, QPoint(Bar, 200));
    QTest::mouseMove(Frame, QPoint(Target, 200));
    QTest::mouseRelease(Frame, Qt::LeftButton, Qt::NoModifier, QPoint(Target, 200));
    // The share is measured after the drag and not taken as 0.2, since pixels and the bar's
    // thickness shift it a little; the sizes below are compared with this value.
    const double Share = double(Form->ContentPane()->Size()) / Frame->width();
    EXPECT_NEAR(Share, 0.2, 0.01);
    // From narrow back to wide: a pane that kept its pixels, or rounded its share anew at each
    // size, would drift. At 400 a fifth is 80 pixels, well above the pane's minimum of 21.
    for (const int Width : {700, 400, 1200, 1500}) {
        SCOPED_TRACE(Width);
        Form->resize(Width, 600);
        QApplication::processEvents();
        EXPECT_NEAR(double(Form->ContentPane()->Size()) / Frame->width(), Share, 0.01);
    }
}

TEST_F(MainFormTest, ScrollingWithTheCaretOutOfViewSelectsByTheTopLine)
{
    Form->LoadDocument(RfcPath("rfc791.txt"));
    // Loading left the caret on the first line, which is now out of view, so the top line decides
    // which section is being read.
    UserScrollTo(113);
    EXPECT_EQ(SelectedTitle(), QStringLiteral("Interfaces"));
    UserScrollTo(112);
    EXPECT_EQ(SelectedTitle(), QStringLiteral("Scope"));
    // The view is not moved by the tree following it.
    EXPECT_EQ(View->FirstVisibleLine(), 112);

    // The wheel is a user's scroll too.
    QWheelEvent Wheel(QPointF(50, 50), View->viewport()->mapToGlobal(QPointF(50, 50)), QPoint(), QPoint(0, -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
    QApplication::sendEvent(View->viewport(), &Wheel);
    // An angle of -120 is one notch down, and a notch scrolls three lines by default: 112 becomes
    // 115, past the heading on 113.
    EXPECT_EQ(View->FirstVisibleLine(), 115);
    EXPECT_EQ(SelectedTitle(), QStringLiteral("Interfaces"));
}

TEST_F(MainFormTest, TheUserMessageWithParameterTwoSynchronises)
{
    Form->LoadDocument(RfcPath("rfc791.txt"));
    // A scroll made by the program and not by the user, so the tree does not follow and nothing is
    // selected yet.
    View->ScrollRangeToTop(View->LineRange(206));
    EXPECT_EQ(SelectedTitle(), QStringLiteral("(none)"));
    // Parameter 1 must do nothing. The event is delivered at once by the next line, so the check
    // after it does not simply come too early. The event queue takes ownership of the event.
    QCoreApplication::postEvent(Form.get(), new TUserMessageEvent(1));
    QCoreApplication::sendPostedEvents(Form.get());
    EXPECT_EQ(SelectedTitle(), QStringLiteral("(none)"));
    QCoreApplication::postEvent(Form.get(), new TUserMessageEvent(CSyncContentsParam));
    ASSERT_TRUE(QTest::qWaitFor([&] { return SelectedTitle() == QStringLiteral("Relation to other protocols"); }, 5000))
        << SelectedTitle().toStdString();
}

TEST_F(MainFormTest, FindWalksTheMatchesWrapsAndSaysTextNotFoundOnlyWithoutOne)
{
    Form->LoadDocument(RfcPath("rfc791.txt"));
    Form->activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    QTest::keyClick(Form.get(), Qt::Key_F, Qt::ControlModifier);
    auto* Dialog = Form->findChild<TFindDialog*>(QStringLiteral("FindDialog"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Dialog->isVisible(); }, 5000));
    EXPECT_FALSE(Dialog->isModal());
    EXPECT_NE(Dialog->findChild<QCheckBox*>(QStringLiteral("MatchCaseCheckBox")), nullptr);
    EXPECT_NE(Dialog->findChild<QCheckBox*>(QStringLiteral("WholeWordCheckBox")), nullptr);

    // Line 12 reads "DARPA INTERNET PROGRAM".
    PutCaretOn(12);
    FindNext("internet");
    EXPECT_EQ(SelectedText(), QStringLiteral("INTERNET"));
    EXPECT_EQ(View->CaretLine(), 13);
    // From the line below, the next one is in the contents list, line 54.
    PutCaretOn(13);
    // The text is in the dialog already, so this presses Find Next and goes on from the caret's
    // new place.
    FindNext("internet");
    EXPECT_EQ(View->CaretLine(), 55);

    // Walk every match from the start, counted in the dialog; then round to the first one.
    const QString All = View->toPlainText();
    // Counted on the plain text, apart from the program's own search, so the two check each other.
    const int Expected = static_cast<int>(All.count(QStringLiteral("internet"), Qt::CaseInsensitive));
    auto* Count = Dialog->findChild<QLabel*>(QStringLiteral("FindCountLabel"));
    ASSERT_NE(Count, nullptr);
    // With the caret at the start, the first match found is number 1, and the loop can compare the
    // count "1 of N" with its own variable.
    PutCaretOn(0);
    EXPECT_EQ(Count->text(), QStringLiteral("%1 matches").arg(Expected));
    int FirstStart = -1;
    int LastStart = -1;
    for (int Found = 1; Found <= Expected; ++Found) {
        FindNext("internet");
        ASSERT_TRUE(Messages.empty());
        // Each match must start after the one before. This shows that none is found twice and that
        // the search does not wrap early.
        ASSERT_GT(View->Selection().Start, LastStart);
        LastStart = View->Selection().Start;
        // Keeps the start of the first match, where the search has to arrive again after the last
        // one.
        FirstStart = FirstStart < 0 ? LastStart : FirstStart;
        EXPECT_EQ(SelectedText().compare(QStringLiteral("internet"), Qt::CaseInsensitive), 0);
        EXPECT_EQ(Count->text(), QStringLiteral("%1 of %2").arg(Found).arg(Expected));
        EXPECT_TRUE(View->IsSelectionInView());
    }
    // Going from match to match must not speak of wrapping; that message belongs to the next step
    // alone.
    EXPECT_EQ(Form->StatusMessage(), QString());
    // The tree follows the match.
    EXPECT_LE(Tree->SelectedNode()->GetLine(), static_cast<size_t>(View->CaretLine()));
    // One step beyond the last match: back to the first, with a note in the status bar and no
    // message box.
    FindNext("internet");
    EXPECT_EQ(View->Selection().Start, FirstStart);
    EXPECT_EQ(Form->StatusMessage(), QStringLiteral("Passed the end of the document; continued from the top"));
    EXPECT_TRUE(Messages.empty());

    // A text the document does not hold: counted as none while typed, "Text Not Found" on Find Next.
    const TTextRange Before = View->Selection();
    FindNext("internetwork protocol version 9");
    EXPECT_EQ(Count->text(), QStringLiteral("No matches"));
    EXPECT_TRUE(Messages.empty());
    // The second call finds the text already typed and presses the button, and only that may bring
    // up the message. Reporting while typing would interrupt every unfinished word.
    FindNext("internetwork protocol version 9");
    ASSERT_EQ(Messages, std::vector<QString>{QStringLiteral("Text Not Found")});
    EXPECT_EQ(View->Selection(), Before);
    EXPECT_EQ(Form->SyncLock(), 0);
}

TEST_F(MainFormTest, FindHonoursMatchCaseAndWholeWord)
{
    Form->LoadDocument(RfcPath("rfc791.txt"));
    Form->EditFind()->trigger();
    auto* Dialog = Form->findChild<TFindDialog*>(QStringLiteral("FindDialog"));
    Dialog->findChild<QCheckBox*>(QStringLiteral("MatchCaseCheckBox"))->setChecked(true);
    PutCaretOn(0);
    // With Match Case on, the capitals have to match exactly; the next call asks for the small
    // letters and must pass over such capitals.
    FindNext("INTERNET");
    EXPECT_EQ(SelectedText(), QStringLiteral("INTERNET"));
    FindNext("internet");
    EXPECT_EQ(SelectedText(), QStringLiteral("internet"));

    Dialog->findChild<QCheckBox*>(QStringLiteral("MatchCaseCheckBox"))->setChecked(false);
    Dialog->findChild<QCheckBox*>(QStringLiteral("WholeWordCheckBox"))->setChecked(true);
    PutCaretOn(0);
    FindNext("internetwork");
    ASSERT_TRUE(Messages.empty());
    const TTextRange Whole = View->Selection();
    PutCaretOn(0);
    FindNext("internetwor");
    // The first call only types the text, so no message may appear; the second presses Find Next
    // and gets one.
    EXPECT_TRUE(Messages.empty());
    // "internetwor" occurs merely as the beginning of "internetwork", which was found just before,
    // so only the whole-word rule can reject it.
    FindNext("internetwor");
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0], QStringLiteral("Text Not Found"));
    // A search without a result leaves the caret where it was, with an empty selection at the
    // start.
    EXPECT_EQ(View->Selection(), (TTextRange{LineStart(0), LineStart(0)}));
    // Shows that the earlier whole-word search did select something, so the option does not reject
    // everything.
    EXPECT_GT(Whole.Length(), 0);
}

TEST_F(MainFormTest, AUtf8DocumentShowsItsCharacters)
{
    Form->LoadDocument(RfcPath("rfc8264.txt"));
    const QString Text = View->toPlainText();
    // The escapes are the UTF-8 bytes of a single character. It has to appear in the view as that
    // character, with the plain text around it.
    EXPECT_TRUE(Text.contains(Q("\"\xEF\xBC\x90\" (FULLWIDTH DIGIT"))); // U+FF10
    EXPECT_TRUE(Text.contains(Q("\"\xC4\xB1\" (LATIN"))); // U+0131
    // U+FEFF is the byte order mark; it may stand at the start of a file but must not become part
    // of the text.
    EXPECT_FALSE(Text.contains(QChar(0xFEFF)));
    EXPECT_FALSE(Text.contains(Q("\xD0\x87"))); // a Windows-1251 reading of UTF-8 bytes would show such letters
    EXPECT_GT(Tree->topLevelItemCount(), 5);
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc8264.txt"));
}

TEST_F(MainFormTest, TheAboutBoxNamesTheProgramAndItsVersion)
{
    Action("About1")->trigger();
    // The box is shown through ShowMessage, so its text can be read here like any other message.
    ASSERT_EQ(Messages.size(), 1u);
    const QStringList Lines = Messages[0].split(QChar(u'\n'));
    ASSERT_EQ(Lines.size(), 2);
    EXPECT_EQ(Lines[0], QStringLiteral("Lextant ") + Q(LEXTANT_VERSION));
    EXPECT_EQ(Lines[1], QStringLiteral("Copyright (C) 2026 The Lextant developers"));
    // The project has no public home yet: the box names no address.
    EXPECT_FALSE(Messages[0].contains(QStringLiteral("://"))) << Messages[0].toStdString();
    EXPECT_FALSE(Messages[0].contains(QStringLiteral("example"))) << Messages[0].toStdString();
    // The version is the project's: digits and periods, at least major.minor.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]+(\\.[0-9]+)+$")).match(Q(LEXTANT_VERSION)).hasMatch())
        << LEXTANT_VERSION;
}

TEST_F(MainFormTest, PrintExportAndFindNextWaitForADocument)
{
    const char* const Names[] = {"FilePrint", "FileExportPdf", "EditFindNext", "EditFindPrevious"};
    // Takes all four states in the order of Names, so that one comparison shows which of them is
    // wrong.
    const auto Enabled = [&] {
        std::vector<bool> States;
        for (const char* Name : Names)
            States.push_back(Action(Name)->isEnabled());
        return States;
    };
    EXPECT_EQ(Enabled(), std::vector<bool>(4, false));
    // F3 with nothing shown opens no dialog.
    QTest::keyClick(View, Qt::Key_F3);
    EXPECT_FALSE(Form->FindDialog()->isVisible());
    // A file that cannot be read shows nothing.
    EXPECT_THROW(Form->LoadDocument(Folder.filePath(QStringLiteral("missing.txt")).toStdString()), std::exception);
    EXPECT_EQ(Enabled(), std::vector<bool>(4, false));
    Form->LoadDocument(RfcPath("rfc1149.txt"));
    EXPECT_EQ(Enabled(), std::vector<bool>(4, true));
}

TEST_F(MainFormTest, TheOpenDialogStartsInTheDocumentsFolderElseTheRfcDirectory)
{
    // With neither a document nor a stored directory the folder is empty, and the choice is left
    // to the dialog.
    EXPECT_EQ(Form->OpenDialogFolder(), QString());
    const QString Directory = Folder.path();
    Form->Config().ConfigRoot()->SetAttribute("RFCDirectory", Directory.toStdString());
    EXPECT_EQ(Form->OpenDialogFolder(), Directory);
    Form->LoadDocument(RfcPath("rfc1149.txt"));
    // The RFC directory is still set, so this shows that the open document's folder comes before
    // it.
    EXPECT_EQ(Form->OpenDialogFolder(), QFileInfo(QString::fromStdString(RfcPath("rfc1149.txt"))).absolutePath());

    // The dialog itself starts there.
    QString Shown;
    // A zero timer fires as soon as events are processed, which here is inside the dialog's own
    // loop. The captured variables stay alive because the call below waits for the dialog.
    QTimer::singleShot(0, [&] {
        auto* Dialog = qobject_cast<QFileDialog*>(QApplication::activeModalWidget());
        ASSERT_NE(Dialog, nullptr);
        Shown = Dialog->directory().absolutePath();
        Dialog->reject();
    });
    EXPECT_EQ(ExecuteOpenRFCDialog(Form.get(), OpenRFCDialogFilters(), Directory), QString());
    EXPECT_EQ(Shown, Directory);
}

TEST_F(MainFormTest, SelectRfcAndExitAreWired)
{
    int Asked = 0;
    // Counts the call and returns false, which stands for a cancelled dialog; the untouched title
    // and empty message list then show that nothing was opened.
    Form->SelectRFC = [&](std::string&, std::string&, QWidget*) { return ++Asked, false; };
    Action("FileSelect")->trigger();
    EXPECT_EQ(Asked, 1);
    EXPECT_TRUE(Messages.empty());
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("Lextant"));
    Action("FileExit")->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Form->isVisible(); }, 5000));
}

} // namespace
