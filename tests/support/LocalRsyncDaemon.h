// An rsync daemon on 127.0.0.1 for the sync tests: "rsync --daemon
// --no-detach" with a configuration of its own, one read-only module "rfcs"
// serving a folder, on a free port (tried again on another one when the
// port was taken meanwhile). Ended with the object.
#pragma once

#include <chrono>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <stdexcept>
#include <string>
#include <thread>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

// Runs a real rsync daemon as a child process for as long as the object lives. The constructor
// makes up to ten attempts, each with a newly chosen port, and FPid stays negative until one
// succeeds. An attempt counts as a success once the port accepts a connection, so a constructed
// object can be synced from at once. The destructor ends the child and waits for it.
extern char** environ;

class TLocalRsyncDaemon final {
public:
    // Serves Folder; Work is a folder for the daemon's configuration and log.
    TLocalRsyncDaemon(const std::string& Folder, const std::string& Work)
    {
        for (int Attempt = 0; Attempt < 10 && FPid < 0; ++Attempt)
            TryStart(Folder, Work);
        if (FPid < 0)
            throw std::runtime_error("the rsync daemon did not start");
    }
    ~TLocalRsyncDaemon() { Stop(); }
    TLocalRsyncDaemon(const TLocalRsyncDaemon&) = delete;
    TLocalRsyncDaemon& operator=(const TLocalRsyncDaemon&) = delete;

    int Port() const { return FPort; }
    // "rsync://127.0.0.1:PORT/rfcs"
    std::string Source() const { return "rsync://127.0.0.1:" + std::to_string(FPort) + "/rfcs"; }

private:
    // Binds to port 0, reads back the kernel's choice and gives the port up again, as rsync has to
    // bind it itself. Another process may take it in between, which is why the constructor tries
    // again.
    static int FreePort()
    {
        const int Socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in Address{};
        Address.sin_family = AF_INET;
        Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ::bind(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof Address);
        socklen_t Size = sizeof Address;
        ::getsockname(Socket, reinterpret_cast<sockaddr*>(&Address), &Size);
        ::close(Socket);
        return ntohs(Address.sin_port);
    }

    static bool Accepts(int Port)
    {
        const int Socket = ::socket(AF_INET, SOCK_STREAM, 0);
        sockaddr_in Address{};
        Address.sin_family = AF_INET;
        Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        Address.sin_port = htons(static_cast<uint16_t>(Port));
        const bool Connected = ::connect(Socket, reinterpret_cast<sockaddr*>(&Address), sizeof Address) == 0;
        ::close(Socket);
        return Connected;
    }

    void TryStart(const std::string& Folder, const std::string& Work)
    {
        const int Port = FreePort();
        const std::string Config = Work + "/rsyncd.conf";
        {
            // The block closes the stream, so the configuration is on disk before the daemon reads
            // it.
            std::ofstream Out(Config);
            Out << "use chroot = no\nnumeric ids = yes\n[rfcs]\n    path = " << Folder << "\n    read only = yes\n";
        }
        const std::string PortArgument = "--port=" + std::to_string(Port);
        const std::string ConfigArgument = "--config=" + Config;
        const std::string LogArgument = "--log-file=" + Work + "/rsyncd.log";
        // Without detaching, the daemon stays the direct child with the spawned id, which waitpid
        // and kill need. The array holds pointers into the named strings above, which outlive the
        // spawn.
        const char* Argv[] = {"rsync", "--daemon", "--no-detach", "--address=127.0.0.1", PortArgument.c_str(),
                              ConfigArgument.c_str(), LogArgument.c_str(), nullptr};
        pid_t Pid = -1;
        if (::posix_spawnp(&Pid, "rsync", nullptr, nullptr, const_cast<char* const*>(Argv), environ) != 0)
            return;
        const auto Until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
        while (std::chrono::steady_clock::now() < Until) {
            int Status = 0;
            // Looked at before each connection attempt, because whatever took the port would
            // accept a connection too.
            if (::waitpid(Pid, &Status, WNOHANG) == Pid)
                return; // it ended: the port was taken
            if (Accepts(Port)) {
                FPid = Pid;
                FPort = Port;
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        ::kill(Pid, SIGKILL);
        ::waitpid(Pid, nullptr, 0);
    }

    // Waits after the signal so that no zombie process is left; the reset id makes a second call
    // do nothing.
    void Stop()
    {
        if (FPid < 0)
            return;
        ::kill(FPid, SIGTERM);
        ::waitpid(FPid, nullptr, 0);
        FPid = -1;
    }

    pid_t FPid = -1;
    int FPort = 0;
};
