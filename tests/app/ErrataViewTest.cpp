// Errata in the main window: the information bar's count and its link, the
// pane (list, rejected ones hidden, the chosen erratum's texts, the section
// links, kept settings), the contents tree's badges, and the text's marks
// with their tooltip and click; a damaged errata file told once.
#include <QAction>
#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QScrollArea>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <QTextDocumentFragment>
#include <QToolTip>
#include <QTreeWidget>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <memory>
#include <string>
#include <vector>

#include "app/ContentTreeViews.h"
#include "app/ContentsOption.h"
#include "app/ErrataViews.h"
#include "app/MainForms.h"
#include "app/Palettes.h"
#include "app/RFCInfoBars.h"
#include "controls/XRichEdits.h"
#include "document/Contents.h"
#include "references/References.h"

namespace {

namespace fs = std::filesystem;

// Gives the relative luminance of an sRGB colour, from 0 for black to 1 for white. Alpha is
// ignored, so a translucent colour must go through Over first.
double Luminance(const QColor& C)
{
    // Undoes the sRGB gamma of one channel: a straight line for very dark values, a power curve
    // above. The weights below apply to linear light, so they can't be used on the raw channels.
    const auto Linear = [](double V) { return V <= 0.03928 ? V / 12.92 : std::pow((V + 0.055) / 1.055, 2.4); };
    return 0.2126 * Linear(C.redF()) + 0.7152 * Linear(C.greenF()) + 0.0722 * Linear(C.blueF());
}

// The contrast ratio of two colours, in either order: the lighter one always goes on top. The
// added 0.05 keeps black from dividing by zero. Black on white gives 1.05 / 0.05 = 21, equal
// colours give 1.
double Contrast(const QColor& A, const QColor& B)
{
    const double La = Luminance(A);
    const double Lb = Luminance(B);
    return (std::max(La, Lb) + 0.05) / (std::min(La, Lb) + 0.05);
}

// Tint laid over Base as the view paints it.
QColor Over(const QColor& Tint, const QColor& Base)
{
    // Plain alpha blending, channel by channel: with alpha 0.25, a tint channel of 1 over a base
    // channel of 0 gives 0.25. The result is opaque, as Luminance needs it.
    const double A = Tint.alphaF();
    const auto Mix = [A](double T, double B) { return T * A + B * (1 - A); };
    return QColor::fromRgbF(static_cast<float>(Mix(Tint.redF(), Base.redF())),
                            static_cast<float>(Mix(Tint.greenF(), Base.greenF())),
                            static_cast<float>(Mix(Tint.blueF(), Base.blueF())));
}

// Gives each test a window of its own, with an errata file and three RFCs in Folder and the
// settings in a separate folder. Tests call Open again to act out a restart on the same settings.
class ErrataViewTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        ASSERT_TRUE(Settings.isValid());
        // The errata file lies beside the RFC texts. No rfc-index.txt is copied, so a test that
        // needs index entries writes one itself before it loads a document.
        fs::copy_file(std::string(LEXTANT_TEST_DATA) + "/errata/errata.json", In(Folder, "errata.json"));
        for (const char* Name : {"rfc9110.txt", "rfc5321.txt", "rfc2119.txt"})
            fs::copy_file(fs::path(LEXTANT_SAMPLE_RFCS) / Name, In(Folder, Name));
        ConfigPath = In(Settings, "lextant.config");
        Open();
    }

    // Joins Name to the folder's path and returns the result as UTF-8. The file need not exist
    // yet.
    static std::string In(const QTemporaryDir& Dir, const char* Name)
    {
        return Dir.filePath(QString::fromUtf8(Name)).toStdString();
    }

    // A program start on ConfigPath.
    void Open()
    {
        // Destroys the old window first. The assignment below would do so only after the new one
        // was built, and two windows would share ConfigPath for a while.
        Form.reset();
        // The callback is handed to the constructor too, because the member set on the next line
        // can't catch what is told during construction. Messages isn't cleared here, so it gathers
        // over all starts in a test.
        Form = std::make_unique<TMainForm>(ConfigPath, [this](QWidget*, const QString& Text) { Messages << Text; });
        Form->ShowMessage = [this](QWidget*, const QString& Text) { Messages << Text; };
        Form->resize(1400, 900);
        Form->show();
        // A failed ASSERT only leaves Open. Called from SetUp, it makes gtest skip the test body,
        // but a test that calls Open itself goes on after it.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        // The widgets are found by object name, so renaming one in the window breaks the fixture
        // here. They must be looked up at each start, as the earlier pointers died with the old
        // window.
        Bar = Form->findChild<TRFCInfoBar*>(QStringLiteral("RFCInfoBar"));
        Pane = Form->findChild<TErrataPane*>(QStringLiteral("ErrataPane"));
        List = Form->findChild<QTreeWidget*>(QStringLiteral("ErrataList"));
        ShowRejected = Form->findChild<QCheckBox*>(QStringLiteral("ErrataShowRejected"));
        ViewErrata = Form->findChild<QAction*>(QStringLiteral("ViewErrata"));
        ASSERT_NE(Bar, nullptr);
        ASSERT_NE(Pane, nullptr);
        ASSERT_NE(List, nullptr);
        ASSERT_NE(ShowRejected, nullptr);
        ASSERT_NE(ViewErrata, nullptr);
    }

    QLabel* ErrataLabel() const { return Bar->findChild<QLabel*>(QStringLiteral("RFCInfoErrata")); }

    // The numbers in column 0, in the order shown. Rejected errata are among them only while
    // ShowRejected is on.
    QStringList ListedIds() const
    {
        QStringList Ids;
        for (int I = 0; I < List->topLevelItemCount(); ++I)
            Ids << List->topLevelItem(I)->text(0);
        return Ids;
    }

    // The row with exactly this number, or nullptr if it isn't listed, as with a rejected erratum
    // that is hidden. The pointer is good only until the list is filled again.
    QTreeWidgetItem* Row(const char* Id) const
    {
        const QList<QTreeWidgetItem*> Found = List->findItems(QString::fromLatin1(Id), Qt::MatchExactly, 0);
        return Found.isEmpty() ? nullptr : Found.constFirst();
    }

    // Path is written without a closing dot, "B.1", although the pane's section column shows
    // "B.1.".
    TContentsNode* Section(const char* Path) const
    {
        return FindSectionByPath(*Form->ContentTreeView(), Path);
    }

    // The centre of line Line of the text in viewport coordinates, scrolled into view.
    QPoint PointOfLine(int Line) const
    {
        TXRichEdit* Text = Form->TextRichEdit();
        Text->ScrollRangeToTop(Text->LineRange(Line + 1 > 3 ? Line + 1 - 3 : 1));
        // Lets the scrolling take effect, since cursorRect depends on the scroll position.
        QApplication::processEvents();
        QTextCursor Cursor(Text->document()->findBlockByNumber(Line));
        // Five characters in, the point is inside the line's text and not at its left edge. A line
        // shorter than that would carry the cursor into the next one.
        Cursor.movePosition(QTextCursor::Right, QTextCursor::MoveAnchor, 5);
        return Text->cursorRect(Cursor).center();
    }

    // Members are destroyed in reverse order, so Form goes before Messages, which its callbacks
    // write to, and before both folders. Keep Form declared after them.
    QTemporaryDir Folder;
    QTemporaryDir Settings;
    // Stays the same over all calls of Open, which is how a second start finds the settings of the
    // first.
    std::string ConfigPath;
    QStringList Messages;
    std::unique_ptr<TMainForm> Form;
    // This and the pointers below belong to Form. Open sets them again, and copies taken before
    // that call must not be used afterwards.
    TRFCInfoBar* Bar = nullptr;
    TErrataPane* Pane = nullptr;
    QTreeWidget* List = nullptr;
    QCheckBox* ShowRejected = nullptr;
    QAction* ViewErrata = nullptr;
};

} // namespace

