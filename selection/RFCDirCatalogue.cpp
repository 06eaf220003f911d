// The catalogue's container: file names and head lines kept in one text.
#include "selection/RFCDirCatalogue.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>
#include <new>
#include <string>
#include <system_error>
#include <sys/mman.h>
#include <utility>

#include "platform/CodePage.h"
#include "platform/Parallel.h"
#include "platform/TextFiles.h"
#include "selection/RFCDirWordIndex.h"

namespace {

// The large-page size the blocks are aligned to and rounded up to.
constexpr size_t CLargePage = size_t(2) << 20;

// Allocating and freeing both round with this, so the length unmapped is the length mapped: 5 MiB
// gives 6 MiB, and 6 MiB stays 6 MiB. Near the top of size_t the sum wraps to a small result,
// which the caller has to check for.
size_t RoundedBlockBytes(size_t Bytes)
{
    return (Bytes + CLargePage - 1) / CLargePage * CLargePage;
}

// The watches that exist, in the order they were made. Never destroyed: the
// program's catalogue may end after the other statics, at the program's end.
std::mutex& WatchesMutex()
{
    static std::mutex* const Mutex = new std::mutex;
    return *Mutex;
}

std::vector<TRFCDirCatalogueWatch*>& Watches()
{
    static std::vector<TRFCDirCatalogueWatch*>* const List = new std::vector<TRFCDirCatalogueWatch*>;
    return *List;
}

} // namespace

TRFCDirCatalogueWatch::TRFCDirCatalogueWatch(std::function<void(const TRFCDirCatalogue&)> Changing)
    : FChanging(std::move(Changing))
{
    const std::lock_guard<std::mutex> Lock(WatchesMutex());
    Watches().push_back(this);
}

TRFCDirCatalogueWatch::~TRFCDirCatalogueWatch()
{
    const std::lock_guard<std::mutex> Lock(WatchesMutex());
    std::erase(Watches(), this);
}

void TRFCDirCatalogue::BeforeChange() noexcept
{
    FWordIndex.reset();
    if (FVersion.load(std::memory_order_relaxed) == 0)
        return;
    std::vector<TRFCDirCatalogueWatch*> Told;
    {
        const std::lock_guard<std::mutex> Lock(WatchesMutex());
        Told = Watches();
    }
    for (TRFCDirCatalogueWatch* Watch : Told)
        Watch->FChanging(*this);
    FVersion.store(0, std::memory_order_relaxed);
}

TRFCDirCatalogue::TRFCDirCatalogue() = default;

TRFCDirCatalogue::~TRFCDirCatalogue()
{
    Changing();
}

namespace {

// Below this much text a search through it is quicker than the blink of a
// keystroke, and no word index is built for it in the background.
constexpr size_t CWordIndexTextBytes = size_t(8) << 20;
constexpr size_t CWordIndexParts = 4;

} // namespace

void TRFCDirCatalogue::PrepareWordIndex() const
{
    if (FWordIndex || FText.size() < CWordIndexTextBytes)
        return;
    auto Work = std::make_unique<TWordIndexWork>();
    TWordIndexWork* const Building = Work.get();
    // More parts than this search the text sooner but take as long again
    // to join.
    const size_t Parts = std::min<size_t>(UsableProcessors(), CWordIndexParts);
    try {
        Building->Thread = std::thread([this, Building, Parts] {
            try {
                if (Building->Index.Build(FText, FLineStarts.data(), FEntryFirstLine.data(), GetCount(), Parts,
                                          Building->Cancel))
                    Building->Ready.store(true, std::memory_order_release);
                // The parts' postings were many small blocks.
                ReturnFreeMemory();
            } catch (...) {
                // Without the index, filters search the text.
            }
            Building->Finished.store(true, std::memory_order_release);
        });
    } catch (...) {
        return;
    }
    FWordIndex = std::move(Work);
}

void TRFCDirCatalogue::BuildWordIndex(size_t Parts) const
{
    auto Work = std::make_unique<TWordIndexWork>();
    if (Work->Index.Build(FText, FLineStarts.data(), FEntryFirstLine.data(), GetCount(), Parts, Work->Cancel))
        Work->Ready.store(true, std::memory_order_release);
    FWordIndex = std::move(Work);
}

bool TRFCDirCatalogue::HasWordIndex() const
{
    return FWordIndex && FWordIndex->Ready.load(std::memory_order_acquire);
}

