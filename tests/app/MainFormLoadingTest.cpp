// The main window's document loading against what earlier documents, odd
// files and odd names leave behind or bring in.
#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTextBlock>
#include <QTest>
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <set>
#include <sys/stat.h>
#include <string>
#include <vector>

#include "app/CommandLine.h"
#include "app/ContentTreeViews.h"
#include "app/FindDialogs.h"
#include "app/MainForms.h"
#include "controls/Splitpan.h"
#include "controls/XRichEdits.h"
#include "platform/Exceptions.h"
#include "platform/QtText.h"
#include "tests/app/MainWindowFixture.h"

namespace {

class MainFormLoadingTest : public TMainWindowFixture {
protected:
    // The node titled Title, searched through the whole tree.
    QTreeWidgetItem* NodeTitled(const QString& Title) const
    {
        const QList<QTreeWidgetItem*> Found = Tree->findItems(Title, Qt::MatchExactly | Qt::MatchRecursive);
        return Found.isEmpty() ? nullptr : Found.constFirst();
    }

    // The lines that head a node of the tree (counted from 0).
    std::set<int> HeadingLines() const
    {
        std::set<int> Lines;
        ForEachContentsNode(*Tree, [&](TContentsNode& Node, size_t) {
            if (Node.GetLine() != 0)
                Lines.insert(static_cast<int>(Node.GetLine()));
        });
        return Lines;
    }

    // Every line of the view: a heading line bold in the heading face from its
    // first to its last character, any other line in the view's plain format.
    void ExpectHeadingsBoldAndTheRestPlain() const
    {
        const std::set<int> Headings = HeadingLines();
        ASSERT_FALSE(Headings.empty());
        const int Count = View->document()->blockCount();
        int Wrong = 0;
        for (int Index = 0; Index < Count && Wrong < 5; ++Index) {
            const TTextRange Line = View->LineRange(Index + 1);
            for (const int Position : {Line.Start, std::max(Line.Start, Line.End - 1)}) {
                const QTextCharFormat Format = View->FormatAt(Position);
                const bool Heading = Headings.count(Index) != 0;
                const bool Bold = Format.fontWeight() == QFont::Bold;
                const QStringList Families = Format.fontFamilies().toStringList();
                const bool Right = Heading ? Bold && Families == QStringList{QStringLiteral("Verdana")}
                                           : !Bold && Families.isEmpty() && !Format.hasProperty(QTextFormat::FontWeight);
                if (!Right) {
                    ++Wrong;
                    ADD_FAILURE() << "line " << Index << (Heading ? " (heading)" : "") << " weight "
                                  << Format.fontWeight() << " families " << Families.join(QChar(u',')).toStdString()
                                  << ": " << View->document()->findBlockByNumber(Index).text().toStdString();
                }
            }
        }
    }

};

TEST_F(MainFormLoadingTest, ANewDocumentStartsPlainWhereverTheCaretWas)
{
    for (const bool ByFind : {false, true}) {
        SCOPED_TRACE(ByFind ? "Find selects a word of a bold heading" : "the caret in a bold heading");
        Form->LoadDocument(RfcPath("rfc8446.txt"));
        QTreeWidgetItem* Alert = NodeTitled(QStringLiteral("6.  Alert Protocol"));
        ASSERT_NE(Alert, nullptr);
        Tree->setCurrentItem(Alert);
        const int Heading = static_cast<int>(static_cast<TContentTreeItem*>(Alert)->GetLine());
        const int Start = View->LineRange(Heading + 1).Start;
        if (ByFind) {
            View->SetSelection({Start, Start});
            Form->EditFind()->trigger();
            // Typing finds the first match from the caret on.
            Form->FindDialog()->findChild<QLineEdit*>(QStringLiteral("FindWhatEdit"))->setText(QStringLiteral("Protocol"));
            ASSERT_EQ(View->textCursor().selectedText(), QStringLiteral("Protocol"));
            Form->FindDialog()->hide();
        } else {
            View->SetSelection({Start + 6, Start + 6});
        }
        ASSERT_TRUE(Messages.empty());
        ASSERT_EQ(View->CaretLine(), Heading + 1);
        ASSERT_EQ(View->FormatAt(View->Selection().Start).fontWeight(), QFont::Bold);

        Form->LoadDocument(RfcPath("rfc791.txt"));
        ASSERT_EQ(Form->windowTitle(), QStringLiteral("rfc791.txt"));
        ExpectHeadingsBoldAndTheRestPlain();
        // Text put in at the caret would be plain as well.
        EXPECT_NE(View->textCursor().charFormat().fontWeight(), QFont::Bold);
    }
}

// A heading with Depth number components, "1.1.1. ... x", after two blank lines and before one.
std::string DeepHeadingFile(const QTemporaryDir& Folder, size_t Depth)
{
    std::string Text = "\n\n";
    for (size_t I = 0; I < Depth; ++I)
        Text += "1.";
    Text += " x\n\nend\n";
    const std::string Path = QStringToPath(Folder.filePath(QStringLiteral("deep%1.txt").arg(Depth)));
    QFile File(PathToQString(Path));
    EXPECT_TRUE(File.open(QIODevice::WriteOnly));
    File.write(Text.data(), static_cast<qint64>(Text.size()));
    return Path;
}

// The number of levels of the tree (0 when it is empty).
size_t TreeLevels(const TContentTreeView& Tree)
{
    size_t Levels = 0;
    ForEachContentsNode(Tree, [&](TContentsNode&, size_t Depth) { Levels = std::max(Levels, Depth + 1); });
    return Levels;
}

TEST_F(MainFormLoadingTest, AHeadingOfAHundredThousandComponentsNeverBringsTheViewerDown)
{
    struct TRow {
        size_t Components;
        size_t Levels; // of the tree made from the heading
    };
    // 100,000 components (a 200 KB line) once made a tree that deep, whose
    // layout and teardown by recursion overflowed the stack.
    const TRow Rows[] = {{CMaxHeadingDepth, CMaxHeadingDepth}, {CMaxHeadingDepth + 1, 0}, {100000, 0}};
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Components);
        const std::string Deep = DeepHeadingFile(Folder, Row.Components);
        Form->LoadDocument(Deep);
        ASSERT_TRUE(Messages.empty()) << Messages.front().toStdString();
        EXPECT_EQ(TreeLevels(*Tree), Row.Levels);
        // The two blank lines above the heading are one now.
        const TTextRange Heading = View->LineRange(2);
        ASSERT_EQ(View->document()->findBlockByNumber(1).text().left(4), QStringLiteral("1.1."));

