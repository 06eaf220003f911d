#include "selection/RFCDirCatalogue.h"

#include <algorithm>
#include <array>
#include <cstdint>
#include <cstring>
#include <dirent.h>
#include <memory>
#include <new>
#include <sys/mman.h>
#include <sys/stat.h>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "platform/CodePage.h"
#include "platform/Streams.h"
#include "platform/TextFiles.h"
#include "selection/ByteSearch.h"
#include "selection/RFCDirCache.h"
#include "selection/WordsFilter.h"

namespace {

// The code page's upper-case table, copied once so that mapping a byte is
// a table look-up.
const std::array<unsigned char, 256>& UpperTable()
{
    static const std::array<unsigned char, 256> Table = [] {
        std::array<unsigned char, 256> T{};
        for (unsigned C = 0; C < 256; ++C)
            T[C] = AnsiUpperChar(static_cast<unsigned char>(C));
        return T;
    }();
    return Table;
}

// The upper-case table as the folded byte search uses it.
const TByteFolding& UpperFolding()
{
    static const TByteFolding Folding(UpperTable());
    return Folding;
}

// FindWordStartFrom for a Text that is not upper-cased: the first
// occurrence of the upper-cased Word in the upper-cased Text at or after
// From that begins at a word start.
size_t FindUpperWordStartFrom(std::string_view Word, std::string_view Text, size_t From)
{
    const TByteFolding& Upper = UpperFolding();
    while (From < Text.size()) {
        const size_t Found = SearchFoldedBytes(Word, Text, From, Upper);
        if (Found == std::string_view::npos)
            return std::string_view::npos;
        if (Found == 0 || !IsAnsiAlphaNumeric(Upper[static_cast<unsigned char>(Text[Found - 1])]))
            return Found;
        From = Found + 1;
    }
    return std::string_view::npos;
}

// True when the table maps the ASCII range as plain ASCII does: a to z to A
// to Z, every other byte below 128 to itself.
bool UpperTableIsPlainAscii()
{
    static const bool Plain = [] {
        const auto& Upper = UpperTable();
        for (unsigned C = 0; C < 128; ++C)
            if (Upper[C] != (C >= 'a' && C <= 'z' ? C - 32 : C))
                return false;
        return true;
    }();
    return Plain;
}

// Upper-cases N bytes at Text by the table. Runs of sixteen ASCII bytes,
// which make up nearly all of an RFC's head lines, are mapped at once.
void UpperInPlace(char* Text, size_t N)
{
    const auto& Upper = UpperTable();
    size_t I = 0;
#if defined(__SSE2__)
    if (UpperTableIsPlainAscii()) {
        const __m128i Low = _mm_set1_epi8('a' - 1);
        const __m128i High = _mm_set1_epi8('z' + 1);
        const __m128i Case = _mm_set1_epi8(0x20);
        for (; I + 16 <= N; I += 16) {
            const __m128i Bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Text + I));
            if (_mm_movemask_epi8(Bytes) != 0) {
                for (size_t J = I; J < I + 16; ++J)
                    Text[J] = static_cast<char>(Upper[static_cast<unsigned char>(Text[J])]);
                continue;
            }
            // Signed comparison is right here: every byte is below 128.
            const __m128i Lower = _mm_and_si128(_mm_cmpgt_epi8(Bytes, Low), _mm_cmplt_epi8(Bytes, High));
            _mm_storeu_si128(reinterpret_cast<__m128i*>(Text + I), _mm_sub_epi8(Bytes, _mm_and_si128(Lower, Case)));
        }
    }
#endif
    for (; I < N; ++I)
        Text[I] = static_cast<char>(Upper[static_cast<unsigned char>(Text[I])]);
}

bool IsBlankByte(char C)
{
    return static_cast<unsigned char>(C) <= 32;
}

