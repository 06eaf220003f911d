// The viewer's part (offscreen): the start page, the sync window's progress
// and cancel against a real rsync daemon and HTTP server, and the offer to
// download an RFC that a reference names but neither folder holds.
#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QTest>
#include <QTextBlock>
#include <QTextDocument>

#include <filesystem>
#include <map>
#include <memory>
#include <string>

#include "app/CollectionCommands.h"
#include "app/DocumentTabs.h"
#include "app/MainForms.h"
#include "app/RFCInfoBars.h"
#include "app/ReferenceNavigation.h"
#include "controls/ShellBrowse.h"
#include "controls/XRichEdits.h"
#include "platform/QtErrors.h"
#include "settings/MainFormConfigs.h"
#include "sync/RFCSyncForms.h"
#include "sync/StartPages.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/support/LocalRsyncDaemon.h"
#include "tests/sync/SyncTestSupport.h"

namespace {

// Drives a real main window through what a user does with an RFC collection: starting without one,
// syncing it, updating it and fetching a single missing RFC. The fixture gives each test a new
// window whose messages and Select RFC dialog are recorded in vectors, and whose site is the local
// HTTP server. A test lays out files below Root, sets the folder, then triggers an action or emits
// a link's signal and runs the event loop until the result is there. The sync tests add an rsync
// daemon that serves a module folder.
std::string Fixture(const std::string& Name)
{
    return ReadFile(std::string(LEXTANT_TEST_DATA) + "/" + Name);
}

// The target "Section S of RFC N".
TReferenceTarget RfcSection(uint32_t Number, const std::string& Section)
{
    TReferenceTarget Target;
    Target.Series = TDocumentSeries::dsRfc;
    Target.Number = Number;
    Target.Section = Section;
    return Target;
}

class CollectionWindow : public ::testing::Test {
protected:
    void SetUp() override
    {
        Form = std::make_unique<TMainForm>();
        // Messages are kept instead of shown, so that no box waits for a click; tests check the
        // vector for what the user would have been told.
        Form->ShowMessage = [this](QWidget*, const QString& Text) { Messages.push_back(Text); };
        // Notes the folder in which the dialog is asked to open and picks nothing, so a test ends
        // at the point where the dialog would come up.
        Form->SelectRFC = [this](std::string& Directory, std::string&, QWidget*) {
            SelectedIn.push_back(Directory);
            return false;
        };
        Form->show();
        // A fatal failure in SetUp makes googletest skip the test's body, so no test runs on a
        // window that never appeared.
        ASSERT_TRUE(QTest::qWaitForWindowExposed(Form.get()));
        // The address ends in a slash; the program's "rfc/rfc9112.txt" after it gives the path
        // "/rfc/rfc9112.txt" that tests pass to Set.
        Form->Config().ConfigRoot()->SetAttribute(CRFCSiteAttribute, Server.Url());
    }

    // Changes the configuration and nothing else. Tests call it before the step that makes the
    // window look at the folder, such as ShowStartupView or LoadDocument.
    void SetFolder(const std::string& Folder) { Form->Config().ConfigRoot()->SetAttribute(CRFCDirectoryAttribute, Folder); }

    // The server holds rfc9112.txt (returned); rfc100.txt, whose text ends
    // with Citing, is open from a folder beside an empty collection.
    std::string OpenDocumentCitingRfc9112(const std::string& Citing)
    {
        THttpAnswer Rfc;
        Rfc.Body = Fixture("rfc/rfc9112.txt");
        Server.Set("/rfc/rfc9112.txt", Rfc);
        WriteFile(Root / "doc/rfc100.txt", "Test\n\n1.  Introduction\n\n   " + Citing + "\n");
        SetFolder(Root / "collection");
        Form->LoadDocument(Root / "doc/rfc100.txt");
        return Rfc.Body;
    }

    // Activates the status bar's Download link and waits for its end.
    void DownloadOffered()
    {
        bool Done = false;
        QObject::connect(&Form->Collection(), &TCollectionCommands::DownloadDone, [&] { Done = true; });
        emit Form->StatusLinkLabel()->linkActivated(QStringLiteral("link"));
        // An ASSERT in a helper leaves the helper alone: the test is marked as failed but goes on
        // after the call.
        ASSERT_TRUE(QTest::qWaitFor([&] { return Done; }, 20000));
    }