// Counts of zero are left out. The rejected ones stand in brackets after the others, or take the
// line alone if there is nothing else; no errata at all gives an empty text.
TEST(ErrataCountText, CountsEachStatusAndTheRejectedApart)
{
    const struct {
        // The numbers stand for verified, held, reported and rejected, in this order: {3, 1, 2, 2}
        // reads "3 verified, 1 held, 2 reported (2 rejected)".
        TErrataCounts Counts;
        const char* Text;
    } Cases[] = {
        {{3, 1, 2, 0}, "Errata: 3 verified, 1 held, 2 reported"},
        {{3, 1, 2, 2}, "Errata: 3 verified, 1 held, 2 reported (2 rejected)"},
        {{0, 4, 0, 0}, "Errata: 4 held"},
        {{6, 0, 0, 6}, "Errata: 6 verified (6 rejected)"},
        {{0, 0, 1, 0}, "Errata: 1 reported"},
        {{0, 0, 0, 2}, "Errata: 2 rejected"},
        {{0, 0, 0, 0}, ""},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        EXPECT_EQ(ErrataCountText(Case.Counts), QString::fromLatin1(Case.Text));
    }
}

// Measures the colours instead of comparing them with fixed values, so they can be changed freely
// as long as they keep these ratios.
TEST(ErrataLook, StatusesAndTintsReadInLightAndDarkColours)
{
    const QColor LightBase(Qt::white);
    // The dark colours come from the program's own palette, so a change there is measured here as
    // well.
    const QColor DarkBase = DarkPalette().color(QPalette::Base);
    const QColor DarkText = DarkPalette().color(QPalette::Text);
    QStringList Marks;
    for (const TErratumStatus Status : {TErratumStatus::esVerified, TErratumStatus::esHeld,
                                        TErratumStatus::esReported, TErratumStatus::esRejected}) {
        SCOPED_TRACE(static_cast<int>(Status));
        // 4.5 is the usual least contrast for normal text. The status colour is used for text, so
        // it's held to that against each background.
        EXPECT_GE(Contrast(StatusLook(Status, false).Colour, LightBase), 4.5);
        EXPECT_GE(Contrast(StatusLook(Status, true).Colour, DarkBase), 4.5);
        // The mark tells the status apart without its colour too.
        EXPECT_EQ(StatusLook(Status, false).Mark, StatusLook(Status, true).Mark);
        Marks << StatusLook(Status, false).Mark;
        // Text on a marked line stays readable, and the mark shows.
        EXPECT_GE(Contrast(Qt::black, Over(ErratumTint(Status), LightBase)), 4.5);
        EXPECT_GE(Contrast(DarkText, Over(ErratumTint(Status), DarkBase)), 4.5);
        // Only the tint against the bare background: a ratio of 1 would mean it can't be seen. The
        // low bound fits a faint tint, which must also leave the text above it readable.
        EXPECT_GE(Contrast(Over(ErratumTint(Status), LightBase), LightBase), 1.1);
        EXPECT_GE(Contrast(Over(ErratumTint(Status), DarkBase), DarkBase), 1.1);
    }
    Marks.removeDuplicates();
    // Four statuses must leave four different marks after the duplicates are removed.
    EXPECT_EQ(Marks.size(), 4);
}

