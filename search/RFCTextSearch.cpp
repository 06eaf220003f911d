#include "search/RFCTextSearch.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "document/DocumentLines.h"
#include "document/Normalisation.h"
#include "platform/Exceptions.h"

namespace {

// How many files a worker reads between two deliveries of progress alone:
// often enough for a progress bar, seldom enough not to flood the receiver.
constexpr size_t CProgressStep = 64;
// A worker's read buffer is made this large at once (room is only reserved:
// pages are used as files fill it), so that it does not move and fault in
// fresh memory again and again as longer files come; the largest RFC is
// under 2 MB. One grown beyond CKeptBufferBytes for a longer file is given
// back after it, so the memory held stays that of ordinary RFC files.
constexpr size_t CInitialBufferBytes = size_t(4) << 20;
constexpr size_t CKeptBufferBytes = size_t(8) << 20;
// How much a read buffer grows when a file is longer than its size said.
constexpr size_t CReadGrowth = size_t(64) << 10;
// The most bytes of results found and not yet handed over before the workers
// wait for the receiver: a common word gives a text block of most lines of
// every file, faster than a receiver that prints them takes them.
constexpr size_t CMaxPendingBytes = size_t(16) << 20;

// The memory a result holds.
size_t ResultBytes(const TSearchFileResult& Result)
{
    return sizeof Result + Result.HitText.capacity() + Result.Hits.capacity() * sizeof(TSearchHit) +
           Result.FileName.capacity() + Result.Error.capacity();
}

std::string ReadError(const std::string& Path, const std::string& Reason)
{
    return "Cannot read file \"" + PathToAnsi(Path) + "\". " + Reason;
}

std::string SystemReason(int Error)
{
    return SystemErrorText(Error);
}

// Closes a file descriptor when the guard goes.
class TFdGuard final {
public:
    explicit TFdGuard(int Fd) : FFd(Fd) {}
    ~TFdGuard() { ::close(FFd); }
    TFdGuard(const TFdGuard&) = delete;
    TFdGuard& operator=(const TFdGuard&) = delete;

private:
    int FFd;
};

// Reads the regular file Path into Buffer (grown when needed, never
// shrunk); Bytes receives the content. Returns an error message or empty.
std::string ReadInto(const std::string& Path, std::string& Buffer, std::string_view& Bytes)
{
    Bytes = {};
    const int Fd = ::open(Path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC | O_NOCTTY);
    if (Fd < 0)
        return ReadError(Path, SystemReason(errno));
    const TFdGuard Guard(Fd);
    struct stat St;
    if (::fstat(Fd, &St) != 0)
        return ReadError(Path, SystemReason(errno));
    if (!S_ISREG(St.st_mode))
        return ReadError(Path, "Not a regular file.");
    // One byte more than the size, so that reaching the end needs no growth.
    const size_t Expected = static_cast<size_t>(St.st_size) + 1;
    if (Buffer.size() < Expected)
        Buffer.resize(Expected);
    size_t Got = 0;
    for (;;) {
        if (Got == Buffer.size())
            Buffer.resize(Buffer.size() + CReadGrowth);
        const ssize_t N = ::read(Fd, Buffer.data() + Got, Buffer.size() - Got);
        if (N < 0) {
            if (errno == EINTR)
                continue;
            return ReadError(Path, SystemReason(errno));
        }
        if (N == 0)
            break;
        const bool Short = static_cast<size_t>(N) < Buffer.size() - Got;
        Got += static_cast<size_t>(N);
        // A regular file reads short only at its end: no call more to see it.
        if (Short)
            break;
    }
    Bytes = std::string_view(Buffer.data(), Got);
    return {};
}

} // namespace

std::string ReadSearchFile(const std::string& Path, std::string& Bytes)
{
    std::string Buffer;
    std::string_view Content;
    std::string Error = ReadInto(Path, Buffer, Content);
    Buffer.resize(Content.size());
    Bytes = std::move(Buffer);
    return Error;
}

