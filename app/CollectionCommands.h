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
class TRFCInformation;
class TRFCSyncForm;
class TReferenceNavigation;
class TRfcFetch;
class TSettings;
class TStartPage;
class TXRichEdit;
struct TSyncSummary;

// What the commands ask of the window they serve.
class ICollectionHost {
public:
    // File > Open... and File > Select RFC...; throw what those throw.
    virtual void FileOpenRequested() = 0;
    virtual void FileSelectRequested() = 0;
    virtual void ShowStatusMessage(const QString& Text) = 0;
    // The status bar shows Text with a link LinkText (ToolTip over the link)
    // that runs OnLink when followed.
    virtual void ShowStatusOffer(const QString& Text, const QString& LinkText, const QString& ToolTip,
                                 std::function<void()> OnLink) = 0;
    // Shows an error message Text over Parent.
    virtual void ShowError(QWidget* Parent, const QString& Text) = 0;

protected:
    ~ICollectionHost() = default;
};

class TCollectionCommands final : public QObject {
    Q_OBJECT
public:
    // The commands of Window, whose View exists already (the start page lies
    // over it); the folder comes from Settings, a synced collection looks the
    // open document up again in Information, a downloaded RFC is followed by
    // Navigation, and Host does the rest.
    TCollectionCommands(QWidget& Window, TXRichEdit& View, TSettings& Settings, TReferenceNavigation& Navigation,
                        TRFCInformation& Information, ICollectionHost& Host);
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
    // downloaded unless the user follows the link. InNewTab: the reference
    // was to open in a new tab, and the downloaded RFC does.
    void OfferDownload(const TReferenceTarget& Target, const QString& Where, bool InNewTab);
    // Downloads RFC Target.Number from the site into the RFC directory (made
    // and stored when none is set) and, once it is there, follows Target
    // (in a new tab when InNewTab).
    void Download(const TReferenceTarget& Target, bool InNewTab);

    QAction* FileGetCollection() const { return FFileGetCollection; }
    // None before the first use.
    TRFCSyncForm* SyncForm() const { return FSyncForm; }
    TStartPage* StartPage() const { return FStartPage; }
    bool Downloading() const;

    // Run by new sync windows instead of rsync on the PATH when set (tests).
    std::string RsyncProgram;

signals:
    // A download has ended, done or failed (tests).
    void DownloadDone();

private:
    void UpdateCaption();
    void ChooseFolderExecute();
    void SyncFinished(const TSyncSummary& Summary, const std::string& Folder);
    // Runs Fn, reporting an exception it throws through the host.
    void Guarded(const std::function<void()>& Fn);

    QWidget& FWindow;
    TXRichEdit& FView;
    TSettings& FSettings;
    TReferenceNavigation& FNavigation;
    TRFCInformation& FInformation;
    ICollectionHost& FHost;
    QAction* FFileGetCollection = nullptr;
    TRFCSyncForm* FSyncForm = nullptr;
    TStartPage* FStartPage = nullptr;
    TRfcFetch* FFetch = nullptr;
};