TEST_F(ErrataViewTest, TheBarCountsTheErrataEvenWithoutAnIndexEntry)
{
    // The RFC without errata comes last, so the bar has to disappear again after it was shown for
    // the two before.
    const struct {
        const char* File;
        const char* Text;
    } Cases[] = {
        {"rfc9110.txt", "Errata: 6 verified (6 rejected)"},
        {"rfc5321.txt", "Errata: 3 verified, 6 held (6 rejected)"},
        {"rfc2119.txt", ""},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.File);
        Form->LoadDocument(In(Folder, Case.File));
        // An empty expected text stands for a hidden bar and a hidden label.
        const bool Shown = *Case.Text != 0;
        // There is no RFC index here: the errata line alone shows the bar.
        EXPECT_EQ(Bar->isVisible(), Shown);
        EXPECT_EQ(ErrataLabel()->isVisible(), Shown);
        EXPECT_FALSE(Bar->HeadLabel()->isVisible());
        // The label holds a link as HTML. Going through a document fragment strips the tags, so
        // only the words are compared.
        EXPECT_EQ(QTextDocumentFragment::fromHtml(ErrataLabel()->text()).toPlainText(), QString::fromLatin1(Case.Text));
    }
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
}

TEST_F(ErrataViewTest, TheErrataLineIsSeenWithoutScrollingTheBarsLists)
{
    // An entry with every list: the area holds more lines than it shows.
    std::string Index;
    {
        // This stream hides the fixture's In function, so the block has to end before In(Folder,
        // ...) is called again below.
        std::ifstream In(std::string(LEXTANT_TEST_DATA) + "/rfcindex/rfc-index.txt", std::ios::binary);
        Index.assign(std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>());
    }
    // The sample index gets an entry for RFC 5321 with obsoletes, obsoleted by, updates, updated
    // by and also. These fill the bar's lists, so that an errata line placed after them would be
    // pushed out of sight.
    Index += "\n5321 Simple Mail Transfer Protocol. J. Klensin. October 2008. (Format:\n"
             "     TXT, HTML) (Obsoletes RFC2821) (Obsoleted by RFC9991, RFC9992) (Updates\n"
             "     RFC1123) (Updated by RFC7504) (Also STD0010) (Status: DRAFT STANDARD)\n"
             "     (DOI: 10.17487/RFC5321) \n";
    // The unnamed stream is closed at the end of this statement, so the index is complete on disk
    // before the document is loaded.
    std::ofstream(In(Folder, "rfc-index.txt"), std::ios::binary) << Index;
    Form->LoadDocument(In(Folder, "rfc5321.txt"));
    ASSERT_TRUE(Bar->HeadLabel()->isVisible());
    ASSERT_TRUE(ErrataLabel()->isVisible());
    auto* Lists = Bar->findChild<QScrollArea*>(QStringLiteral("RFCInfoLists"));
    ASSERT_NE(Lists, nullptr);
    // The label's place is known only after the pending layout work is done.
    QApplication::processEvents();
    const QRect Shown = Lists->viewport()->rect();
    // The label's rectangle in the viewport's coordinates. The viewport's own rectangle starts at
    // 0, 0, so being contained in it means wholly visible at the present scroll position.
    const QRect Line(ErrataLabel()->mapTo(Lists->viewport(), QPoint(0, 0)), ErrataLabel()->size());
    EXPECT_TRUE(Shown.contains(Line)) << "errata line at y " << Line.y() << ", area height " << Shown.height();
}

