/*
 * Starts a program with its output and error streams on pipes and follows it to its end. The
 * constructor spawns the child and keeps the read ends; Wait drains both streams, passes on the
 * chunks and then collects the exit status. Reap is the one place that calls waitpid, and FReaped
 * keeps later code from waiting again. If Wait is not reached or is left by an exception, the
 * destructor ends the child.
 */
#include "sync/ChildProcesses.h"

#include <cerrno>
#include <chrono>
#include <csignal>
#include <cstring>

#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include "sync/SyncErrors.h"

extern char** environ;

namespace {

// A pipe's two ends, closed when the guard goes unless taken.
struct TPipe {
    int Read = -1;
    int Write = -1;
    TPipe()
    {
        int Ends[2];
        if (::pipe2(Ends, O_CLOEXEC) != 0)
            throw ESyncError("Cannot make a pipe: " + SystemErrorText(errno));
        Read = Ends[0];
        Write = Ends[1];
    }
    ~TPipe()
    {
        if (Read >= 0)
            ::close(Read);
        if (Write >= 0)
            ::close(Write);
    }
    TPipe(const TPipe&) = delete;
    TPipe& operator=(const TPipe&) = delete;
    // Gives the handle to the caller; the -1 left behind keeps the destructor from closing it.
    int TakeRead()
    {
        const int Handle = Read;
        Read = -1;
        return Handle;
    }
};

// The spawn's file actions, destroyed with the guard.
struct TFileActions {
    posix_spawn_file_actions_t Actions;
    TFileActions() { posix_spawn_file_actions_init(&Actions); }
    ~TFileActions() { posix_spawn_file_actions_destroy(&Actions); }
    TFileActions(const TFileActions&) = delete;
    TFileActions& operator=(const TFileActions&) = delete;
};

} // namespace

TChildProcess::TChildProcess(const std::string& Program, const std::vector<std::string>& Arguments)
{
    TPipe Output;
    TPipe Error;
    TFileActions Actions;
    posix_spawn_file_actions_addopen(&Actions.Actions, 0, "/dev/null", O_RDONLY, 0);
    // The pipe ends are close-on-exec, but the copies made as 1 and 2 are not, so the child keeps
    // just those.
    posix_spawn_file_actions_adddup2(&Actions.Actions, Output.Write, 1);
    posix_spawn_file_actions_adddup2(&Actions.Actions, Error.Write, 2);

    std::vector<char*> Argv;
    // Two more than the arguments: the program's name in front and the closing null. The pointers
    // borrow the callers' strings, which outlive the spawn.
    Argv.reserve(Arguments.size() + 2);
    Argv.push_back(const_cast<char*>(Program.c_str()));
    for (const std::string& Argument : Arguments)
        Argv.push_back(const_cast<char*>(Argument.c_str()));
    Argv.push_back(nullptr);

    // The error comes back as the result, so errno is not consulted.
    const int Result = ::posix_spawnp(&FPid, Program.c_str(), &Actions.Actions, nullptr, Argv.data(), environ);
    if (Result != 0) {
        FPid = -1;
        if (Result == ENOENT)
            throw ESyncError("Program \"" + PathToAnsi(Program) + "\" was not found");
        throw ESyncError("Cannot start \"" + PathToAnsi(Program) + "\": " + SystemErrorText(Result));
    }
    // The guards still hold the write ends and close them on return. Were they left open here, the
    // reads in Wait would not see the end of the streams.
    FOutput = Output.TakeRead();
    FError = Error.TakeRead();
}

TChildProcess::~TChildProcess()
{
    if (FPid > 0 && !FReaped) {
        ::kill(FPid, SIGTERM);
        const auto Until = std::chrono::steady_clock::now() + std::chrono::milliseconds(CTerminateGraceMs);
        while (!FReaped && std::chrono::steady_clock::now() < Until) {
            // Checks about every 10 ms without blocking, so a child that ends early does not cost
            // the whole 5000 ms grace.
            Reap(WNOHANG);
            if (!FReaped)
                ::usleep(10000);
        }
        if (!FReaped) {
            ::kill(FPid, SIGKILL);
            Reap(0);
        }
    }
    if (FOutput >= 0)
        ::close(FOutput);
    if (FError >= 0)
        ::close(FError);
}

