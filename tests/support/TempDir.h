// A fresh temporary directory for one test, removed with everything in it;
// the constructor throws when no directory can be made, so that no test runs
// on an empty path.
#pragma once

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <stdexcept>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

class TTempDir {
public:
    TTempDir()
    {
        std::string Pattern = (std::filesystem::temp_directory_path() / "lextant-test-XXXXXX").string();
        if (::mkdtemp(Pattern.data()) == nullptr)
            throw std::runtime_error("Cannot make a temporary directory " + Pattern + ": " + std::strerror(errno));
        FPath = Pattern;
    }
    ~TTempDir()
    {
        std::error_code Ignored;
        std::filesystem::remove_all(FPath, Ignored);
    }
    TTempDir(const TTempDir&) = delete;
    TTempDir& operator=(const TTempDir&) = delete;

    const std::string& Path() const { return FPath; }
    std::string operator/(std::string_view Name) const { return FPath + "/" + std::string(Name); }
    std::string File(std::string_view Name) const { return *this / Name; }

    // Writes a file of the given bytes below the directory.
    void Write(std::string_view Name, std::string_view Bytes) const
    {
        std::ofstream Out(*this / Name, std::ios::binary);
        Out.write(Bytes.data(), static_cast<std::streamsize>(Bytes.size()));
    }

private:
    std::string FPath;
};

// Points XDG_CACHE_HOME at a fresh temporary directory for a scope, so that
// title caches written to the user's cache directory land there.
class TUserCacheGuard {
public:
    TUserCacheGuard()
    {
        const char* Old = std::getenv("XDG_CACHE_HOME");
        FHadOld = Old != nullptr;
        if (FHadOld)
            FOld = Old;
        ::setenv("XDG_CACHE_HOME", FDir.Path().c_str(), 1);
    }
    ~TUserCacheGuard()
    {
        if (FHadOld)
            ::setenv("XDG_CACHE_HOME", FOld.c_str(), 1);
        else
            ::unsetenv("XDG_CACHE_HOME");
    }
    TUserCacheGuard(const TUserCacheGuard&) = delete;
    TUserCacheGuard& operator=(const TUserCacheGuard&) = delete;

    const TTempDir& Dir() const { return FDir; }
    // The program's folder in it.
    std::string ProgramDir() const { return FDir / "lextant"; }

private:
    TTempDir FDir;
    bool FHadOld = false;
    std::string FOld;
};
