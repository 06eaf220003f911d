/*
 * Runs a collection sync as a chain of steps on the event loop, and fetches a single RFC on its
 * own. Start launches rsync in a worker thread, whose callbacks are posted back as queued calls,
 * so the summary and the handlers are touched only on the object's thread. RsyncDone then leads to
 * the index download, DownloadDone to the errata download, and Done reports the summary. Only the
 * atomic cancel flag is shared with the worker, and each step tests it before going on.
 */
#include "sync/CollectionSyncs.h"

#include "platform/Exceptions.h"
#include "platform/QtText.h"
#include "references/References.h"
#include "sync/RsyncRuns.h"
#include "sync/SyncErrors.h"

TCollectionSync::TCollectionSync(QObject* Parent) : QObject(Parent)
{
}

TCollectionSync::~TCollectionSync()
{
    // The worker holds a reference to this flag, so it is set before the join, which waits until
    // RunRsync returns.
    FCancel = true;
    JoinWorker();
    FDownload.reset();
}

void TCollectionSync::JoinWorker()
{
    if (FWorker.joinable())
        FWorker.join();
}

void TCollectionSync::Log(const std::string& Line)
{
    if (OnLog)
        OnLog(Line);
}

void TCollectionSync::Start(const TCollectionSyncOptions& Options)
{
    if (FRunning)
        return;
    // Assigning to a std::thread that is still joinable ends the program, so an earlier worker is
    // joined first.
    JoinWorker();
    FOptions = Options;
    FSummary = TSyncSummary();
    // Reset before the thread starts, since RunRsync reads the flag from its first moment.
    FCancel = false;
    FRunning = true;
    Log("Syncing " + PathToAnsi(Options.Rsync.Directory) + " from " + PathToAnsi(Options.Rsync.Source));
    FWorker = std::thread([this, Rsync = Options.Rsync] {
        TRsyncEvents Events;
        // Each event goes to the event loop of the object's thread; one that
        // arrives after the object is gone is dropped with it.
        Events.OnFile = [this](const TRsyncFileLine& File) {
            QMetaObject::invokeMethod(this, [this, File] {
                if (OnFile)
                    OnFile(File);
            }, Qt::QueuedConnection);
        };
        Events.OnProgress = [this](const TRsyncProgress& Progress) {
            QMetaObject::invokeMethod(this, [this, Progress] {
                if (OnProgress)
                    OnProgress(Progress);
            }, Qt::QueuedConnection);
        };
        TRsyncResult Result = RunRsync(Rsync, Events, FCancel);
        // Posted after the file and progress events of the same thread, so RsyncDone runs once
        // they have all been delivered.
        QMetaObject::invokeMethod(this, [this, Result = std::move(Result)] { RsyncDone(Result); }, Qt::QueuedConnection);
    });
}

void TCollectionSync::Cancel()
{
    if (!FRunning)
        return;
    // The flag also covers the gaps between steps: when a reply has ended but DownloadDone is
    // still queued, FDownload->Cancel() does nothing and DownloadDone finds the flag instead.
    FCancel = true;
    if (FDownload)
        FDownload->Cancel();
}

void TCollectionSync::RsyncDone(const TRsyncResult& Result)
{
    // The worker posted this call as its last act, so the join is short.
    JoinWorker();
    FSummary.RsyncSucceeded = Result.Succeeded;
    FSummary.New = Result.NewFiles.size();
    FSummary.Changed = Result.ChangedFiles.size();
    FSummary.Unchanged = Result.Unchanged;
    FSummary.NewFiles = Result.NewFiles;
    FSummary.ChangedFiles = Result.ChangedFiles;
    for (const std::string& Name : Result.NewFiles)
        Log("new: " + Name);
    for (const std::string& Name : Result.ChangedFiles)
        Log("changed: " + Name);
    // FCancel is tested as well because Cancel may come after rsync has ended but before this
    // queued call runs.
    if (Result.Cancelled || FCancel) {
        FSummary.Cancelled = true;
        Log("Cancelled; the next sync goes on where this one stopped");
        return Done();
    }
    if (!Result.Succeeded) {
        FSummary.Errors.push_back(Result.Error);
        Log(Result.Error);
    }
    // The index and the errata come from the site even when rsync could not run.
    Download(TDownloadKind::dkIndex);
}

