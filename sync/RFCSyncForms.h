// The window "Get RFC Collection" ("Update RFC Collection" once the folder
// holds RFCs): the folder (with Browse), the rsync source and the web site,
// what to expect, Start and Cancel, a progress bar with files and bytes, the
// file now coming, and a log of what changed. The sync runs in the
// background; the window never blocks, and closing it while a sync runs
// asks before cancelling.
#pragma once

#include <QDialog>

#include <functional>
#include <memory>
#include <string>

#include "sync/CollectionFolders.h"
#include "sync/CollectionSyncs.h"
#include "settings/SettingKeys.h"

class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QProgressBar;
class QPushButton;
class TSettings;

// The configuration's folder of RFCs; else the default folder (not made).
std::string CollectionFolderOf(const TSettings& Settings);
// The configuration's folder of RFCs; else the default one, made now and
// stored in the configuration. Throws ESyncError when it cannot be made.
std::string UseCollectionFolder(TSettings& Settings);
// The configuration's site (the default when none is kept).
std::string CollectionSiteOf(const TSettings& Settings);

// "about 500 MB in about 9,800 files" for a folder without RFCs, else how many are there.
QString CollectionExpectation(size_t RfcFiles);

class TRFCSyncForm final : public QDialog {
    Q_OBJECT
public:
    // The window (not shown) with the configuration's folder, source and
    // site; the sync's choices are stored there when it starts.
    explicit TRFCSyncForm(TSettings& Settings, QWidget* Parent = nullptr);
    // Cancels a running sync.
    ~TRFCSyncForm() override;
    TRFCSyncForm(const TRFCSyncForm&) = delete;
    TRFCSyncForm& operator=(const TRFCSyncForm&) = delete;

    // Shows the window (or brings it to the front), its fields filled again unless a sync runs.
    void Execute();
    // Starts a sync with the fields' folder, source and site (nothing while one runs).
    void Start();
    // Cancels the running sync; closes the window when none runs.
    void CancelOrClose();
    bool Running() const { return FSync->Running(); }

    QLineEdit* FolderEdit() const { return FFolderEdit; }
    QPushButton* BrowseButton() const { return FBrowseButton; }
    QLineEdit* SourceEdit() const { return FSourceEdit; }
    QLineEdit* SiteEdit() const { return FSiteEdit; }
    QLabel* ExpectationLabel() const { return FExpectationLabel; }
    QPushButton* StartButton() const { return FStartButton; }
    QPushButton* CancelButton() const { return FCancelButton; }
    QProgressBar* ProgressBar() const { return FProgressBar; }
    QLabel* ProgressLabel() const { return FProgressLabel; }
    QLabel* CurrentFileLabel() const { return FCurrentFileLabel; }
    QPlainTextEdit* LogView() const { return FLogView; }

    // The rsync program run (rsync on the PATH unless replaced).
    std::string RsyncProgram = "rsync";
    // Asks whether a running sync is to be cancelled when the window closes
    // (a question box unless replaced); true cancels it.
    std::function<bool(QWidget* Parent)> ConfirmCancel;
    // Closing the window: while a sync runs, only when ConfirmCancel agrees, and the sync is cancelled.
    void reject() override;

signals:
    // A sync has ended (also when it failed or was cancelled), in Folder; the
    // owner's slot must let no exception out.
    void SyncFinished(const TSyncSummary& Summary, const std::string& Folder);

private:
    void FillFields();
    void SetRunning(bool Running);
    void Log(const QString& Line);
    void BrowseExecute();
    void Finished(const TSyncSummary& Summary);

    TSettings& FSettings;
    std::unique_ptr<TCollectionSync> FSync;
    std::string FFolder;
    QLineEdit* FFolderEdit = nullptr;
    QPushButton* FBrowseButton = nullptr;
    QLineEdit* FSourceEdit = nullptr;
    QLineEdit* FSiteEdit = nullptr;
    QLabel* FExpectationLabel = nullptr;
    QPushButton* FStartButton = nullptr;
    QPushButton* FCancelButton = nullptr;
    QProgressBar* FProgressBar = nullptr;
    QLabel* FProgressLabel = nullptr;
    QLabel* FCurrentFileLabel = nullptr;
    QPlainTextEdit* FLogView = nullptr;
};
