// Runs a command line through the shell and collects what the program wrote
// to standard output and standard error, and its exit status. For tests of
// the command-line tools.
#pragma once

#include <atomic>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>
#include <sys/wait.h>
#include <unistd.h>

struct TRun {
    int Status = -1; // the exit status, or -1 when the program did not exit normally
    std::string Out;
    std::string Err;
};

// S in single quotes for the shell, with its own single quotes escaped.
inline std::string Quoted(const std::string& S)
{
    std::string Result = "'";
    for (const char C : S)
        Result += C == '\'' ? std::string("'\\''") : std::string(1, C);
    return Result + "'";
}

// Runs CommandLine (already quoted where needed) with standard error sent to
// a temporary file of its own.
inline TRun RunProgram(const std::string& CommandLine)
{
    static std::atomic<int> Counter{0};
    const std::filesystem::path ErrFile =
        std::filesystem::temp_directory_path() /
        ("lextant-run-" + std::to_string(::getpid()) + "-" + std::to_string(Counter++) + ".err");
    const std::string Command = CommandLine + " 2>" + Quoted(ErrFile.string());
    TRun Run;
    FILE* Pipe = ::popen(Command.c_str(), "r");
    if (!Pipe)
        return Run;
    char Buffer[65536];
    size_t N;
    while ((N = std::fread(Buffer, 1, sizeof Buffer, Pipe)) > 0)
        Run.Out.append(Buffer, N);
    const int Status = ::pclose(Pipe);
    Run.Status = WIFEXITED(Status) ? WEXITSTATUS(Status) : -1;
    std::ifstream Err(ErrFile, std::ios::binary);
    std::ostringstream ErrText;
    ErrText << Err.rdbuf();
    Run.Err = ErrText.str();
    Err.close();
    std::filesystem::remove(ErrFile);
    return Run;
}

// Runs Program with Arguments, each quoted for the shell.
inline TRun RunProgram(const std::string& Program, const std::vector<std::string>& Arguments)
{
    std::string Command = Quoted(Program);
    for (const std::string& Argument : Arguments)
        Command += " " + Quoted(Argument);
    return RunProgram(Command);
}