    TSyncTempDir Root;
    TLocalHttpServer Server;
    // Declared after Root and Server, so the window is destroyed before the folder and the server
    // it uses.
    std::unique_ptr<TMainForm> Form;
    std::vector<QString> Messages;
    std::vector<std::string> SelectedIn;
};

} // namespace

TEST_F(CollectionWindow, StartPageLeadsToTheCollectionAFolderOrAFile)
{
    SetFolder(Root / "empty");
    // The folder exists but holds no RFC, which brings up the page; with an RFC in it, Select RFC
    // would open instead.
    std::filesystem::create_directory(Root / "empty");
    Form->Collection().ShowStartupView();
    TStartPage* Page = Form->findChild<TStartPage*>(QStringLiteral("StartPage"));
    ASSERT_NE(Page, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return Page->isVisible(); }));
    const QString Text = Page->toPlainText();
    for (const char* Part : {"Get the RFC collection (about 500 MB)", "Choose a folder that holds RFC files...", "Open a file...",
                             "Ctrl+S", "Ctrl+Shift+F", "Alt+Left"}) {
        SCOPED_TRACE(Part);
        EXPECT_TRUE(Text.contains(QString::fromLatin1(Part)));
    }
    // The page fills the text view: rect() starts at 0,0, and the page's geometry is given in its
    // parent's coordinates.
    EXPECT_EQ(Page->geometry(), Form->TextRichEdit()->rect());
    EXPECT_TRUE(SelectedIn.empty());

    // The first link opens the sync window, named for a first sync.
    emit Page->anchorClicked(QUrl(QString::fromLatin1(TStartPage::CGetCollectionLink)));
    TRFCSyncForm* Sync = Form->Collection().SyncForm();
    ASSERT_NE(Sync, nullptr);
    EXPECT_TRUE(Sync->isVisible());
    EXPECT_EQ(Sync->windowTitle(), QStringLiteral("Get RFC Collection"));
    EXPECT_TRUE(Sync->ExpectationLabel()->text().contains(QStringLiteral("about 500 MB in about 9,800 files")));
    EXPECT_EQ(Sync->FolderEdit()->text().toStdString(), Root / "empty");
    // Closed without a sync, so the page is still there for the next link.
    Sync->close();

    // Choosing a folder with RFCs keeps it and opens Select RFC there.
    std::filesystem::create_directory(Root / "rfcs");
    std::filesystem::copy_file(std::string(LEXTANT_SAMPLE_RFCS) + "/rfc791.txt", Root / "rfcs/rfc791.txt");
    {
        // Stands in for the folder dialog. The link's handler runs within the emit, so the guard
        // need not outlive this block.
        const TFolderChooserGuard Chooser([&](const TFolderRequest&) { return std::optional<QString>(QString::fromStdString(Root / "rfcs")); });
        emit Page->anchorClicked(QUrl(QString::fromLatin1(TStartPage::CChooseFolderLink)));
    }
    // Comparing the whole vector also shows that the dialog was asked for once, not twice.
    EXPECT_EQ(SelectedIn, std::vector<std::string>{Root / "rfcs"});
    EXPECT_FALSE(Page->isVisible());
    EXPECT_TRUE(Messages.empty());
}

TEST_F(CollectionWindow, TheStartPagesOpenLinkOpensAFileAndTellsItsErrorInTheWindow)
{
    SetFolder(Root / "empty");
    std::filesystem::create_directory(Root / "empty");
    Form->Collection().ShowStartupView();
    TStartPage* Page = Form->Collection().StartPage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Page->isVisible(); }));
    std::vector<QString> Reported;
    // Catches messages that go to the general reporter rather than to the window's ShowMessage;
    // the error below has to take the second way.
    const TMessageReporterGuard Reporter([&](QWidget*, const QString& Text) { Reported.push_back(Text); });

    // A file that cannot be opened is told by the window's reporter, as File > Open tells it; the page stays.
    const std::string Missing = Root / "empty/rfc1.txt";
    QString Chosen = QString::fromStdString(Missing);
    Form->GetOpenFileName = [&](QWidget*, const QStringList&) { return Chosen; };
    emit Page->anchorClicked(QUrl(QString::fromLatin1(TStartPage::COpenFileLink)));
    ASSERT_EQ(Messages.size(), 1u);
    EXPECT_EQ(Messages[0].toStdString(), "Cannot open file \"" + Missing + "\". No such file or directory");
    EXPECT_TRUE(Reported.empty());
    EXPECT_TRUE(Page->isVisible());

    Chosen = QString::fromStdString(std::string(LEXTANT_SAMPLE_RFCS) + "/rfc791.txt");
    emit Page->anchorClicked(QUrl(QString::fromLatin1(TStartPage::COpenFileLink)));
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc791.txt"));
    EXPECT_FALSE(Page->isVisible());
    // Still the one message from the missing file: opening the second file added none.
    EXPECT_EQ(Messages.size(), 1u);
}

