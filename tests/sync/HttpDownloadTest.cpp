// Downloads of the index, the errata file and single RFCs from a real HTTP
// server on 127.0.0.1.
#include <gtest/gtest.h>

#include <QNetworkAccessManager>
#include <QTest>

#include <filesystem>
#include <string>

#include "sync/AtomicFiles.h"
#include "sync/CollectionSyncs.h"
#include "sync/HttpDownloads.h"
#include "sync/SyncErrors.h"
#include "tests/support/LocalHttpServer.h"
#include "tests/sync/SyncTestSupport.h"

namespace {

// The unnamed namespace keeps this helper local, so the test files can each have a function of
// this name.
std::string Fixture(const std::string& Name)
{
    return ReadFile(std::string(LEXTANT_TEST_DATA) + "/" + Name);
}

// Base of the download tests. GoogleTest makes a new object for each test, so server, folder and
// network manager start fresh, and no file or stored tag passes from one test to the next.
class HttpDownload : public ::testing::Test {
protected:
    // Runs one download to its end and returns the result, which makes the asynchronous
    // THttpDownload usable in straight-line tests. Path has no leading slash because the server's
    // URL already ends with one, while the paths given to FServer.Set begin with a slash.
    TDownloadResult Get(const std::string& Path, TDownloadKind Kind, const std::string& Name, int TimeoutMs = 10000)
    {
        TDownloadRequest Request;
        Request.Url = QUrl(QString::fromStdString(FServer.Url() + Path));
        Request.Folder = FDir.Path();
        Request.FileName = Name;
        Request.Kind = Kind;
        Request.TimeoutMs = TimeoutMs;
        THttpDownload Download(FManager, Request);
        std::optional<TDownloadResult> Result;
        // The handler is set before Start, so a result cannot arrive while nobody listens.
        Download.OnFinished = [&](const TDownloadResult& Done) { Result = Done; };
        Download.Start();
        // qWaitFor keeps the event loop running, without which the network manager would make no
        // progress. Its 20 seconds are longer than the default timeout of 10, so a silent server
        // shows up as the download's own error first. If the wait does run out, the test is marked
        // as failed and a default result is returned.
        EXPECT_TRUE(QTest::qWaitFor([&] { return Result.has_value(); }, 20000));
        return Result.value_or(TDownloadResult());
    }

    TLocalHttpServer FServer;
    TSyncTempDir FDir;
    QNetworkAccessManager FManager;
};

} // namespace

TEST_F(HttpDownload, IndexReplacedThenUnchangedByItsTag)
{
    THttpAnswer Index;
    Index.Body = Fixture("rfcindex/rfc-index.txt");
    Index.ETag = "\"index-1\"";
    Index.LastModified = "Mon, 18 May 2020 10:00:00 GMT";
    FServer.Set("/rfc-index.txt", Index);
    WriteFile(FDir / "rfc-index.txt", "the old one");

    // The file already there was not downloaded and has no stored tag, so this first request must
    // go out without If-None-Match, as checked below.
    TDownloadResult Result = Get("rfc-index.txt", TDownloadKind::dkIndex, "rfc-index.txt");
    EXPECT_EQ(Result.Outcome, TDownloadOutcome::doUpdated) << Result.Error;
    EXPECT_EQ(ReadFile(FDir / "rfc-index.txt"), Index.Body);
    // The file has the server's time, so If-Modified-Since asks by it.
    EXPECT_EQ(FileModifiedTime(FDir / "rfc-index.txt"), std::optional<int64_t>(1589796000));

    // Get builds a new THttpDownload for each call, so the tag and the time sent now must have
    // been kept outside that object.
    Result = Get("rfc-index.txt", TDownloadKind::dkIndex, "rfc-index.txt");
    EXPECT_EQ(Result.Outcome, TDownloadOutcome::doUnchanged) << Result.Error;
    const std::vector<THttpRequestSeen> Seen = FServer.Requests();
    // ASSERT stops the test here if the number of requests is wrong; the lines below would
    // otherwise index past the end of the vector.
    ASSERT_EQ(Seen.size(), 2u);
    EXPECT_EQ(Seen[0].Headers.find("If-None-Match"), std::string::npos);
    EXPECT_NE(Seen[1].Headers.find("If-None-Match: \"index-1\""), std::string::npos);
    // The header repeats the Last-Modified time of the first answer: 1589796000 is that same
    // second written as a date.
    EXPECT_NE(Seen[1].Headers.find("If-Modified-Since: Mon, 18 May 2020 10:00:00 GMT"), std::string::npos);
    EXPECT_EQ(ReadFile(FDir / "rfc-index.txt"), Index.Body);
}

