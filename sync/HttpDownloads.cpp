/*
 * Downloads one file over HTTP and puts it in the folder only after it has passed every test. Get
 * sends a conditional request and gathers the body in memory; ReplyFinished judges the ended
 * reply, and either calls Get again for a redirect or ends in Finish, which makes the one call of
 * OnFinished. Cancelling and exceeding the size limit both work by setting a member and then
 * aborting the reply, so they reach ReplyFinished like any other end. The old file stays in place
 * until ReplaceFileAtomically is called.
 */
#include "sync/HttpDownloads.h"

#include <QDateTime>
#include <QLocale>
#include <QNetworkAccessManager>
#include <QNetworkReply>
#include <QNetworkRequest>
#include <QTimeZone>

#include <filesystem>

#include "platform/Exceptions.h"
#include "platform/QtText.h"
#include "sync/AtomicFiles.h"
#include "sync/SyncErrors.h"

namespace {

// The date form of HTTP headers (RFC 9110, IMF-fixdate).
QByteArray HttpDate(int64_t Seconds)
{
    // The C locale keeps day and month names English whatever the user's language. 0 seconds gives
    // "Thu, 01 Jan 1970 00:00:00 GMT".
    const QDateTime Time = QDateTime::fromSecsSinceEpoch(Seconds, QTimeZone::utc());
    return QLocale::c().toString(Time, QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'")).toLatin1();
}

// Gives none for a missing header or any other date form, so the caller then has no modification
// time to pass on.
std::optional<int64_t> ParseHttpDate(const QByteArray& Text)
{
    QDateTime Time = QLocale::c().toDateTime(QString::fromLatin1(Text.trimmed()), QStringLiteral("ddd, dd MMM yyyy hh:mm:ss 'GMT'"));
    if (!Time.isValid())
        return std::nullopt;
    // The quoted GMT is matched as plain text, so the parsed time counts as local. Setting the
    // zone keeps the clock reading and makes it UTC: "Thu, 01 Jan 1970 00:01:00 GMT" gives 60 on
    // every machine.
    Time.setTimeZone(QTimeZone::utc());
    return Time.toSecsSinceEpoch();
}

std::string Utf8ToAnsi(const QString& Text)
{
    return FromQString(Text);
}

std::string NetworkErrorText(QNetworkReply::NetworkError Error, const QUrl& Url, const QString& Detail)
{
    const std::string Host = Utf8ToAnsi(Url.host());
    switch (Error) {
    case QNetworkReply::HostNotFoundError:
        return "the name " + Host + " does not resolve (no network, or a mistyped server name)";
    case QNetworkReply::ConnectionRefusedError:
        return Host + " refuses the connection";
    case QNetworkReply::TimeoutError:
    // The transfer time-out ends a reply with this error. Aborts for a cancel or for the size
    // limit give it too, but ReplyFinished deals with those before it asks for this text.
    case QNetworkReply::OperationCanceledError:
        return "the server " + Host + " did not answer in time";
    case QNetworkReply::RemoteHostClosedError:
        return "the connection broke off before the file was whole";
    case QNetworkReply::TemporaryNetworkFailureError:
    case QNetworkReply::NetworkSessionFailedError:
        return "no network: " + Host + " cannot be reached";
    case QNetworkReply::SslHandshakeFailedError:
        return "the secure connection to " + Host + " failed: " + Utf8ToAnsi(Detail);
    default:
        break;
    }
    if (Detail.contains(QStringLiteral("unreachable"), Qt::CaseInsensitive))
        return "no network: " + Host + " cannot be reached";
    return Utf8ToAnsi(Detail);
}

} // namespace

QUrl SiteFileUrl(const std::string& Site, const std::string& File)
{
    QString Base = QString::fromUtf8(Site);
    // Without the closing slash, resolving would replace the last part of the path: HOST/mirror
    // with "rfc-index.txt" would give HOST/rfc-index.txt instead of HOST/mirror/rfc-index.txt.
    if (!Base.endsWith(QLatin1Char('/')))
        Base += QLatin1Char('/');
    const QUrl BaseUrl(Base, QUrl::StrictMode);
    if (!BaseUrl.isValid() || BaseUrl.host().isEmpty() ||
        (BaseUrl.scheme() != QStringLiteral("https") && BaseUrl.scheme() != QStringLiteral("http")))
        throw ESyncError("\"" + PathToAnsi(Site) + "\" is no web site: give https://HOST/ (or http:// for a mirror)");
    return BaseUrl.resolved(QUrl(QString::fromUtf8(File)));
}

bool RedirectAllowed(const QUrl& From, const QUrl& To)
{
    if (!To.isValid() || To.host().isEmpty())
        return false;
    if (To.scheme() == QStringLiteral("https"))
        return true;
    return To.scheme() == QStringLiteral("http") && From.scheme() == QStringLiteral("http") &&
           To.host().compare(From.host(), Qt::CaseInsensitive) == 0 && To.port(80) == From.port(80);
}

THttpDownload::THttpDownload(QNetworkAccessManager& Manager, TDownloadRequest Request, QObject* Parent)
    : QObject(Parent), FManager(Manager), FRequest(std::move(Request))
{
}

THttpDownload::~THttpDownload()
{
    if (FReply) {
        // Disconnected first, because abort() emits finished, which would otherwise call
        // ReplyFinished on an object being destroyed.
        FReply->disconnect(this);
        FReply->abort();
        FReply->deleteLater();
    }
}

void THttpDownload::Start()
{
    FRedirects = 0;
    Get(FRequest.Url);
}

void THttpDownload::Cancel()
{
    if (!FReply)
        return;
    // Set before abort(), whose finished signal leads to ReplyFinished, where the flag is read.
    FCancelled = true;
    FReply->abort();
}

std::string THttpDownload::Failure(const std::string& Reason) const
{
    return FRequest.FileName + ": " + Reason;
}

// Serves the first request and each redirect; the body and the size fault of the previous answer
// are dropped first.
void THttpDownload::Get(const QUrl& Url)
{
    FUrl = Url;
    FBytes.clear();
    FTooLarge.clear();
    QNetworkRequest Request(Url);
    // Qt would otherwise follow redirects by itself, without asking RedirectAllowed.
    Request.setAttribute(QNetworkRequest::RedirectPolicyAttribute, QNetworkRequest::ManualRedirectPolicy);
    // Counts time without any data, not the whole duration, so a slow transfer that keeps moving
    // is not cut off.
    Request.setTransferTimeout(FRequest.TimeoutMs);
    Request.setHeader(QNetworkRequest::UserAgentHeader, QByteArrayLiteral("Lextant/" LEXTANT_VERSION));
    const std::string Target = (std::filesystem::path(FRequest.Folder) / FRequest.FileName).string();
    // An unchanged file then costs one small answer.
    if (const std::optional<int64_t> Modified = FileModifiedTime(Target)) {
        Request.setRawHeader("If-Modified-Since", HttpDate(*Modified));
        const std::string Tag = TEntityTags(FRequest.Folder).Get(FRequest.FileName);
        if (!Tag.empty())
            Request.setRawHeader("If-None-Match", QByteArray::fromStdString(Tag));
    }
    QNetworkReply* Reply = FManager.get(Request);
    FReply = Reply;
    const uint64_t Limit = MaxDownloadBytes(FRequest.Kind);
    // The reason is stored before the abort, since ReplyFinished uses it to tell this end from a
    // network error.
    const auto Limited = [this, Limit](uint64_t Size) {
        FTooLarge = "it is larger than " + std::to_string(Limit >> 20) + " MB; nothing was replaced";
        (void)Size;
        FReply->abort();
    };
    connect(Reply, &QNetworkReply::metaDataChanged, this, [this, Reply, Limit, Limited] {
        // A declared length over the limit ends the transfer as soon as the headers are in, before
        // the body is gathered.
        const QVariant Length = Reply->header(QNetworkRequest::ContentLengthHeader);
        if (Length.isValid() && Length.toULongLong() > Limit && FTooLarge.empty())
            Limited(Length.toULongLong());
    });
    connect(Reply, &QNetworkReply::readyRead, this, [this, Reply, Limit, Limited] {
        const QByteArray Chunk = Reply->readAll();
        if (!FTooLarge.empty())
            return;
        FBytes.append(Chunk.constData(), static_cast<size_t>(Chunk.size()));
        // Catches answers that declare no length or a wrong one. The buffer passes the limit by
        // one chunk at most.
        if (FBytes.size() > Limit)
            Limited(FBytes.size());
    });
    // Qt gives -1 as the total when the size is unknown; it is passed on as 0.
    connect(Reply, &QNetworkReply::downloadProgress, this, [this](qint64 Received, qint64 Total) {
        if (OnProgress)
            OnProgress(static_cast<uint64_t>(std::max<qint64>(Received, 0)), static_cast<uint64_t>(std::max<qint64>(Total, 0)));
    });
    connect(Reply, &QNetworkReply::finished, this, [this] { ReplyFinished(); });
}

void THttpDownload::ReplyFinished()
{
    QNetworkReply* Reply = FReply;
    // Cleared first, so that Running() is false for the handler and Get can store the next reply.
    // The local pointer stays valid, as deleteLater() acts only from the event loop.
    FReply = nullptr;
    Reply->deleteLater();
    // An aborted reply is already closed and must not be read.
    const QByteArray Rest = Reply->isOpen() ? Reply->readAll() : QByteArray();
    if (FTooLarge.empty())
        FBytes.append(Rest.constData(), static_cast<size_t>(Rest.size()));

    // Tested before the network error, because the abort would otherwise be reported as a server
    // that did not answer in time.
    if (FCancelled)
        return Finish(TDownloadOutcome::doFailed, Failure("cancelled; nothing was replaced"));
    if (!FTooLarge.empty())
        return Finish(TDownloadOutcome::doFailed, Failure(FTooLarge));
    const QVariant StatusValue = Reply->attribute(QNetworkRequest::HttpStatusCodeAttribute);
    const QNetworkReply::NetworkError Error = Reply->error();
    // No status means that no HTTP answer came at all, so only the network error can explain the
    // failure.
    if (!StatusValue.isValid())
        return Finish(TDownloadOutcome::doFailed,
                      Failure(NetworkErrorText(Error, FUrl, Reply->errorString()) + "; nothing was replaced"));
    const int Status = StatusValue.toInt();
    // 304 lies in the redirect range but means "not modified" and has its own case below.
    if (Status >= 300 && Status < 400 && Status != 304) {
        // Location may be relative, so it is resolved against the URL just asked for, not the
        // first one.
        const QUrl Location = FUrl.resolved(QUrl::fromEncoded(Reply->rawHeader("Location")));
        if (!RedirectAllowed(FUrl, Location))
            return Finish(TDownloadOutcome::doFailed,
                          Failure("the server sends it on to " + Utf8ToAnsi(Location.toDisplayString()) +
                                  ", which is not followed (only HTTPS, or the same http:// server)"));
        // Counted before the comparison: with a limit of 5, the fifth redirect is followed and the
        // sixth fails.
        if (++FRedirects > CMaxRedirects)
            return Finish(TDownloadOutcome::doFailed, Failure("too many redirects"));
        return Get(Location);
    }
    if (Status == 304)
        return Finish(TDownloadOutcome::doUnchanged, {});
    if (Status != 200) {
        const std::string Reason = Utf8ToAnsi(Reply->attribute(QNetworkRequest::HttpReasonPhraseAttribute).toString());
        return Finish(TDownloadOutcome::doFailed,
                      Failure("the server answered " + std::to_string(Status) + (Reason.empty() ? "" : " " + Reason) +
                              " for " + Utf8ToAnsi(FUrl.toDisplayString())));
    }
    // A transfer can still break off after status 200, so the error is tested even then.
    if (Error != QNetworkReply::NoError)
        return Finish(TDownloadOutcome::doFailed,
                      Failure(NetworkErrorText(Error, FUrl, Reply->errorString()) + "; nothing was replaced"));
    const QVariant Length = Reply->header(QNetworkRequest::ContentLengthHeader);
    // Content-Length counts the bytes as sent, while FBytes holds them decompressed, so the two
    // are compared only without a Content-Encoding.
    if (Length.isValid() && Reply->rawHeader("Content-Encoding").isEmpty() && Length.toULongLong() != FBytes.size())
        return Finish(TDownloadOutcome::doFailed, Failure("the connection broke off before the file was whole; nothing was replaced"));
    if (const std::optional<std::string> Fault = CheckDownload(FRequest.Kind, FBytes))
        return Finish(TDownloadOutcome::doFailed, Failure("the download is damaged: " + *Fault + "; the old file is kept"));
    try {
        ReplaceFileAtomically(FRequest.Folder, FRequest.FileName, FBytes, ParseHttpDate(Reply->rawHeader("Last-Modified")));
        // The tag is stored only after the file is in place. If it came first and the replacement
        // failed, the next request would get 304 for content that the folder does not hold.
        TEntityTags(FRequest.Folder).Set(FRequest.FileName, Reply->rawHeader("ETag").toStdString());
    } catch (const Exception& Failed) {
        return Finish(TDownloadOutcome::doFailed, Failed.Message());
    }
    Finish(TDownloadOutcome::doUpdated, {});
}

// Every end of a download passes here. The cancel flag is copied into the result and then reset,
// so the object can be started again, and OnFinished comes last, after the members are settled.
void THttpDownload::Finish(TDownloadOutcome Outcome, std::string Error)
{
    FBytes = std::string();
    TDownloadResult Result;
    Result.Outcome = Outcome;
    Result.Error = std::move(Error);
    Result.Cancelled = FCancelled;
    FCancelled = false;
    if (OnFinished)
        OnFinished(Result);
}