TEST_F(CollectionWindow, StartWithRfcsOpensSelectRfcAndADocumentHidesThePage)
{
    std::filesystem::create_directory(Root / "rfcs");
    std::filesystem::copy_file(std::string(LEXTANT_SAMPLE_RFCS) + "/rfc791.txt", Root / "rfcs/rfc791.txt");
    SetFolder(Root / "rfcs");
    Form->Collection().ShowStartupView();
    // Waited for, because the dialog may come from the event loop after ShowStartupView has
    // returned.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !SelectedIn.empty(); }));
    EXPECT_EQ(SelectedIn, std::vector<std::string>{Root / "rfcs"});
    EXPECT_FALSE(Form->Collection().StartPage()->isVisible());
    // The menu item is named for an update now.
    emit Form->FileMenu()->aboutToShow();
    // The emitted signal stands for opening the menu, so this is the text the user would see
    // there.
    EXPECT_EQ(Form->Collection().FileGetCollection()->text(), QStringLiteral("&Update RFC Collection..."));

    // Without a folder the page shows; opening a document takes it away.
    SetFolder("");
    Form->Collection().ShowStartupView();
    EXPECT_TRUE(Form->Collection().StartPage()->isVisible());
    Form->LoadDocument(Root / "rfcs/rfc791.txt");
    EXPECT_FALSE(Form->Collection().StartPage()->isVisible());
    emit Form->FileMenu()->aboutToShow();
    // The name goes by the configured folder, not by the document: an RFC is open now, yet the
    // item offers to get a collection again.
    EXPECT_EQ(Form->Collection().FileGetCollection()->text(), QStringLiteral("&Get RFC Collection..."));
}

// A first sync from the start page leads on: the page gives way to Select
// RFC in the new collection once the sync is done (not when the window is
// closed without one).
TEST_F(CollectionWindow, AFirstSyncFromTheStartPageOpensSelectRfc)
{
    std::filesystem::create_directory(Root / "module");
    // The daemon's configuration and log go into a folder beside the module, so they are not among
    // the files it serves.
    std::filesystem::create_directory(Root / "daemon");
    MakeModuleFolder(Root / "module");
    const TLocalRsyncDaemon Daemon(Root / "module", Root / "daemon");
    const std::string Folder = Root / "collection";
    SetFolder(Folder);
    Form->Collection().ShowStartupView();
    TStartPage* Page = Form->Collection().StartPage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Page->isVisible(); }));

    // Closed before any sync: the page stays.
    emit Page->anchorClicked(QUrl(QString::fromLatin1(TStartPage::CGetCollectionLink)));
    TRFCSyncForm* Sync = Form->Collection().SyncForm();
    ASSERT_NE(Sync, nullptr);
    Sync->close();
    // Runs the event loop for a moment, so that a Select RFC wrongly queued by the close would
    // show up in the checks below.
    QTest::qWait(50);
    EXPECT_TRUE(Page->isVisible());
    EXPECT_TRUE(SelectedIn.empty());

    emit Page->anchorClicked(QUrl(QString::fromLatin1(TStartPage::CGetCollectionLink)));
    // The window was closed but not destroyed, so the pointer from the first click still serves
    // after the second.
    Sync->SourceEdit()->setText(QString::fromStdString(Daemon.Source()));
    QTest::mouseClick(Sync->StartButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Sync->Running(); }, 30000));
    EXPECT_EQ(RfcFiles(Folder), RfcFiles(Root / "module"));
    // A wait of its own, since the dialog may follow a little after Running has turned false.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !SelectedIn.empty(); }));
    EXPECT_EQ(SelectedIn, std::vector<std::string>{Folder});
    EXPECT_FALSE(Page->isVisible());
    Sync->close();
}