TEST_F(HttpDownload, FailuresKeepTheOldFile)
{
    const std::string Good = Fixture("rfcindex/rfc-index.txt");
    const std::string Whole = Fixture("sync/errata.json");
    THttpAnswer Truncated;
    Truncated.Body = Good;
    // The server stops after half of the body, so this case is a broken transfer. The damaged
    // errata further down arrive whole as an HTTP answer and fail only in the content check.
    Truncated.CutAfter = Good.size() / 2;
    THttpAnswer NotAnIndex;
    NotAnIndex.Body = Fixture("rfcindex/not-an-index.txt");
    THttpAnswer CutIndex;
    // The first 300 bytes must still include the banner, since the expected error is the missing
    // entry and not the missing banner.
    CutIndex.Body = Fixture("rfcindex/rfc-index-truncated.txt").substr(0, 300);
    THttpAnswer ServerError;
    ServerError.Status = 500;
    ServerError.Body = "oops";
    THttpAnswer DamagedErrata;
    // Without its last 10 bytes the array is never closed, so the text is no valid JSON although
    // the transfer itself succeeds.
    DamagedErrata.Body = Whole.substr(0, Whole.size() - 10);
    THttpAnswer NoDocId;
    NoDocId.Body = Fixture("sync/errata-no-doc-id.json");
    THttpAnswer Slow;
    Slow.Body = Good;
    // The delay must stay above the 500 ms that the loop passes as timeout, or the answer would
    // arrive in time and the case would succeed.
    Slow.DelayMs = 1500;
    THttpAnswer TooLarge;
    TooLarge.Body = std::string(CMaxRfcDownloadBytes + 10, 'a');
    THttpAnswer WebPage;
    WebPage.Body = "<!DOCTYPE html><html><body>No such RFC</body></html>";
    THttpAnswer AwayToHttp;
    AwayToHttp.Status = 302;
    AwayToHttp.Headers = {"Location: http://127.0.0.2:" + std::to_string(FServer.Port()) + "/rfc-index.txt"};
    FServer.Set("/truncated", Truncated);
    FServer.Set("/not-an-index", NotAnIndex);
    FServer.Set("/cut-index", CutIndex);
    FServer.Set("/500", ServerError);
    FServer.Set("/damaged-errata", DamagedErrata);
    FServer.Set("/no-doc-id", NoDocId);
    FServer.Set("/slow", Slow);
    FServer.Set("/large", TooLarge);
    FServer.Set("/web-page", WebPage);
    FServer.Set("/away", AwayToHttp);

    // The messages are compared in full. Transfer faults and an oversized file end with "nothing
    // was replaced", failed content checks with "the old file is kept". A refused status or
    // redirect names the URL instead.
    const struct {
        const char* Path;
        TDownloadKind Kind;
        const char* Name;
        std::string Error;
    } Cases[] = {
        {"missing", TDownloadKind::dkIndex, "rfc-index.txt",
         "rfc-index.txt: the server answered 404 Not Found for " + FServer.Url() + "missing"},
        {"500", TDownloadKind::dkIndex, "rfc-index.txt",
         "rfc-index.txt: the server answered 500 Internal Server Error for " + FServer.Url() + "500"},
        {"truncated", TDownloadKind::dkIndex, "rfc-index.txt",
         "rfc-index.txt: the connection broke off before the file was whole; nothing was replaced"},
        {"not-an-index", TDownloadKind::dkIndex, "rfc-index.txt",
         "rfc-index.txt: the download is damaged: it has no \"RFC INDEX\" banner; the old file is kept"},
        {"cut-index", TDownloadKind::dkIndex, "rfc-index.txt",
         "rfc-index.txt: the download is damaged: it holds no index entry; the old file is kept"},
        {"damaged-errata", TDownloadKind::dkErrata, "errata.json",
         "errata.json: the download is damaged: it is no valid JSON; the old file is kept"},
        {"no-doc-id", TDownloadKind::dkErrata, "errata.json",
         "errata.json: the download is damaged: erratum 2 has no \"doc-id\"; the old file is kept"},
        {"slow", TDownloadKind::dkIndex, "rfc-index.txt", "rfc-index.txt: the server 127.0.0.1 did not answer in time; nothing was replaced"},
        {"large", TDownloadKind::dkRfc, "rfc1.txt", "rfc1.txt: it is larger than 20 MB; nothing was replaced"},
        {"web-page", TDownloadKind::dkRfc, "rfc1.txt",
         "rfc1.txt: the download is damaged: it is a web page, not an RFC text; the old file is kept"},
        {"away", TDownloadKind::dkIndex, "rfc-index.txt",
         "rfc-index.txt: the server sends it on to http://127.0.0.2:" + std::to_string(FServer.Port()) +
             "/rfc-index.txt, which is not followed (only HTTPS, or the same http:// server)"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Path);
        // Several cases share a file name, so the old content is written again each time; a
        // replacement in one case cannot hide or cause a failure in the next.
        WriteFile(FDir / Case.Name, "the old file");
        // The timeout of 500 ms replaces the default of 10 seconds so that the slow case ends
        // quickly.
        const TDownloadResult Result = Get(Case.Path, Case.Kind, Case.Name, 500);
        EXPECT_EQ(Result.Outcome, TDownloadOutcome::doFailed);
        EXPECT_EQ(Result.Error, Case.Error);
        EXPECT_EQ(ReadFile(FDir / Case.Name), "the old file");
    }
    // Nothing half-written stays behind.
    EXPECT_EQ(Names(FDir.Path()), (std::vector<std::string>{"errata.json", "rfc-index.txt", "rfc1.txt"}));
}