void SearchDocumentBytes(std::string_view Bytes, const TQueryMatcher& Matcher, TSearchFileResult& Result)
{
    TDocumentSearchLists Lists;
    SearchDocumentBytes(Bytes, Matcher, Result, Lists);
}

void SearchDocumentBytes(std::string_view Bytes, const TQueryMatcher& Matcher, TSearchFileResult& Result,
                         TDocumentSearchLists& Lists)
{
    // The lines the viewer would show, as views of Bytes: no line is copied
    // but the hit lines, into the result's one text block.
    TDocumentLineViews& Lines = Lists.Lines;
    Lines.LoadFromBytes(Bytes);
    NormaliseDocument(Lines);
    Result.Encoding = Lines.GetEncoding();
    std::vector<TLinesMatch>& Matches = Lists.Matches;
    Matcher.FindInLines(Lines.Text(), Lines.Lines(), Result.Encoding, Matches);
    size_t TextSize = 0;
    for (const TLinesMatch& Match : Matches)
        TextSize += Lines[Match.Line].size();
    Result.Hits.clear();
    Result.Hits.reserve(Matches.size());
    Result.HitText.clear();
    Result.HitText.reserve(TextSize);
    for (const TLinesMatch& Match : Matches) {
        const std::string_view Line = Lines[Match.Line];
        Result.Hits.push_back({Match.Line, Result.HitText.size(), Line.size(), Match.Match.Position, Match.Match.Length});
        Result.HitText += Line;
    }
}

struct TRFCTextSearch::TRun {
    TRun(std::string Dir, std::vector<std::string> Names, TTextQuery Query, TBatchFunc Sink)
        : Directory(std::move(Dir)), FileNames(std::move(Names)), Matcher(std::move(Query)), OnBatch(std::move(Sink)),
          Done(FileNames.size(), 0)
    {
    }

    const std::string Directory;
    const std::vector<std::string> FileNames;
    const TQueryMatcher Matcher;
    const TBatchFunc OnBatch;
    std::atomic<size_t> Next{0};
    std::atomic<bool> Stopped{false};
    std::atomic<bool> Finished{false};

    // Guarded by Mutex: which files are done, the first not yet done, the
    // results of files done after it, the results not yet handed over, the
    // progress last handed over, whether a worker is handing over (only
    // one at a time, so the calls of OnBatch come in order), and the memory
    // of the results not yet handed over (also read without the lock).
    // Drained wakes workers that wait for results to be handed over.
    std::mutex Mutex;
    std::condition_variable Drained;
    std::atomic<size_t> Pending{0};
    std::vector<unsigned char> Done;
    size_t Frontier = 0;
    std::map<size_t, TSearchFileResult> Waiting;
    std::vector<TSearchFileResult> Batch;
    size_t Reported = 0;
    bool Delivering = false;
};

TRFCTextSearch::~TRFCTextSearch()
{
    Stop();
}

void TRFCTextSearch::Start(std::string Directory, std::vector<std::string> FileNames, TTextQuery Query,
                           TBatchFunc OnBatch, unsigned Threads)
{
    Stop();
    if (IsBlankQueryText(Query.Text) || FileNames.empty())
        return;
    FRun = std::make_shared<TRun>(std::move(Directory), std::move(FileNames), std::move(Query), std::move(OnBatch));
    if (Threads == 0)
        Threads = std::max(1u, std::thread::hardware_concurrency());
    Threads = static_cast<unsigned>(std::min<size_t>(Threads, FRun->FileNames.size()));
    FWorkers.reserve(Threads);
    for (unsigned I = 0; I < Threads; ++I)
        FWorkers.emplace_back([Run = FRun] { Work(*Run); });
}

void TRFCTextSearch::Wait()
{
    for (std::thread& Worker : FWorkers)
        Worker.join();
    FWorkers.clear();
}

void TRFCTextSearch::Stop()
{
    if (FRun) {
        {
            const std::lock_guard<std::mutex> Lock(FRun->Mutex);
            FRun->Stopped = true;
        }
        FRun->Drained.notify_all();
    }
    Wait();
    FRun.reset();
}

