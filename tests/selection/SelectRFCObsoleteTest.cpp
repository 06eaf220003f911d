// The Select RFC dialog marks the rows of RFCs that the RFC index beside
// them lists as obsoleted: disabled text and a tooltip naming their successors.
#include "selection/SelectRFCForms.h"

#include <QApplication>
#include <QImage>
#include <QLineEdit>
#include <QPalette>
#include <QPushButton>
#include <QTest>
#include <QTreeView>
#include <gtest/gtest.h>

#include <filesystem>

#include "controls/ShellBrowse.h"
#include "platform/TextFiles.h"
#include "selection/RFCDirCatalogue.h"
#include "tests/support/TempDir.h"

namespace {

class SelectRFCObsolete : public testing::Test {
protected:
    void SetUp() override
    {
        ResetRFCDirCatalogue();
        Dir.Write("rfc2616.txt", "RFC 2616\nHypertext Transfer Protocol -- HTTP/1.1\n");
        Dir.Write("rfc7230.txt", "RFC 7230\nHypertext Transfer Protocol (HTTP/1.1): Message Syntax and Routing\n");
        Dir.Write("hypertext.txt", "Hypertext notes\n");
    }
    void TearDown() override { ResetRFCDirCatalogue(); }

    // The row of the list whose file is Name; -1 when none is.
    static int RowOf(const QTreeView* List, const char* Name)
    {
        for (int R = 0; R < List->model()->rowCount(); ++R)
            if (List->model()->index(R, 0).data().toString() == QString::fromLatin1(Name))
                return R;
        return -1;
    }

    // Whether the drawn list shows the colour Colour anywhere in row Row.
    static bool RowShows(QTreeView* List, int Row, const QColor& Colour)
    {
        const QImage Image = List->viewport()->grab().toImage();
        const QRect Rect = List->visualRect(List->model()->index(Row, 0)).united(List->visualRect(List->model()->index(Row, 1)));
        for (int Y = Rect.top(); Y <= Rect.bottom(); ++Y)
            for (int X = Rect.left(); X <= Rect.right() && X < Image.width(); ++X)
                if (Image.pixelColor(X, Y) == Colour)
                    return true;
        return false;
    }

    TTempDir Dir;
};

TEST_F(SelectRFCObsolete, ObsoletedRowsAreDrawnDisabledWithTheirSuccessors)
{
    Dir.Write("rfc-index.txt", ReadFileBytes(std::string(LEXTANT_TEST_DATA) + "/rfcindex/rfc-index.txt"));
    TSelectRFCForm Form;
    Form.SetRFCDirectory(Dir.Path());
    Form.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&Form));
    QTest::keyClicks(Form.RFCFilterEdit, QStringLiteral("hypertext"));
    ASSERT_EQ(Form.RFCFileList->model()->rowCount(), 3);
    const int Obsoleted = RowOf(Form.RFCFileList, "rfc2616.txt");
    const QColor Disabled = QApplication::palette().color(QPalette::Disabled, QPalette::Text);
    const QColor Normal = QApplication::palette().color(QPalette::Active, QPalette::Text);
    ASSERT_NE(Disabled, Normal);
    for (const int Column : {0, 1}) {
        const QModelIndex Index = Form.RFCFileList->model()->index(Obsoleted, Column);
        EXPECT_EQ(Index.data(Qt::ForegroundRole).value<QBrush>().color(), Disabled);
        EXPECT_EQ(Index.data(Qt::ToolTipRole).toString(),
                  QStringLiteral("Obsoleted by RFC 7230, RFC 7231, RFC 7232, RFC 7233, RFC 7234, RFC 7235"));
    }
    for (const char* Name : {"rfc7230.txt", "hypertext.txt"}) {
        SCOPED_TRACE(Name);
        const QModelIndex Index = Form.RFCFileList->model()->index(RowOf(Form.RFCFileList, Name), 1);
        EXPECT_FALSE(Index.data(Qt::ForegroundRole).isValid());
        EXPECT_FALSE(Index.data(Qt::ToolTipRole).isValid());
    }
    // Without a selection every row is drawn in its own colours: the marked
    // one has none of the normal text colour (its edges may share a grey
    // with the smoothing of normal text, so only the normal colour tells).
    Form.RFCFileList->clearSelection();
    EXPECT_TRUE(RowShows(Form.RFCFileList, Obsoleted, Disabled));
    EXPECT_FALSE(RowShows(Form.RFCFileList, Obsoleted, Normal));
    EXPECT_TRUE(RowShows(Form.RFCFileList, RowOf(Form.RFCFileList, "rfc7230.txt"), Normal));
}

