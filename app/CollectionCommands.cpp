#include "app/CollectionCommands.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QTimer>

#include "app/MainForms.h"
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

TCollectionCommands::TCollectionCommands(TMainForm& Form) : QObject(&Form), FForm(Form)
{
    FFileGetCollection = new QAction(QStringLiteral("&Get RFC Collection..."), this);
    FFileGetCollection->setObjectName(QStringLiteral("FileGetCollection"));
    FFileGetCollection->setProperty("Category", QStringLiteral("File"));
    connect(FFileGetCollection, &QAction::triggered, this, [this] {
        RunGuarded(&FForm, FForm.ShowMessage, [this] { GetCollectionExecute(); });
    });

    FStartPage = new TStartPage(*FForm.TextRichEdit());
    FStartPage->OnGetCollection = [this] { GetCollectionExecute(); };
    FStartPage->OnChooseFolder = [this] { ChooseFolderExecute(); };
    FStartPage->OnOpenFile = [this] { FForm.FileOpenExecute(); };
    FFetch = new TRfcFetch(this);
}

TCollectionCommands::~TCollectionCommands() = default;

void TCollectionCommands::AddFileItems(QMenu& Menu)
{
    Menu.addAction(FFileGetCollection);
    // The configuration is read when the menu opens, not while the window is made.
    connect(&Menu, &QMenu::aboutToShow, this, [this] { UpdateCaption(); });
}

void TCollectionCommands::UpdateCaption()
{
    const bool Held = CountRfcFiles(FForm.Settings().RFCDirectory()) > 0;
    FFileGetCollection->setText(Held ? QStringLiteral("&Update RFC Collection...") : QStringLiteral("&Get RFC Collection..."));
}

void TCollectionCommands::GetCollectionExecute()
{
    if (FSyncForm == nullptr) {
        FSyncForm = new TRFCSyncForm(FForm.Settings(), &FForm);
        if (!RsyncProgram.empty())
            FSyncForm->RsyncProgram = RsyncProgram;
        FSyncForm->OnFinished = [this](const TSyncSummary& Summary, const std::string& Folder) {
            RunGuarded(&FForm, FForm.ShowMessage, [&] { SyncFinished(Summary, Folder); });
        };
    }
    FSyncForm->Execute();
}

void TCollectionCommands::SyncFinished(const TSyncSummary& Summary, const std::string& Folder)
{
    UpdateCaption();
    if (Summary.New + Summary.Changed > 0 && Folder == FForm.Settings().RFCDirectory()) {
        // New files join the catalogue (a changed RFC keeps its title line).
        UpdateRFCDirCatalogue(Folder);
    }
    // The index (and the errata beside it) of the open document are looked up again.
    if (const std::optional<TPlace> Place = FForm.Navigation().CurrentPlace())
        FForm.RFCInformation().DocumentLoaded(Place->File, FForm.Settings().RFCDirectory());
    if (Summary.Cancelled) {
        FForm.ShowStatusMessage(QStringLiteral("RFC collection: sync cancelled after %1 new files; the next sync goes on from there")
                                    .arg(Summary.New));
        return;
    }
    FForm.ShowStatusMessage(ToQString("RFC collection: " + SummaryText(Summary)));
    // The start page has done its work once RFCs are there: pick one.
    if (FStartPage->isVisible() && Folder == FForm.Settings().RFCDirectory() && CountRfcFiles(Folder) > 0) {
        FStartPage->hide();
        FForm.FileSelectExecute();
    }
}

void TCollectionCommands::ShowStartupView()
{
    if (CountRfcFiles(FForm.Settings().RFCDirectory()) > 0) {
        // After the window is on the screen, so the dialog has its owner there.
        QTimer::singleShot(0, &FForm, [this] { RunGuarded(&FForm, FForm.ShowMessage, [this] { FForm.FileSelectExecute(); }); });
        return;
    }
    FStartPage->ShowPage();
}

void TCollectionCommands::DocumentLoaded()
{
    if (FStartPage->isVisible()) {
        FStartPage->hide();
        FForm.TextRichEdit()->setFocus(Qt::OtherFocusReason);
    }
}

void TCollectionCommands::ChooseFolderExecute()
{
    TShellBrowseDialog Dialog(&FForm);
    Dialog.Title = "Folder that holds RFC files";
    Dialog.Flags = TShellBrowseFlag::sbFileSysDirs;
    Dialog.SetFolder(FForm.Settings().RFCDirectory());
    if (!Dialog.Execute())
        return;
    FForm.Settings().SetRFCDirectory(Dialog.Folder());
    UpdateCaption();
    if (CountRfcFiles(Dialog.Folder()) == 0) {
        FForm.ShowStatusMessage(QStringLiteral("%1 holds no RFC files (rfcN.txt)").arg(PathToQString(Dialog.Folder())));
        return;
    }
    FStartPage->hide();
    FForm.FileSelectExecute();
}

bool TCollectionCommands::Downloading() const
{
    return FFetch->Running();
}

void TCollectionCommands::OfferDownload(const TReferenceTarget& Target, const QString& Where)
{
    const QString Name = ToQString(RfcFileName(Target.Number));
    FForm.ShowStatusLink(QStringLiteral("%1 is not here").arg(Name), QStringLiteral("Download"),
                         [this, Target] { Download(Target); });
    FForm.StatusLinkLabel()->setToolTip(Where);
}

void TCollectionCommands::Download(const TReferenceTarget& Target)
{
    if (FFetch->Running())
        return;
    const std::string Folder = UseCollectionFolder(FForm.Settings());
    const std::string Name = RfcFileName(Target.Number);
    FFetch->OnFinished = [this, Target, Name](const TDownloadResult& Result) {
        if (Result.Outcome == TDownloadOutcome::doFailed) {
            FForm.ShowStatusMessage(ToQString(Result.Error));
        } else {
            UpdateCaption();
            RunGuarded(&FForm, FForm.ShowMessage, [&] { FForm.Navigation().Follow(Target); });
        }
        if (OnDownloadDone)
            OnDownloadDone();
    };
    FFetch->Start(Target.Number, CollectionSiteOf(FForm.Settings()), Folder);
    FForm.ShowStatusMessage(ToQString("Downloading " + Name + " into " + PathToAnsi(Folder) + "..."));
}