TEST_F(ErrataViewTest, TheBarsLinkOpensThePaneWithTheFirstErratum)
{
    Form->LoadDocument(In(Folder, "rfc9110.txt"));
    ASSERT_FALSE(Pane->isVisible());
    // The signal below is sent by hand and would work with any label text. This makes sure that
    // the label really offers that link.
    ASSERT_TRUE(ErrataLabel()->text().contains(QStringLiteral("href=\"errata:\"")));
    emit ErrataLabel()->linkActivated(QStringLiteral("errata:"));
    EXPECT_TRUE(Pane->isVisible());
    EXPECT_TRUE(ViewErrata->isChecked());
    ASSERT_NE(Form->Errata().ChosenErratum(), nullptr);
    // 7105 is the first row of the list for this RFC.
    EXPECT_EQ(Form->Errata().ChosenErratum()->Erratum->Id, 7105u);
}

TEST_F(ErrataViewTest, ThePaneListsTheErrataAndHidesTheRejectedUnlessAsked)
{
    // The pane is opened before there is a document, so the load itself has to fill the list.
    ViewErrata->trigger();
    Form->LoadDocument(In(Folder, "rfc9110.txt"));
    EXPECT_TRUE(Pane->isVisible());
    EXPECT_EQ(ListedIds(), (QStringList{QStringLiteral("7105"), QStringLiteral("7109"), QStringLiteral("7138"),
                                        QStringLiteral("7306"), QStringLiteral("7419"), QStringLiteral("8268")}));
    QTreeWidgetItem* First = Row("7105");
    ASSERT_NE(First, nullptr);
    const QStringList Columns{First->text(0), First->text(1), First->text(2),
                              First->text(3), First->text(4), First->text(5)};
    EXPECT_EQ(Columns, (QStringList{QStringLiteral("7105"), QStringLiteral("\u2714 Verified"),
                                    QStringLiteral("Editorial"), QStringLiteral("B.1."),
                                    QStringLiteral("2022-08-26"), QStringLiteral("Tomoyuki Sahara")}));

    // Six rejected errata join the six listed before, the same numbers as in the bar's "6 verified
    // (6 rejected)".
    ShowRejected->setChecked(true);
    EXPECT_EQ(ListedIds().size(), 12);
    QTreeWidgetItem* Rejected = Row("7107");
    ASSERT_NE(Rejected, nullptr);
    EXPECT_EQ(Rejected->text(1), QStringLiteral("\u2716 Rejected"));
    // The list was filled again: its rows are new.
    EXPECT_NE(Rejected->foreground(1).color(), Row("7105")->foreground(1).color());
    ShowRejected->setChecked(false);
    EXPECT_EQ(ListedIds().size(), 6);

    // Another RFC's list replaces it.
    Form->LoadDocument(In(Folder, "rfc2119.txt"));
    EXPECT_TRUE(ListedIds().isEmpty());
    // The choice goes with the list, so no erratum of the earlier RFC stays chosen.
    EXPECT_EQ(Form->Errata().ChosenErratum(), nullptr);
}