// The word of Words that occurs least often at word starts in a few slices
// spread over Text (the longer one of equally rare words): the best one to
// look for first.
const std::string& RarestWord(const std::vector<std::string>& Words, std::string_view Text)
{
    constexpr size_t CSlices = 16;
    constexpr size_t CSliceBytes = 4096;
    const std::string* Best = &Words.front();
    size_t BestCount = SIZE_MAX;
    for (const std::string& Word : Words) {
        size_t Count = 0;
        for (size_t I = 0; I < CSlices; ++I) {
            const std::string_view Slice = Text.substr(Text.size() / CSlices * I, CSliceBytes);
            for (size_t At = FindUpperWordStartFrom(Word, Slice, 0); At != std::string_view::npos;
                 At = FindUpperWordStartFrom(Word, Slice, At + 1))
                ++Count;
        }
        if (Count < BestCount || (Count == BestCount && Word.size() > Best->size())) {
            Best = &Word;
            BestCount = Count;
        }
    }
    return *Best;
}

// How many bytes of a file are read at a time; an RFC's head lines usually
// lie within the first block.
constexpr size_t CReadBlock = 8192;

// The large-page size the blocks are aligned to and rounded up to.
constexpr size_t CLargePage = size_t(2) << 20;

size_t RoundedBlockBytes(size_t Bytes)
{
    return (Bytes + CLargePage - 1) / CLargePage * CLargePage;
}

} // namespace

