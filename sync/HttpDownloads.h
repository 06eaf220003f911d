// Downloading one file of the RFC Editor's site into the collection's
// folder through Qt Network: a conditional request (If-None-Match,
// If-Modified-Since), redirects followed only to HTTPS or within the same
// http:// server, a size limit, a time-out without data, and the file
// checked before it replaces the old one in one step.
#pragma once

#include <QObject>
#include <QNetworkReply>
#include <QPointer>
#include <QUrl>

#include <cstdint>
#include <functional>
#include <string>

#include "sync/CollectionFolders.h"
#include "sync/DownloadChecks.h"

class QNetworkAccessManager;

// Seconds without any data before a download gives up.
inline constexpr int CDownloadTimeoutMs = 60000;
// Redirects followed for one file.
inline constexpr int CMaxRedirects = 5;

struct TDownloadRequest {
    QUrl Url;
    // Where the file goes and its name there.
    std::string Folder;
    std::string FileName;
    TDownloadKind Kind = TDownloadKind::dkRfc;
    int TimeoutMs = CDownloadTimeoutMs;
};

struct TDownloadResult {
    TDownloadOutcome Outcome = TDownloadOutcome::doFailed;
    // Why it failed: "rfc-index.txt: ..." (empty otherwise).
    std::string Error;
    bool Cancelled = false;
};

// The URL of File on Site ("https://www.rfc-editor.org/" and "rfc-index.txt"
// give "https://www.rfc-editor.org/rfc-index.txt"); Site must be http or
// https, else ESyncError.
QUrl SiteFileUrl(const std::string& Site, const std::string& File);

// Whether a redirect from From to To may be followed: to HTTPS always, to
// plain HTTP only from the same http:// scheme, host and port.
bool RedirectAllowed(const QUrl& From, const QUrl& To);

class THttpDownload final : public QObject {
public:
    THttpDownload(QNetworkAccessManager& Manager, TDownloadRequest Request, QObject* Parent = nullptr);
    ~THttpDownload() override;
    THttpDownload(const THttpDownload&) = delete;
    THttpDownload& operator=(const THttpDownload&) = delete;

    // Sends the request; OnFinished is called once, from the event loop.
    void Start();
    // Ends a running download; it finishes as cancelled, nothing replaced.
    void Cancel();
    bool Running() const { return FReply != nullptr; }

    std::function<void(uint64_t Received, uint64_t Total)> OnProgress;
    std::function<void(const TDownloadResult& Result)> OnFinished;

private:
    void Get(const QUrl& Url);
    void ReplyFinished();
    void Finish(TDownloadOutcome Outcome, std::string Error);
    std::string Failure(const std::string& Reason) const;

    QNetworkAccessManager& FManager;
    TDownloadRequest FRequest;
    QPointer<QNetworkReply> FReply;
    QUrl FUrl;
    int FRedirects = 0;
    std::string FBytes;
    std::string FTooLarge;
    bool FCancelled = false;
};
