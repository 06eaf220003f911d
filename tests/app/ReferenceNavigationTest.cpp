// Following references in the main window: click, Enter and the context
// menu; another RFC's file looked for in the document's folder and the RFC
// directory; Back and Forward over the places left.
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QFile>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextLayout>
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "app/ContentTreeViews.h"
#include "app/MainForms.h"
#include "app/ReferenceNavigation.h"
#include "controls/TextLinks.h"
#include "controls/XRichEdits.h"
#include "settings/MainFormConfigs.h"
#include "tests/app/MainWindowFixture.h"

namespace {

using TLines = std::vector<std::string>;

// Filler lines of text, enough to scroll a section's heading to the top.
void AddText(TLines& Lines, int Count)
{
    for (int I = 0; I < Count; ++I)
        Lines.push_back("   Text line " + std::to_string(I) + ".");
}

// rfc100.txt: line 4 refers to its own section 3.2 (line 42), to section 2
// of RFC 200 and to RFC 300.
TLines Rfc100()
{
    // These six lines take indexes 0 to 5, so the first filler line lands on index 6. The sentence
    // at index 4 is the source of the links that the tests follow.
    TLines Lines = {"Document 100", "", "1.  Introduction", "",
                    "   See Section 3.2, Section 2 of RFC 200 and RFC 300.", ""};
    AddText(Lines, 30);                                     // 6..35
    Lines.insert(Lines.end(), {"", "2.  Second", "", "3.  Third", "", "3.2.  Target", ""}); // 36..42
    AddText(Lines, 60);
    return Lines;
}

// rfc200.txt: section 2 at line 66.
TLines Rfc200()
{
    TLines Lines = {"Document 200", "", "1.  Start", ""};
    AddText(Lines, 60); // 4..63
    // Two blank lines in a row are deliberate: they make a line number in the written file differ
    // from the one in the loaded text, so a jump that used raw file lines would miss the heading.
    Lines.insert(Lines.end(), {"", "", "2.  Far away", ""}); // 64..67, the blank run collapses to one line
    AddText(Lines, 60);
    return Lines;
}

// Counted from zero in Rfc100(): 6 opening lines, 30 filler lines and 5 inserted lines come before
// the heading, 41 in all. No two blank lines meet there, so nothing shifts on loading. The tests
// expect a jump to leave FirstVisibleLine at 39, two less than this. Changing the text built above
// means changing this value too.
constexpr int CTargetLine = 41;     // "3.2.  Target" after normalisation
// Counted from zero in Rfc200(): 4 opening lines, 60 filler lines and 2 blank ones put the heading
// at 66, and collapsing the blank pair takes one off.
constexpr int CFarAwayLine = 65;    // "2.  Far away" after normalisation

// Each test starts with two documents on disk and none loaded by this class. References() and the
// ranges in Links().Links() share one numbering, so the index that Reference() finds serves
// PointOf(), Click() and FollowReference() alike. Such an index belongs to the document now loaded
// and has to be looked up again after another one is opened.
class ReferenceNavigationTest : public TMainWindowFixture {
protected:
    void SetUp() override
    {
        // The base class goes first, because the files below are written into its Folder.
        TMainWindowFixture::SetUp();
        // A fatal failure here ends SetUp, and the test body is then not run.
        ASSERT_TRUE(Other.isValid());
        First = WriteFile(Folder, "rfc100.txt", Rfc100());
        // The name is in capitals while the reference looks for rfc200.txt, so on a case-sensitive
        // file system the file is found only by a search that ignores case.
        Second = WriteFile(Folder, "RFC200.TXT", Rfc200());
    }

    static std::string WriteFile(const QTemporaryDir& Dir, const char* Name, const TLines& Lines)
    {
        // Returns the full path, in the form LoadDocument() takes. An existing file of that name
        // is overwritten.
        const std::string Path = Dir.filePath(QString::fromUtf8(Name)).toStdString();
        QFile File(QString::fromStdString(Path));
        // ASSERT_TRUE would not compile here, since it needs a function returning void. A failed
        // open is therefore recorded and the function still returns the path.
        EXPECT_TRUE(File.open(QIODevice::WriteOnly));
        for (const std::string& Line : Lines)
            File.write((Line + "\n").c_str());
        return Path;
    }