bool TRFCTextSearch::IsRunning() const
{
    return FRun && !FRun->Stopped && !FRun->Finished;
}

void TRFCTextSearch::Work(TRun& Run)
{
    std::string Buffer;
    Buffer.reserve(CInitialBufferBytes);
    auto Lists = std::make_unique<TDocumentSearchLists>();
    const std::string Prefix = Run.Directory.empty() ? std::string() : Run.Directory + "/";
    while (!Run.Stopped) {
        if (Run.Pending > CMaxPendingBytes) {
            std::unique_lock<std::mutex> Lock(Run.Mutex);
            Run.Drained.wait(Lock, [&] { return Run.Stopped || Run.Pending <= CMaxPendingBytes; });
            if (Run.Stopped)
                break;
        }
        const size_t Index = Run.Next++;
        if (Index >= Run.FileNames.size())
            break;
        TSearchFileResult Result;
        std::string_view Bytes;
        Result.Error = ReadInto(Prefix + Run.FileNames[Index], Buffer, Bytes);
        if (!Result.IsError() && Run.Matcher.MayContain(Bytes))
            SearchDocumentBytes(Bytes, Run.Matcher, Result, *Lists);
        if (Buffer.size() > CKeptBufferBytes) {
            std::string().swap(Buffer);
            Buffer.reserve(CInitialBufferBytes);
            Lists = std::make_unique<TDocumentSearchLists>();
        }
        if (Run.Stopped)
            break;
        const bool Found = Result.IsError() || !Result.Hits.empty();
        if (Found) {
            Result.Index = Index;
            Result.FileName = Run.FileNames[Index];
        }
        Deliver(Run, Index, Found ? &Result : nullptr);
    }
}

void TRFCTextSearch::Deliver(TRun& Run, size_t Index, TSearchFileResult* Result)
{
    std::unique_lock<std::mutex> Lock(Run.Mutex);
    Run.Done[Index] = 1;
    if (Result != nullptr) {
        Run.Pending += ResultBytes(*Result);
        Run.Waiting.emplace(Index, std::move(*Result));
    }
    const size_t Count = Run.FileNames.size();
    while (Run.Frontier < Count && Run.Done[Run.Frontier]) {
        const auto Found = Run.Waiting.find(Run.Frontier);
        if (Found != Run.Waiting.end()) {
            Run.Batch.push_back(std::move(Found->second));
            Run.Waiting.erase(Found);
        }
        ++Run.Frontier;
    }
    // One worker at a time hands over, outside the lock, so the others go on
    // searching meanwhile; what they finish in the meantime it hands over next.
    if (Run.Delivering)
        return;
    Run.Delivering = true;
    for (;;) {
        const bool AllDone = Run.Frontier == Count;
        if (Run.Stopped || Run.Frontier == Run.Reported ||
            (Run.Batch.empty() && !AllDone && Run.Frontier - Run.Reported < CProgressStep))
            break;
        Run.Reported = Run.Frontier;
        std::vector<TSearchFileResult> Batch;
        Batch.swap(Run.Batch);
        const size_t Reported = Run.Reported;
        size_t BatchBytes = 0;
        for (const TSearchFileResult& Done : Batch)
            BatchBytes += ResultBytes(Done);
        Lock.unlock();
        Run.OnBatch(std::move(Batch), Reported);
        Batch.clear();
        Lock.lock();
        Run.Pending -= BatchBytes;
        Run.Drained.notify_all();
        if (AllDone)
            Run.Finished = true;
    }
    Run.Delivering = false;
}

void SearchRFCFiles(const std::string& Directory, std::vector<std::string> FileNames, const TTextQuery& Query,
                    const TRFCTextSearch::TBatchFunc& Sink, unsigned Threads)
{
    TRFCTextSearch Search;
    Search.Start(Directory, std::move(FileNames), Query, Sink, Threads);
    Search.Wait();
}
