// Helpers of the sync tests: a temporary folder, files read whole, the
// sample RFCs copied into a module folder.
#pragma once

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

class TSyncTempDir final {
public:
    TSyncTempDir()
    {
        std::string Pattern = (std::filesystem::temp_directory_path() / "lextant-sync-XXXXXX").string();
        if (::mkdtemp(Pattern.data()) == nullptr)
            throw std::runtime_error("mkdtemp failed");
        FPath = Pattern;
    }
    ~TSyncTempDir()
    {
        std::error_code Ignored;
        std::filesystem::remove_all(FPath, Ignored);
    }
    TSyncTempDir(const TSyncTempDir&) = delete;
    TSyncTempDir& operator=(const TSyncTempDir&) = delete;

    const std::string& Path() const { return FPath; }
    std::string operator/(std::string_view Name) const { return FPath + "/" + std::string(Name); }

private:
    std::string FPath;
};

inline void WriteFile(const std::string& Path, std::string_view Bytes)
{
    std::filesystem::create_directories(std::filesystem::path(Path).parent_path());
    std::ofstream Out(Path, std::ios::binary);
    Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    Out.close();
    // A fixture that did not get written (a full disk) must not pass for a finding of the test.
    if (!Out)
        throw std::runtime_error("cannot write " + Path);
}

inline std::string ReadFile(const std::string& Path)
{
    std::ifstream In(Path, std::ios::binary);
    std::ostringstream Text;
    Text << In.rdbuf();
    return Text.str();
}

// The names of the entries of Folder (hidden ones too), sorted.
inline std::vector<std::string> Names(const std::string& Folder)
{
    std::vector<std::string> Result;
    for (const auto& Entry : std::filesystem::directory_iterator(Folder))
        Result.push_back(Entry.path().filename().string());
    std::sort(Result.begin(), Result.end());
    return Result;
}

// Name to bytes of the regular files named rfcN.txt in Folder.
inline std::map<std::string, std::string> RfcFiles(const std::string& Folder)
{
    std::map<std::string, std::string> Result;
    for (const auto& Entry : std::filesystem::directory_iterator(Folder)) {
        const std::string Name = Entry.path().filename().string();
        if (Entry.is_regular_file() && Name.rfind("rfc", 0) == 0 && Name.size() > 7 && std::isdigit(static_cast<unsigned char>(Name[3])) && Name.substr(Name.size() - 4) == ".txt")
            Result[Name] = ReadFile(Entry.path().string());
    }
    return Result;
}

// A module folder: some sample RFCs, and what must not come over (a file
// of another name, a folder with an RFC inside).
inline void MakeModuleFolder(const std::string& Folder)
{
    for (const char* Name : {"rfc1.txt", "rfc791.txt", "rfc2119.txt", "rfc9110.txt", "rfc9112.txt", "rfc8259.txt"})
        std::filesystem::copy_file(std::string(LEXTANT_SAMPLE_RFCS) + "/" + Name, Folder + "/" + Name);
    WriteFile(Folder + "/README.md", "the module's own notes\n");
    WriteFile(Folder + "/rfc-index.xml", "<index/>\n");
    WriteFile(Folder + "/old/rfc5.txt", "an RFC in a subfolder\n");
}