    TReferenceNavigation& Navigation() const { return Form->Navigation(); }
    QString Status() const { return Form->StatusMessage(); }
    QString Title() const { return Form->windowTitle(); }

    // The index of the reference whose target prints as Target.
    size_t Reference(const char* Target) const
    {
        const std::vector<TReference>& All = Navigation().References();
        for (size_t I = 0; I < All.size(); ++I) {
            // Compares the printed form, such as "#section-3.2" for this document or
            // "rfc200#section-2" for another. The first match wins if a target occurs twice.
            if (FormatTarget(All[I].Target) == Target)
                return I;
        }
        // Marks the test as failed without leaving it, so the caller goes on with index 0.
        ADD_FAILURE() << "no reference to " << Target;
        return 0;
    }

    // A point of the viewport over the second character of reference Index.
    QPoint PointOf(size_t Index) const
    {
        // A separate cursor on the document is used, so the view's own caret and selection stay as
        // they are.
        QTextCursor Cursor(View->document());
        // Start + 1 is the gap between the link's first and second characters. The two pixels
        // added below move the point off that gap and into the second character.
        Cursor.setPosition(Navigation().Links().Links()[Index].Start + 1);
        // The rectangle is in viewport coordinates and depends on the scroll position. Take the
        // point after scrolling, and only for a link that is in view.
        const QRect Rect = View->cursorRect(Cursor);
        return QPoint(Rect.left() + 2, Rect.center().y());
    }

    // The colour a line's layout draws the character at Position in, beyond the document's formats; invalid for none.
    QColor LinkColourAt(int Position) const
    {
        const QTextBlock Block = View->document()->findBlock(Position);
        // These are the layout's additional formats, which are kept apart from the document's
        // character formats. Reading the character format instead would not show the link colour.
        for (const QTextLayout::FormatRange& Range : Block.layout()->formats()) {
            // Layout ranges count from the start of their block, while Position counts from the
            // start of the document. A range with start 7 and length 11 covers offsets 7 to 17, so
            // offset 18 is already outside.
            const int Offset = Position - Block.position();
            if (Offset >= Range.start && Offset < Range.start + Range.length)
                return Range.format.foreground().color();
        }
        return {};
    }

    // The point is worked out at the moment of the click. Tests then wait for the result with
    // qWaitFor, which keeps the event loop running until the condition holds or its timeout
    // passes.
    void Click(size_t Index) { QTest::mouseClick(View->viewport(), Qt::LeftButton, Qt::NoModifier, PointOf(Index)); }

    QString SelectedTitle() const
    {
        TContentsNode* Node = Tree->SelectedNode();
        // With nothing selected, the placeholder makes a comparison fail with a readable text
        // instead of dereferencing null.
        return Node == nullptr ? QStringLiteral("(none)") : TContentTreeView::ItemOf(*Node)->text(0);
    }

