#include "platform/Parallel.h"

#include <sched.h>
#if defined(__GLIBC__)
#include <malloc.h>
#endif

#include <atomic>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <system_error>
#include <thread>
#include <vector>

namespace {

// Threads kept for RunInParts: started when first needed and kept until the
// program ends, so that a call costs no thread start (nor the system's
// work of giving back a thread's stack when it ends).
class TWorkerPool final {
public:
    ~TWorkerPool()
    {
        {
            const std::lock_guard<std::mutex> Lock(FMutex);
            FStopping = true;
        }
        FWake.notify_all();
        for (std::thread& Thread : FThreads)
            Thread.join();
    }

    // Runs Parts parts of Work, the calling thread taking part too; one call
    // at a time (others wait).
    void Run(size_t Parts, const std::function<void(size_t)>& Work, std::vector<std::exception_ptr>& Errors)
    {
        const std::lock_guard<std::mutex> OneAtATime(FRunMutex);
        StartThreads(Parts - 1);
        const auto Job = std::make_shared<TJob>(Work, Errors, Parts);
        {
            const std::lock_guard<std::mutex> Lock(FMutex);
            FJob = Job;
        }
        FWake.notify_all();
        TakeParts(*Job);
        std::unique_lock<std::mutex> Lock(FMutex);
        FFinished.wait(Lock, [&] { return Job->Done == Job->Parts; });
        FJob.reset();
    }

private:
    // One call's work: a worker that comes late holds it until it has seen
    // that no part is left.
    struct TJob {
        TJob(const std::function<void(size_t)>& W, std::vector<std::exception_ptr>& E, size_t P)
            : Work(W), Errors(E), Parts(P)
        {
        }
        const std::function<void(size_t)>& Work;
        std::vector<std::exception_ptr>& Errors;
        const size_t Parts;
        std::atomic<size_t> Next{0};
        size_t Done = 0; // under FMutex
    };

    void StartThreads(size_t Wanted)
    {
        try {
            while (FThreads.size() < Wanted)
                FThreads.emplace_back([this] { Serve(); });
        } catch (const std::system_error&) {
            // Fewer threads: the calling thread takes the parts left.
        }
    }

    // Takes parts of Job until none is left.
    void TakeParts(TJob& Job)
    {
        for (;;) {
            const size_t Part = Job.Next.fetch_add(1);
            if (Part >= Job.Parts)
                return;
            try {
                Job.Work(Part);
            } catch (...) {
                Job.Errors[Part] = std::current_exception();
            }
            const std::lock_guard<std::mutex> Lock(FMutex);
            if (++Job.Done == Job.Parts)
                FFinished.notify_all();
        }
    }

    void Serve()
    {
        const TJob* Seen = nullptr;
        for (;;) {
            std::shared_ptr<TJob> Job;
            {
                std::unique_lock<std::mutex> Lock(FMutex);
                FWake.wait(Lock, [&] { return FStopping || (FJob != nullptr && FJob.get() != Seen); });
                if (FStopping)
                    return;
                Job = FJob;
                Seen = Job.get();
            }
            TakeParts(*Job);
        }
    }

    std::mutex FRunMutex;
    std::mutex FMutex;
    std::condition_variable FWake;
    std::condition_variable FFinished;
    std::vector<std::thread> FThreads;
    bool FStopping = false;
    std::shared_ptr<TJob> FJob;
};

TWorkerPool& Pool()
{
    static TWorkerPool ThePool;
    return ThePool;
}

} // namespace

unsigned UsableProcessors()
{
    cpu_set_t Set;
    CPU_ZERO(&Set);
    if (::sched_getaffinity(0, sizeof Set, &Set) == 0) {
        const int Count = CPU_COUNT(&Set);
        if (Count > 0)
            return static_cast<unsigned>(Count);
    }
    const unsigned Hardware = std::thread::hardware_concurrency();
    return Hardware == 0 ? 1 : Hardware;
}

void RunInParts(size_t Parts, const std::function<void(size_t Part)>& Work)
{
    if (Parts == 0)
        return;
    std::vector<std::exception_ptr> Errors(Parts);
    if (Parts == 1) {
        try {
            Work(0);
        } catch (...) {
            Errors[0] = std::current_exception();
        }
    } else {
        Pool().Run(Parts, Work, Errors);
    }
    for (const std::exception_ptr& Error : Errors)
        if (Error)
            std::rethrow_exception(Error);
}

void ReturnFreeMemory()
{
#if defined(__GLIBC__)
    ::malloc_trim(0);
#endif
}

void MapLargeBlocksApart()
{
#if defined(__GLIBC__)
    ::mallopt(M_MMAP_THRESHOLD, 128 * 1024);
#endif
}
