// The benchmark directory of RFC files, generated in the build folder from
// the real RFC files under new names.
#pragma once

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "selection/RFCDirCatalogue.h"

namespace SelectionBench {

// How many files the generated directory holds: about the size of the
// whole published RFC series.
constexpr int CFileCount = 9000;

// The generated directory (made on first use; kept between runs).
inline const std::string& RFCDirectory()
{
    namespace fs = std::filesystem;
    static const std::string Dir = [] {
        const fs::path Path = fs::path(LEXTANT_BENCH_WORK_DIR) / "rfc9000";
        const fs::path Marker = Path / ".complete";
        if (!fs::exists(Marker)) {
            fs::remove_all(Path);
            fs::create_directories(Path);
            std::vector<fs::path> Sources;
            for (const auto& Item : fs::directory_iterator(LEXTANT_RFC_DIR))
                if (Item.path().extension() == ".txt")
                    Sources.push_back(Item.path());
            std::sort(Sources.begin(), Sources.end());
            for (int I = 0; I < CFileCount; ++I)
                fs::copy_file(Sources[static_cast<size_t>(I) % Sources.size()], Path / ("rfc" + std::to_string(10000 + I) + ".txt"));
            fs::create_directory(Marker);
        }
        return Path.string();
    }();
    return Dir;
}

// The title cache file of the generated directory.
inline std::string CachePath()
{
    return RFCDirectory() + "/" + RFCDirCacheFileName;
}

} // namespace SelectionBench
