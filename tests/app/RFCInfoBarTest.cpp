// The RFC information bar of the main window: shown from the RFC index for
// an RFC that has an entry, its links opening RFCs, hidden by the View menu
// item (kept in the configuration), absent without an index or an entry.
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QMenu>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QTest>
#include <QTextDocumentFragment>
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/MainForms.h"
#include "app/ReferenceNavigation.h"
#include "app/Palettes.h"
#include "app/RFCInfoBars.h"
#include "controls/Splitpan.h"
#include "controls/XRichEdits.h"
#include "settings/MainFormConfigs.h"
#include "xml/XmlNodes.h"

namespace {

namespace fs = std::filesystem;

// The directory comes from the macro LEXTANT_TEST_DATA, so the fixtures are found whatever the
// current directory of the test run is.
std::string IndexFixture(const char* Name)
{
    return std::string(LEXTANT_TEST_DATA) + "/rfcindex/" + Name;
}

// The label's text without its markup, no-break spaces kept.
QString PlainText(const QLabel* Label)
{
    return QTextDocumentFragment::fromHtml(Label->text()).toRawText();
}

// The link targets of a label's rich text, in order.
QStringList LinkTargets(const QLabel* Label)
{
    QStringList Targets;
    // Capture group 1 is what stands between the quotes: for href="rfc:7230" it is rfc:7230. A
    // target written with single quotes would not be found.
    const QRegularExpression Href(QStringLiteral("href=\"([^\"]*)\""));
    // Matches come in text order, which lets a test compare the whole list and pick a link by its
    // position.
    for (auto It = Href.globalMatch(Label->text()); It.hasNext();)
        Targets << It.next().captured(1);
    return Targets;
}

// The contrast ratio of two colours (1 to 21), by their relative luminance.
double Contrast(const QColor& A, const QColor& B)
{
    const auto Luminance = [](const QColor& C) {
        // Undoes the gamma of one sRGB channel given from 0 to 1; small values take the straight
        // part of the curve, the others the power.
        const auto Linear = [](double V) { return V <= 0.03928 ? V / 12.92 : std::pow((V + 0.055) / 1.055, 2.4); };
        // The three weights add up to 1, so black has luminance 0 and white 1.
        return 0.2126 * Linear(C.redF()) + 0.7152 * Linear(C.greenF()) + 0.0722 * Linear(C.blueF());
    };
    const double La = Luminance(A);
    const double Lb = Luminance(B);
    // The lighter colour goes on top, so the order of the arguments does not matter. White and
    // black give 1.05 / 0.05 = 21, two equal colours give 1.
    return (std::max(La, Lb) + 0.05) / (std::min(La, Lb) + 0.05);
}

class RFCInfoBarTest : public testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(Folder.isValid());
        ASSERT_TRUE(Other.isValid());
        ASSERT_TRUE(Settings.isValid());
        fs::copy_file(IndexFixture("rfc-index.txt"), In(Folder, "rfc-index.txt"));
        for (const char* Name : {"rfc2616.txt", "rfc7230.txt", "rfc7231.txt", "rfc9110.txt"})
            fs::copy_file(fs::path(LEXTANT_SAMPLE_RFCS) / Name, In(Folder, Name));
        fs::copy_file(fs::path(LEXTANT_SAMPLE_RFCS) / "rfc2616.txt", In(Other, "rfc2616.txt"));
        ConfigPath = In(Settings, "lextant.config");
        Open();
    }

    // Builds the path and nothing more; whether a file exists there is up to the caller.
    static std::string In(const QTemporaryDir& Dir, const char* Name) { return Dir.filePath(QString::fromUtf8(Name)).toStdString(); }

    // A program start on ConfigPath.
    void Open()
    {
        // What the window would tell the user lands in Messages instead, which lets tests check at
        // their end that nothing was reported.
        Form = std::make_unique<TMainForm>(ConfigPath, [this](QWidget*, const QString& Text) { Messages << Text; });
        Form->show();
        // A child widget counts as visible when its window is shown too, so the checks on Bar need
        // the window up first.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        // Bar and Item belong to the window. They dangle once Form is reset and are valid again
        // after the next Open.
        Bar = Form->findChild<TRFCInfoBar*>(QStringLiteral("RFCInfoBar"));
        Item = Form->findChild<QAction*>(QStringLiteral("ViewRFCInformation"));
        ASSERT_NE(Bar, nullptr);
        ASSERT_NE(Item, nullptr);
    }

    // Gives null when the bar has no label of that name, so a misspelt name shows as a null
    // pointer and not as a hidden line.
    QLabel* Label(const char* Name) const { return Bar->findChild<QLabel*>(QString::fromUtf8(Name)); }

    QTemporaryDir Folder;
    QTemporaryDir Other;
    QTemporaryDir Settings;
    std::string ConfigPath;
    QStringList Messages;
    // Declared after the directories and Messages, hence destroyed before them: the closing window
    // can still write its configuration and report through the callback.
    std::unique_ptr<TMainForm> Form;
    TRFCInfoBar* Bar = nullptr;
    QAction* Item = nullptr;
};