void TCollectionSync::Download(TDownloadKind Kind)
{
    const std::string Name(Kind == TDownloadKind::dkIndex ? CIndexFileName : CErrataFileName);
    TDownloadRequest Request;
    try {
        Request.Url = SiteFileUrl(FOptions.Site, Name);
        PrepareCollectionFolder(FOptions.Rsync.Directory);
    } catch (const Exception& Error) {
        // A bad site or folder takes the same path as a failed download, with the outcome left at
        // its default doFailed. An index that fails here still lets the errata be tried, so one
        // bad site gives two errors in the summary.
        TDownloadResult Failed;
        Failed.Error = Name + ": " + Error.Message();
        return DownloadDone(Kind, Failed);
    }
    Request.Folder = FOptions.Rsync.Directory;
    Request.FileName = Name;
    Request.Kind = Kind;
    Request.TimeoutMs = FOptions.TimeoutMs;
    Log("Getting " + Name + " from " + FromQString(Request.Url.toDisplayString()));
    FDownload = std::make_unique<THttpDownload>(FManager, Request);
    FDownload->OnFinished = [this, Kind](const TDownloadResult& Result) {
        // The download object goes after its own callback has returned.
        QMetaObject::invokeMethod(this, [this, Kind, Result] { DownloadDone(Kind, Result); }, Qt::QueuedConnection);
    };
    FDownload->Start();
}

void TCollectionSync::DownloadDone(TDownloadKind Kind, const TDownloadResult& Result)
{
    FDownload.reset();
    const bool Index = Kind == TDownloadKind::dkIndex;
    (Index ? FSummary.Index : FSummary.Errata) = Result.Outcome;
    if (Result.Cancelled || FCancel) {
        FSummary.Cancelled = true;
        Log("Cancelled");
        return Done();
    }
    const std::string Name(Index ? CIndexFileName : CErrataFileName);
    if (Result.Outcome == TDownloadOutcome::doFailed) {
        FSummary.Errors.push_back(Result.Error);
        Log(Result.Error);
    } else {
        Log(Name + " " + std::string(OutcomeWord(Result.Outcome)));
    }
    if (Index)
        return Download(TDownloadKind::dkErrata);
    Done();
}

void TCollectionSync::Done()
{
    // Cleared before OnFinished, so that the handler already sees Running() as false.
    FRunning = false;
    Log(SummaryText(FSummary));
    if (OnFinished)
        OnFinished(FSummary);
}

TRfcFetch::TRfcFetch(QObject* Parent) : QObject(Parent)
{
}

void TRfcFetch::Start(uint32_t Number, const std::string& Site, const std::string& Folder, int TimeoutMs)
{
    if (Running())
        return;
    // Everything that can throw for a bad site or folder comes before FDownload is replaced.
    TDownloadRequest Request;
    Request.FileName = RfcFileName(Number);
    Request.Url = SiteFileUrl(Site, "rfc/" + Request.FileName);
    PrepareCollectionFolder(Folder);
    Request.Folder = Folder;
    Request.Kind = TDownloadKind::dkRfc;
    Request.TimeoutMs = TimeoutMs;
    FDownload = std::make_unique<THttpDownload>(FManager, Request);
    FDownload->OnProgress = [this](uint64_t Received, uint64_t Total) {
        if (OnProgress)
            OnProgress(Received, Total);
    };
    FDownload->OnFinished = [this](const TDownloadResult& Result) {
        QMetaObject::invokeMethod(this, [this, Result] {
            // Queued because the download is still inside its own callback when it reports. It is
            // released before OnFinished, so a download that the handler starts is not the one
            // destroyed here.
            FDownload.reset();
            if (OnFinished)
                OnFinished(Result);
        }, Qt::QueuedConnection);
    };
    FDownload->Start();
}

void TRfcFetch::Cancel()
{
    if (FDownload)
        FDownload->Cancel();
}
