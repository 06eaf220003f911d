// The View > All Headings item driven through the real main window: on by
// default, the tree switched in place, the item's state kept in the
// configuration file; and the tree's tooltip for a cut-off title.
#include <QAction>
#include <QApplication>
#include <QTemporaryDir>
#include <QTest>
#include <QTextBlock>
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/ContentTreeViews.h"
#include "app/ContentsOption.h"
#include "app/MainForms.h"
#include "controls/XRichEdits.h"
#include "document/Contents.h"
#include "tests/app/MainWindowFixture.h"
#include "tests/settings/SettingsTestSupport.h"

namespace {

// Drives the window held in Form. Tests that look at the stored setting go through Close and
// Start, so that the value passes through the configuration file and not through memory.
class ContentsOptionTest : public TConfiguredWindowFixture {
protected:
    ContentsOptionTest() { StartSize = QSize(900, 600); }

    // Destroys the window too, so Form is null until Start() is assigned to it; the helpers below
    // dereference Form and must not be called in between.
    void Close()
    {
        Form->close();
        Form.reset();
    }

    // Looked up anew at each call, because a restart replaces the window and its actions; null if
    // there is no action of that name.
    QAction* Item() const { return Form->findChild<QAction*>(QStringLiteral("ViewAllHeadings")); }
    TContentTreeView& Tree() const { return *Form->ContentTreeView(); }
    TXRichEdit& View() const { return *Form->TextRichEdit(); }

    // The titles of the top-level nodes.
    QStringList TopTitles() const
    {
        QStringList Titles;
        for (int I = 0; I < Tree().topLevelItemCount(); ++I)
            Titles.push_back(Tree().topLevelItem(I)->text(0));
        return Titles;
    }

    // Line counts from zero, as findBlockByNumber does.
    bool IsBold(int Line) const
    {
        const QTextBlock Block = View().document()->findBlockByNumber(Line);
        return View().FormatAt(Block.position() + 1).fontWeight() == QFont::Bold;
    }

};

TEST_F(ContentsOptionTest, OnByDefaultTheTreeHoldsEveryHeading)
{
    ASSERT_NE(Item(), nullptr);
    EXPECT_TRUE(Item()->isChecked());
    Form->LoadDocument(RfcPath("rfc8446.txt"));
    EXPECT_EQ(Form->ContentsOption().Mode(), TContentsMode::cmAllHeadings);
    EXPECT_EQ(TopTitles().front(), QStringLiteral("Abstract"));
    EXPECT_TRUE(TopTitles().contains(QStringLiteral("Appendix B.  Protocol Data Structures and Constant Values")));
}

TEST_F(ContentsOptionTest, SwitchingTheItemRebuildsTheTreeInPlace)
{
    Form->LoadDocument(RfcPath("rfc8446.txt"));
    const int Lines = View().document()->blockCount();
    const QStringList All = TopTitles();
    // "Abstract" (line 10) and "1.  Introduction" (line 188) are headings of every heading's tree.
    EXPECT_TRUE(IsBold(10));
    EXPECT_TRUE(IsBold(188));
    // A place far from the top, so that a rebuild that lost the position would show in the checks
    // of Top below.
    View().ScrollRangeToTop(View().LineRange(2001));
    const int Top = View().FirstVisibleLine();

    Item()->trigger();
    ASSERT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_FALSE(Item()->isChecked());
    EXPECT_EQ(Form->ContentsOption().Mode(), TContentsMode::cmSections);
    const QStringList Sections = TopTitles();
    // The sections tree names the node without its number: the text line is "1.  Introduction",
    // the node "Introduction".
    EXPECT_EQ(Sections.front(), QStringLiteral("Introduction"));
    EXPECT_FALSE(Sections.contains(QStringLiteral("Abstract")));
    // "Abstract" is no numbered section's heading.
    EXPECT_FALSE(IsBold(10));
    EXPECT_TRUE(IsBold(188));
    // The same text, at the same place, with the tree following it.
    EXPECT_EQ(View().document()->blockCount(), Lines);
    EXPECT_EQ(View().FirstVisibleLine(), Top);
    EXPECT_NE(Tree().SelectedNode(), nullptr);

    Item()->trigger();
    EXPECT_TRUE(Item()->isChecked());
    // Compares the whole list, order included: off and on again must give the tree of the start.
    EXPECT_EQ(TopTitles(), All);
    EXPECT_TRUE(IsBold(10));
    EXPECT_EQ(View().FirstVisibleLine(), Top);
}

TEST_F(ContentsOptionTest, TheItemIsStoredAndRestored)
{
    // Switched with no document open: the setting must be stored without one.
    Item()->trigger();
    Close();
    ASSERT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
    EXPECT_NE(ReadWholeFile(ConfigPath).find("AllHeadings=\"0\""), std::string::npos) << ReadWholeFile(ConfigPath);

    Form = Start();
    EXPECT_FALSE(Item()->isChecked());
    // The document is loaded after the restart, so its first tree must already be built in the
    // restored mode, without "Abstract" at the front.
    Form->LoadDocument(RfcPath("rfc8446.txt"));
    EXPECT_EQ(TopTitles().front(), QStringLiteral("Introduction"));
    Item()->trigger();
    Close();
    EXPECT_NE(ReadWholeFile(ConfigPath).find("AllHeadings=\"1\""), std::string::npos);

    Form = Start();
    EXPECT_TRUE(Item()->isChecked());
}

TEST_F(ContentsOptionTest, AConfigurationWithoutTheAttributeMeansOnAStoredValueIsKept)
{
    const struct {
        const char* Root;
        bool Checked;
    } Cases[] = {
        {"<config split=\"3000 10000\"/>", true},
        {"<config split=\"3000 10000\" AllHeadings=\"0\"/>", false},
        {"<config split=\"3000 10000\" AllHeadings=\"1\"/>", true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Root);
        // The window is closed before the file is written, so that nothing it stores on closing
        // can replace the case's text; the next Start then reads that text.
        Close();
        WriteWholeFile(ConfigPath, std::string("<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n") + Case.Root + "\r\n");
        Form = Start();
        EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QLatin1Char('\n')).toStdString();
        EXPECT_EQ(Item()->isChecked(), Case.Checked);
    }
}

