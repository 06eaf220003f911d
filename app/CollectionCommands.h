// The main window's part in getting and keeping the RFC collection: File >
// "Get RFC Collection..." ("Update RFC Collection..." once the folder holds
// RFCs) and its window, the start page while nothing is open and no RFCs
// are there, Select RFC at start once they are, and the offer to download
// an RFC that a reference names but neither folder holds.
#pragma once

#include <QObject>
#include <QString>

#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "references/References.h"

class QAction;
class QMenu;
class QWidget;
class TMainForm;
class TRFCSyncForm;
class TRfcFetch;
class TStartPage;
struct TSyncSummary;

class TCollectionCommands final : public QObject {
public:
    // The commands of Form, whose view exists already (the start page lies over it).
    explicit TCollectionCommands(TMainForm& Form);
    ~TCollectionCommands() override;
    TCollectionCommands(const TCollectionCommands&) = delete;
    TCollectionCommands& operator=(const TCollectionCommands&) = delete;

    // Adds the Get RFC Collection item to Menu; its caption follows the folder each time Menu opens.
    void AddFileItems(QMenu& Menu);

    // Shows the sync window (made on first use).
    void GetCollectionExecute();
    // At start with no document: File > Select RFC when the RFC directory
    // holds RFC files, else the start page.
    void ShowStartupView();
    // Called by the window once a document is shown: the start page goes.
    void DocumentLoaded();

    // Called when a reference names RFC Target.Number and neither folder has
    // its file: the status bar says "rfcN.txt is not here" with a "Download"
    // link, Where (the folders searched) as its tooltip; nothing is
    // downloaded unless the user follows the link.
    void OfferDownload(const TReferenceTarget& Target, const QString& Where);
    // Downloads RFC Target.Number from the site into the RFC directory (made
    // and stored when none is set) and, once it is there, follows Target.
    void Download(const TReferenceTarget& Target);

    QAction* FileGetCollection() const { return FFileGetCollection; }
    // None before the first use.
    TRFCSyncForm* SyncForm() const { return FSyncForm; }
    TStartPage* StartPage() const { return FStartPage; }
    bool Downloading() const;

    // Called once a download has ended (tests).
    std::function<void()> OnDownloadDone;
    // Run by new sync windows instead of rsync on the PATH when set (tests).
    std::string RsyncProgram;

private:
    void UpdateCaption();
    void ChooseFolderExecute();
    void SyncFinished(const TSyncSummary& Summary, const std::string& Folder);

    TMainForm& FForm;
    QAction* FFileGetCollection = nullptr;
    TRFCSyncForm* FSyncForm = nullptr;
    TStartPage* FStartPage = nullptr;
    TRfcFetch* FFetch = nullptr;
};