TEST_F(RFCInfoBarTest, ShowsAnObsoletedRFCWithLinksThatOpenRFCs)
{
    EXPECT_FALSE(Bar->isVisible());
    Form->LoadDocument(In(Folder, "rfc2616.txt"));
    ASSERT_TRUE(Bar->isVisible());
    // The bar is above the text, the window's parts below it.
    EXPECT_LT(Bar->mapTo(Form.get(), QPoint(0, Bar->height() - 1)).y(),
              Form->MainFrame()->mapTo(Form.get(), QPoint(0, 0)).y());
    EXPECT_EQ(Label("RFCInfoHead")->text(),
              QStringLiteral("RFC\u00A02616 \u00B7 Hypertext Transfer Protocol -- HTTP/1.1 \u00B7 June 1999 \u00B7 DRAFT STANDARD"));
    const struct {
        const char* Name;
        const char* Text;
    } Lines[] = {
        {"RFCInfoObsoletedBy", "Obsoleted by RFC\u00A07230, RFC\u00A07231, RFC\u00A07232, RFC\u00A07233, RFC\u00A07234, RFC\u00A07235"},
        {"RFCInfoUpdatedBy", "Updated by RFC\u00A02817, RFC\u00A05785, RFC\u00A06266, RFC\u00A06585"},
        {"RFCInfoObsoletes", "Obsoletes RFC\u00A02068"},
        {"RFCInfoUpdates", nullptr},
        {"RFCInfoAlso", nullptr},
    };
    for (const auto& Line : Lines) {
        SCOPED_TRACE(Line.Name);
        QLabel* Shown = Label(Line.Name);
        ASSERT_NE(Shown, nullptr);
        EXPECT_EQ(Shown->isVisible(), Line.Text != nullptr);
        if (Line.Text != nullptr) {
            EXPECT_EQ(PlainText(Shown), QString::fromUtf8(Line.Text));
        }
    }
    QLabel* Obsoleted = Label("RFCInfoObsoletedBy");
    const QStringList Targets = LinkTargets(Obsoleted);
    EXPECT_EQ(Targets, (QStringList{QStringLiteral("rfc:7230"), QStringLiteral("rfc:7231"), QStringLiteral("rfc:7232"),
                                    QStringLiteral("rfc:7233"), QStringLiteral("rfc:7234"), QStringLiteral("rfc:7235")}));
    // The warning line stands out from the bar.
    EXPECT_NE(Obsoleted->palette().color(QPalette::Window), Bar->palette().color(QPalette::Window));
    EXPECT_TRUE(Obsoleted->autoFillBackground());

    // Following a link opens that RFC from the document's folder; its entry follows.
    emit Obsoleted->linkActivated(Targets[1]);
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc7231.txt"));
    EXPECT_TRUE(Bar->isVisible());
    EXPECT_TRUE(Label("RFCInfoHead")->text().startsWith(QStringLiteral("RFC\u00A07231 \u00B7 Hypertext Transfer Protocol (HTTP/1.1): Semantics and Content")));
    EXPECT_FALSE(Label("RFCInfoObsoletedBy")->isVisible());
    EXPECT_EQ(PlainText(Label("RFCInfoObsoletes")), QStringLiteral("Obsoletes RFC\u00A02616"));
    emit Label("RFCInfoObsoletes")->linkActivated(QStringLiteral("rfc:2616"));
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc2616.txt"));

    // The links go through the history of references: Back returns.
    Form->Navigation().GoBackExecute();
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc7231.txt"));
    Form->Navigation().GoForwardExecute();
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc2616.txt"));

    // An RFC that is in no folder leaves the document and says so.
    emit Label("RFCInfoObsoletes")->linkActivated(QStringLiteral("rfc:2068"));
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc2616.txt"));
    EXPECT_EQ(Form->StatusMessage(), QStringLiteral("rfc2068.txt is not here"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QStringLiteral("\n")).toStdString();
}

// A click on a link of the bar gives the label the keyboard; the RFC opened is
// read on with the keys (Page Down, arrows) in the text, and a bar that goes
// away with Back does not hand the keyboard to the contents tree.
TEST_F(RFCInfoBarTest, AFollowedLinkLeavesTheKeyboardInTheText)
{
    Form->LoadDocument(In(Folder, "rfc2616.txt"));
    // Keyboard focus is reported for widgets of the active window, so without this the hasFocus
    // checks would fail whatever the code does.
    QApplication::setActiveWindow(Form.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(Form.get()));
    QLabel* Obsoleted = Label("RFCInfoObsoletedBy");
    // Emitting linkActivated does not move the focus as a real click does, so the label is given
    // it by hand first.
    Obsoleted->setFocus(Qt::MouseFocusReason);
    ASSERT_TRUE(Obsoleted->hasFocus());
    emit Obsoleted->linkActivated(QStringLiteral("rfc:7231"));
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc7231.txt"));
    // On failure the output names the widget that took the focus, or says that there is none.
    EXPECT_TRUE(Form->TextRichEdit()->hasFocus()) << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : "(none)");
    Form->Navigation().GoBackExecute();
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc2616.txt"));
    EXPECT_TRUE(Form->TextRichEdit()->hasFocus());
}