TEST_F(HttpDownload, RedirectWithinTheSameMirrorIsFollowed)
{
    THttpAnswer Moved;
    Moved.Status = 301;
    // The Location is a bare path, so it has to be resolved against the URL of the request before
    // it can be compared with the redirect rules or fetched.
    Moved.Headers = {"Location: /rfc/rfc9110.txt"};
    THttpAnswer Rfc;
    Rfc.Body = Fixture("rfc/rfc9110.txt");
    FServer.Set("/old/rfc9110.txt", Moved);
    FServer.Set("/rfc/rfc9110.txt", Rfc);
    const TDownloadResult Result = Get("old/rfc9110.txt", TDownloadKind::dkRfc, "rfc9110.txt");
    EXPECT_EQ(Result.Outcome, TDownloadOutcome::doUpdated) << Result.Error;
    EXPECT_EQ(ReadFile(FDir / "rfc9110.txt"), Rfc.Body);
}

TEST_F(HttpDownload, RedirectRules)
{
    const struct {
        const char* From;
        const char* To;
        bool Allowed;
    } Cases[] = {
        {"https://www.rfc-editor.org/rfc-index.txt", "https://mirror.example.org/rfc-index.txt", true},
        {"https://www.rfc-editor.org/rfc-index.txt", "http://www.rfc-editor.org/rfc-index.txt", false},
        {"http://127.0.0.1:8080/a", "http://127.0.0.1:8080/b", true},
        {"http://127.0.0.1:8080/a", "https://127.0.0.1/b", true},
        {"http://127.0.0.1:8080/a", "http://127.0.0.1:8081/b", false},
        {"http://mirror.example.org/a", "http://other.example.org/a", false},
        {"http://mirror.example.org/a", "ftp://mirror.example.org/a", false},
        {"http://mirror.example.org/a", "file:///etc/passwd", false},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.To);
        EXPECT_EQ(RedirectAllowed(QUrl(QString::fromLatin1(Case.From)), QUrl(QString::fromLatin1(Case.To))), Case.Allowed);
    }
}

TEST_F(HttpDownload, SiteMustBeAWebSite)
{
    // A slash is added after the site when it is missing, and a folder in the site's path, such as
    // /mirror/, is kept in front of the file.
    EXPECT_EQ(SiteFileUrl("https://www.rfc-editor.org", "rfc/rfc1.txt").toString(),
              QStringLiteral("https://www.rfc-editor.org/rfc/rfc1.txt"));
    EXPECT_EQ(SiteFileUrl("http://127.0.0.1:5/mirror/", "rfc-index.txt").toString(),
              QStringLiteral("http://127.0.0.1:5/mirror/rfc-index.txt"));
    for (const char* Site : {"ftp://example.org/", "file:///tmp/", "www.rfc-editor.org", ""}) {
        SCOPED_TRACE(Site);
        EXPECT_THROW(SiteFileUrl(Site, "rfc-index.txt"), ESyncError);
    }
}

TEST_F(HttpDownload, SingleRfcFetch)
{
    THttpAnswer Rfc;
    Rfc.Body = Fixture("rfc/rfc9112.txt");
    FServer.Set("/rfc/rfc9112.txt", Rfc);
    TRfcFetch Fetch;
    std::optional<TDownloadResult> Result;
    Fetch.OnFinished = [&](const TDownloadResult& Done) { Result = Done; };
    // The number alone decides both names: the file is requested as rfc/rfc9112.txt below the site
    // and stored as rfc9112.txt. Neither "new" nor "folder" exists yet, so both levels must be
    // created on the way.
    Fetch.Start(9112, FServer.Url(), FDir / "new/folder");
    // ASSERT rather than EXPECT, because the lines below dereference the optional.
    ASSERT_TRUE(QTest::qWaitFor([&] { return Result.has_value(); }, 20000));
    EXPECT_EQ(Result->Outcome, TDownloadOutcome::doUpdated) << Result->Error;
    EXPECT_EQ(ReadFile(FDir / "new/folder/rfc9112.txt"), Rfc.Body);
}