    // A second folder apart from the document's own. It plays the RFC directory in one test and is
    // deleted with its contents when the fixture is destroyed.
    QTemporaryDir Other;
    std::string First;
    std::string Second;
};

TEST_F(ReferenceNavigationTest, ReferencesAreDrawnInTheLinkColour)
{
    Form->LoadDocument(First);
    ASSERT_EQ(Navigation().References().size(), 4u);
    const TTextRange Range = Navigation().Links().Links()[Reference("#section-3.2")];
    EXPECT_EQ(View->document()->toPlainText().mid(Range.Start, Range.Length()), QStringLiteral("Section 3.2"));
    EXPECT_EQ(LinkColourAt(Range.Start), View->palette().color(QPalette::Link));
    // The range is half open: its last character still has the colour, while the one at End, like
    // the one before Start, has none.
    EXPECT_EQ(LinkColourAt(Range.Start + Range.Length() - 1), View->palette().color(QPalette::Link));
    EXPECT_FALSE(LinkColourAt(Range.End).isValid());
    EXPECT_FALSE(LinkColourAt(Range.Start - 1).isValid());
    // The document's own formats stay.
    EXPECT_NE(View->FormatAt(Range.Start).foreground().color(), View->palette().color(QPalette::Link));

    // Another palette draws them in its link colour.
    QPalette Palette = View->palette();
    Palette.setColor(QPalette::Link, QColor(200, 100, 0));
    // No reload follows, so the view has to recolour the existing links by itself, and Range still
    // holds.
    View->setPalette(Palette);
    EXPECT_EQ(LinkColourAt(Range.Start), QColor(200, 100, 0));
}

TEST_F(ReferenceNavigationTest, ClickFollowsAnInDocumentLinkAndADragSelects)
{
    Form->LoadDocument(First);
    const size_t Link = Reference("#section-3.2");
    // A drag starting on the link selects and stays.
    QTest::mousePress(View->viewport(), Qt::LeftButton, Qt::NoModifier, PointOf(Link));
    // Sixty pixels is far enough to select some text and to be told apart from a click.
    QTest::mouseMove(View->viewport(), PointOf(Link) + QPoint(60, 0));
    QTest::mouseRelease(View->viewport(), Qt::LeftButton, Qt::NoModifier, PointOf(Link) + QPoint(60, 0));
    QApplication::processEvents();
    EXPECT_TRUE(View->textCursor().hasSelection());
    EXPECT_EQ(View->FirstVisibleLine(), 0);

    // A press soon after the last one at the same place would be a double click.
    QTest::qWait(QApplication::doubleClickInterval() + 50);
    Click(Link);
    ASSERT_TRUE(QTest::qWaitFor([&] { return View->FirstVisibleLine() == CTargetLine - 2; }));
    EXPECT_EQ(SelectedTitle(), QStringLiteral("3.2.  Target"));
    // A jump inside one document also counts as leaving a place, here the top of rfc100.txt. The
    // drag before it added none.
    ASSERT_EQ(Navigation().History().BackCount(), 1u);
    EXPECT_EQ(Navigation().History().BackPlace().Line, 0u);
    EXPECT_TRUE(Messages.empty());
}

TEST_F(ReferenceNavigationTest, EnterFollowsTheLinkAtTheCaret)
{
    Form->LoadDocument(First);
    const TTextRange Range = Navigation().Links().Links()[Reference("#section-3.2")];
    // Equal ends give a bare caret with no selection, three characters into the link.
    View->SetSelection({Range.Start + 3, Range.Start + 3});
    View->setFocus();
    QTest::keyClick(View, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return View->FirstVisibleLine() == CTargetLine - 2; }));
    EXPECT_EQ(SelectedTitle(), QStringLiteral("3.2.  Target"));
}

TEST_F(ReferenceNavigationTest, EnterFollowsTheLinkTheWholeSelectionLiesWithin)
{
    Form->LoadDocument(First);
    const TTextRange Own = Navigation().Links().Links()[Reference("#section-3.2")];
    const TTextRange Next = Navigation().Links().Links()[Reference("rfc200#section-2")];
    const struct {
        const char* Name;
        TTextRange Selection;
        bool Follows;
    } Cases[] = {
        {"the whole link", Own, true},
        {"a part inside it", {Own.Start + 2, Own.Start + 5}, true},
        {"the whole link selected backwards", {Own.End, Own.Start}, true},
        {"one character more before", {Own.Start - 1, Own.End}, false},
        {"one character more after", {Own.Start, Own.End + 1}, false},
        {"from this link into the next", {Own.Start + 1, Next.Start + 1}, false},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        View->ScrollRangeToTop(View->LineRange(1));
        View->SetSelection(Case.Selection);
        // Guards the table: a case without a selection would test the bare caret instead.
        ASSERT_EQ(View->textCursor().hasSelection(), true);
        View->setFocus();
        QTest::keyClick(View, Qt::Key_Return);
        if (Case.Follows) {
            ASSERT_TRUE(QTest::qWaitFor([&] { return View->FirstVisibleLine() == CTargetLine - 2; }));
        } else {
            // Nothing is expected to happen, so there is no condition to wait for. Pending events
            // are run and then the view must be unmoved, with rfc100.txt still open.
            QApplication::processEvents();
            EXPECT_EQ(View->FirstVisibleLine(), 0);
            EXPECT_EQ(Title(), QStringLiteral("rfc100.txt"));
        }
    }
}