// The start page's links take the link colour of the scheme shown, also
// after a switch to dark colours and back (not dark blue on dark grey).
TEST_F(CollectionWindow, TheStartPagesLinksTakeTheSchemesLinkColour)
{
    SetFolder("");
    Form->Collection().ShowStartupView();
    TStartPage* Page = Form->Collection().StartPage();
    ASSERT_TRUE(QTest::qWaitFor([&] { return Page->isVisible(); }));
    QAction* Dark = Form->findChild<QAction*>(QStringLiteral("ViewDarkColours"));
    ASSERT_NE(Dark, nullptr);
    // The third round shows that the links are coloured again on the way back to light, not just
    // at the first change.
    for (const bool On : {false, true, false}) {
        SCOPED_TRACE(On ? "dark" : "light");
        // The action toggles, so it is triggered only when its state differs from the wanted one;
        // this holds for either state at the start.
        if (Dark->isChecked() != On)
            Dark->trigger();
        // Lets the window handle the events of the colour change before palette and text are read.
        QApplication::processEvents();
        const QColor Link = Page->palette().color(QPalette::Link);
        int Anchors = 0;
        // Links are not objects of the document: they are fragments whose character format is an
        // anchor, so each fragment of each block is looked at.
        for (QTextBlock Block = Page->document()->begin(); Block.isValid(); Block = Block.next())
            for (QTextBlock::iterator It = Block.begin(); !It.atEnd(); ++It)
                if (It.fragment().charFormat().isAnchor()) {
                    ++Anchors;
                    EXPECT_EQ(It.fragment().charFormat().foreground().color(), Link) << It.fragment().text().toStdString();
                }
        // One fragment for each of the page's three links. Without this count the test would also
        // pass on a page where no anchor was found.
        EXPECT_EQ(Anchors, 3);
    }
}

// Each field's label carries its access key to the field (a label without a
// buddy would show its "&" as written).
TEST_F(CollectionWindow, EachLabelOfTheSyncWindowLeadsToItsField)
{
    Form->Collection().FileGetCollection()->trigger();
    TRFCSyncForm* Sync = Form->findChild<TRFCSyncForm*>(QStringLiteral("RFCSyncForm"));
    ASSERT_NE(Sync, nullptr);
    // The texts are compared with their "&", since QLabel's text() returns it as written.
    const struct {
        const char* Text;
        QWidget* Field;
    } Cases[] = {
        {"&Folder:", Sync->FolderEdit()},
        {"S&ource (rsync):", Sync->SourceEdit()},
        {"&Index and errata from:", Sync->SiteEdit()},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Text);
        const QLabel* Found = nullptr;
        for (const QLabel* Label : Sync->findChildren<QLabel*>())
            if (Label->text() == QString::fromUtf8(Case.Text))
                Found = Label;
        // Fatal, because the next line uses the pointer.
        ASSERT_NE(Found, nullptr);
        EXPECT_EQ(Found->buddy(), Case.Field);
    }
    // Goes over the labels once more, to catch one with an access key that is missing from the
    // table above.
    for (const QLabel* Label : Sync->findChildren<QLabel*>()) {
        SCOPED_TRACE(Label->text().toStdString());
        if (Label->text().contains(QLatin1Char('&'))) {
            EXPECT_NE(Label->buddy(), nullptr);
        }
    }
    // No two of the window's access keys are the same letter (Alt+S was
    // both the source's and Start's, and reached neither at once).
    std::map<QChar, QString> Keys;
    QStringList Texts;
    for (const QLabel* Label : Sync->findChildren<QLabel*>())
        Texts << Label->text();
    for (const QAbstractButton* Button : Sync->findChildren<QAbstractButton*>())
        Texts << Button->text();
    for (const QString& Text : Texts) {
        const qsizetype At = Text.indexOf(QLatin1Char('&'));
        if (At < 0 || At + 1 >= Text.size())
            continue;
        // The key is the letter after the first "&": "S&ource (rsync):" has it at 1 and gives "o".
        // Lower case makes "S" and "s" count as the same key.
        const QChar Key = Text.at(At + 1).toLower();
        SCOPED_TRACE(Text.toStdString());
        // emplace leaves a taken key as it is and returns false in second, so Keys[Key] names the
        // text that had the letter first.
        EXPECT_TRUE(Keys.emplace(Key, Text).second) << "also " << Keys[Key].toStdString();
    }
    // Three fields and at least two buttons, so the loop cannot pass for want of texts to compare.
    EXPECT_GE(Keys.size(), 5u);
    Sync->close();
}

