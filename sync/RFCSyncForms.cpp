/*
 * Shows the window that gets or updates the collection, and supplies the folder and site to use
 * when the settings name none. Start reads the fields, checks them, stores them in the settings
 * and hands them to a TCollectionSync, whose callbacks fill the progress bar, the labels and the
 * log until Finished releases the fields again. The callbacks arrive on the thread of the form, so
 * they may touch its widgets directly. SetRunning switches the window between its two states, in
 * which the same button serves as Cancel or Close.
 */
#include "sync/RFCSyncForms.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QLocale>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QVBoxLayout>

#include "controls/ShellBrowse.h"
#include "platform/QtErrors.h"
#include "platform/QtText.h"
#include "settings/Settings.h"
#include "sync/RsyncRuns.h"
#include "sync/SyncErrors.h"

namespace {

// The RFC Editor's collection as the first sync brings it.
constexpr const char* CFirstSyncExpectation =
    "The first sync brings the whole collection: about 500 MB in about 9,800 files. Later syncs bring only what changed.";

// 1,572,864 bytes give "1.5 MB"; the C locale keeps the decimal point whatever the user's
// language.
QString Megabytes(uint64_t Bytes)
{
    return QLocale::c().toString(static_cast<double>(Bytes) / (1024.0 * 1024.0), 'f', 1) + QStringLiteral(" MB");
}

bool AskToCancel(QWidget* Parent)
{
    // No is the default button, so pressing Enter by habit leaves the sync running.
    return QMessageBox::question(Parent, QStringLiteral("Get RFC Collection"),
                                 QStringLiteral("A sync is running. Cancel it?\n\nThe next sync goes on where this one stops."),
                                 QMessageBox::Yes | QMessageBox::No, QMessageBox::No) == QMessageBox::Yes;
}

} // namespace

std::string CollectionFolderOf(const TSettings& Settings)
{
    const std::string Folder = Settings.RFCDirectory();
    return Folder.empty() ? DefaultCollectionDirectory() : Folder;
}

// Prepares the folder before storing it, so a folder that makes PrepareCollectionFolder throw does
// not reach the settings. When the setting was empty, the default folder is written into it.
std::string UseCollectionFolder(TSettings& Settings)
{
    const std::string Folder = CollectionFolderOf(Settings);
    PrepareCollectionFolder(Folder);
    if (Settings.RFCDirectory() != Folder)
        Settings.SetRFCDirectory(Folder);
    return Folder;
}

std::string CollectionSiteOf(const TSettings& Settings)
{
    const std::string Site = Settings.RFCSite();
    return Site.empty() ? std::string(CDefaultSite) : Site;
}

// A folder without RFC files is taken as one that has never been synced, and gets the text about
// the large first sync.
QString CollectionExpectation(size_t RfcFiles)
{
    if (RfcFiles == 0)
        return QString::fromLatin1(CFirstSyncExpectation);
    return QStringLiteral("The folder holds %1 RFC files; an update brings only what changed since.")
        .arg(QLocale::c().toString(static_cast<qulonglong>(RfcFiles)));
}