TEST_F(ReferenceNavigationTest, CopiedTargetsOfThisDocumentNameTheDocument)
{
    // The text is the same but the name is not that of an RFC, so the copied target uses the file
    // name without its last extension: "notes.v2.txt" gives "notes.v2".
    const std::string Notes = WriteFile(Folder, "notes.v2.txt", Rfc100());
    // Capitals and the leading zero both go: "RFC0100.TXT" is copied as "rfc100".
    const std::string Capitals = WriteFile(Other, "RFC0100.TXT", Rfc100());
    const struct {
        std::string File;
        const char* Target;
        const char* Copied;
    } Cases[] = {
        {First, "#section-3.2", "rfc100#section-3.2"},
        {Capitals, "#section-3.2", "rfc100#section-3.2"},
        {First, "rfc200#section-2", "rfc200#section-2"},
        {First, "rfc300", "rfc300"},
        {Notes, "#section-3.2", "notes.v2#section-3.2"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Copied);
        // Loading comes before Reference(), because the references are those of the document just
        // loaded.
        Form->LoadDocument(Case.File);
        // The caller owns the returned menu. It has to outlive the trigger below, since the action
        // is its child.
        std::unique_ptr<QMenu> Menu(Navigation().Links().CreateContextMenu(PointOf(Reference(Case.Target))));
        // The first two cases expect the same text, so without clearing, the second could pass on
        // what the first left behind.
        QApplication::clipboard()->clear();
        Menu->findChild<QAction*>(QStringLiteral("CopyLinkTarget"))->trigger();
        EXPECT_EQ(QApplication::clipboard()->text(), QString::fromUtf8(Case.Copied));
    }
}

TEST_F(ReferenceNavigationTest, ACrossDocumentLinkOpensTheFileAtItsSectionAndBackAndForwardRetrace)
{
    Form->LoadDocument(First);
    // LineRange counts from one and FirstVisibleLine from zero, so 3 gives 2. Starting away from
    // the top shows that Back restores the line and not just the file, and the link at index 4
    // stays in view.
    View->ScrollRangeToTop(View->LineRange(3));
    ASSERT_EQ(View->FirstVisibleLine(), 2);
    Click(Reference("rfc200#section-2"));
    // The file's name differs in letter case only.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Title() == QStringLiteral("RFC200.TXT"); }));
    EXPECT_EQ(View->FirstVisibleLine(), CFarAwayLine - 2);
    EXPECT_EQ(SelectedTitle(), QStringLiteral("2.  Far away"));
    // Reading on past the heading separates two outcomes: Forward must return to the line last
    // read, not to the section the link pointed at.
    View->ScrollRangeToTop(View->LineRange(CFarAwayLine + 5));
    const int Reading = View->FirstVisibleLine();

    // Going back also stores the place being left, which is what enables Forward.
    Navigation().GoBack()->trigger();
    EXPECT_EQ(Title(), QStringLiteral("rfc100.txt"));
    EXPECT_EQ(View->FirstVisibleLine(), 2);
    EXPECT_FALSE(Navigation().GoBack()->isEnabled());
    ASSERT_TRUE(Navigation().GoForward()->isEnabled());

    Navigation().GoForward()->trigger();
    EXPECT_EQ(Title(), QStringLiteral("RFC200.TXT"));
    EXPECT_EQ(View->FirstVisibleLine(), Reading);
    EXPECT_FALSE(Navigation().GoForward()->isEnabled());

    // The keys and the mouse's back button do the same.
    QTest::keyClick(Form.get(), Qt::Key_Left, Qt::AltModifier);
    EXPECT_EQ(Title(), QStringLiteral("rfc100.txt"));
    QTest::mouseClick(View->viewport(), Qt::ForwardButton, Qt::NoModifier, QPoint(20, 20));
    EXPECT_EQ(Title(), QStringLiteral("RFC200.TXT"));
    QTest::mouseClick(Tree->viewport(), Qt::BackButton, Qt::NoModifier, QPoint(5, 5));
    EXPECT_EQ(Title(), QStringLiteral("rfc100.txt"));
    EXPECT_EQ(View->FirstVisibleLine(), 2);
    EXPECT_TRUE(Messages.empty());
}