void* AllocateCatalogueBlock(size_t Bytes)
{
    if (Bytes < LargeBlockBytes)
        return ::operator new(Bytes);
    const size_t Size = RoundedBlockBytes(Bytes);
    if (Size < Bytes || Size + CLargePage < Size)
        throw std::bad_alloc();
    // Map one large page more and unmap around an aligned block of Size.
    void* const Mapped = ::mmap(nullptr, Size + CLargePage, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (Mapped == MAP_FAILED)
        throw std::bad_alloc();
    char* const Start = static_cast<char*>(Mapped);
    char* const Block = reinterpret_cast<char*>((reinterpret_cast<uintptr_t>(Start) + CLargePage - 1) & ~(CLargePage - 1));
    if (Block != Start)
        ::munmap(Start, static_cast<size_t>(Block - Start));
    const size_t Tail = static_cast<size_t>(Start + Size + CLargePage - (Block + Size));
    if (Tail != 0)
        ::munmap(Block + Size, Tail);
#if defined(MADV_HUGEPAGE)
    // Only advice: without large pages the block is plain memory.
    ::madvise(Block, Size, MADV_HUGEPAGE);
#endif
    return Block;
}

void FreeCatalogueBlock(void* Block, size_t Bytes) noexcept
{
    if (Bytes < LargeBlockBytes)
        ::operator delete(Block);
    else
        ::munmap(Block, RoundedBlockBytes(Bytes));
}

std::string_view TRFCDirCatalogue::GetHeadLine(size_t Index, size_t Line) const
{
    const size_t L = FEntryFirstLine[Index] + Line;
    return std::string_view(FText).substr(FLineStarts[L], FLineStarts[L + 1] - FLineStarts[L] - 1);
}

std::string TRFCDirCatalogue::GetUpperHeadLine(size_t Index, size_t Line) const
{
    std::string Upper(GetHeadLine(Index, Line));
    UpperInPlace(Upper.data(), Upper.size());
    return Upper;
}

std::string_view TRFCDirCatalogue::GetHeadText(size_t Index) const
{
    const size_t Start = FLineStarts[FEntryFirstLine[Index]];
    return std::string_view(FText).substr(Start, FLineStarts[FEntryFirstLine[Index + 1]] - Start);
}

std::vector<std::string> TRFCDirCatalogue::GetHeadLines(size_t Index) const
{
    std::vector<std::string> Lines;
    for (size_t I = 0; I < GetHeadLineCount(Index); ++I)
        Lines.emplace_back(GetHeadLine(Index, I));
    return Lines;
}

TTextEncoding TRFCDirCatalogue::GetHeadTextEncoding(size_t Index) const
{
    if (FEncodings.size() < GetCount())
        FEncodings.resize(GetCount(), 0);
    unsigned char& Known = FEncodings[Index];
    if (Known == 0)
        Known = static_cast<unsigned char>(1 + static_cast<int>(DetectTextEncoding(GetHeadText(Index))));
    return static_cast<TTextEncoding>(Known - 1);
}

void TRFCDirCatalogue::Reset(const std::string& Directory)
{
    FKey = Directory;
    FComplete = false;
    FFileNames.clear();
    FText.clear();
    FLineStarts.assign(1, 0);
    FEntryFirstLine.assign(1, 0);
    FEncodings.clear();
}

void TRFCDirCatalogue::Truncate(size_t Count)
{
    if (Count >= GetCount())
        return;
    FFileNames.resize(Count);
    FEntryFirstLine.resize(Count + 1);
    FLineStarts.resize(FEntryFirstLine.back() + 1);
    FText.resize(FLineStarts.back());
    if (FEncodings.size() > Count)
        FEncodings.resize(Count);
}

void TRFCDirCatalogue::Reserve(size_t TextBytes)
{
    FText.reserve(TextBytes);
    // An RFC's head lines average well over 32 bytes; more lines than that
    // make the starts grow as usual.
    FLineStarts.reserve(TextBytes / 32 + 1);
}

void TRFCDirCatalogue::AddEntry(std::string FileName)
{
    FFileNames.push_back(std::move(FileName));
    FEntryFirstLine.push_back(FEntryFirstLine.back());
}

void TRFCDirCatalogue::AddHeadLine(std::string_view Line)
{
    // A judgement made before this line no longer holds.
    if (FEncodings.size() >= GetCount())
        FEncodings.resize(GetCount() - 1);
    FText.append(Line);
    FText.push_back('\n');
    FLineStarts.push_back(FText.size());
    ++FEntryFirstLine.back();
}

size_t TRFCDirCatalogue::LineOfOffset(size_t Offset) const
{
    return static_cast<size_t>(std::upper_bound(FLineStarts.begin(), FLineStarts.end(), Offset) - FLineStarts.begin()) - 1;
}

size_t TRFCDirCatalogue::EntryOfLine(size_t Line) const
{
    return static_cast<size_t>(std::upper_bound(FEntryFirstLine.begin(), FEntryFirstLine.end(), Line) - FEntryFirstLine.begin()) - 1;
}

std::vector<TRFCDirCatalogue::TMatch> TRFCDirCatalogue::FindAccepted(const TWordsFilter& Filter) const
{
    std::vector<TMatch> Matches;
    const std::vector<std::string>& Words = Filter.Words();
    if (Words.empty()) {
        for (size_t E = 0; E < GetCount(); ++E)
            if (GetHeadLineCount(E) != 0)
                Matches.push_back({E, 0});
        return Matches;
    }
    // An accepted line holds every word at a word start, so it holds any
    // one of them, the anchor: search the whole text for the anchor and test
    // only the lines of an entry from its first occurrence on, and only when
    // the entry holds the other words as well. The text is searched through
    // the upper-case table, and only lines tested are upper-cased. Lines are
    // separated by LF, which is no letter or digit, so a line start is a
    // word start here as it is in the line alone.
    const std::string_view Text(FText);
    const std::string& Anchor = RarestWord(Words, Text);
    std::string Upper;
    size_t From = 0;
    while (true) {
        const size_t Found = FindUpperWordStartFrom(Anchor, Text, From);
        if (Found == std::string_view::npos)
            break;
        const size_t FirstLine = LineOfOffset(Found);
        const size_t Entry = EntryOfLine(FirstLine);
        const size_t EndLine = FEntryFirstLine[Entry + 1];
        From = FLineStarts[EndLine];
        const std::string_view Rest = Text.substr(FLineStarts[FirstLine], From - FLineStarts[FirstLine]);
        if (!std::all_of(Words.begin(), Words.end(), [&](const std::string& Word) {
                return FindUpperWordStartFrom(Word, Rest, 0) != std::string_view::npos;
            }))
            continue;
        for (size_t L = FirstLine; L < EndLine; ++L) {
            Upper.assign(Text.substr(FLineStarts[L], FLineStarts[L + 1] - FLineStarts[L] - 1));
            UpperInPlace(Upper.data(), Upper.size());
            if (Filter.AcceptsUpper(Upper)) {
                Matches.push_back({Entry, L - FEntryFirstLine[Entry]});
                break;
            }
        }
    }
    return Matches;
}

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