        // Reading at the heading selects the deepest node, its ancestors expanded.
        View->SetSelection({Heading.Start + 2, Heading.Start + 2});
        if (Row.Levels > 0) {
            ASSERT_NE(Tree->SelectedNode(), nullptr);
            EXPECT_EQ(Tree->SelectedNode()->GetLine(), 1u);
            EXPECT_EQ(View->FormatAt(Heading.Start).fontWeight(), QFont::Bold);
        } else {
            EXPECT_EQ(Tree->SelectedNode(), nullptr);
            EXPECT_NE(View->FormatAt(Heading.Start).fontWeight(), QFont::Bold);
        }

        // Another document clears the tree.
        Form->LoadDocument(RfcPath("rfc791.txt"));
        EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc791.txt"));
        EXPECT_NE(NodeTitled(QStringLiteral("1.  INTRODUCTION")), nullptr);

        // Closing the window takes the tree down with it.
        Form->LoadDocument(Deep);
        ShowNewForm();
    }
}

TEST_F(MainFormLoadingTest, BinaryDataIsShownAndTheStatusBarSaysItIsNoText)
{
    auto* Bar = Form->findChild<QStatusBar*>(QStringLiteral("StatusBar"));
    ASSERT_NE(Bar, nullptr);
    ASSERT_TRUE(Bar->isVisible());
    EXPECT_EQ(Form->StatusMessage(), QString());
    // The window's client area keeps its size with the bar below it.
    EXPECT_EQ(Form->MainFrame()->size(), Form->FirstSize() - QSize(0, Form->menuBar()->height() + Bar->height()));

    const QString NoText = QStringLiteral("This file does not look like text");
    Form->LoadDocument("/bin/ls");
    ASSERT_TRUE(Messages.empty()) << Messages.front().toStdString();
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("ls"));
    EXPECT_GT(View->document()->blockCount(), 1);
    EXPECT_EQ(Form->StatusMessage(), NoText);
    const auto* Label = Bar->findChild<QLabel*>(QStringLiteral("StatusLabel"));
    ASSERT_NE(Label, nullptr);
    EXPECT_TRUE(Label->isVisible());
    EXPECT_EQ(Label->text(), NoText);

    // A menu passing over its items leaves the message in place.
    QStatusTipEvent Tip{QString()};
    QApplication::sendEvent(Form.get(), &Tip);
    EXPECT_EQ(Form->StatusMessage(), NoText);
    EXPECT_TRUE(Label->isVisible());

    // A failed load keeps it with the document; the next text file clears it.
    EXPECT_THROW(Form->LoadDocument(RfcPath("no-such-rfc.txt")), EFOpenError);
    EXPECT_EQ(Form->StatusMessage(), NoText);
    Form->LoadDocument(RfcPath("rfc791.txt"));
    EXPECT_EQ(Form->StatusMessage(), QString());

    // A text file of control characters, one too many for text.
    const std::string Path = QStringToPath(Folder.filePath(QStringLiteral("controls.txt")));
    for (const int Controls : {1, 2}) {
        SCOPED_TRACE(Controls);
        QFile File(PathToQString(Path));
        ASSERT_TRUE(File.open(QIODevice::WriteOnly | QIODevice::Truncate));
        File.write(QByteArray(100 - Controls, 'x') + QByteArray(Controls, '\x1B'));
        File.close();
        Form->LoadDocument(Path);
        EXPECT_EQ(Form->StatusMessage(), Controls == 1 ? QString() : NoText);
    }
}