bool TRFCDirCatalogue::IsBuildingWordIndex() const
{
    return FWordIndex && FWordIndex->Thread.joinable() && !FWordIndex->Ready.load(std::memory_order_acquire) &&
           !FWordIndex->Finished.load(std::memory_order_acquire);
}

size_t TRFCDirCatalogue::WordIndexBytes() const
{
    return HasWordIndex() ? FWordIndex->Index.MemoryBytes() : 0;
}

void* AllocateCatalogueBlock(size_t Bytes)
{
    if (Bytes < CLargeBlockBytes)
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
#if defined(MADV_HUGEPAGE) && defined(MADV_NOHUGEPAGE)
    // Only advice: without large pages the block is plain memory.
    ::madvise(Block, Size, Size < CPreparedRoomBytes ? MADV_HUGEPAGE : MADV_NOHUGEPAGE);
#endif
    return Block;
}

void FreeCatalogueBlock(void* Block, size_t Bytes) noexcept
{
    // Bytes must be the count given to AllocateCatalogueBlock, since it alone tells which way the
    // block was obtained.
    if (Bytes < CLargeBlockBytes)
        ::operator delete(Block);
    else
        ::munmap(Block, RoundedBlockBytes(Bytes));
}

namespace {

// The whole pages within [Begin, End).
bool PageRange(char*& Begin, char*& End)
{
    const uintptr_t Page = static_cast<uintptr_t>(::sysconf(_SC_PAGESIZE));
    if (Page == 0 || static_cast<long>(Page) < 0)
        return false;
    const uintptr_t B = (reinterpret_cast<uintptr_t>(Begin) + Page - 1) / Page * Page;
    const uintptr_t E = reinterpret_cast<uintptr_t>(End) / Page * Page;
    if (B >= E)
        return false;
    Begin = reinterpret_cast<char*>(B);
    End = reinterpret_cast<char*>(E);
    return true;
}

// Asks that the mapped block at Begin of Bytes be kept in small pages.
void KeepInSmallPages(void* Begin, size_t Bytes)
{
#if defined(MADV_NOHUGEPAGE)
    if (Bytes >= CLargeBlockBytes)
        ::madvise(Begin, RoundedBlockBytes(Bytes), MADV_NOHUGEPAGE);
#else
    (void)Begin;
    (void)Bytes;
#endif
}

// How many bytes the thread of TRoomPages asks for at a time, between looks
// at whether to stop.
constexpr size_t CRoomStepBytes = size_t(2) << 20;

} // namespace

TRoomPages::TRoomPages(std::vector<std::pair<char*, char*>> Ranges)
{
#if defined(MADV_POPULATE_WRITE)
    if (UsableProcessors() < 2)
        return;
    std::vector<std::pair<char*, char*>> Pages;
    for (std::pair<char*, char*> Range : Ranges)
        if (PageRange(Range.first, Range.second))
            Pages.push_back(Range);
    if (Pages.empty())
        return;
    try {
        FThread = std::thread([this, Pages = std::move(Pages)] {
            // From each range's end back to its start, as the writes go
            // from its start on: the two meet wherever their speeds make
            // them. Pages the writes took already cost only a look. Only
            // asks: pages the system will not give now are taken by the
            // writes as usual.
            for (const auto& [Begin, End] : Pages)
                for (char* At = End; At > Begin && !FStop.load(std::memory_order_relaxed);) {
                    const size_t Bytes = std::min<size_t>(CRoomStepBytes, static_cast<size_t>(At - Begin));
                    At -= Bytes;
                    if (::madvise(At, Bytes, MADV_POPULATE_WRITE) != 0)
                        return;
                }
        });
    } catch (const std::system_error&) {
        // Without the thread the writes take the pages.
    }
#else
    (void)Ranges;
#endif
}

TRoomPages::~TRoomPages()
{
    FStop = true;
    if (FThread.joinable())
        FThread.join();
}

