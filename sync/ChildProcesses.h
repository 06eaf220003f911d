// A child process started with an argument list (no shell), its standard
// output and standard error read through pipes, ended on request.
#pragma once

#include <atomic>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include <sys/types.h>

// Which of the child's streams a chunk of output came from.
enum class TChildStream { csOutput, csError };

// How a child ended.
struct TChildExit {
    // The exit status; -1 when a signal ended it.
    int Status = -1;
    // The signal that ended it; 0 when it exited.
    int Signal = 0;
    // True when it was ended because Cancel was raised.
    bool Cancelled = false;
};

class TChildProcess final {
public:
    // Starts Program (looked up on PATH when it names no folder) with
    // Arguments as its argv after the program's name; standard input is
    // /dev/null. Throws ESyncError "Program \"NAME\" was not found" when it
    // cannot be found (ENOENT), or the system's reason otherwise.
    TChildProcess(const std::string& Program, const std::vector<std::string>& Arguments);
    // A child still running is ended (SIGTERM, then SIGKILL) and reaped.
    ~TChildProcess();
    TChildProcess(const TChildProcess&) = delete;
    TChildProcess& operator=(const TChildProcess&) = delete;

    pid_t Pid() const { return FPid; }

    // Reads the child's output until both streams close and the child ends,
    // handing each chunk to OnChunk as it comes. When Cancel becomes true the
    // child is sent SIGTERM (then SIGKILL after CTerminateGraceMs) and its
    // output is still read to the end. Returns how it ended.
    TChildExit Wait(const std::function<void(TChildStream Stream, std::string_view Chunk)>& OnChunk,
                    const std::atomic<bool>& Cancel);

private:
    void Reap(int Options);

    pid_t FPid = -1;
    int FOutput = -1;
    int FError = -1;
    bool FReaped = false;
    int FWaitStatus = 0;
};

// How long a child asked to end with SIGTERM has before SIGKILL: rsync moves
// its partial file aside in that time.
inline constexpr int CTerminateGraceMs = 5000;