TEST_F(ReferenceNavigationTest, AMissingFileIsToldInTheStatusBarAndChangesNothing)
{
    Form->LoadDocument(First);
    // A first visible line of 1 lets the later check notice an unwanted jump to the top.
    View->ScrollRangeToTop(View->LineRange(2));
    const size_t Link = Reference("rfc300");
    const QString Folder1 = QString::fromStdString(Folder.path().toStdString());
    Click(Link);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Status().isEmpty(); }));
    // The status bar says so with a link to download it; its tooltip names the folders searched.
    EXPECT_EQ(Status(), QStringLiteral("rfc300.txt is not here"));
    // isVisibleTo asks whether the label would show if the form did, so the answer does not depend
    // on the form being on screen.
    EXPECT_TRUE(Form->StatusLinkLabel()->isVisibleTo(Form.get()));
    EXPECT_EQ(Form->StatusLinkLabel()->toolTip(),
              QStringLiteral("rfc300.txt is not in \"%1\", and no RFC directory is chosen").arg(Folder1));

    // The directory is set while the document is open, and the next follow has to use it without a
    // reload.
    Form->Config().ConfigRoot()->SetAttribute("RFCDirectory", Other.path().toStdString());
    Navigation().FollowReference(Link);
    EXPECT_EQ(Status(), QStringLiteral("rfc300.txt is not here"));
    EXPECT_EQ(Form->StatusLinkLabel()->toolTip(), QStringLiteral("rfc300.txt is neither in \"%1\" nor in the RFC directory \"%2\"")
                                                      .arg(Folder1, Other.path()));
    EXPECT_EQ(Title(), QStringLiteral("rfc100.txt"));
    EXPECT_EQ(View->FirstVisibleLine(), 1);
    // A failed follow must not record a place, or Back would lead to where the reader already is.
    EXPECT_FALSE(Navigation().History().CanGoBack());
    EXPECT_TRUE(Messages.empty());

    // Found in the RFC directory, it opens at its top.
    WriteFile(Other, "rfc300.txt", {"Document 300", "", "1.  Only", "", "   Text."});
    Navigation().FollowReference(Link);
    EXPECT_EQ(Title(), QStringLiteral("rfc300.txt"));
    EXPECT_EQ(View->FirstVisibleLine(), 0);
}

TEST_F(ReferenceNavigationTest, OpeningDocumentsRecordsPlacesAndAGoneFileIsDropped)
{
    Form->LoadDocument(First);
    View->ScrollRangeToTop(View->LineRange(11));
    Form->LoadDocument(Second);
    // Choosing a tree node and scrolling record nothing.
    Tree->SelectNode(*FindSectionByPath(*Tree, "2"));
    View->ScrollRangeToTop(View->LineRange(30));
    EXPECT_EQ(Navigation().History().BackCount(), 1u);

    Navigation().GoBackExecute();
    EXPECT_EQ(Title(), QStringLiteral("rfc100.txt"));
    EXPECT_EQ(View->FirstVisibleLine(), 10);
    // The file goes only after Back has stored it as the Forward place, so the history now points
    // at something that cannot be opened.
    ASSERT_TRUE(QFile::remove(QString::fromStdString(Second)));
    Navigation().GoForwardExecute();
    EXPECT_EQ(Status(), QStringLiteral("\"%1\" has gone; its place is dropped from the history").arg(QString::fromStdString(Second)));
    // The document and line on show stay as they were, and the dead entry is removed, so Forward
    // does not offer it again.
    EXPECT_EQ(Title(), QStringLiteral("rfc100.txt"));
    EXPECT_EQ(View->FirstVisibleLine(), 10);
    EXPECT_FALSE(Navigation().History().CanGoForward());
}

TEST_F(ReferenceNavigationTest, KeepsAtMostAHundredPlaces)
{
    for (int I = 0; I < 105; ++I)
        Form->LoadDocument(I % 2 == 0 ? First : Second);
    // The first of the 105 loads leaves no document behind, so 104 places are recorded and the
    // limit drops 4 of them.
    EXPECT_EQ(Navigation().History().BackCount(), 100u);
}