TEST_F(RFCInfoBarTest, TheMenuItemHidesTheBarAndIsKept)
{
    // With no configuration file yet, the bar is switched on.
    EXPECT_TRUE(Item->isChecked());
    EXPECT_EQ(Item->text(), QStringLiteral("RFC &Information"));
    EXPECT_TRUE(Form->ViewMenu()->actions().contains(Item));
    Form->LoadDocument(In(Folder, "rfc2616.txt"));
    ASSERT_TRUE(Bar->isVisible());
    Item->trigger();
    EXPECT_FALSE(Item->isChecked());
    EXPECT_FALSE(Bar->isVisible());
    // Loading another document must not bring back a bar that is switched off.
    Form->LoadDocument(In(Folder, "rfc7230.txt"));
    EXPECT_FALSE(Bar->isVisible());

    // The old window has to go first. The assignment in Open builds the new window before it
    // destroys the old one, so without the reset the new one would read the file before the old
    // one had stored its state.
    Form.reset();
    Open();
    EXPECT_FALSE(Item->isChecked());
    Form->LoadDocument(In(Folder, "rfc2616.txt"));
    EXPECT_FALSE(Bar->isVisible());
    Item->trigger();
    // Switching on takes effect on the document already loaded, with no second load.
    EXPECT_TRUE(Bar->isVisible());
    Form.reset();
    Open();
    // The file held the switched-off state from the run before, so this shows that switching on is
    // stored as well.
    EXPECT_TRUE(Item->isChecked());
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QStringLiteral("\n")).toStdString();
}

TEST_F(RFCInfoBarTest, NoIndexOrNoEntryGivesNoBar)
{
    fs::copy_file(fs::path(LEXTANT_SAMPLE_RFCS) / "rfc2119.txt", In(Folder, "notes.txt"));
    QTemporaryDir Damaged;
    fs::copy_file(IndexFixture("not-an-index.txt"), In(Damaged, "rfc-index.txt"));
    fs::copy_file(fs::path(LEXTANT_SAMPLE_RFCS) / "rfc2616.txt", In(Damaged, "rfc2616.txt"));
    const struct {
        std::string File;
        std::string RFCDirectory;
        bool Shown;
    } Cases[] = {
        {In(Other, "rfc2616.txt"), "", false},
        {In(Folder, "rfc2616.txt"), "", true},
        // Newer than the index: the bar says so.
        {In(Folder, "rfc9110.txt"), "", true},
        {In(Folder, "notes.txt"), "", false},
        {In(Damaged, "rfc2616.txt"), "", false},
        // The RFC directory's index when the document's folder has none.
        {In(Other, "rfc2616.txt"), Folder.path().toStdString(), true},
        {In(Damaged, "rfc2616.txt"), Folder.path().toStdString(), true},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.File + " " + Case.RFCDirectory);
        Form->Config().ConfigRoot()->SetAttribute("RFCDirectory", Case.RFCDirectory);
        Form->LoadDocument(Case.File);
        EXPECT_EQ(Bar->isVisible(), Case.Shown);
    }
    EXPECT_FALSE(fs::exists(In(Other, "rfc-index.txt")));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QStringLiteral("\n")).toStdString();
}