TEST_F(CollectionWindow, SyncShowsProgressAsksBeforeCancellingAndResumes)
{
    std::filesystem::create_directory(Root / "module");
    std::filesystem::create_directory(Root / "daemon");
    MakeModuleFolder(Root / "module");
    std::string Large;
    // 6u << 20 is 6,291,456 bytes. The script below holds rsync to about 1000 KiB a second, so
    // uncompressed the file takes some six seconds: time enough to see progress and to cancel. The
    // size at the end of each line keeps the lines different.
    while (Large.size() < (6u << 20))
        Large += "Network Working Group                                          Test line " + std::to_string(Large.size()) + "\n";
    WriteFile(Root / "module/rfc99998.txt", Large);
    const TLocalRsyncDaemon Daemon(Root / "module", Root / "daemon");
    THttpAnswer Index;
    Index.Body = Fixture("rfcindex/rfc-index.txt");
    Server.Set("/rfc-index.txt", Index);
    THttpAnswer Errata;
    Errata.Body = Fixture("sync/errata.json");
    Server.Set("/errata.json", Errata);
    // exec puts rsync in the shell's place, so the process the program started is rsync itself and
    // a signal to it reaches rsync. "$@" passes the arguments on unchanged.
    WriteFile(Root / "slow-rsync", "#!/bin/sh\nexec rsync --bwlimit=1000 \"$@\"\n");
    std::filesystem::permissions(Root / "slow-rsync", std::filesystem::perms(0755));
    Form->Collection().RsyncProgram = Root / "slow-rsync";
    const std::string Folder = Root / "collection";
    SetFolder(Folder);

    Form->Collection().FileGetCollection()->trigger();
    TRFCSyncForm* Sync = Form->findChild<TRFCSyncForm*>(QStringLiteral("RFCSyncForm"));
    ASSERT_NE(Sync, nullptr);
    ASSERT_TRUE(QTest::qWaitForWindowExposed(Sync));
    Sync->SourceEdit()->setText(QString::fromStdString(Daemon.Source()));
    QTest::mouseClick(Sync->StartButton(), Qt::LeftButton);
    // Checked without a wait: the click is handled before mouseClick returns, and the sync counts
    // as running from then on.
    EXPECT_TRUE(Sync->Running());
    EXPECT_FALSE(Sync->StartButton()->isEnabled());
    EXPECT_FALSE(Sync->FolderEdit()->isEnabled());

    // Progress while the large file comes; the window (and the main window) keep working.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Sync->CurrentFileLabel()->text().contains(QStringLiteral("rfc99998.txt")); }, 60000));
    // A wait of its own, as the totals need not be in the label yet when the file's name first
    // shows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Sync->ProgressLabel()->text().contains(QStringLiteral(" of ")); }, 60000));
    EXPECT_TRUE(Sync->ProgressLabel()->text().contains(QStringLiteral(" files, ")));
    EXPECT_GE(Sync->ProgressBar()->value(), 0);

    // Closing asks first: no keeps it running, yes cancels.
    int Asked = 0;
    // The first question makes Asked 1, and 1 > 1 is false: keep running. The second makes it 2,
    // which is true: cancel.
    Sync->ConfirmCancel = [&](QWidget*) { return ++Asked > 1; };
    Sync->close();
    EXPECT_EQ(Asked, 1);
    EXPECT_TRUE(Sync->isVisible());
    EXPECT_TRUE(Sync->Running());
    Sync->close();
    EXPECT_EQ(Asked, 2);
    EXPECT_FALSE(Sync->isVisible());
    // The window hides at once, while the sync may need a moment longer to end; the log and the
    // folder are checked after that.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Sync->Running(); }, 20000));
    EXPECT_TRUE(Sync->LogView()->toPlainText().contains(QStringLiteral("Cancelled")));
    // rsync by default writes to a temporary name and renames the file when it is complete, so a
    // broken transfer leaves nothing under the real name.
    EXPECT_FALSE(std::filesystem::exists(Folder + "/rfc99998.txt"));

    // The next sync, with rsync at full speed, brings the rest (what the first got stays); the window
    // is named for an update then.
    Form->Collection().RsyncProgram.clear();
    // Set on the window as well, since it exists already and has a program setting of its own.
    Sync->RsyncProgram = "rsync";
    Form->Collection().GetCollectionExecute();
    Sync->SourceEdit()->setText(QString::fromStdString(Daemon.Source()));
    QTest::mouseClick(Sync->StartButton(), Qt::LeftButton);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !Sync->Running(); }, 30000));
    EXPECT_EQ(RfcFiles(Folder), RfcFiles(Root / "module"));
    EXPECT_EQ(Sync->ProgressBar()->value(), 100);
    EXPECT_EQ(Sync->windowTitle(), QStringLiteral("Update RFC Collection"));
    const QString Log = Sync->LogView()->toPlainText();
    EXPECT_TRUE(Log.contains(QStringLiteral("new: rfc99998.txt"))) << Log.toStdString();
    // The module holds seven RFCs. Six came in the cancelled run and are unchanged now, which
    // leaves the large one as new.
    EXPECT_TRUE(Log.endsWith(QStringLiteral("1 new, 0 changed, 6 unchanged; index updated; errata updated"))) << Log.toStdString();
    EXPECT_EQ(Form->StatusMessage().toStdString(), "RFC collection: 1 new, 0 changed, 6 unchanged; index updated; errata updated");
    EXPECT_EQ(ReadFile(Folder + "/rfc-index.txt"), Index.Body);
    // The source and the folder are kept in the configuration.
    EXPECT_EQ(Form->Config().ConfigRoot()->GetAttribute(CRsyncSourceAttribute, ""), Daemon.Source());
    // The folder is as it was set at the start: neither the cancelled nor the finished sync
    // changed it.
    EXPECT_EQ(Form->Config().ConfigRoot()->GetAttribute(CRFCDirectoryAttribute, ""), Folder);
    EXPECT_TRUE(Messages.empty());
}

