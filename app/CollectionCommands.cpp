/*
 * Decides what the main window offers by whether the RFC directory holds any RFC files: that count
 * picks the menu caption, and at start either the RFC selection or the start page. The menu item
 * and the start page's signals lead to a sync, a folder choice or opening a file, and a finished
 * sync refreshes what depends on the folder. A missing reference takes another path, from an offer
 * in the status bar to a download that ends by following the reference.
 */
#include "app/CollectionCommands.h"

#include <QAction>
#include <QMenu>
#include <QTimer>

#include "app/RFCInfoBars.h"
#include "app/ReferenceNavigation.h"
#include "controls/ShellBrowse.h"
#include "controls/XRichEdits.h"
#include "platform/QtErrors.h"
#include "platform/QtText.h"
#include "selection/RFCDirCatalogue.h"
#include "settings/MainFormConfigs.h"
#include "settings/Settings.h"
#include "sync/CollectionSyncs.h"
#include "sync/RFCSyncForms.h"
#include "sync/StartPages.h"

TCollectionCommands::TCollectionCommands(QWidget& Window, TXRichEdit& View, TSettings& Settings,
                                         TReferenceNavigation& Navigation, TRFCInformation& Information,
                                         ICollectionHost& Host)
    : QObject(&Window), FWindow(Window), FView(View), FSettings(Settings), FNavigation(Navigation),
      FInformation(Information), FHost(Host)
{
    // This caption is provisional: UpdateCaption sets the one that fits the folder.
    FFileGetCollection = new QAction(QStringLiteral("&Get RFC Collection..."), this);
    FFileGetCollection->setObjectName(QStringLiteral("FileGetCollection"));
    FFileGetCollection->setProperty("Category", QStringLiteral("File"));
    connect(FFileGetCollection, &QAction::triggered, this, [this] {
        Guarded([this] { GetCollectionExecute(); });
    });

    FStartPage = new TStartPage(FView);
    connect(FStartPage, &TStartPage::GetCollectionRequested, this, [this] { Guarded([this] { GetCollectionExecute(); }); });
    connect(FStartPage, &TStartPage::ChooseFolderRequested, this, [this] { Guarded([this] { ChooseFolderExecute(); }); });
    connect(FStartPage, &TStartPage::OpenFileRequested, this, [this] { Guarded([this] { FHost.FileOpenRequested(); }); });
    // The action and the fetcher are children of this object, itself a child of the window, so
    // they are deleted with it.
    FFetch = new TRfcFetch(this);
}

TCollectionCommands::~TCollectionCommands() = default;

void TCollectionCommands::Guarded(const std::function<void()>& Fn)
{
    // The window is passed by address as the parent for messages, while the host decides how the
    // text is shown.
    RunGuarded(&FWindow, [this](QWidget* Parent, const QString& Text) { FHost.ShowError(Parent, Text); }, Fn);
}

void TCollectionCommands::AddFileItems(QMenu& Menu)
{
    Menu.addAction(FFileGetCollection);
    // The configuration is read when the menu opens, not while the window is made.
    connect(&Menu, &QMenu::aboutToShow, this, [this] { UpdateCaption(); });
}

void TCollectionCommands::UpdateCaption()
{
    const bool Held = CountRfcFiles(FSettings.RFCDirectory()) > 0;
    FFileGetCollection->setText(Held ? QStringLiteral("&Update RFC Collection...") : QStringLiteral("&Get RFC Collection..."));
}

void TCollectionCommands::GetCollectionExecute()
{
    // Creation and connection belong together: connecting on each call would run SyncFinished
    // several times for one sync. RsyncProgram is read only here, so setting it later does not
    // reach a window that exists.
    if (FSyncForm == nullptr) {
        FSyncForm = new TRFCSyncForm(FSettings, &FWindow);
        if (!RsyncProgram.empty())
            FSyncForm->RsyncProgram = RsyncProgram;
        connect(FSyncForm, &TRFCSyncForm::SyncFinished, this, [this](const TSyncSummary& Summary, const std::string& Folder) {
            Guarded([&] { SyncFinished(Summary, Folder); });
        });
    }
    FSyncForm->Execute();
}

