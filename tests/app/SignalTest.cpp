// The real program ended by a signal (kill, a logout, Ctrl+C): it closes its
// window as Exit does, so its configuration is written, and exits normally.
// The program runs in a child process on the offscreen platform with its
// configuration directory in a temporary folder.
#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <spawn.h>
#include <sstream>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace {

namespace fs = std::filesystem;

std::string ReadFile(const fs::path& Path)
{
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream Out;
    Out << In.rdbuf();
    return Out.str();
}

// True once the process has a handler for Signal (its SigCgt mask in /proc).
bool CatchesSignal(pid_t Pid, int Signal)
{
    std::ifstream Status("/proc/" + std::to_string(Pid) + "/status");
    std::string Line;
    while (std::getline(Status, Line))
        if (Line.starts_with("SigCgt:")) {
            const unsigned long long Mask = std::stoull(Line.substr(7), nullptr, 16);
            return (Mask >> (Signal - 1)) & 1;
        }
    return false;
}

// Waits for the child to end, at most Limit; its wait status, or -1 (then it is killed).
int WaitFor(pid_t Pid, std::chrono::seconds Limit)
{
    const auto End = std::chrono::steady_clock::now() + Limit;
    int Status = 0;
    while (std::chrono::steady_clock::now() < End) {
        if (::waitpid(Pid, &Status, WNOHANG) == Pid)
            return Status;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ::kill(Pid, SIGKILL);
    ::waitpid(Pid, &Status, 0);
    return -1;
}

class TTempFolder {
public:
    TTempFolder()
    {
        std::string Pattern = (fs::temp_directory_path() / "lextant-signal-XXXXXX").string();
        FPath = ::mkdtemp(Pattern.data());
    }
    ~TTempFolder() { fs::remove_all(FPath); }
    const fs::path& Path() const { return FPath; }

private:
    fs::path FPath;
};

TEST(Signals, EachClosesTheWindowAndTheConfigurationIsWritten)
{
    const struct {
        const char* Name;
        int Signal;
    } Rows[] = {{"SIGTERM", SIGTERM}, {"SIGINT", SIGINT}, {"SIGHUP", SIGHUP}};
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        TTempFolder Folder;
        const fs::path Document = Folder.Path() / "rfc9999.txt";
        std::ofstream(Document) << "Test Document\n\n1.  Introduction\n\n   Text.\n";
        // The environment with the configuration and runtime folders in the temporary folder.
        std::vector<std::string> Environment;
        for (char** Entry = environ; *Entry != nullptr; ++Entry) {
            const std::string Text = *Entry;
            if (!Text.starts_with("XDG_CONFIG_HOME=") && !Text.starts_with("HOME=") &&
                !Text.starts_with("QT_QPA_PLATFORM=") && !Text.starts_with("XDG_RUNTIME_DIR="))
                Environment.push_back(Text);
        }
        fs::create_directory(Folder.Path() / "runtime");
        fs::permissions(Folder.Path() / "runtime", fs::perms::owner_all);
        Environment.push_back("XDG_CONFIG_HOME=" + (Folder.Path() / "config").string());
        Environment.push_back("HOME=" + Folder.Path().string());
        Environment.push_back("XDG_RUNTIME_DIR=" + (Folder.Path() / "runtime").string());
        Environment.push_back("QT_QPA_PLATFORM=offscreen");
        std::vector<char*> Envp;
        for (std::string& Text : Environment)
            Envp.push_back(Text.data());
        Envp.push_back(nullptr);
        std::string Program = LEXTANT_PROGRAM;
        std::string File = Document.string();
        char* Argv[] = {Program.data(), File.data(), nullptr};

        pid_t Pid = 0;
        ASSERT_EQ(::posix_spawn(&Pid, Program.c_str(), nullptr, nullptr, Argv, Envp.data()), 0);
        const auto Deadline = std::chrono::steady_clock::now() + std::chrono::seconds(30);
        while (!CatchesSignal(Pid, Row.Signal) && std::chrono::steady_clock::now() < Deadline)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        ASSERT_TRUE(CatchesSignal(Pid, Row.Signal));
        ASSERT_EQ(::kill(Pid, Row.Signal), 0);
        const int Status = WaitFor(Pid, std::chrono::seconds(30));
        ASSERT_TRUE(WIFEXITED(Status)) << "wait status " << Status;
        EXPECT_EQ(WEXITSTATUS(Status), 0);
        const std::string Config = ReadFile(Folder.Path() / "config" / "lextant.config");
        EXPECT_NE(Config.find("<placement "), std::string::npos) << Config;
        EXPECT_NE(Config.find("<recent file=\"" + File + "\""), std::string::npos) << Config;
    }
}

} // namespace