// Chooses a row through the list's current item, without a click, and reads what the pane then
// shows.
TEST_F(ErrataViewTest, ChoosingAnErratumShowsItsTextsInTheTextFont)
{
    ViewErrata->trigger();
    Form->LoadDocument(In(Folder, "rfc9110.txt"));
    List->setCurrentItem(Row("7105"));
    EXPECT_EQ(Pane->Original()->toPlainText(), QStringLiteral("B.1.  Changes from RFC 2818\n\n   None."));
    EXPECT_EQ(Pane->Corrected()->toPlainText(),
              QStringLiteral("B.1.  Changes from RFC 2818\n\n   The use of CN-ID has been deprecated."));
    EXPECT_TRUE(Pane->Notes()->toPlainText().startsWith(QStringLiteral("In RFC2818:")));
    EXPECT_TRUE(Pane->Heading()->text().startsWith(
        QStringLiteral("Erratum 7105 (Verified, Editorial): B.1. Changes from RFC 2818")));
    // The two excerpts are set in the font of the document's text, so their columns line up as
    // they do there.
    for (const QPlainTextEdit* Text : {Pane->Original(), Pane->Corrected()})
        EXPECT_EQ(Text->font(), Form->TextRichEdit()->font());
    // One above the other.
    EXPECT_LT(Pane->Original()->mapTo(Pane, QPoint(0, 0)).y(), Pane->Corrected()->mapTo(Pane, QPoint(0, 0)).y());
    EXPECT_LT(Pane->Corrected()->mapTo(Pane, QPoint(0, 0)).y(), Pane->Notes()->mapTo(Pane, QPoint(0, 0)).y());

    // Takes away both the current row and the selection; with nothing chosen the pane must not
    // keep the old texts.
    List->setCurrentItem(nullptr);
    List->clearSelection();
    EXPECT_TRUE(Pane->Original()->toPlainText().isEmpty());
}