void TChildProcess::Reap(int Options)
{
    if (FReaped || FPid <= 0)
        return;
    int Status = 0;
    const pid_t Done = ::waitpid(FPid, &Status, Options);
    // ECHILD means there is no child left to wait for, so it counts as reaped, with a wait status
    // of 0.
    if (Done == FPid || (Done < 0 && errno == ECHILD)) {
        FReaped = true;
        FWaitStatus = Done == FPid ? Status : 0;
    }
}

TChildExit TChildProcess::Wait(const std::function<void(TChildStream Stream, std::string_view Chunk)>& OnChunk,
                               const std::atomic<bool>& Cancel)
{
    TChildExit Exit;
    bool Terminating = false;
    bool Killed = false;
    std::chrono::steady_clock::time_point KillAt;
    // A raised Cancel ends the child: SIGTERM first, SIGKILL after the grace.
    const auto EndWhenCancelled = [&] {
        // Runs on every pass, yet each signal is sent once. Cancelled is set with the request,
        // however the child then ends.
        if (!Terminating && Cancel.load()) {
            Terminating = true;
            Exit.Cancelled = true;
            ::kill(FPid, SIGTERM);
            KillAt = std::chrono::steady_clock::now() + std::chrono::milliseconds(CTerminateGraceMs);
        }
        if (Terminating && !Killed && std::chrono::steady_clock::now() >= KillAt) {
            ::kill(FPid, SIGKILL);
            Killed = true;
        }
    };
    char Buffer[16384];
    while (FOutput >= 0 || FError >= 0) {
        EndWhenCancelled();
        pollfd Handles[2];
        nfds_t Count = 0;
        // Open handles are packed to the front: with output closed and error on 7, Handles[0]
        // holds 7 and Count is 1.
        for (const int Handle : {FOutput, FError})
            if (Handle >= 0)
                Handles[Count++] = pollfd{Handle, POLLIN, 0};
        // A short wait, so that a raised Cancel is seen soon.
        const int Ready = ::poll(Handles, Count, 50);
        if (Ready < 0 && errno != EINTR)
            break;
        for (nfds_t I = 0; I < Count && Ready > 0; ++I) {
            if (Handles[I].revents == 0)
                continue;
            // A reference to the member itself, so that setting it to -1 below marks the stream
            // closed for the outer loop too.
            int& Handle = Handles[I].fd == FOutput ? FOutput : FError;
            const TChildStream Stream = &Handle == &FOutput ? TChildStream::csOutput : TChildStream::csError;
            // A hang-up also sets revents, and read then returns 0 once the pipe is empty. Buffer
            // is reused, so a chunk is valid only during OnChunk and may end in the middle of a
            // line.
            const ssize_t Read = ::read(Handle, Buffer, sizeof Buffer);
            if (Read > 0) {
                if (OnChunk)
                    OnChunk(Stream, std::string_view(Buffer, static_cast<size_t>(Read)));
            } else if (Read == 0 || (errno != EINTR && errno != EAGAIN)) {
                ::close(Handle);
                Handle = -1;
            }
        }
    }
    // The streams are closed; a child that keeps running without them is ended too.
    while (!FReaped) {
        // Polling rather than blocking lets a raised Cancel still be noticed; without one, this
        // lasts until the child exits by itself.
        Reap(WNOHANG);
        if (FReaped)
            break;
        EndWhenCancelled();
        ::usleep(10000);
    }
    // An exit with 3 gives Status 3 and Signal 0; an end by SIGKILL leaves Status at -1 and sets
    // Signal to 9.
    if (WIFEXITED(FWaitStatus))
        Exit.Status = WEXITSTATUS(FWaitStatus);
    else if (WIFSIGNALED(FWaitStatus))
        Exit.Signal = WTERMSIG(FWaitStatus);
    return Exit;
}