std::string_view TRFCDirCatalogue::GetHeadLine(size_t Index, size_t Line) const
{
    const size_t L = FEntryFirstLine[Index] + Line;
    return std::string_view(FText).substr(FLineStarts[L], FLineStarts[L + 1] - FLineStarts[L] - 1);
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

void TRFCDirCatalogue::PrepareEncodings() const
{
    if (FEncodings.size() < GetCount())
        FEncodings.resize(GetCount(), 0);
}

TTextEncoding TRFCDirCatalogue::GetHeadTextEncoding(size_t Index) const
{
    PrepareEncodings();
    unsigned char& Known = FEncodings[Index];
    if (Known == 0)
        Known = static_cast<unsigned char>(1 + static_cast<int>(DetectTextEncoding(GetHeadText(Index))));
    return static_cast<TTextEncoding>(Known - 1);
}

uint64_t TRFCDirCatalogue::GetVersion() const
{
    static std::atomic<uint64_t> Last{0};
    uint64_t Version = FVersion.load(std::memory_order_relaxed);
    if (Version != 0)
        return Version;
    const uint64_t Fresh = Last.fetch_add(1, std::memory_order_relaxed) + 1;
    // Another thread may have given one out meanwhile: the first stays.
    return FVersion.compare_exchange_strong(Version, Fresh, std::memory_order_relaxed) ? Fresh : Version;
}

void TRFCDirCatalogue::Reset(const std::string& Directory)
{
    Changing();
    FKey = Directory;
    FComplete = false;
    FFileNames.clear();
    FText.clear();
    FLineStarts.assign(1, 0);
    FEntryFirstLine.assign(1, 0);
    FEncodings.clear();
    FUnreadable.clear();
}

void TRFCDirCatalogue::Truncate(size_t Count)
{
    Changing();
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
    // The text may move.
    Changing();
    FText.reserve(TextBytes);
    // An RFC's head lines average well over 32 bytes; more lines than that
    // make the starts grow as usual.
    FLineStarts.reserve(TextBytes / 32 + 1);
}

void TRFCDirCatalogue::ReserveInSmallPages(size_t TextBytes)
{
    Reserve(TextBytes);
    KeepInSmallPages(FText.data(), FText.capacity() + 1);
    KeepInSmallPages(FLineStarts.data(), FLineStarts.capacity() * sizeof(size_t));
}

std::unique_ptr<TRoomPages> TRFCDirCatalogue::ReserveAndPrepare(size_t TextBytes)
{
    Reserve(TextBytes);
    const size_t Room = FText.capacity() - FText.size();
    if (Room < CPreparedRoomBytes)
        return std::make_unique<TRoomPages>();
    KeepInSmallPages(FText.data(), FText.capacity() + 1);
    KeepInSmallPages(FLineStarts.data(), FLineStarts.capacity() * sizeof(size_t));
    // The text takes nearly all of the room a cache file's size gives it
    // (the file also holds each line's CR and each entry's name): its last
    // sixteenth is left to the writes, so that no page is taken for nothing.
    // Head lines average over 50 bytes, so the line starts of at most a
    // 64th of the room's bytes are prepared.
    char* const Text = FText.data() + FText.size();
    char* const Lines = reinterpret_cast<char*>(FLineStarts.data() + FLineStarts.size());
    const size_t LineBytes = std::min(Room / 64, FLineStarts.capacity() - FLineStarts.size()) * sizeof(size_t);
    return std::make_unique<TRoomPages>(
        std::vector<std::pair<char*, char*>>{{Lines, Lines + LineBytes}, {Text, Text + Room / 16 * 15}});
}

void TRFCDirCatalogue::AddEntry(std::string FileName)
{
    Changing();
    FFileNames.push_back(std::move(FileName));
    FEntryFirstLine.push_back(FEntryFirstLine.back());
}

void TRFCDirCatalogue::AddHeadLine(std::string_view Line)
{
    Changing();
    // A judgement made before this line no longer holds.
    if (FEncodings.size() >= GetCount())
        FEncodings.resize(GetCount() - 1);
    FText.append(Line);
    FText.push_back('\n');
    FLineStarts.push_back(FText.size());
    ++FEntryFirstLine.back();
}

bool TRFCDirCatalogue::AddCrLfHeadLines(std::string_view Text)
{
    if (Text.empty())
        return true;
    if (Text.size() < 2 || Text.substr(Text.size() - 2) != "\r\n")
        return false;
    Changing();
    const size_t TextSize = FText.size();
    const size_t LineCount = FLineStarts.size();
    const char* Start = Text.data();
    const char* const End = Text.data() + Text.size();
    while (Start < End) {
        const char* const Lf = static_cast<const char*>(std::memchr(Start, '\n', static_cast<size_t>(End - Start)));
        const size_t Bytes = static_cast<size_t>(Lf - Start);
        if (Bytes == 0 || Lf[-1] != '\r' || std::memchr(Start, '\r', Bytes - 1) != nullptr) {
            FText.resize(TextSize);
            FLineStarts.resize(LineCount);
            return false;
        }
        FText.append(Start, Bytes - 1);
        FText.push_back('\n');
        FLineStarts.push_back(FText.size());
        Start = Lf + 1;
    }
    // A judgement made before these lines no longer holds.
    if (FEncodings.size() >= GetCount())
        FEncodings.resize(GetCount() - 1);
    FEntryFirstLine.back() += FLineStarts.size() - LineCount;
    return true;
}

size_t TRFCDirCatalogue::LineOfOffset(size_t Offset) const
{
    return static_cast<size_t>(std::upper_bound(FLineStarts.begin(), FLineStarts.end(), Offset) - FLineStarts.begin()) - 1;
}

size_t TRFCDirCatalogue::EntryOfLine(size_t Line) const
{
    return static_cast<size_t>(std::upper_bound(FEntryFirstLine.begin(), FEntryFirstLine.end(), Line) - FEntryFirstLine.begin()) - 1;
}

void TRFCDirCatalogue::AddEntryFrom(const TRFCDirCatalogue& Other, size_t Index)
{
    Changing();
    AddEntry(Other.GetFileName(Index));
    const size_t First = Other.FEntryFirstLine[Index];
    const size_t End = Other.FEntryFirstLine[Index + 1];
    const size_t Base = FText.size() - Other.FLineStarts[First];
    FText.append(Other.FText, Other.FLineStarts[First], Other.FLineStarts[End] - Other.FLineStarts[First]);
    for (size_t L = First + 1; L <= End; ++L)
        FLineStarts.push_back(Other.FLineStarts[L] + Base);
    FEntryFirstLine.back() += End - First;
}

void TRFCDirCatalogue::Append(TRFCDirCatalogue&& Other)
{
    Changing();
    Other.Changing();
    const size_t TextBase = FText.size();
    const size_t LineBase = FLineStarts.size() - 1;
    FFileNames.reserve(FFileNames.size() + Other.FFileNames.size());
    for (std::string& Name : Other.FFileNames)
        FFileNames.push_back(std::move(Name));
    FText.append(Other.FText);
    FLineStarts.reserve(FLineStarts.size() + Other.FLineStarts.size() - 1);
    for (size_t L = 1; L < Other.FLineStarts.size(); ++L)
        FLineStarts.push_back(Other.FLineStarts[L] + TextBase);
    FEntryFirstLine.reserve(FEntryFirstLine.size() + Other.FEntryFirstLine.size() - 1);
    for (size_t E = 1; E < Other.FEntryFirstLine.size(); ++E)
        FEntryFirstLine.push_back(Other.FEntryFirstLine[E] + LineBase);
    for (TUnreadable& Item : Other.FUnreadable)
        FUnreadable.push_back(std::move(Item));
    const std::string Key = Other.FKey;
    Other.Reset(Key);
}

void TRFCDirCatalogue::AppendAll(std::vector<TRFCDirCatalogue>& Others)
{
    Changing();
    size_t Names = FFileNames.size();
    size_t Text = FText.size();
    size_t Lines = FLineStarts.size();
    size_t Entries = FEntryFirstLine.size();
    for (const TRFCDirCatalogue& Other : Others) {
        Names += Other.FFileNames.size();
        Text += Other.FText.size();
        Lines += Other.FLineStarts.size() - 1;
        Entries += Other.FEntryFirstLine.size() - 1;
    }
    FFileNames.reserve(Names);
    FText.reserve(Text);
    FLineStarts.reserve(Lines);
    FEntryFirstLine.reserve(Entries);
    for (TRFCDirCatalogue& Other : Others)
        Append(std::move(Other));
}

void TRFCDirCatalogue::Swap(TRFCDirCatalogue& Other) noexcept
{
    Changing();
    Other.Changing();
    std::swap(FKey, Other.FKey);
    std::swap(FComplete, Other.FComplete);
    FFileNames.swap(Other.FFileNames);
    FText.swap(Other.FText);
    FLineStarts.swap(Other.FLineStarts);
    FEntryFirstLine.swap(Other.FEntryFirstLine);
    FEncodings.swap(Other.FEncodings);
    FUnreadable.swap(Other.FUnreadable);
}

void TRFCDirCatalogue::AddUnreadable(std::string FileName, std::string Reason)
{
    FUnreadable.push_back({std::move(FileName), std::move(Reason)});
}

std::string TRFCDirCatalogue::GetUnreadableReport() const
{
    if (FUnreadable.empty())
        return std::string();
    return std::to_string(FUnreadable.size()) + " files could not be read: " + FUnreadable.front().FileName + " (" +
           FUnreadable.front().Reason + ")";
}