TRFCSyncForm::TRFCSyncForm(TSettings& Settings, QWidget* Parent)
    : QDialog(Parent), ConfirmCancel(AskToCancel), FSettings(Settings), FSync(std::make_unique<TCollectionSync>())
{
    setObjectName(QStringLiteral("RFCSyncForm"));
    setModal(false);
    resize(640, 460);

    FFolderEdit = new QLineEdit(this);
    FFolderEdit->setObjectName(QStringLiteral("FolderEdit"));
    FBrowseButton = new QPushButton(QStringLiteral("&Browse..."), this);
    FBrowseButton->setObjectName(QStringLiteral("BrowseButton"));
    FSourceEdit = new QLineEdit(this);
    FSourceEdit->setObjectName(QStringLiteral("SourceEdit"));
    FSiteEdit = new QLineEdit(this);
    FSiteEdit->setObjectName(QStringLiteral("SiteEdit"));
    FExpectationLabel = new QLabel(this);
    FExpectationLabel->setObjectName(QStringLiteral("ExpectationLabel"));
    FExpectationLabel->setWordWrap(true);
    FStartButton = new QPushButton(QStringLiteral("&Start"), this);
    FStartButton->setObjectName(QStringLiteral("StartButton"));
    FStartButton->setDefault(true);
    FCancelButton = new QPushButton(QStringLiteral("Cancel"), this);
    FCancelButton->setObjectName(QStringLiteral("CancelButton"));
    FProgressBar = new QProgressBar(this);
    FProgressBar->setObjectName(QStringLiteral("ProgressBar"));
    FProgressBar->setRange(0, 100);
    FProgressBar->setValue(0);
    FProgressLabel = new QLabel(this);
    FProgressLabel->setObjectName(QStringLiteral("ProgressLabel"));
    FCurrentFileLabel = new QLabel(this);
    FCurrentFileLabel->setObjectName(QStringLiteral("CurrentFileLabel"));
    FLogView = new QPlainTextEdit(this);
    FLogView->setObjectName(QStringLiteral("LogView"));
    FLogView->setReadOnly(true);
    // Beyond this many lines the view drops the oldest, which bounds the memory of a first sync
    // that logs each new file.
    FLogView->setMaximumBlockCount(20000);

    auto* FolderRow = new QHBoxLayout;
    FolderRow->addWidget(FFolderEdit, 1);
    FolderRow->addWidget(FBrowseButton);
    auto* Fields = new QFormLayout;
    // A row of a layout gets no buddy by itself: the label names the edit,
    // so that its access key reaches it (and the "&" is not shown).
    auto* FolderLabel = new QLabel(QStringLiteral("&Folder:"), this);
    FolderLabel->setBuddy(FFolderEdit);
    Fields->addRow(FolderLabel, FolderRow);
    // Given a text and a widget, addRow makes the label and sets its buddy itself, unlike the row
    // above, whose field is a layout.
    Fields->addRow(QStringLiteral("S&ource (rsync):"), FSourceEdit);
    Fields->addRow(QStringLiteral("&Index and errata from:"), FSiteEdit);
    auto* Buttons = new QHBoxLayout;
    Buttons->addStretch(1);
    Buttons->addWidget(FStartButton);
    Buttons->addWidget(FCancelButton);
    auto* Layout = new QVBoxLayout(this);
    Layout->addLayout(Fields);
    Layout->addWidget(FExpectationLabel);
    Layout->addLayout(Buttons);
    Layout->addWidget(FProgressBar);
    Layout->addWidget(FProgressLabel);
    Layout->addWidget(FCurrentFileLabel);
    Layout->addWidget(FLogView, 1);

    // The handlers run through Guarded because Start throws for bad input, and an exception must
    // not leave a Qt slot.
    connect(FStartButton, &QPushButton::clicked, this, [this] { Guarded(this, [this] { Start(); }); });
    connect(FCancelButton, &QPushButton::clicked, this, [this] { Guarded(this, [this] { CancelOrClose(); }); });
    connect(FBrowseButton, &QPushButton::clicked, this, [this] { Guarded(this, [this] { BrowseExecute(); }); });
    // Counts the files again at each change of the text, so the label describes the folder being
    // typed. During a sync the label is left alone.
    connect(FFolderEdit, &QLineEdit::textChanged, this, [this](const QString& Text) {
        if (!Running())
            FExpectationLabel->setText(CollectionExpectation(CountRfcFiles(QStringToPath(Text))));
    });

    FSync->OnFile = [this](const TRsyncFileLine& File) {
        FCurrentFileLabel->setText(QStringLiteral("Now: %1 (%2)").arg(PathToQString(File.Name), Megabytes(File.Size)));
    };
    FSync->OnProgress = [this](const TRsyncProgress& Progress) {
        FProgressBar->setValue(Progress.Percent);
        // The file part is left out while the total is unknown (0). With 12 of 480 files,
        // 1,572,864 bytes, 3 percent and a rate of "1.20MB/s", the text is "12 of 480 files, 1.5
        // MB (3%), 1.20MB/s".
        QString Text = Progress.FilesTotal > 0
                         ? QStringLiteral("%1 of %2 files, ")
                               .arg(QLocale::c().toString(static_cast<qulonglong>(Progress.FilesDone)),
                                    QLocale::c().toString(static_cast<qulonglong>(Progress.FilesTotal)))
                         : QString();
        Text += QStringLiteral("%1 (%2%)").arg(Megabytes(Progress.Bytes)).arg(Progress.Percent);
        if (!Progress.Rate.empty())
            Text += QStringLiteral(", ") + QString::fromLatin1(Progress.Rate.c_str());
        FProgressLabel->setText(Text);
    };
    FSync->OnLog = [this](const std::string& Line) { Log(ToQString(Line)); };
    FSync->OnFinished = [this](const TSyncSummary& Summary) { Finished(Summary); };
    FillFields();
    // Also turns the second button's first caption, "Cancel", into "Close".
    SetRunning(false);
}

