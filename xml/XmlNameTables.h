// The name table: interns element and attribute names as dense integer ids.
#pragma once

#include <cstdint>
#include <cstring>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

#include "xml/XmlBase.h"

// The ids of one hash bucket, in the order they were added.
using TNameIndexArray = std::vector<int32_t>;

class TXmlNameTable final : public TXmlBase {
public:
    // A table with BucketCount buckets (at least 1) holding the five built-in
    // names with the ids 0 to 4.
    explicit TXmlNameTable(int32_t BucketCount);

    // The id of Name, interned if new; the empty name gives -1 and interns nothing.
    int32_t GetNameID(std::string_view Name)
    {
        const size_t Size = Name.size();
        const uint64_t Head = HeadOf(Name);
        const TQuickName& Quick = FQuick[QuickIndex(Head, Size)];
        if (Quick.Head == Head && Quick.Size == Size && Quick.ID >= 0 &&
            (Size <= 8 || SameName(FViews[static_cast<size_t>(Quick.ID)], Name)))
            return Quick.ID;
        return FindOrAddName(Name);
    }
    // The same for a name of 1 to 15 characters that has at least 16
    // readable bytes from its start on (a name inside a parser's window):
    // the first eight are read as one word.
    int32_t GetShortNameID(const char* Name, size_t Size)
    {
        uint64_t Head;
        std::memcpy(&Head, Name, sizeof Head);
        if (Size < 8)
            Head &= (uint64_t(1) << (Size * 8)) - 1;
        const TQuickName& Quick = FQuick[QuickIndex(Head, Size)];
        if (Quick.Head == Head && Quick.Size == Size && Quick.ID >= 0 &&
            (Size <= 8 || Word<uint64_t>(FViews[static_cast<size_t>(Quick.ID)].data() + Size - 8) ==
                              Word<uint64_t>(Name + Size - 8)))
            return Quick.ID;
        return FindOrAddName(std::string_view(Name, Size));
    }
    // The name of an id; "" for an id below 0 or one the table never issued.
    // The reference stays valid for the table's life.
    const std::string& GetName(int32_t ID) const noexcept
    {
        return ID >= 0 && static_cast<size_t>(ID) < FNames.size() ? FNames[static_cast<size_t>(ID)] : FEmptyName;
    }
    // The id of Name when it is interned, -1 otherwise; interns nothing.
    int32_t FindNameID(std::string_view Name) const noexcept;
    int32_t GetTextID() const noexcept { return FTextID; }
    int32_t GetCDataSectionID() const noexcept { return FCDataSectionID; }
    int32_t GetCommentID() const noexcept { return FCommentID; }
    int32_t GetDocumentID() const noexcept { return FDocumentID; }
    int32_t GetXmlID() const noexcept { return FXmlID; }

    // The hash of a name: h := h * 33 + byte, modulo 2^32, from 0.
    static uint32_t HashName(std::string_view Name) noexcept;

    // Low-level access for the binary form: the names in id order, the
    // buckets in index order.
    int32_t GetNameCount() const noexcept { return static_cast<int32_t>(FNames.size()); }
    int32_t GetBucketCount() const noexcept { return static_cast<int32_t>(FBucketCount); }
    const TNameIndexArray& GetBucket(int32_t Index) const noexcept
    {
        const TNameIndexArray* Bucket = FindBucket(static_cast<uint32_t>(Index));
        return Bucket ? *Bucket : FEmptyBucket;
    }
    // Replaces names and buckets by stored ones, taken as they are (no
    // hashing). The caller guarantees Buckets is not empty and every id in it
    // is below Names.size(); later names are hashed modulo Buckets.size().
    // The built-in ids 0 to 4 are kept.
    void Restore(std::vector<std::string>&& Names, std::vector<TNameIndexArray>&& Buckets);

private:
    // The bucket of a hash: a mask when the bucket count is a power of two.
    size_t BucketOf(uint32_t Hash) const noexcept
    {
        return FBucketMask != 0 || FBucketCount == 1 ? Hash & FBucketMask : Hash % FBucketCount;
    }
    // The ids of bucket Index; nullptr while it is empty.
    const TNameIndexArray* FindBucket(uint32_t Index) const noexcept
    {
        const int32_t Slot = FSlots.Find(Index);
        return Slot < 0 ? nullptr : &FUsedBuckets[static_cast<size_t>(Slot)];
    }
    // GetNameID past its quick look-up: the buckets, then a new id.
    int32_t FindOrAddName(std::string_view Name);
    // Interns Name, which is not in the table, and gives its new id.
    int32_t AddName(std::string_view Name, uint32_t Hash);
    // The ids of bucket Index, made when it is empty.
    TNameIndexArray& UseBucket(uint32_t Index);
    void SetBuckets(std::vector<TNameIndexArray>&& Buckets);
    // The bucket's id holding Name, -1 when none.
    int32_t FindInBucket(const TNameIndexArray& Bucket, std::string_view Name) const noexcept
    {
        for (const int32_t ID : Bucket)
            if (SameName(FViews[static_cast<size_t>(ID)], Name))
                return ID;
        return -1;
    }
    // Byte-for-byte equality; short names (the usual ones) without a library
    // call, as two overlapping words: the first and the last 8 (or 4) bytes.
    static bool SameName(std::string_view A, std::string_view B) noexcept
    {
        const size_t N = A.size();
        if (N != B.size())
            return false;
        const char* const P = A.data();
        const char* const Q = B.data();
        if (N >= 8) {
            if (N > 16)
                return A == B;
            return Word<uint64_t>(P) == Word<uint64_t>(Q) && Word<uint64_t>(P + N - 8) == Word<uint64_t>(Q + N - 8);
        }
        if (N >= 4)
            return Word<uint32_t>(P) == Word<uint32_t>(Q) && Word<uint32_t>(P + N - 4) == Word<uint32_t>(Q + N - 4);
        for (size_t I = 0; I < N; ++I)
            if (P[I] != Q[I])
                return false;
        return true;
    }
    template <class W>
    static W Word(const char* P) noexcept
    {
        W Value;
        std::memcpy(&Value, P, sizeof Value);
        return Value;
    }