// The clicked column decides the target: column 3 goes to the section's heading, another one to
// the place of the original text.
TEST_F(ErrataViewTest, TheSectionIsALinkToItsHeading)
{
    ViewErrata->trigger();
    Form->LoadDocument(In(Folder, "rfc9110.txt"));
    const TContentsNode* Heading = Section("15.4.9");
    ASSERT_NE(Heading, nullptr);
    QTreeWidgetItem* Item = Row("7109");
    ASSERT_NE(Item, nullptr);
    EXPECT_TRUE(Item->font(3).underline());
    // The row is made current first, as a real click would do; the signal sent by hand doesn't
    // change the current row.
    List->setCurrentItem(Item);
    emit List->itemClicked(Item, 3);
    EXPECT_EQ(Form->TextRichEdit()->FirstVisibleLine(), static_cast<int>(Heading->GetLine()));
    // Elsewhere in the row: the place of the original text, two lines below the top.
    ASSERT_TRUE(Form->Errata().ChosenErratum()->Place.has_value());
    emit List->itemClicked(Item, 0);
    EXPECT_EQ(Form->TextRichEdit()->FirstVisibleLine() + 2,
              static_cast<int>(Form->Errata().ChosenErratum()->Place->First));
}

// Going to an erratum from the pane moves the contents tree to its section,
// as reading there does.
TEST_F(ErrataViewTest, GoingToAnErratumMovesTheTreeToItsSection)
{
    ViewErrata->trigger();
    Form->LoadDocument(In(Folder, "rfc9110.txt"));
    // The cases switch between two sections, so the tree's selection has to move at each step.
    // Both ways of going there are covered, the link in column 3 and the place behind column 0.
    const struct {
        const char* Id;
        int Column;
        const char* Section;
    } Cases[] = {
        {"7109", 3, "15.4.9"},
        {"7105", 3, "B.1"},
        {"7109", 0, "15.4.9"},
        {"7105", 0, "B.1"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(std::string(Case.Id) + " column " + std::to_string(Case.Column));
        QTreeWidgetItem* Item = Row(Case.Id);
        ASSERT_NE(Item, nullptr);
        List->setCurrentItem(Item);
        emit List->itemClicked(Item, Case.Column);
        // Compares node pointers, so it must be that very node of the tree and not one with an
        // equal title.
        EXPECT_EQ(Form->ContentTreeView()->SelectedNode(), Section(Case.Section));
    }
}

TEST_F(ErrataViewTest, ThePaneAndShowRejectedAreKeptInTheSettings)
{
    // The settings folder is still empty here, so these are the defaults.
    EXPECT_FALSE(ViewErrata->isChecked());
    EXPECT_FALSE(ShowRejected->isChecked());
    ViewErrata->trigger();
    ShowRejected->setChecked(true);
    // A second start on the same settings. The members below now point to the new window's
    // widgets.
    Open();
    EXPECT_TRUE(ViewErrata->isChecked());
    EXPECT_TRUE(Pane->isVisible());
    EXPECT_TRUE(ShowRejected->isChecked());
    // The action toggles, so this switches the pane off. The third start shows that "off" is kept
    // as well as "on".
    ViewErrata->trigger();
    Open();
    EXPECT_FALSE(ViewErrata->isChecked());
    EXPECT_FALSE(Pane->isVisible());
}

TEST_F(ErrataViewTest, TheTreeShowsABadgeWithTheCountAndTheErrataInItsTooltip)
{
    Form->LoadDocument(In(Folder, "rfc9110.txt"));
    const struct {
        const char* Path;
        // One line for each erratum, joined by line breaks. "B" has the errata of its subsections
        // B.1 and B.2; an empty list means no tooltip and an icon with nothing drawn.
        QStringList Tips;
    } Cases[] = {
        {"B.1", {QStringLiteral("Erratum 7105 (Verified, Editorial): B.1. Changes from RFC 2818")}},
        {"B",
         {QStringLiteral("Erratum 7105 (Verified, Editorial): B.1. Changes from RFC 2818"),
          QStringLiteral("Erratum 8268 (Verified, Editorial): B.2. Changes from RFC 7230")}},
        {"15.4.9", {QStringLiteral("Erratum 7109 (Verified, Editorial): 15.4.9. 308 Permanent Redirect")}},
        {"1", {}},
        // Rejected ones only while they are listed.
        {"6.5.1", {}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Path);
        TContentsNode* Node = Section(Case.Path);
        ASSERT_NE(Node, nullptr);
        TContentTreeItem* Item = TContentTreeView::ItemOf(*Node);
        EXPECT_EQ(Item->toolTip(0), Case.Tips.join(QLatin1Char('\n')));
        const QImage Badge = Item->icon(0).pixmap(Form->ContentTreeView()->iconSize()).toImage();
        // A badge is drawn; other nodes keep a clear place of the same size.
        bool Drawn = false;
        // Looks for the first pixel that isn't fully transparent; a clear placeholder has none.
        for (int Y = 0; Y < Badge.height() && !Drawn; ++Y)
            for (int X = 0; X < Badge.width() && !Drawn; ++X)
                Drawn = qAlpha(Badge.pixel(X, Y)) > 0;
        EXPECT_EQ(Drawn, !Case.Tips.isEmpty());
    }
    // The document isn't loaded again: the tooltips must follow the check box by themselves.
    ShowRejected->setChecked(true);
    EXPECT_EQ(TContentTreeView::ItemOf(*Section("6.5.1"))->toolTip(0),
              QStringLiteral("Erratum 7107 (Rejected, Technical): 6.5.1. Limitations on Use of Trailers"));

    // A document without errata has no badges at all.
    Form->LoadDocument(In(Folder, "rfc2119.txt"));
    // Here the icon is null, not merely clear, so the tree gives up no room for badges.
    ForEachContentsNode(*Form->ContentTreeView(), [](TContentsNode& Node, size_t) {
        EXPECT_TRUE(TContentTreeView::ItemOf(Node)->icon(0).isNull());
    });
}

// Follows one erratum through the text view: its tinted lines, the lookup by line, the tooltip, a
// drag and finally a click.
TEST_F(ErrataViewTest, TheTextMarksTheOriginalTextWithATooltipAndAClickOpensIt)
{
    Form->LoadDocument(In(Folder, "rfc9110.txt"));
    const TContentsNode* Heading = Section("B.1");
    ASSERT_NE(Heading, nullptr);
    const int Line = static_cast<int>(Heading->GetLine());
    // Ties the line from the tree to the real text, as the line numbers below are counted from it.
    ASSERT_EQ(Form->Lines()[static_cast<size_t>(Line)], "B.1.  Changes from RFC 2818");

    // The tint covers the heading, the blank line and "None.".
    std::vector<std::pair<int, int>> Marked;
    // The view may hold other extra selections. The marks are told from them by a translucent
    // background over the full width. The end position lies after the last marked character, so
    // one is taken off to stay in the last marked line.
    for (const QTextEdit::ExtraSelection& Selection : Form->TextRichEdit()->extraSelections())
        if (Selection.format.background().color().alpha() < 255 &&
            Selection.format.property(QTextFormat::FullWidthSelection).toBool())
            Marked.emplace_back(Form->TextRichEdit()->document()->findBlock(Selection.cursor.selectionStart()).blockNumber(),
                                Form->TextRichEdit()->document()->findBlock(Selection.cursor.selectionEnd() - 1).blockNumber());
    // One mark for each of the six errata that aren't rejected.
    EXPECT_EQ(Marked.size(), 6u);
    EXPECT_NE(std::find(Marked.begin(), Marked.end(), std::make_pair(Line, Line + 2)), Marked.end());
    // The lookup by line must agree with the tint: the last tinted line has the erratum, the next
    // one has none.
    ASSERT_EQ(Form->Errata().ErrataAtLine(static_cast<size_t>(Line + 2)).size(), 1u);
    EXPECT_TRUE(Form->Errata().ErrataAtLine(static_cast<size_t>(Line + 3)).empty());

    QWidget* Viewport = Form->TextRichEdit()->viewport();
    const QPoint At = PointOfLine(Line);
    // Sent straight to the viewport, the event shows the tooltip without a wait for the mouse to
    // rest. It carries the point both in the viewport and on the screen.
    QHelpEvent Help(QEvent::ToolTip, At, Viewport->mapToGlobal(At));
    QApplication::sendEvent(Viewport, &Help);
    EXPECT_EQ(QToolTip::text(), QStringLiteral("Erratum 7105 (Verified, Editorial): B.1. Changes from RFC 2818"));
    QToolTip::hideText();

    // A drag over the mark selects, and opens nothing.
    QTest::mousePress(Viewport, Qt::LeftButton, {}, At);
    // Sixty pixels are well beyond the distance at which Qt takes a movement for a drag.
    QTest::mouseMove(Viewport, At + QPoint(60, 0));
    QTest::mouseRelease(Viewport, Qt::LeftButton, {}, At + QPoint(60, 0));
    // Handles what is still queued, so that a pane opened with a delay would be noticed.
    QApplication::processEvents();
    EXPECT_FALSE(Pane->isVisible());

    QTest::mouseClick(Viewport, Qt::LeftButton, {}, At);
    // The pane may open only after the click has been handled, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([this] { return Pane->isVisible(); }));
    ASSERT_NE(Form->Errata().ChosenErratum(), nullptr);
    EXPECT_EQ(Form->Errata().ChosenErratum()->Erratum->Id, 7105u);
}

TEST_F(ErrataViewTest, AClickOnAMarkedRejectedErratumShowsTheRejected)
{
    // No document is loaded yet, so the number is unknown and the call must do nothing.
    Form->Errata().OpenErratum(7107);
    EXPECT_FALSE(Pane->isVisible());
    Form->LoadDocument(In(Folder, "rfc9110.txt"));
    Form->Errata().OpenErratum(7107);
    EXPECT_TRUE(Pane->isVisible());
    // A hidden erratum has no row to choose, so opening one has to switch the rejected ones on.
    EXPECT_TRUE(ShowRejected->isChecked());
    ASSERT_NE(Form->Errata().ChosenErratum(), nullptr);
    EXPECT_EQ(Form->Errata().ChosenErratum()->Erratum->Id, 7107u);
}

TEST_F(ErrataViewTest, AllHeadingsKeepsTheMarksAndBadges)
{
    Form->LoadDocument(In(Folder, "rfc9110.txt"));
    Form->ContentsOption().Item()->trigger();
    // Looked up only after the option was switched, so the node belongs to the tree as it is now.
    const TContentsNode* Heading = Section("B.1");
    ASSERT_NE(Heading, nullptr);
    EXPECT_FALSE(TContentTreeView::ItemOf(const_cast<TContentsNode&>(*Heading))->toolTip(0).isEmpty());
    EXPECT_EQ(Form->Errata().ErrataAtLine(Heading->GetLine()).size(), 1u);
}

TEST_F(ErrataViewTest, ADamagedErrataFileIsToldOnceAndIgnored)
{
    // A folder of its own, as the fixture's already holds a good errata file.
    QTemporaryDir Damaged;
    ASSERT_TRUE(Damaged.isValid());
    fs::copy_file(fs::path(LEXTANT_SAMPLE_RFCS) / "rfc9110.txt", In(Damaged, "rfc9110.txt"));
    fs::copy_file(fs::path(LEXTANT_SAMPLE_RFCS) / "rfc2119.txt", In(Damaged, "rfc2119.txt"));
    // The text breaks off inside a string, so it can't be parsed as JSON.
    std::ofstream(In(Damaged, "errata.json")) << "[{\"errata_id\": \"7105\", \"doc-id\": \"RFC91";
    Form->LoadDocument(In(Damaged, "rfc9110.txt"));
    // Only the beginning is compared, as the parser's own words follow the last colon.
    EXPECT_TRUE(Form->StatusMessage().startsWith(QStringLiteral("The errata file ") +
                                                 QString::fromStdString(In(Damaged, "errata.json")) +
                                                 QStringLiteral(" is ignored: the errata file is no JSON text: ")))
        << Form->StatusMessage().toStdString();
    EXPECT_FALSE(Bar->isVisible());
    EXPECT_TRUE(Form->Errata().Document().Located.empty());
    Form->LoadDocument(In(Damaged, "rfc2119.txt"));
    // The second document from the same folder meets the same damaged file, but the status line
    // stays empty.
    EXPECT_EQ(Form->StatusMessage(), QString());
    // The damage is told in the status line alone, without a message box.
    EXPECT_TRUE(Messages.isEmpty());
}
