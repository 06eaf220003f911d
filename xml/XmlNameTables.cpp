#include "xml/XmlNameTables.h"

const std::string TXmlNameTable::FEmptyName;
const TNameIndexArray TXmlNameTable::FEmptyBucket;

namespace {

// Names a new table has room for before its arrays first grow.
constexpr size_t CInitialNames = 32;

// Makes room for one more item, keeping the vector's geometric growth
// (reserve(size() + 1) would reallocate, and copy, on every new item).
template <class T>
void ReserveOneMore(std::vector<T>& Vector)
{
    if (Vector.size() == Vector.capacity())
        Vector.reserve(Vector.size() * 2 + 1);
}

} // namespace

TXmlNameTable::TXmlNameTable(int32_t BucketCount) : FBucketCount(static_cast<size_t>(BucketCount < 1 ? 1 : BucketCount))
{
    FBucketMask = (FBucketCount & (FBucketCount - 1)) == 0 ? static_cast<uint32_t>(FBucketCount - 1) : 0;
    // Room for the names of a small document at once, instead of growing
    // the arrays several times while its first names come in.
    FViews.reserve(CInitialNames);
    FUsedBuckets.reserve(CInitialNames);
    FSlots.Reserve(CInitialNames);
    ClearQuick();
    FTextID = GetNameID("#text");
    FCDataSectionID = GetNameID("#cdata-section");
    FCommentID = GetNameID("#comment");
    FDocumentID = GetNameID("#document");
    FXmlID = GetNameID("xml");
}

uint32_t TXmlNameTable::HashName(std::string_view Name) noexcept
{
    uint32_t Hash = 0;
    for (const char C : Name)
        Hash = Hash * 33u + static_cast<unsigned char>(C);
    return Hash;
}

void TXmlNameTable::TBucketSlots::Place(uint32_t Index, int32_t Slot) noexcept
{
    const size_t Mask = FEntries.size() - 1;
    size_t I = Mix(Index) & Mask;
    while (FEntries[I].Slot >= 0)
        I = (I + 1) & Mask;
    FEntries[I] = {Index, Slot};
}

void TXmlNameTable::TBucketSlots::Reserve(size_t Count)
{
    // Only for a map still empty: a power of two at least twice Count.
    size_t Size = 16;
    while (Size < Count * 2)
        Size *= 2;
    FEntries.assign(Size, TEntry{0, -1});
}

void TXmlNameTable::TBucketSlots::Add(uint32_t Index, int32_t Slot)
{
    if ((FCount + 1) * 2 > FEntries.size()) {
        std::vector<TEntry> Old(FEntries.empty() ? 16 : FEntries.size() * 2, TEntry{0, -1});
        Old.swap(FEntries);
        for (const TEntry& Entry : Old)
            if (Entry.Slot >= 0)
                Place(Entry.Index, Entry.Slot);
    }
    Place(Index, Slot);
    ++FCount;
}

TNameIndexArray& TXmlNameTable::UseBucket(uint32_t Index)
{
    const int32_t Slot = FSlots.Find(Index);
    if (Slot >= 0)
        return FUsedBuckets[static_cast<size_t>(Slot)];
    // Room first, so that a failure leaves the table as it was.
    ReserveOneMore(FUsedBuckets);
    TNameIndexArray Bucket;
    Bucket.reserve(1);
    const auto NewSlot = static_cast<int32_t>(FUsedBuckets.size());
    FSlots.Add(Index, NewSlot);
    FUsedBuckets.push_back(std::move(Bucket));
    return FUsedBuckets.back();
}

void TXmlNameTable::SetBuckets(std::vector<TNameIndexArray>&& Buckets)
{
    TBucketSlots Slots;
    std::vector<TNameIndexArray> Used;
    for (size_t I = 0; I < Buckets.size(); ++I)
        if (!Buckets[I].empty()) {
            Slots.Add(static_cast<uint32_t>(I), static_cast<int32_t>(Used.size()));
            Used.push_back(std::move(Buckets[I]));
        }
    FBucketCount = Buckets.empty() ? 1 : Buckets.size();
    FSlots = std::move(Slots);
    FUsedBuckets = std::move(Used);
    FBucketMask = (FBucketCount & (FBucketCount - 1)) == 0 ? static_cast<uint32_t>(FBucketCount - 1) : 0;
}

int32_t TXmlNameTable::FindNameID(std::string_view Name) const noexcept
{
    if (Name.empty())
        return -1;
    const TNameIndexArray* Bucket = FindBucket(static_cast<uint32_t>(BucketOf(HashName(Name))));
    return Bucket ? FindInBucket(*Bucket, Name) : -1;
}

int32_t TXmlNameTable::FindOrAddName(std::string_view Name)
{
    if (Name.empty())
        return -1;
    const uint32_t Hash = HashName(Name);
    if (const TNameIndexArray* Existing = FindBucket(static_cast<uint32_t>(BucketOf(Hash)))) {
        const int32_t Found = FindInBucket(*Existing, Name);
        if (Found >= 0)
            return Found;
    }
    return AddName(Name, Hash);
}

int32_t TXmlNameTable::AddName(std::string_view Name, uint32_t Hash)
{
    const auto Index = static_cast<uint32_t>(BucketOf(Hash));
    const auto ID = static_cast<int32_t>(FNames.size());
    // Room first: once the name is stored, nothing below can fail.
    ReserveOneMore(FViews);
    TNameIndexArray& Bucket = UseBucket(Index);
    ReserveOneMore(Bucket);
    FNames.emplace_back(Name);
    FViews.emplace_back(FNames.back());
    Bucket.push_back(ID);
    SetQuick(FViews.back(), ID);
    return ID;
}

void TXmlNameTable::Restore(std::vector<std::string>&& Names, std::vector<TNameIndexArray>&& Buckets)
{
    std::deque<std::string> NewNames;
    for (std::string& Name : Names)
        NewNames.push_back(std::move(Name));
    std::vector<std::string_view> NewViews(NewNames.begin(), NewNames.end());
    FNames = std::move(NewNames); // moving a deque keeps its elements in place
    FViews = std::move(NewViews);
    SetBuckets(std::move(Buckets));
    ClearQuick();
    // A stored table may hold a name twice: the quick ids are the ones the
    // buckets give.
    for (const std::string_view Name : FViews)
        if (!Name.empty())
            SetQuick(Name, FindNameID(Name));
}

IXmlNameTable CreateNameTable(int32_t BucketCount) { return new TXmlNameTable(BucketCount); }

TXmlNameTable* DefaultNameTable()
{
    static const IXmlNameTable Table = CreateNameTable(CDefaultNameTableBuckets);
    return Table.Get();
}