TRFCSyncForm::~TRFCSyncForm()
{
    // FSync is destroyed only after this body has run. With the handlers emptied, which
    // TCollectionSync tests for before each call, nothing can reach the form while it is taken
    // apart.
    FSync->OnFile = nullptr;
    FSync->OnProgress = nullptr;
    FSync->OnLog = nullptr;
    FSync->OnFinished = nullptr;
}

// Empty settings are shown as the defaults they stand for. The title and the expectation both
// follow from the number of RFC files in the folder.
void TRFCSyncForm::FillFields()
{
    const std::string Folder = CollectionFolderOf(FSettings);
    FFolderEdit->setText(PathToQString(Folder));
    const std::string Source = FSettings.RsyncSource();
    FSourceEdit->setText(PathToQString(Source.empty() ? std::string(CDefaultRsyncSource) : Source));
    FSiteEdit->setText(PathToQString(CollectionSiteOf(FSettings)));
    const size_t Count = CountRfcFiles(Folder);
    setWindowTitle(Count == 0 ? QStringLiteral("Get RFC Collection") : QStringLiteral("Update RFC Collection"));
    FExpectationLabel->setText(CollectionExpectation(Count));
}

void TRFCSyncForm::Execute()
{
    // Opening the window again during a sync must not overwrite the values that the sync was
    // started with.
    if (!Running())
        FillFields();
    show();
    raise();
    activateWindow();
}

void TRFCSyncForm::SetRunning(bool Running)
{
    // The parameter hides the method of the same name here, so the state shown is the one passed
    // in, not one asked of the sync.
    FStartButton->setEnabled(!Running);
    FFolderEdit->setEnabled(!Running);
    FBrowseButton->setEnabled(!Running);
    FSourceEdit->setEnabled(!Running);
    FSiteEdit->setEnabled(!Running);
    FCancelButton->setText(Running ? QStringLiteral("Cancel") : QStringLiteral("Close"));
}

void TRFCSyncForm::Log(const QString& Line)
{
    FLogView->appendPlainText(Line);
}

void TRFCSyncForm::BrowseExecute()
{
    TShellBrowseDialog Dialog(this);
    Dialog.Title = "Folder of the RFC collection";
    Dialog.Flags = TShellBrowseFlag::sbFileSysDirs;
    // The dialog opens at the folder now in the field; if it is dismissed, the field stays as it
    // was.
    Dialog.SetFolder(QStringToPath(FFolderEdit->text()));
    if (Dialog.Execute())
        FFolderEdit->setText(PathToQString(Dialog.Folder()));
}

