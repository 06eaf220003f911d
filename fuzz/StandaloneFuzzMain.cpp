// A main() for fuzz targets built without libFuzzer: feeds each file named on
// the command line, or each file of a named directory, to
// LLVMFuzzerTestOneInput once. Replays a corpus as a regression test.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* Data, size_t Size);

namespace {

bool RunFile(const std::filesystem::path& Path)
{
    std::ifstream In(Path, std::ios::binary);
    if (!In) {
        std::fprintf(stderr, "cannot read %s\n", Path.string().c_str());
        return false;
    }
    const std::vector<char> Bytes{std::istreambuf_iterator<char>(In), std::istreambuf_iterator<char>()};
    // A copy of exactly Size bytes, so reads past the end are caught by the sanitizers.
    std::vector<uint8_t> Input(Bytes.begin(), Bytes.end());
    LLVMFuzzerTestOneInput(Input.empty() ? nullptr : Input.data(), Input.size());
    return true;
}

} // namespace

int main(int ArgCount, char** Args)
{
    if (ArgCount < 2) {
        std::fprintf(stderr, "usage: %s FILE|DIRECTORY...\n", Args[0]);
        return 2;
    }
    size_t Count = 0;
    bool Ok = true;
    for (int I = 1; I < ArgCount; ++I) {
        const std::filesystem::path Path(Args[I]);
        std::error_code Error;
        if (std::filesystem::is_directory(Path, Error)) {
            std::vector<std::filesystem::path> Files;
            for (const auto& Entry : std::filesystem::directory_iterator(Path))
                if (Entry.is_regular_file())
                    Files.push_back(Entry.path());
            std::sort(Files.begin(), Files.end());
            for (const auto& File : Files) {
                Ok = RunFile(File) && Ok;
                ++Count;
            }
        } else {
            Ok = RunFile(Path) && Ok;
            ++Count;
        }
    }
    std::printf("%zu inputs run\n", Count);
    return Ok ? 0 : 1;
}