TEST_F(CollectionWindow, AMissingRfcIsOfferedDownloadedAndOpened)
{
    THttpAnswer Rfc;
    Rfc.Body = Fixture("rfc/rfc9112.txt");
    Server.Set("/rfc/rfc9112.txt", Rfc);
    WriteFile(Root / "doc/rfc100.txt", "Test\n\n1.  Introduction\n\n   See RFC 9112 and RFC 9999.\n");
    // The test does not create this folder, so the download has to work for a collection that is
    // not there yet.
    const std::string Collection = Root / "collection";
    SetFolder(Collection);
    Form->LoadDocument(Root / "doc/rfc100.txt");
    TReferenceTarget Target;
    Target.Series = TDocumentSeries::dsRfc;
    Target.Number = 9112;
    Form->Navigation().Follow(Target);
    EXPECT_EQ(Form->StatusMessage(), QStringLiteral("rfc9112.txt is not here"));
    QLabel* Link = Form->StatusLinkLabel();
    // isVisibleTo asks whether the label would show along with the window, so the answer does not
    // hang on the window's own state.
    ASSERT_TRUE(Link->isVisibleTo(Form.get()));
    EXPECT_TRUE(Link->text().contains(QStringLiteral(">Download</a>")));
    // Nothing is fetched until the user asks.
    EXPECT_TRUE(Server.Requests().empty());

    bool Done = false;
    // Connected before the link is activated, so that a download that ends quickly is not missed.
    QObject::connect(&Form->Collection(), &TCollectionCommands::DownloadDone, [&] { Done = true; });
    emit Link->linkActivated(QStringLiteral("link"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Done; }, 20000));
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc9112.txt"));
    EXPECT_EQ(ReadFile(Collection + "/rfc9112.txt"), Rfc.Body);
    EXPECT_FALSE(Link->isVisibleTo(Form.get()));
    EXPECT_TRUE(Form->Navigation().History().CanGoBack());

    // A download that fails says why and leaves the document open.
    Target.Number = 9999;
    Form->Navigation().Follow(Target);
    // The connection made above still stands, so lowering the flag is enough for the second
    // download.
    Done = false;
    emit Link->linkActivated(QStringLiteral("link"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return Done; }, 20000));
    // No answer is set for this path, so the server replies 404. The %1 stands for its address,
    // which brings the slash before "rfc".
    EXPECT_EQ(Form->StatusMessage(),
              QStringLiteral("rfc9999.txt: the server answered 404 Not Found for %1rfc/rfc9999.txt").arg(QString::fromStdString(Server.Url())));
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc9112.txt"));
    // The 404 came with a body of its own, which must not be saved as if it were the RFC.
    EXPECT_FALSE(std::filesystem::exists(Collection + "/rfc9999.txt"));
    EXPECT_TRUE(Messages.empty());
}