void TCollectionCommands::SyncFinished(const TSyncSummary& Summary, const std::string& Folder)
{
    UpdateCaption();
    // The synced folder may differ from the RFC directory in the settings; the catalogue is then
    // left alone.
    if (Summary.New + Summary.Changed > 0 && Folder == FSettings.RFCDirectory()) {
        // New files join the catalogue (a changed RFC keeps its title line).
        UpdateRFCDirCatalogue(Folder);
    }
    // The index (and the errata beside it) of the open document are looked up again.
    if (const std::optional<TPlace> Place = FNavigation.CurrentPlace())
        FInformation.DocumentLoaded(Place->File, FSettings.RFCDirectory());
    // Leaving here keeps the start page up after a cancelled sync, even if some files arrived. The
    // caption and the catalogue have already taken those files in.
    if (Summary.Cancelled) {
        FHost.ShowStatusMessage(QStringLiteral("RFC collection: sync cancelled after %1 new files; the next sync goes on from there")
                                    .arg(Summary.New));
        return;
    }
    FHost.ShowStatusMessage(ToQString("RFC collection: " + SummaryText(Summary)));
    // The start page has done its work once RFCs are there: pick one.
    if (FStartPage->isVisible() && Folder == FSettings.RFCDirectory() && CountRfcFiles(Folder) > 0) {
        FStartPage->hide();
        FHost.FileSelectRequested();
    }
}

void TCollectionCommands::ShowStartupView()
{
    if (CountRfcFiles(FSettings.RFCDirectory()) > 0) {
        // After the window is on the screen, so the dialog has its owner there.
        QTimer::singleShot(0, &FWindow, [this] { Guarded([this] { FHost.FileSelectRequested(); }); });
        return;
    }
    FStartPage->ShowPage();
}

void TCollectionCommands::DocumentLoaded()
{
    // The focus moves only when the page was covering the view; otherwise a load leaves it where
    // it was.
    if (FStartPage->isVisible()) {
        FStartPage->hide();
        FView.setFocus(Qt::OtherFocusReason);
    }
}

void TCollectionCommands::ChooseFolderExecute()
{
    TShellBrowseDialog Dialog(&FWindow);
    Dialog.Title = "Folder that holds RFC files";
    Dialog.Flags = TShellBrowseFlag::sbFileSysDirs;
    Dialog.SetFolder(FSettings.RFCDirectory());
    if (!Dialog.Execute())
        return;
    // The choice is stored before the files are counted, so an empty folder is kept too; only the
    // hiding of the page and the selection depend on the count.
    FSettings.SetRFCDirectory(Dialog.Folder());
    UpdateCaption();
    if (CountRfcFiles(Dialog.Folder()) == 0) {
        FHost.ShowStatusMessage(QStringLiteral("%1 holds no RFC files (rfcN.txt)").arg(PathToQString(Dialog.Folder())));
        return;
    }
    FStartPage->hide();
    FHost.FileSelectRequested();
}

bool TCollectionCommands::Downloading() const
{
    return FFetch->Running();
}

void TCollectionCommands::OfferDownload(const TReferenceTarget& Target, const QString& Where, bool InNewTab)
{
    const QString Name = ToQString(RfcFileName(Target.Number));
    // The link may be followed long after this call returns, so the lambda holds its own copy of
    // Target.
    FHost.ShowStatusOffer(QStringLiteral("%1 is not here").arg(Name), QStringLiteral("Download"), Where,
                          [this, Target, InNewTab] { Download(Target, InNewTab); });
}

void TCollectionCommands::Download(const TReferenceTarget& Target, bool InNewTab)
{
    // One download runs at a time: a request made meanwhile is dropped, and the running one keeps
    // its OnFinished.
    if (FFetch->Running())
        return;
    const std::string Folder = UseCollectionFolder(FSettings);
    const std::string Name = RfcFileName(Target.Number);
    // Set before Start, so that the handler is in place however soon the fetch ends.
    FFetch->OnFinished = [this, Target, Name, InNewTab](const TDownloadResult& Result) {
        if (Result.Outcome == TDownloadOutcome::doFailed) {
            FHost.ShowStatusMessage(ToQString(Result.Error));
        } else {
            UpdateCaption();
            // The guard sits inside the handler so that an exception from following the reference
            // is reported and DownloadDone is still emitted.
            Guarded([&] {
                if (InNewTab)
                    FNavigation.FollowInNewTab(Target);
                else
                    FNavigation.Follow(Target);
            });
        }
        emit DownloadDone();
    };
    FFetch->Start(Target.Number, CollectionSiteOf(FSettings), Folder);
    FHost.ShowStatusMessage(ToQString("Downloading " + Name + " into " + PathToAnsi(Folder) + "..."));
}