TEST_F(SelectRFCObsolete, WithoutAnIndexNoRowIsMarked)
{
    Dir.Write("rfc-index.txt", ReadFileBytes(std::string(LEXTANT_TEST_DATA) + "/rfcindex/not-an-index.txt"));
    TSelectRFCForm Form;
    Form.SetRFCDirectory(Dir.Path());
    Form.show();
    QTest::keyClicks(Form.RFCFilterEdit, QStringLiteral("hypertext"));
    ASSERT_EQ(Form.RFCFileList->model()->rowCount(), 3);
    for (int Row = 0; Row < 3; ++Row) {
        EXPECT_FALSE(Form.RFCFileList->model()->index(Row, 1).data(Qt::ForegroundRole).isValid());
        EXPECT_FALSE(Form.RFCFileList->model()->index(Row, 1).data(Qt::ToolTipRole).isValid());
    }
}

// The index is looked up when the dialog gets its directory and when the
// directory changes (by Browse or by editing the field), not for a change
// of the filter: a keystroke never lists the folder for the index's name
// in another letter case.
TEST_F(SelectRFCObsolete, TheIndexIsLookedUpForTheDirectoryNotForEachKeystroke)
{
    const std::string Index = ReadFileBytes(std::string(LEXTANT_TEST_DATA) + "/rfcindex/rfc-index.txt");
    Dir.Write("RFC-Index.TXT", Index);
    TTempDir Other;
    Other.Write("rfc2616.txt", "RFC 2616\nHypertext Transfer Protocol -- HTTP/1.1\n");
    TSelectRFCForm Form;
    Form.SetRFCDirectory(Dir.Path());
    Form.show();
    auto Marked = [&] {
        const int Row = RowOf(Form.RFCFileList, "rfc2616.txt");
        return Row >= 0 && Form.RFCFileList->model()->index(Row, 1).data(Qt::ToolTipRole).isValid();
    };
    QTest::keyClicks(Form.RFCFilterEdit, QStringLiteral("hypertext"));
    EXPECT_TRUE(Marked());
    // Gone after the look-up: the keystrokes go on with the index found.
    std::filesystem::remove(Dir / "RFC-Index.TXT");
    QTest::keyClicks(Form.RFCFilterEdit, QStringLiteral(" transfer"));
    EXPECT_TRUE(Marked());
    QTest::keyClick(Form.RFCFilterEdit, Qt::Key_Backspace);
    EXPECT_TRUE(Marked());
    {
        // Choosing the directory again looks it up again.
        TFolderChooserGuard Chooser([&](const TFolderRequest&) -> std::optional<QString> {
            return QString::fromStdString(Dir.Path());
        });
        Form.RFCDirButton->click();
    }
    QTest::keyClick(Form.RFCFilterEdit, Qt::Key_R);
    ASSERT_GE(RowOf(Form.RFCFileList, "rfc2616.txt"), 0);
    EXPECT_FALSE(Marked());
    // An edited directory field is a new directory at the next refill.
    Other.Write("rfc-index.txt", Index);
    Form.RFCDirEdit->setText(QString::fromStdString(Other.Path()));
    QTest::keyClick(Form.RFCFilterEdit, Qt::Key_Backspace);
    ASSERT_EQ(Form.RFCFileList->model()->rowCount(), 1);
    EXPECT_TRUE(Marked());
}

} // namespace