TEST_F(CollectionWindow, AMissingRfcAskedForInANewTabIsDownloadedIntoANewTab)
{
    OpenDocumentCitingRfc9112("See Section 6 of RFC 9112.");
    // The offer, and no tab until there is something to show in it.
    Form->Navigation().FollowInNewTab(RfcSection(9112, "6"));
    EXPECT_EQ(Form->StatusMessage(), QStringLiteral("rfc9112.txt is not here"));
    EXPECT_EQ(Form->Tabs().Count(), 1);
    ASSERT_TRUE(Form->StatusLinkLabel()->isVisibleTo(Form.get()));

    DownloadOffered();
    ASSERT_EQ(Form->Tabs().Count(), 2);
    // Tabs count from 0: the citing document stays at 0 and the download is at 1, in front.
    EXPECT_EQ(Form->Tabs().Current(), 1);
    EXPECT_EQ(Form->windowTitle(), QStringLiteral("rfc9112.txt"));
    EXPECT_EQ(Form->Tabs().Path(0), std::string(Root / "doc/rfc100.txt"));
    EXPECT_TRUE(Form->Tabs().KeepsDocument(0));
    // At the section, with the place it was asked from behind it.
    const QString Top = Form->TextRichEdit()->document()->findBlockByNumber(Form->TextRichEdit()->FirstVisibleLine()).text();
    // Searched backwards from the end, to find the section's own heading and not an earlier
    // mention such as the table of contents.
    const int Heading = Form->TextRichEdit()->document()->find(QStringLiteral("6.  Message Body"),
                                                                Form->TextRichEdit()->document()->characterCount() - 1,
                                                                QTextDocument::FindBackward).blockNumber();
    EXPECT_LE(Form->TextRichEdit()->FirstVisibleLine(), Heading) << Top.toStdString();
    EXPECT_GT(Form->TextRichEdit()->FirstVisibleLine(), Heading - 10) << Top.toStdString();
    EXPECT_TRUE(Form->Navigation().History().CanGoBack());
    EXPECT_TRUE(Messages.empty());
}

TEST_F(CollectionWindow, AnRfcNewerThanTheIndexOffersAnUpdate)
{
    // The index's last entry lies between the two RFCs written below: 9999 is beyond it, while
    // 8000 is under it but has no entry.
    WriteFile(Root / "rfc/rfc-index.txt", Fixture("rfcindex/rfc-index.txt"));
    WriteFile(Root / "rfc/rfc9999.txt", "Test\n\n1.  Introduction\n\n   Text.\n");
    WriteFile(Root / "rfc/rfc8000.txt", "Test\n\n1.  Introduction\n\n   Text.\n");
    SetFolder(Root / "rfc");
    QLabel* Head = Form->RFCInformation().Bar()->HeadLabel();
    QLabel* Offer = Form->RFCInformation().Bar()->UpdateLabel();
    Form->LoadDocument(Root / "rfc/rfc9999.txt");
    ASSERT_TRUE(Head->isVisibleTo(Form.get()));
    EXPECT_TRUE(Head->text().startsWith(QStringLiteral("RFC\u00A09999 is not in the RFC index"))) << Head->text().toStdString();
    EXPECT_TRUE(Offer->isVisibleTo(Form.get()));
    EXPECT_TRUE(Offer->text().startsWith(QStringLiteral("The index is older than this RFC: <a href=\"update:\"")));
    EXPECT_TRUE(Offer->text().endsWith(QStringLiteral(">Update RFC Collection</a>"))) << Offer->text().toStdString();
    // Carries the same address as the href checked above, as a click on the link would.
    emit Offer->linkActivated(QStringLiteral("update:"));
    ASSERT_NE(Form->Collection().SyncForm(), nullptr);
    EXPECT_TRUE(Form->Collection().SyncForm()->isVisible());
    Form->Collection().SyncForm()->close();

    // An RFC the index leaves out though it is older than its last entry gets no offer.
    Form->LoadDocument(Root / "rfc/rfc8000.txt");
    EXPECT_TRUE(Head->text().startsWith(QStringLiteral("RFC\u00A08000 is not in the RFC index"))) << Head->text().toStdString();
    // Being absent from the index is not enough for the offer: the number also has to be beyond
    // the last entry, as an update would not bring 8000 in.
    EXPECT_FALSE(Offer->isVisibleTo(Form.get()));
    EXPECT_TRUE(Messages.empty());
}
