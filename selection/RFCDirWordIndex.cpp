#include "selection/RFCDirWordIndex.h"

#include <algorithm>
#include <array>
#include <exception>
#include <thread>

#include "platform/CodePage.h"

namespace {

struct TByteClasses {
    std::array<unsigned char, 256> Upper{};
    // Whether the upper-cased byte is a letter or digit.
    std::array<bool, 256> Word{};
};

const TByteClasses& Classes()
{
    static const TByteClasses Table = [] {
        TByteClasses T;
        for (unsigned C = 0; C < 256; ++C) {
            T.Upper[C] = AnsiUpperChar(static_cast<unsigned char>(C));
            T.Word[C] = IsAnsiAlphaNumeric(T.Upper[C]);
        }
        return T;
    }();
    return Table;
}

void AppendNumber(std::vector<uint8_t>& Bytes, uint64_t Value)
{
    while (Value >= 0x80) {
        Bytes.push_back(static_cast<uint8_t>(Value | 0x80));
        Value >>= 7;
    }
    Bytes.push_back(static_cast<uint8_t>(Value));
}

size_t NumberSize(uint64_t Value)
{
    size_t Size = 1;
    while (Value >= 0x80) {
        Value >>= 7;
        ++Size;
    }
    return Size;
}

uint8_t* WriteNumber(uint8_t* At, uint64_t Value)
{
    while (Value >= 0x80) {
        *At++ = static_cast<uint8_t>(Value | 0x80);
        Value >>= 7;
    }
    *At++ = static_cast<uint8_t>(Value);
    return At;
}

// The keys of one part of the entries with their postings.
class TPartIndex {
public:
    struct TBucket {
        uint32_t Key;
        uint32_t FirstEntry;
        uint32_t FirstLine;
        uint32_t LastEntry;
        // The postings after the first, each relative to the one before.
        std::vector<uint8_t> Bytes;
    };

    explicit TPartIndex(unsigned LineBits) : FLineBits(LineBits), FSlots(size_t(1) << CFirstBits), FBits(CFirstBits) {}

    void Add(uint32_t Key, uint32_t Entry, uint32_t Line)
    {
        // The slot holds the key and its last entry, so that a word seen in
        // the entry before touches nothing else.
        const size_t Mask = FSlots.size() - 1;
        size_t At = Hash(Key);
        while (FSlots[At].Bucket != 0) {
            TSlot& Slot = FSlots[At];
            if (Slot.Key == Key) {
                if (Slot.LastEntry != Entry) {
                    TBucket& Bucket = FBuckets[Slot.Bucket - 1];
                    AppendNumber(Bucket.Bytes, static_cast<uint64_t>(Entry - Slot.LastEntry - 1) << FLineBits | Line);
                    Slot.LastEntry = Entry;
                }
                return;
            }
            At = (At + 1) & Mask;
        }
        FBuckets.push_back({Key, Entry, Line, Entry, {}});
        FSlots[At] = {Key, Entry, static_cast<uint32_t>(FBuckets.size())};
        if (FBuckets.size() * 2 > FSlots.size())
            Grow();
    }

    // Asks for the memory Add(Key, ...) will look at first.
    void Prefetch(uint32_t Key) const { __builtin_prefetch(&FSlots[Hash(Key)]); }

    // The buckets, each with its last entry.
    std::vector<TBucket>& Buckets()
    {
        for (const TSlot& Slot : FSlots)
            if (Slot.Bucket != 0)
                FBuckets[Slot.Bucket - 1].LastEntry = Slot.LastEntry;
        return FBuckets;
    }

private:
    struct TSlot {
        uint32_t Key = 0;
        uint32_t LastEntry = 0;
        // 1 + the bucket's index; 0 for an empty slot.
        uint32_t Bucket = 0;
    };

    static constexpr unsigned CFirstBits = 14;

    // The slot a key is looked for from: the high bits of a product, in
    // which every bit of the key counts.
    size_t Hash(uint32_t Key) const { return static_cast<size_t>((Key * UINT64_C(0x9E3779B97F4A7C15)) >> (64 - FBits)); }

    void Grow()
    {
        std::vector<TSlot> Old(FSlots.size() * 2);
        Old.swap(FSlots);
        ++FBits;
        const size_t Mask = FSlots.size() - 1;
        for (const TSlot& Slot : Old) {
            if (Slot.Bucket == 0)
                continue;
            size_t At = Hash(Slot.Key);
            while (FSlots[At].Bucket != 0)
                At = (At + 1) & Mask;
            FSlots[At] = Slot;
        }
    }