void TRFCSyncForm::Start()
{
    if (Running())
        return;
    TCollectionSyncOptions Options;
    Options.Rsync.Program = RsyncProgram;
    Options.Rsync.Source = QStringToPath(FSourceEdit->text().trimmed());
    Options.Site = QStringToPath(FSiteEdit->text().trimmed());
    // An emptied field means the default folder, not an error.
    std::string Folder = QStringToPath(FFolderEdit->text().trimmed());
    if (Folder.empty())
        Folder = DefaultCollectionDirectory();
    // The arguments are checked before anything is stored or started.
    try {
        // The check works on a copy that has the folder filled in. RsyncArguments and SiteFileUrl
        // are called only for the exceptions they throw on bad values; their results are dropped.
        TRsyncOptions Check = Options.Rsync;
        Check.Directory = Folder;
        RsyncArguments(Check);
        SiteFileUrl(Options.Site, std::string(CIndexFileName));
        PrepareCollectionFolder(Folder);
    } catch (const Exception& Error) {
        // Logged so that the reason stays in the window, then thrown on to the caller. Neither the
        // settings nor the running state has changed at this point.
        Log(ToQString(Error.Message()));
        throw;
    }
    Options.Rsync.Directory = Folder;
    if (FSettings.RFCDirectory() != Folder)
        FSettings.SetRFCDirectory(Folder);
    // An untouched default is not written, so the setting stays empty and FillFields goes on
    // supplying the constant. Once a source has been stored, typing the default again does
    // overwrite it. The site below follows the same rule.
    if (Options.Rsync.Source != CDefaultRsyncSource || !FSettings.RsyncSource().empty())
        FSettings.SetRsyncSource(Options.Rsync.Source);
    if (Options.Site != CDefaultSite || !FSettings.RFCSite().empty())
        FSettings.SetRFCSite(Options.Site);
    // Finished counts and reports this folder rather than reading the field again.
    FFolder = Folder;
    // Cleared before FSync->Start, which logs its first line before it returns; clearing later
    // would lose that line.
    FLogView->clear();
    FProgressBar->setValue(0);
    FProgressLabel->clear();
    FCurrentFileLabel->clear();
    SetRunning(true);
    FSync->Start(Options);
}

void TRFCSyncForm::CancelOrClose()
{
    // Cancelling leaves the window open and asks no question. The button becomes Close only when
    // Finished arrives from the event loop.
    if (Running())
        FSync->Cancel();
    else
        close();
}

void TRFCSyncForm::Finished(const TSyncSummary& Summary)
{
    SetRunning(false);
    FCurrentFileLabel->clear();
    // After a failed or cancelled sync the bar and its text stay where they stopped.
    if (Summary.Succeeded()) {
        FProgressBar->setValue(100);
        FProgressLabel->setText(QStringLiteral("Done"));
    }
    // Counted anew, since even a sync that failed may have brought files. A first sync thus
    // changes the title from Get to Update.
    const size_t Count = CountRfcFiles(FFolder);
    FExpectationLabel->setText(CollectionExpectation(Count));
    setWindowTitle(Count == 0 ? QStringLiteral("Get RFC Collection") : QStringLiteral("Update RFC Collection"));
    // Emitted last, when the window already shows the final state.
    emit SyncFinished(Summary, FFolder);
}

void TRFCSyncForm::reject()
{
    // Escape, the title bar's close button and Close all come here.
    if (Running()) {
        // Without a ConfirmCancel function the answer counts as no, and the window stays open
        // while the sync runs.
        if (!ConfirmCancel || !ConfirmCancel(this))
            return;
        // The question runs an event loop of its own, so the sync may have ended while it was
        // open; Cancel then does nothing. The window closes without waiting for the sync, and
        // Finished is still called later if the form exists by then.
        FSync->Cancel();
    }
    QDialog::reject();
}