    std::deque<std::string> FNames; // a deque keeps references to names stable
    std::vector<std::string_view> FViews; // FNames by id, for quick comparison
    // The buckets in use, found by their index through a small open hash
    // map that grows with them: a table of thousands of buckets costs what
    // its names need to make and to free, not what its bucket count says.
    class TBucketSlots {
    public:
        // The slot of bucket Index, -1 when it has none.
        int32_t Find(uint32_t Index) const noexcept
        {
            if (FEntries.empty())
                return -1;
            const size_t Mask = FEntries.size() - 1;
            for (size_t I = Mix(Index) & Mask;; I = (I + 1) & Mask) {
                if (FEntries[I].Slot < 0 || FEntries[I].Index == Index)
                    return FEntries[I].Slot;
            }
        }
        // Bucket Index, which has no slot, gets Slot.
        void Add(uint32_t Index, int32_t Slot);
        // Room for Count buckets without growing (an empty map only).
        void Reserve(size_t Count);

    private:
        struct TEntry {
            uint32_t Index;
            int32_t Slot; // -1: free
        };
        static size_t Mix(uint32_t Index) noexcept { return Index * 2654435761u; }
        void Place(uint32_t Index, int32_t Slot) noexcept;

        std::vector<TEntry> FEntries; // a power of two long, at most half full
        size_t FCount = 0;
    };
    size_t FBucketCount = 1;
    TBucketSlots FSlots;
    std::vector<TNameIndexArray> FUsedBuckets;
    uint32_t FBucketMask = 0; // bucket count - 1 when that is a power of two, else 0
    // The id of the name last interned with each quick index (taken from
    // the name's first eight bytes and its size), with those bytes and that
    // size, -1 for none: most look-ups of a document's few names end here,
    // with one load and no walk over the name's characters. Written only
    // where names are added.
    struct TQuickName {
        uint64_t Head; // the first eight bytes (fewer: zeros after them)
        uint32_t Size; // longer names compare their characters too
        int32_t ID;
    };
    static constexpr uint32_t CQuickNames = 256;
    TQuickName FQuick[CQuickNames];
    static uint64_t HeadOf(std::string_view Name) noexcept
    {
        uint64_t Head = 0;
        if (Name.size() >= 8)
            std::memcpy(&Head, Name.data(), sizeof Head);
        else
            for (size_t I = 0; I < Name.size(); ++I)
                Head |= uint64_t(static_cast<unsigned char>(Name[I])) << (I * 8);
        return Head;
    }
    static uint32_t QuickIndex(uint64_t Head, size_t Size) noexcept
    {
        return static_cast<uint32_t>(((Head + Size * 0x100000001B3ull) * 0x9E3779B97F4A7C15ull) >> 56);
    }
    void SetQuick(std::string_view Name, int32_t ID) noexcept
    {
        const uint64_t Head = HeadOf(Name);
        FQuick[QuickIndex(Head, Name.size())] = {Head, static_cast<uint32_t>(Name.size()), ID};
    }
    void ClearQuick() noexcept
    {
        for (TQuickName& Quick : FQuick)
            Quick = {0, 0, -1};
    }

    int32_t FTextID;
    int32_t FCDataSectionID;
    int32_t FCommentID;
    int32_t FDocumentID;
    int32_t FXmlID;
    static const std::string FEmptyName;
    static const TNameIndexArray FEmptyBucket;
};

using IXmlNameTable = TXmlPtr<TXmlNameTable>;

// A new table with BucketCount buckets (values below 1 are taken as 1).
IXmlNameTable CreateNameTable(int32_t BucketCount);

// Buckets of the process-wide table and of every table a binary load creates.
inline constexpr int32_t CDefaultNameTableBuckets = 4096;

// The process-wide table (4096 buckets) shared by documents created without
// a table of their own; created on first use, released at exit.
TXmlNameTable* DefaultNameTable();
