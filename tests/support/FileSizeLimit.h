// Limits the size of files this process writes, for a test: a write past
// the limit fails with EFBIG ("File too large"), as on a full disk.
#pragma once

#include <csignal>
#include <sys/resource.h>

// Sets the limit for the guard's lifetime: a write past it fails (even for
// root) instead of stopping the process.
class TFileSizeLimit final {
public:
    explicit TFileSizeLimit(rlim_t Bytes)
    {
        ::getrlimit(RLIMIT_FSIZE, &FSaved);
        FSavedHandler = std::signal(SIGXFSZ, SIG_IGN);
        rlimit Limit = FSaved;
        Limit.rlim_cur = Bytes;
        FActive = ::setrlimit(RLIMIT_FSIZE, &Limit) == 0;
    }
    TFileSizeLimit(const TFileSizeLimit&) = delete;
    TFileSizeLimit& operator=(const TFileSizeLimit&) = delete;
    ~TFileSizeLimit()
    {
        ::setrlimit(RLIMIT_FSIZE, &FSaved);
        std::signal(SIGXFSZ, FSavedHandler);
    }
    bool Active() const { return FActive; }

private:
    rlimit FSaved{};
    void (*FSavedHandler)(int) = nullptr;
    bool FActive = false;
};