TEST_F(ContentsOptionTest, ACutOffTitleShowsWholeInTheTooltipInBothModes)
{
    Form->LoadDocument(RfcPath("rfc8446.txt"));
    // Round 0 runs with every heading in the tree; the trigger at the end of the loop switches to
    // sections for round 1.
    for (int Round = 0; Round < 2; ++Round) {
        SCOPED_TRACE(Round);
        Tree().setFixedWidth(600);
        // Lets the new width reach the layout before the node's rectangle is read.
        QApplication::processEvents();
        // The top-level node with the longest title.
        QTreeWidgetItem* Item5 = Tree().topLevelItem(0);
        // With ">" the first of several equally long titles is kept.
        for (int I = 1; I < Tree().topLevelItemCount(); ++I)
            if (Tree().topLevelItem(I)->text(0).size() > Item5->text(0).size())
                Item5 = Tree().topLevelItem(I);
        // Makes sure the title is long enough to be cut off at the width of 60 set below, while at
        // 600 it is expected to fit and give no tooltip text.
        ASSERT_GT(Item5->text(0).size(), 20);
        Tree().scrollToItem(Item5);
        QApplication::processEvents();
        const QPoint At = Tree().visualItemRect(Item5).center();
        EXPECT_EQ(Tree().CutOffTitleAt(At), QString());
        Tree().setFixedWidth(60);
        QApplication::processEvents();
        // Taken again, since the centre found at the old width may lie outside the narrow tree.
        const QPoint Narrow = Tree().visualItemRect(Item5).center();
        EXPECT_EQ(Tree().CutOffTitleAt(Narrow), Item5->text(0));
        // A point 50 pixels below the viewport's lower edge has no node under it, so the answer is
        // an empty string, not the last node's title.
        EXPECT_EQ(Tree().CutOffTitleAt(QPoint(5, Tree().viewport()->height() + 50)), QString());
        Item()->trigger();
    }
}

} // namespace