    unsigned FLineBits;
    std::vector<TSlot> FSlots;
    unsigned FBits;
    std::vector<TBucket> FBuckets;
};

// The key of the word at Bytes[0], by the tables of C.
inline uint32_t KeyOf(const TByteClasses& C, const unsigned char* Bytes)
{
    uint32_t Key = C.Upper[Bytes[0]];
    unsigned N = 1;
    while (N < 4 && C.Word[Bytes[N]]) {
        Key = Key << 8 | C.Upper[Bytes[N]];
        ++N;
    }
    return N == 4 ? Key : Key << (8 * (4 - N));
}

// Adds the words of entries FirstEntry to EndEntry - 1 to Part; false when
// Cancel was set on the way.
bool IndexEntries(std::string_view Text, const size_t* LineStarts, const size_t* EntryFirstLine, size_t FirstEntry,
                  size_t EndEntry, const std::atomic<bool>& Cancel, TPartIndex& Part)
{
    const TByteClasses& C = Classes();
    const auto* const Bytes = reinterpret_cast<const unsigned char*>(Text.data());
    // An entry's words are collected first and added with the table's
    // memory for a later one asked for meanwhile: most of the adding is
    // waiting for that memory otherwise.
    struct TWord {
        uint32_t Key;
        uint32_t Line;
    };
    std::vector<TWord> Words;
    constexpr size_t CAhead = 8;
    for (size_t E = FirstEntry; E < EndEntry; ++E) {
        if ((E & 63) == 0 && Cancel.load(std::memory_order_relaxed))
            return false;
        const size_t First = EntryFirstLine[E];
        Words.clear();
        for (size_t L = First; L < EntryFirstLine[E + 1]; ++L) {
            // A line starts at a word start; its LF ends the last word.
            const size_t End = LineStarts[L + 1] - 1;
            bool InWord = false;
            for (size_t P = LineStarts[L]; P < End; ++P) {
                const bool Word = C.Word[Bytes[P]];
                if (Word && !InWord)
                    Words.push_back({KeyOf(C, Bytes + P), static_cast<uint32_t>(L - First)});
                InWord = Word;
            }
        }
        for (size_t W = 0; W < std::min(CAhead, Words.size()); ++W)
            Part.Prefetch(Words[W].Key);
        for (size_t W = 0; W < Words.size(); ++W) {
            if (W + CAhead < Words.size())
                Part.Prefetch(Words[W + CAhead].Key);
            Part.Add(Words[W].Key, static_cast<uint32_t>(E), Words[W].Line);
        }
    }
    return true;
}

} // namespace

bool TRFCDirWordIndex::IsWordByte(unsigned char Byte)
{
    return Classes().Word[Byte];
}

uint32_t TRFCDirWordIndex::KeyAt(const char* Text)
{
    return KeyOf(Classes(), reinterpret_cast<const unsigned char*>(Text));
}

bool TRFCDirWordIndex::Build(std::string_view Text, const size_t* LineStarts, const size_t* EntryFirstLine,
                             size_t Entries, size_t Parts, const std::atomic<bool>& Cancel)
{
    *this = TRFCDirWordIndex();
    FEntries = Entries;
    size_t MostLines = 1;
    for (size_t E = 0; E < Entries; ++E)
        MostLines = std::max(MostLines, EntryFirstLine[E + 1] - EntryFirstLine[E]);
    while ((size_t(1) << FLineBits) < MostLines)
        ++FLineBits;

    // Parts of about the same text, at entry bounds.
    Parts = std::max<size_t>(1, std::min(Parts, Entries));
    std::vector<size_t> Starts(Parts + 1, Entries);
    Starts[0] = 0;
    const size_t TextBytes = LineStarts[EntryFirstLine[Entries]];
    size_t E = 0;
    for (size_t P = 1; P < Parts; ++P) {
        const size_t Offset = TextBytes / Parts * P;
        while (E < Entries && LineStarts[EntryFirstLine[E]] < Offset)
            ++E;
        Starts[P] = E;
    }
    std::vector<TPartIndex> PartIndexes(Parts, TPartIndex(FLineBits));
    std::vector<char> Done(Parts, 0);
    std::vector<std::exception_ptr> Errors(Parts);
    auto Work = [&](size_t P) {
        try {
            Done[P] = IndexEntries(Text, LineStarts, EntryFirstLine, Starts[P], Starts[P + 1], Cancel, PartIndexes[P]);
        } catch (...) {
            Errors[P] = std::current_exception();
        }
    };
    std::vector<std::thread> Threads;
    for (size_t P = 1; P < Parts; ++P) {
        try {
            Threads.emplace_back(Work, P);
        } catch (...) {
            // No thread to be had: the part runs here.
            Work(P);
        }
    }
    Work(0);
    for (std::thread& Thread : Threads)
        Thread.join();
    for (const std::exception_ptr& Error : Errors)
        if (Error)
            std::rethrow_exception(Error);
    if (std::find(Done.begin(), Done.end(), 0) != Done.end())
        return false;

    // The parts' buckets by key, then by part: each key's postings are its
    // parts' postings one after the other, the first of a part written
    // anew relative to the last one of the part before.
    struct TPiece {
        uint32_t Key;
        uint32_t Part;
        uint32_t Bucket;
    };
    std::vector<TPiece> Pieces;
    std::vector<std::vector<TPartIndex::TBucket>*> Buckets(Parts);
    for (size_t P = 0; P < Parts; ++P) {
        Buckets[P] = &PartIndexes[P].Buckets();
        for (size_t B = 0; B < Buckets[P]->size(); ++B)
            Pieces.push_back({(*Buckets[P])[B].Key, static_cast<uint32_t>(P), static_cast<uint32_t>(B)});
    }
    std::sort(Pieces.begin(), Pieces.end(),
              [](const TPiece& A, const TPiece& B) { return A.Key != B.Key ? A.Key < B.Key : A.Part < B.Part; });
    auto BucketOf = [&](const TPiece& Piece) -> TPartIndex::TBucket& {
        return (*Buckets[Piece.Part])[Piece.Bucket];
    };
    // The first posting of a piece: relative to Next, the entry after the
    // key's last one so far.
    auto FirstNumber = [&](const TPartIndex::TBucket& Bucket, uint32_t Next) {
        return static_cast<uint64_t>(Bucket.FirstEntry - Next) << FLineBits | Bucket.FirstLine;
    };
    size_t Total = 0;
    uint32_t Next = 0;
    for (size_t I = 0; I < Pieces.size(); ++I) {
        if ((I & 4095) == 0 && Cancel.load(std::memory_order_relaxed)) {
            *this = TRFCDirWordIndex();
            return false;
        }
        const TPartIndex::TBucket& Bucket = BucketOf(Pieces[I]);
        if (I == 0 || Pieces[I].Key != Pieces[I - 1].Key) {
            FKeys.push_back(Pieces[I].Key);
            Next = 0;
        }
        Total += NumberSize(FirstNumber(Bucket, Next)) + Bucket.Bytes.size();
        Next = Bucket.LastEntry + 1;
    }
    FPostings.resize(Total);
    FStarts.reserve(FKeys.size() + 1);
    uint8_t* At = FPostings.data();
    for (size_t I = 0; I < Pieces.size(); ++I) {
        TPartIndex::TBucket& Bucket = BucketOf(Pieces[I]);
        if (I == 0 || Pieces[I].Key != Pieces[I - 1].Key) {
            FStarts.push_back(static_cast<size_t>(At - FPostings.data()));
            Next = 0;
        }
        At = WriteNumber(At, FirstNumber(Bucket, Next));
        At = std::copy(Bucket.Bytes.begin(), Bucket.Bytes.end(), At);
        Next = Bucket.LastEntry + 1;
        std::vector<uint8_t>().swap(Bucket.Bytes);
    }
    FStarts.push_back(static_cast<size_t>(At - FPostings.data()));
    return true;
}

