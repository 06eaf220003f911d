// The real RFC file the document and viewer benchmarks open.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>

// The path of the largest .txt file of the RFC folder, found once; empty when
// the folder holds none.
inline const std::string& LargestRfcFile()
{
    static const std::string Name = [] {
        std::string Found;
        std::uintmax_t Largest = 0;
        for (const auto& Entry : std::filesystem::directory_iterator(LEXTANT_SAMPLE_RFCS)) {
            if (Entry.path().extension() != ".txt" || !Entry.is_regular_file())
                continue;
            if (Entry.file_size() > Largest) {
                Largest = Entry.file_size();
                Found = Entry.path().string();
            }
        }
        return Found;
    }();
    return Name;
}