TEST_F(RFCInfoBarTest, TheWarningLineIsReadableInLightAndDarkPalettes)
{
    Form->LoadDocument(In(Folder, "rfc2616.txt"));
    QLabel* Obsoleted = Label("RFCInfoObsoletedBy");
    // The palette belongs to the whole application, so it is kept here and put back at the end for
    // the tests that follow.
    const QPalette Light = QApplication::palette();
    for (const QPalette& Palette : {Light, DarkPalette()}) {
        QApplication::setPalette(Palette);
        // Lets pending events reach the widgets before their colours and texts are read.
        QApplication::processEvents();
        const QColor Background = Obsoleted->palette().color(QPalette::Window);
        SCOPED_TRACE(Background.name().toStdString());
        EXPECT_EQ(Background, WarningColours(Palette).Background);
        const QColor Text = Obsoleted->palette().color(QPalette::WindowText);
        // The same floor of 4.5, on Contrast's scale from 1 to 21, is asked of the warning text,
        // the links and the head line.
        EXPECT_GE(Contrast(Background, Text), 4.5);
        // Links are drawn in the colours of the palette now, not of the one
        // the text was set under: the warning line's in its text colour.
        EXPECT_TRUE(Obsoleted->text().contains(QStringLiteral("color:") + Text.name())) << Obsoleted->text().toStdString();
        const QColor Window = Bar->palette().color(QPalette::Window);
        const QColor Link = Palette.color(QPalette::Link);
        QLabel* UpdatedBy = Label("RFCInfoUpdatedBy");
        EXPECT_TRUE(UpdatedBy->text().contains(QStringLiteral("color:") + Link.name())) << UpdatedBy->text().toStdString();
        EXPECT_GE(Contrast(Window, Link), 4.5);
        // The head line, on the bar's own colour.
        EXPECT_GE(Contrast(Window, Label("RFCInfoHead")->palette().color(QPalette::WindowText)), 4.5);
    }
    // The checks in the loop are not fatal, so a failed one still reaches this line.
    QApplication::setPalette(Light);
}

// "STD n", "BCP n" and "FYI n" in the text are links when the index names
// RFCs for them; following one opens the first and lists the others.
TEST_F(RFCInfoBarTest, SubSeriesReferencesOpenTheRFCsTheIndexNames)
{
    for (const char* Name : {"rfc791.txt", "rfc2119.txt"})
        fs::copy_file(fs::path(LEXTANT_SAMPLE_RFCS) / Name, In(Folder, Name));
    const std::string Notes = In(Folder, "notes.txt");
    {
        std::ofstream Out(Notes);
        Out << "Notes\n\n   IP is STD 5, the key words BCP 14; STD 99 and FYI 4 are not indexed.\n";
    }
    fs::copy_file(Notes, In(Other, "notes.txt"));
    Form->LoadDocument(In(Other, "notes.txt"));
    const auto Series = [this] {
        std::vector<std::string> Targets;
        for (const TReference& Reference : Form->Navigation().References())
            if (Reference.Target.Series != TDocumentSeries::dsRfc && Reference.Target.Series != TDocumentSeries::dsThis)
                Targets.push_back(FormatTarget(Reference.Target));
        return Targets;
    };
    EXPECT_TRUE(Series().empty());
    Form->LoadDocument(Notes);
    ASSERT_EQ(Series(), (std::vector<std::string>{"std5", "bcp14"}));
    const auto IndexOf = [this](const char* Target) {
        const std::vector<TReference>& References = Form->Navigation().References();
        for (size_t I = 0; I < References.size(); ++I)
            if (FormatTarget(References[I].Target) == Target)
                return I;
        return References.size();
    };
    Form->Navigation().FollowReference(IndexOf("std5"));
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc791.txt"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Form->StatusMessage().isEmpty(); }, 2000));
    EXPECT_EQ(Form->StatusMessage(), QStringLiteral("STD 5 also names RFC 792"));
    Form->Navigation().GoBackExecute();
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("notes.txt"));
    Form->Navigation().FollowReference(IndexOf("bcp14"));
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc2119.txt"));
    ASSERT_TRUE(QTest::qWaitFor([this] { return !Form->StatusMessage().isEmpty(); }, 2000));
    EXPECT_EQ(Form->StatusMessage(), QStringLiteral("BCP 14 also names RFC 8174"));
    EXPECT_TRUE(Messages.isEmpty()) << Messages.join(QStringLiteral("\n")).toStdString();
}