TEST_F(MainFormLoadingTest, OnlyRegularFilesOpenAndOthersShowAnError)
{
    Form->LoadDocument(RfcPath("rfc791.txt"));
    const QString Text = View->toPlainText();
    // A FIFO without a writer once hung the opening, a link to /dev/zero the reading.
    const std::string Fifo = QStringToPath(Folder.filePath(QStringLiteral("fifo.txt")));
    ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
    const std::string Zero = QStringToPath(Folder.filePath(QStringLiteral("zero.txt")));
    ASSERT_TRUE(QFile::link(QStringLiteral("/dev/zero"), PathToQString(Zero)));
    for (const std::string& Path : {Fifo, Zero}) {
        SCOPED_TRACE(Path);
        Messages.clear();
        Form->GetOpenFileName = [&](QWidget*, const QStringList&) { return PathToQString(Path); };
        Form->FileOpen()->trigger();
        ASSERT_EQ(Messages.size(), 1u);
        EXPECT_EQ(Messages[0], PathToQString("Cannot open file \"" + Path + "\". Not a regular file"));
        EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc791.txt"));
        EXPECT_EQ(View->toPlainText(), Text);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

TEST_F(MainFormLoadingTest, AFileNameThatIsNoUtf8OpensFromTheCommandLine)
{
    // Latin-1 bytes: decoding gives U+FFFD, whose encoding names another file.
    const std::string Path = QStringToPath(Folder.path()) + "/\xE9t\xE9.txt";
    {
        std::ofstream Out(Path, std::ios::binary);
        Out << "\n1. Introduction\n\ntext\n";
    }
    const char* const Arguments[] = {"lextant", Path.c_str()};
    const TCommandLine Line = ParseCommandLine(2, Arguments);
    ASSERT_EQ(Line.FilePaths, std::vector<std::string>{Path});
    Form->LoadDocument(Line.FilePaths.front());
    ASSERT_TRUE(Messages.empty()) << Messages.front().toStdString();
    EXPECT_EQ(Tree->topLevelItem(0)->text(0), QStringLiteral("1. Introduction"));
    EXPECT_EQ(Form->windowTitle(), QString::fromUtf8("\xEF\xBF\xBDt\xEF\xBF\xBD.txt"));
}

TEST_F(MainFormLoadingTest, AnErrorQuotesANonAsciiPathAsItReads)
{
    // "папка" (folder) once came out as "РїР°РїРєР°": UTF-8 bytes read as Windows-1251.
    const QString Missing = Folder.filePath(QString::fromUtf8("\xD0\xBF\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0/rfc1.txt"));
    Form->GetOpenFileName = [&](QWidget*, const QStringList&) { return Missing; };
    Form->FileOpen()->trigger();
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].toStdString(),
              (QStringLiteral("Cannot open file \"") + Missing + QStringLiteral("\". No such file or directory")).toStdString());
}

} // namespace