size_t TRFCDirWordIndex::PostingBytes(uint32_t Low, uint32_t High) const
{
    const size_t First = static_cast<size_t>(std::lower_bound(FKeys.begin(), FKeys.end(), Low) - FKeys.begin());
    const size_t End = static_cast<size_t>(std::upper_bound(FKeys.begin(), FKeys.end(), High) - FKeys.begin());
    return First < End ? FStarts[End] - FStarts[First] : 0;
}

void TRFCDirWordIndex::FindKeys(uint32_t Low, uint32_t High, std::vector<TEntryLine>& Found) const
{
    const size_t First = static_cast<size_t>(std::lower_bound(FKeys.begin(), FKeys.end(), Low) - FKeys.begin());
    const size_t End = static_cast<size_t>(std::upper_bound(FKeys.begin(), FKeys.end(), High) - FKeys.begin());
    if (First >= End)
        return;
    const uint64_t LineMask = (uint64_t(1) << FLineBits) - 1;
    auto ForEach = [&](size_t K, auto&& Visit) {
        const uint8_t* P = FPostings.data() + FStarts[K];
        const uint8_t* const Stop = FPostings.data() + FStarts[K + 1];
        uint64_t Next = 0;
        while (P < Stop) {
            uint64_t Value = 0;
            unsigned Shift = 0;
            uint8_t Byte;
            do {
                Byte = *P++;
                Value |= static_cast<uint64_t>(Byte & 0x7F) << Shift;
                Shift += 7;
            } while ((Byte & 0x80) != 0);
            const uint64_t Entry = Next + (Value >> FLineBits);
            Visit(static_cast<uint32_t>(Entry), static_cast<uint32_t>(Value & LineMask));
            Next = Entry + 1;
        }
    };
    if (End - First == 1) {
        ForEach(First, [&](uint32_t Entry, uint32_t Line) { Found.push_back({Entry, Line}); });
        return;
    }
    // Several keys: per entry the least line of them.
    constexpr uint32_t CNone = UINT32_MAX;
    std::vector<uint32_t> Least(FEntries, CNone);
    for (size_t K = First; K < End; ++K)
        ForEach(K, [&](uint32_t Entry, uint32_t Line) { Least[Entry] = std::min(Least[Entry], Line); });
    for (size_t E = 0; E < FEntries; ++E)
        if (Least[E] != CNone)
            Found.push_back({static_cast<uint32_t>(E), Least[E]});
}

size_t TRFCDirWordIndex::MemoryBytes() const
{
    return FKeys.capacity() * sizeof(uint32_t) + FStarts.capacity() * sizeof(size_t) + FPostings.capacity();
}
