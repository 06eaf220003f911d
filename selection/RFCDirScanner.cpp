// The catalogue's scanner: the head lines of an RFC file, the listing of a
// directory, and the program's one catalogue built from them or from the
// title cache.
#include "selection/RFCDirCatalogue.h"

#include <cstring>
#include <dirent.h>
#include <memory>
#include <sys/stat.h>

#include "platform/Streams.h"
#include "selection/RFCDirCache.h"

namespace {

bool IsBlankByte(char C)
{
    return static_cast<unsigned char>(C) <= 32;
}

// How many bytes of a file are read at a time; an RFC's head lines usually
// lie within the first block.
constexpr size_t CReadBlock = 8192;

} // namespace

void ReadHeadLines(const std::string& FileName, TRFCDirCatalogue& Catalogue)
{
    TFileStream Stream(FileName, TFileMode::fmOpenRead);
    std::string Data;
    size_t Pos = 0;
    size_t Kept = 0;
    bool AtEnd = false;
    bool First = true;
    std::string Cleaned;
    // Keeps Line, cut at byte 26, trimmed and without CRs, if it is not
    // blank; returns false once byte 26 ended the text.
    auto Take = [&](const char* Begin, const char* End) {
        bool Ended = false;
        if (const void* Eof = std::memchr(Begin, 26, static_cast<size_t>(End - Begin))) {
            End = static_cast<const char*>(Eof);
            Ended = true;
        }
        while (Begin < End && IsBlankByte(*Begin))
            ++Begin;
        while (End > Begin && IsBlankByte(End[-1]))
            --End;
        if (Begin < End) {
            std::string_view Line(Begin, static_cast<size_t>(End - Begin));
            if (Line.find('\r') != std::string_view::npos) {
                Cleaned.clear();
                for (char C : Line)
                    if (C != '\r')
                        Cleaned.push_back(C);
                Line = Cleaned;
            }
            Catalogue.AddHeadLine(Line);
            ++Kept;
        }
        return !Ended;
    };
    while (Kept < MaxHeadLines) {
        const char* Begin = Data.data() + Pos;
        const char* End = Data.data() + Data.size();
        const void* Lf = std::memchr(Begin, '\n', static_cast<size_t>(End - Begin));
        if (Lf != nullptr) {
            Pos = static_cast<size_t>(static_cast<const char*>(Lf) - Data.data()) + 1;
            if (!Take(Begin, static_cast<const char*>(Lf)))
                return;
            continue;
        }
        if (AtEnd) {
            Take(Begin, End);
            return;
        }
        Data.erase(0, Pos);
        Pos = 0;
        const size_t Old = Data.size();
        Data.resize(Old + CReadBlock);
        const size_t Got = Stream.Read(Data.data() + Old, CReadBlock);
        Data.resize(Old + Got);
        AtEnd = Got == 0;
        if (First && Data.size() >= 3 && Data.compare(0, 3, "\xEF\xBB\xBF") == 0) {
            First = false;
            Pos = 3;
        } else if (Data.size() >= 3 || AtEnd) {
            First = false;
        }
    }
}

namespace {

bool EndsWithTxt(const char* Name)
{
    const size_t N = std::strlen(Name);
    return N >= 4 && std::memcmp(Name + N - 4, ".txt", 4) == 0;
}

// Lists Directory's *.txt files (directories left out) into Catalogue with
// their head lines. A directory that cannot be listed lists nothing.
void ScanDirectory(const std::string& Directory, TRFCDirCatalogue& Catalogue)
{
    DIR* const Dir = ::opendir(Directory.c_str());
    if (Dir == nullptr)
        return;
    const std::unique_ptr<DIR, int (*)(DIR*)> Guard(Dir, ::closedir);
    while (const dirent* Item = ::readdir(Dir)) {
        if (!EndsWithTxt(Item->d_name))
            continue;
        const std::string Path = Directory + "/" + Item->d_name;
        if (Item->d_type == DT_DIR)
            continue;
        if (Item->d_type != DT_REG) {
            struct stat St;
            if (::stat(Path.c_str(), &St) == 0 && S_ISDIR(St.st_mode))
                continue;
        }
        Catalogue.AddEntry(Item->d_name);
        ReadHeadLines(Path, Catalogue);
    }
}

std::unique_ptr<TRFCDirCatalogue>& TheCatalogue()
{
    static std::unique_ptr<TRFCDirCatalogue> Catalogue;
    return Catalogue;
}

bool FileExists(const std::string& Path)
{
    struct stat St;
    return ::stat(Path.c_str(), &St) == 0 && !S_ISDIR(St.st_mode);
}

} // namespace

const TRFCDirCatalogue& GetRFCDirCatalogue(const std::string& Directory)
{
    std::unique_ptr<TRFCDirCatalogue>& Catalogue = TheCatalogue();
    if (!Catalogue)
        Catalogue = std::make_unique<TRFCDirCatalogue>();
    if (Catalogue->IsComplete() && Catalogue->GetKey() == Directory)
        return *Catalogue;
    Catalogue->Reset(Directory);
    if (Directory.empty()) {
        Catalogue->SetComplete(true);
        return *Catalogue;
    }
    const std::string CachePath = Directory + "/" + RFCDirCacheFileName;
    try {
        if (FileExists(CachePath)) {
            ReadRFCDirCache(CachePath, *Catalogue);
            Catalogue->SetComplete(true);
            return *Catalogue;
        }
        ScanDirectory(Directory, *Catalogue);
    } catch (...) {
        Catalogue->Reset(Directory);
        throw;
    }
    // The entries are all there; failing to write the cache costs only the
    // next program run a scan, so the catalogue stays complete.
    Catalogue->SetComplete(true);
    WriteRFCDirCache(CachePath, *Catalogue);
    return *Catalogue;
}

void ResetRFCDirCatalogue()
{
    TheCatalogue().reset();
}
