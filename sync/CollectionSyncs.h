// A whole sync of the collection's folder, run from the event loop: rsync
// in a thread of its own (the caller's thread never waits for it), then the
// RFC index and the errata file from the site, one after the other. The
// command-line tool and the viewer's window both run it.
#pragma once

#include <QNetworkAccessManager>
#include <QObject>

#include <atomic>
#include <functional>
#include <memory>
#include <string>
#include <thread>

#include "sync/CollectionFolders.h"
#include "sync/HttpDownloads.h"
#include "sync/RsyncCommands.h"
#include "sync/RsyncRuns.h"

struct TCollectionSyncOptions {
    TRsyncOptions Rsync;
    // The site of the index and the errata file.
    std::string Site = std::string(CDefaultSite);
    int TimeoutMs = CDownloadTimeoutMs;
};

class TCollectionSync final : public QObject {
public:
    explicit TCollectionSync(QObject* Parent = nullptr);
    // A running sync is cancelled and its thread ended first.
    ~TCollectionSync() override;
    TCollectionSync(const TCollectionSync&) = delete;
    TCollectionSync& operator=(const TCollectionSync&) = delete;

    // Starts a sync of Options.Rsync.Directory (nothing when one runs). The
    // events below come from the event loop of the caller's thread.
    void Start(const TCollectionSyncOptions& Options);
    // Ends the running part; the sync finishes as cancelled (a file rsync
    // was getting is kept aside for the next sync, none appears half).
    void Cancel();
    bool Running() const { return FRunning; }

    std::function<void(const TRsyncFileLine& File)> OnFile;
    std::function<void(const TRsyncProgress& Progress)> OnProgress;
    // A line of the log (what is being done, what changed, what failed).
    std::function<void(const std::string& Line)> OnLog;
    std::function<void(const TSyncSummary& Summary)> OnFinished;

private:
    void RsyncDone(const TRsyncResult& Result);
    void Download(TDownloadKind Kind);
    void DownloadDone(TDownloadKind Kind, const TDownloadResult& Result);
    void Log(const std::string& Line);
    void Done();
    void JoinWorker();

    QNetworkAccessManager FManager;
    TCollectionSyncOptions FOptions;
    TSyncSummary FSummary;
    bool FRunning = false;
    std::atomic<bool> FCancel{false};
    std::thread FWorker;
    std::unique_ptr<THttpDownload> FDownload;
};

// Fetches RFC Number alone from Site into Folder (rfcN.txt), from the event
// loop; Done gets the result.
class TRfcFetch final : public QObject {
public:
    explicit TRfcFetch(QObject* Parent = nullptr);
    // Starts the download (nothing when one runs); throws ESyncError for a
    // Site that is no web site and for a Folder that cannot be made or written.
    void Start(uint32_t Number, const std::string& Site, const std::string& Folder, int TimeoutMs = CDownloadTimeoutMs);
    void Cancel();
    bool Running() const { return FDownload && FDownload->Running(); }

    std::function<void(uint64_t Received, uint64_t Total)> OnProgress;
    std::function<void(const TDownloadResult& Result)> OnFinished;

private:
    QNetworkAccessManager FManager;
    std::unique_ptr<THttpDownload> FDownload;
};