// An RFC that the folder's index does not list yet says so, with the
// index's date.
TEST_F(RFCInfoBarTest, AnRFCNewerThanTheIndexSaysSo)
{
    Form->LoadDocument(In(Folder, "rfc9110.txt"));
    ASSERT_TRUE(Bar->isVisible());
    EXPECT_EQ(Label("RFCInfoHead")->text(), QStringLiteral("RFC\u00A09110 is not in the RFC index of May 2020"));
    for (const char* Name : {"RFCInfoObsoletedBy", "RFCInfoUpdatedBy", "RFCInfoObsoletes", "RFCInfoUpdates", "RFCInfoAlso"})
        EXPECT_FALSE(Label(Name)->isVisible()) << Name;
    // A change of colours (dark colours at start, a desktop theme) keeps
    // what the head line says.
    const QPalette Light = QApplication::palette();
    QApplication::setPalette(DarkPalette());
    QApplication::processEvents();
    EXPECT_EQ(Label("RFCInfoHead")->text(), QStringLiteral("RFC\u00A09110 is not in the RFC index of May 2020"));
    QApplication::setPalette(Light);
    QApplication::processEvents();
    // An RFC it lists shows its entry again.
    Form->LoadDocument(In(Folder, "rfc2616.txt"));
    EXPECT_TRUE(Label("RFCInfoHead")->text().startsWith(QStringLiteral("RFC\u00A02616 \u00B7 Hypertext")));
}

// An index of crafted entries in a folder of its own: RFC 1034 lists two
// RFCs twice, RFC 2535 is historic, RFC 7 obsoletes a million RFCs.
class RFCInfoBarEntriesTest : public RFCInfoBarTest {
protected:
    void SetUp() override
    {
        RFCInfoBarTest::SetUp();
        ASSERT_TRUE(Crafted.isValid());
        std::ofstream Index(In(Crafted, "rfc-index.txt"));
        Index << "\n                             RFC INDEX\n\n(CREATED ON: 05/18/2020.)\n\n"
                 "0007 Many. A. Writer. May 1969. (Format: TXT) (Obsoletes ";
        for (int I = 1; I <= 1000000; ++I)
            Index << (I > 1 ? ", " : "") << "RFC" << I + 10000;
        Index << ") (Status: UNKNOWN)\n\n"
                 "1034 Domain names - concepts and facilities. P.V. Mockapetris.\n"
                 "     November 1987. (Format: TXT) (Obsoletes RFC0973, RFC0882, RFC0883)\n"
                 "     (Updated by RFC1101, RFC4035, RFC4033, RFC4035, RFC2535, RFC1101)\n"
                 "     (Also STD0013) (Status: INTERNET STANDARD)\n\n"
                 "2535 Domain Name System Security Extensions. D. Eastlake 3rd. March\n"
                 "     1999. (Format: TXT) (Updates RFC1034) (Status: HISTORIC)\n\n";
        Index.close();
        for (const char* Name : {"rfc7.txt", "rfc1034.txt", "rfc2535.txt"})
            fs::copy_file(fs::path(LEXTANT_SAMPLE_RFCS) / "rfc2119.txt", In(Crafted, Name));
        fs::copy_file(fs::path(LEXTANT_SAMPLE_RFCS) / "rfc9110.txt", In(Crafted, "rfc9110.txt"));
    }

    QTemporaryDir Crafted;
};