TEST_F(ReferenceNavigationTest, HoverShowsTheTargetWithThePointingHand)
{
    Form->LoadDocument(First);
    const size_t Link = Reference("rfc200#section-2");
    QTest::mouseMove(View->viewport(), PointOf(Link));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Navigation().Links().HoveredLink() == Link; }));
    EXPECT_EQ(Status(), QStringLiteral("rfc200.txt, section 2"));
    EXPECT_EQ(View->viewport()->cursor().shape(), Qt::PointingHandCursor);
    // Fatal on purpose, since the next line reads element 0.
    ASSERT_EQ(View->extraSelections().size(), 1);
    EXPECT_TRUE(View->extraSelections()[0].format.fontUnderline());

    // The bottom right corner is clear of the links near the top. Leaving must undo everything the
    // hover set: status text, cursor shape and underline.
    QTest::mouseMove(View->viewport(), QPoint(View->viewport()->width() - 5, View->viewport()->height() - 5));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Navigation().Links().HoveredLink(); }));
    EXPECT_EQ(Status(), QString());
    EXPECT_EQ(View->viewport()->cursor().shape(), Qt::IBeamCursor);
    EXPECT_TRUE(View->extraSelections().isEmpty());

    // Text scrolled away under the resting mouse leaves no target shown.
    QTest::mouseMove(View->viewport(), PointOf(Link));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Navigation().Links().HoveredLink() == Link; }));
    // The mouse does not move here, so the hover state has to be brought up to date by the
    // scrolling itself.
    View->ScrollRangeToTop(View->LineRange(CTargetLine));
    EXPECT_NE(Navigation().Links().HoveredLink(), Link);
    EXPECT_NE(Status(), QStringLiteral("rfc200.txt, section 2"));
}

TEST_F(ReferenceNavigationTest, ContextMenuOpensAndCopiesTheLink)
{
    Form->LoadDocument(First);
    const size_t Link = Reference("rfc200#section-2");
    std::unique_ptr<QMenu> Menu(Navigation().Links().CreateContextMenu(PointOf(Link)));
    auto* Open = Menu->findChild<QAction*>(QStringLiteral("OpenLink"));
    auto* Copy = Menu->findChild<QAction*>(QStringLiteral("CopyLinkTarget"));
    ASSERT_NE(Open, nullptr);
    ASSERT_NE(Copy, nullptr);
    EXPECT_EQ(Menu->actions()[0], Open);
    EXPECT_EQ(Open->text(), QStringLiteral("Open Link"));
    EXPECT_EQ(Copy->text(), QStringLiteral("Copy Link Target"));
    // Copying comes first, while rfc100.txt is still open; opening the link replaces the document.
    Copy->trigger();
    EXPECT_EQ(QApplication::clipboard()->text(), QStringLiteral("rfc200#section-2"));
    Open->trigger();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Title() == QStringLiteral("RFC200.TXT"); }));

    // Away from links the two items are there but disabled.
    std::unique_ptr<QMenu> Plain(Navigation().Links().CreateContextMenu(QPoint(2, 2)));
    // Both items are looked up without a null check, so leaving them out of the menu, instead of
    // disabling them, would crash the test.
    EXPECT_FALSE(Plain->findChild<QAction*>(QStringLiteral("OpenLink"))->isEnabled());
    EXPECT_FALSE(Plain->findChild<QAction*>(QStringLiteral("CopyLinkTarget"))->isEnabled());
}

TEST_F(ReferenceNavigationTest, SwitchingAllHeadingsKeepsTheLinks)
{
    Form->LoadDocument(First);
    // Taken before the switch and used after it, so the link must also keep its position in the
    // text.
    const TTextRange Range = Navigation().Links().Links()[Reference("#section-3.2")];
    Form->findChild<QAction*>(QStringLiteral("ViewAllHeadings"))->trigger();
    ASSERT_EQ(Navigation().Links().Links().size(), 4u);
    EXPECT_EQ(LinkColourAt(Range.Start), View->palette().color(QPalette::Link));
    // Changing how headings are listed is not navigation and records no place.
    EXPECT_FALSE(Navigation().History().CanGoBack());
}

TEST_F(ReferenceNavigationTest, GoMenuHoldsBackAndForward)
{
    auto* Go = Form->menuBar()->findChild<QMenu*>(QStringLiteral("GoMenu"));
    ASSERT_NE(Go, nullptr);
    EXPECT_EQ(Go->title(), QStringLiteral("&Go"));
    // Back and Forward first; Go to RFC... below them.
    EXPECT_EQ(Go->actions().mid(0, 2), (QList<QAction*>{Navigation().GoBack(), Navigation().GoForward()}));
    // With no document opened yet there is nowhere to go in either direction.
    EXPECT_FALSE(Navigation().GoBack()->isEnabled());
    EXPECT_FALSE(Navigation().GoForward()->isEnabled());
}

} // namespace
