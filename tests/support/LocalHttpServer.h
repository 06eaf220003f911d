// A small HTTP/1.1 server on 127.0.0.1 for the download tests, run in a
// thread of its own: each path answers with a status, headers and a body, or
// late (a slow answer), or cut off after some bytes (a truncated file). An
// answer with an ETag or Last-Modified answers 304 to a request that has it.
// Every request's path and headers are kept.
#pragma once

#include <atomic>
#include <chrono>
#include <cstring>
#include <map>
#include <mutex>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

// Answers HTTP requests from a table of paths that a test fills with Set. A listening thread
// accepts each connection and hands it to a thread of its own, which reads the request, records
// it, copies the matching answer and sends it. The table and the recorded requests are shared with
// the test's thread under one mutex. An answer has to be set before the client asks for its path,
// or the client gets a 404. The destructor raises a stop flag and joins the listening thread
// before it closes the socket.
struct THttpAnswer {
    int Status = 200;
    std::string Body;
    // Extra header lines ("Location: ...").
    std::vector<std::string> Headers;
    // Sent and compared as written, so the quotes of an entity tag belong in the string. Empty
    // means no header.
    std::string ETag;
    // Compared as text, not as a time, and left out of the 304 decision when ETag is set too.
    std::string LastModified;
    // Milliseconds before anything is sent.
    int DelayMs = 0;
    // Sends only this many bytes of Body (with the full Content-Length), then closes.
    size_t CutAfter = std::string::npos;
};

struct THttpRequestSeen {
    std::string Path;
    // What was received after the request line, as one text with its line ends.
    std::string Headers;
};

class TLocalHttpServer final {
public:
    TLocalHttpServer()
    {
        // Close-on-exec keeps a program started by the test from inheriting the socket and holding
        // the port open.
        FListener = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in Address{};
        Address.sin_family = AF_INET;
        Address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        // Port 0 lets the kernel pick a free one, so tests can run side by side; getsockname below
        // reads the choice back.
        Address.sin_port = 0;
        if (FListener < 0 || ::bind(FListener, reinterpret_cast<sockaddr*>(&Address), sizeof Address) != 0 ||
            ::listen(FListener, 16) != 0)
            throw std::runtime_error("cannot listen on 127.0.0.1");
        socklen_t Size = sizeof Address;
        ::getsockname(FListener, reinterpret_cast<sockaddr*>(&Address), &Size);
        FPort = ntohs(Address.sin_port);
        // Started last, since Serve uses the listening socket at once.
        FThread = std::thread([this] { Serve(); });
    }
    ~TLocalHttpServer()
    {
        FStop = true;
        FThread.join();
        ::close(FListener);
    }
    TLocalHttpServer(const TLocalHttpServer&) = delete;
    TLocalHttpServer& operator=(const TLocalHttpServer&) = delete;

    int Port() const { return FPort; }
    // "http://127.0.0.1:PORT/"
    std::string Url() const { return "http://127.0.0.1:" + std::to_string(FPort) + "/"; }

    // Replaces an earlier answer for the same path. Path starts with a slash, as in the request
    // line.
    void Set(const std::string& Path, THttpAnswer Answer)
    {
        const std::lock_guard Lock(FMutex);
        FAnswers[Path] = std::move(Answer);
    }
    std::vector<THttpRequestSeen> Requests() const
    {
        const std::lock_guard Lock(FMutex);
        return FRequests;
    }

private:
    void Serve()
    {
        while (!FStop) {
            pollfd Wait{FListener, POLLIN, 0};
            // The 20 ms limit brings the loop back to FStop; a blocking accept would leave the
            // destructor waiting for a client.
            if (::poll(&Wait, 1, 20) <= 0)
                continue;
            const int Client = ::accept4(FListener, nullptr, nullptr, SOCK_CLOEXEC);
            if (Client < 0)
                continue;
            // One connection at a time, each answered in its own thread so a slow answer holds no other.
            std::thread([this, Client] { Answer(Client); }).detach();
        }
        // Answers still running finish before the object goes.
        while (FBusy > 0)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }

    void Answer(int Client)
    {
        ++FBusy;
        std::string Request;
        char Buffer[4096];
        // The headers may arrive in several pieces, so the whole text is searched again after
        // each. After 2 seconds without data, what has come is handled as it is.
        while (Request.find("\r\n\r\n") == std::string::npos) {
            pollfd Wait{Client, POLLIN, 0};
            if (::poll(&Wait, 1, 2000) <= 0)
                break;
            const ssize_t Read = ::recv(Client, Buffer, sizeof Buffer, 0);
            if (Read <= 0)
                break;
            Request.append(Buffer, static_cast<size_t>(Read));
        }
        const size_t LineEnd = Request.find("\r\n");
        const std::string Line = Request.substr(0, LineEnd);
        const size_t First = Line.find(' ');
        const size_t Second = Line.find(' ', First + 1);
        // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so two characters from 4 on are taken:
        // "/a".
        const std::string Path = First == std::string::npos ? std::string() : Line.substr(First + 1, Second - First - 1);
        const std::string Headers = LineEnd == std::string::npos ? std::string() : Request.substr(LineEnd + 2);
        THttpAnswer Answer;
        bool Known = false;
        {
            // The answer is copied under the lock, so that the delay and the sending below hold up
            // neither Set nor other requests.
            const std::lock_guard Lock(FMutex);
            FRequests.push_back({Path, Headers});
            const auto It = FAnswers.find(Path);
            if (It != FAnswers.end()) {
                Answer = It->second;
                Known = true;
            }
        }
        if (!Known) {
            Answer.Status = 404;
            Answer.Body = "not here";
        }
        const auto Has = [&](const std::string& Header) {
            return Headers.find(Header) != std::string::npos;
        };
        // An ETag takes precedence, as HTTP has it: with one set, If-Modified-Since is not looked
        // at.
        if (Answer.Status == 200 && ((!Answer.ETag.empty() && Has("If-None-Match: " + Answer.ETag)) ||
                                     (!Answer.LastModified.empty() && Answer.ETag.empty() &&
                                      Has("If-Modified-Since: " + Answer.LastModified)))) {
            Answer.Status = 304;
            Answer.Body.clear();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(Answer.DelayMs));
        std::string Reply = "HTTP/1.1 " + std::to_string(Answer.Status) + " " + Reason(Answer.Status) + "\r\n";
        Reply += "Content-Length: " + std::to_string(Answer.Body.size()) + "\r\nConnection: close\r\n";
        if (!Answer.ETag.empty())
            Reply += "ETag: " + Answer.ETag + "\r\n";
        if (!Answer.LastModified.empty())
            Reply += "Last-Modified: " + Answer.LastModified + "\r\n";
        for (const std::string& Header : Answer.Headers)
            Reply += Header + "\r\n";
        Reply += "\r\n";
        // With a body of 10 bytes and CutAfter 4, the header above says 10 but 4 follow. The
        // default, npos, is never below the size.
        Reply += Answer.CutAfter < Answer.Body.size() ? Answer.Body.substr(0, Answer.CutAfter) : Answer.Body;
        size_t Done = 0;
        // send may take just a part, so Done counts on. MSG_NOSIGNAL turns a client that has gone
        // into an error instead of a SIGPIPE that would end the test program.
        while (Done < Reply.size() && !FStop) {
            const ssize_t Sent = ::send(Client, Reply.data() + Done, Reply.size() - Done, MSG_NOSIGNAL);
            if (Sent <= 0)
                break;
            Done += static_cast<size_t>(Sent);
        }
        ::shutdown(Client, SHUT_WR);
        ::close(Client);
        --FBusy;
    }

    static std::string Reason(int Status)
    {
        switch (Status) {
        case 200: return "OK";
        case 301: return "Moved Permanently";
        case 302: return "Found";
        case 304: return "Not Modified";
        case 404: return "Not Found";
        case 500: return "Internal Server Error";
        default: return "Status";
        }
    }

    int FListener = -1;
    int FPort = 0;
    std::atomic<bool> FStop{false};
    std::atomic<int> FBusy{0};
    std::thread FThread;
    mutable std::mutex FMutex;
    std::map<std::string, THttpAnswer> FAnswers;
    std::vector<THttpRequestSeen> FRequests;
};