TEST_F(RFCInfoBarEntriesTest, EachRFCOnceInOnePieceAndTheBarKeepsItsHeight)
{
    Form->LoadDocument(In(Crafted, "rfc1034.txt"));
    ASSERT_TRUE(Bar->isVisible());
    EXPECT_EQ(PlainText(Label("RFCInfoUpdatedBy")),
              QStringLiteral("Updated by RFC\u00A01101, RFC\u00A04035, RFC\u00A04033, RFC\u00A02535"));
    EXPECT_EQ(LinkTargets(Label("RFCInfoUpdatedBy")).size(), 4);
    const int Height = Bar->height();
    // Narrow or wide, with many lines or few, the bar keeps its height and
    // no "RFC" is parted from its number.
    for (const int Width : {1100, 420}) {
        Form->resize(Width, Form->height());
        for (const char* Name : {"rfc1034.txt", "rfc2535.txt", "rfc9110.txt", "rfc1034.txt"}) {
            SCOPED_TRACE(std::string(Name) + " at " + std::to_string(Width));
            Form->LoadDocument(In(Crafted, Name));
            QApplication::processEvents();
            EXPECT_EQ(Bar->height(), Height);
            for (QLabel* Line : Bar->findChildren<QLabel*>())
                EXPECT_FALSE(PlainText(Line).contains(QRegularExpression(QStringLiteral("RFC \\d"))))
                    << PlainText(Line).toStdString();
        }
    }
}

TEST_F(RFCInfoBarEntriesTest, AHistoricRFCsHeadLineHasTheWarningColour)
{
    Form->LoadDocument(In(Crafted, "rfc2535.txt"));
    QLabel* Head = Label("RFCInfoHead");
    EXPECT_TRUE(Head->text().endsWith(QStringLiteral("HISTORIC")));
    EXPECT_TRUE(Head->autoFillBackground());
    EXPECT_EQ(Head->palette().color(QPalette::Window), WarningColours(Bar->palette()).Background);
    Form->LoadDocument(In(Crafted, "rfc1034.txt"));
    EXPECT_FALSE(Head->autoFillBackground());
    EXPECT_EQ(Head->palette().color(QPalette::Window), Bar->palette().color(QPalette::Window));
}

// A million numbers in one field: the first fifty are links, the next ones
// in the tooltip, and the line says how many more there are.
TEST_F(RFCInfoBarEntriesTest, AFieldOfAMillionRFCsShowsFiftyAndHowManyMore)
{
    Form->LoadDocument(In(Crafted, "rfc7.txt"));
    ASSERT_TRUE(Bar->isVisible());
    QLabel* Obsoletes = Label("RFCInfoObsoletes");
    const QStringList Targets = LinkTargets(Obsoletes);
    ASSERT_EQ(Targets.size(), 50);
    EXPECT_EQ(Targets.front(), QStringLiteral("rfc:10001"));
    EXPECT_EQ(Targets.back(), QStringLiteral("rfc:10050"));
    EXPECT_TRUE(PlainText(Obsoletes).endsWith(QStringLiteral("RFC\u00A010050 and 999950 more"))) << PlainText(Obsoletes).toStdString();
    const QString Tip = QTextDocumentFragment::fromHtml(Obsoletes->toolTip()).toRawText();
    EXPECT_TRUE(Tip.startsWith(QStringLiteral("RFC\u00A010051, RFC\u00A010052, "))) << Tip.left(80).toStdString();
    EXPECT_TRUE(Tip.endsWith(QStringLiteral("RFC\u00A010200 and 999800 more"))) << Tip.right(80).toStdString();
}

TEST(RFCInfoBarLinks, TargetsNameRFCNumbers)
{
    EXPECT_EQ(RFCLinkTarget(7230), QStringLiteral("rfc:7230"));
    EXPECT_EQ(RFCOfLinkTarget(QStringLiteral("rfc:7230")), 7230u);
    // Rejected are a missing prefix, a missing number, letters, a sign, another series, a number
    // too large for 32 bits and an ordinary web link. Each gives no value, not 0.
    for (const char* Other : {"", "rfc:", "rfc:x1", "rfc:-1", "std:66", "rfc:99999999999", "http://example.org/"})
        EXPECT_EQ(RFCOfLinkTarget(QString::fromUtf8(Other)), std::nullopt) << Other;
}

} // namespace
