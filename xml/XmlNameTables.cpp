#include "xml/XmlNameTables.h"

const std::string TXmlNameTable::FEmptyName;

namespace {

// Makes room for one more item, keeping the vector's geometric growth
// (reserve(size() + 1) would reallocate, and copy, on every new item).
template <class T>
void ReserveOneMore(std::vector<T>& Vector)
{
    if (Vector.size() == Vector.capacity())
        Vector.reserve(Vector.size() * 2 + 1);
}

} // namespace

TXmlNameTable::TXmlNameTable(int32_t BucketCount)
{
    SetBuckets(std::vector<TNameIndexArray>(static_cast<size_t>(BucketCount < 1 ? 1 : BucketCount)));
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

void TXmlNameTable::SetBuckets(std::vector<TNameIndexArray>&& Buckets)
{
    if (Buckets.empty())
        Buckets.resize(1);
    FBuckets = std::move(Buckets);
    const size_t Count = FBuckets.size();
    FBucketMask = (Count & (Count - 1)) == 0 ? static_cast<uint32_t>(Count - 1) : 0;
}

int32_t TXmlNameTable::FindNameID(std::string_view Name) const noexcept
{
    if (Name.empty())
        return -1;
    return FindInBucket(FBuckets[BucketOf(HashName(Name))], Name);
}

int32_t TXmlNameTable::GetNameID(std::string_view Name) { return GetNameID(Name, HashName(Name)); }

int32_t TXmlNameTable::GetNameID(std::string_view Name, uint32_t Hash)
{
    if (Name.empty())
        return -1;
    TNameIndexArray& Bucket = FBuckets[BucketOf(Hash)];
    const int32_t Found = FindInBucket(Bucket, Name);
    if (Found >= 0)
        return Found;
    const auto ID = static_cast<int32_t>(FNames.size());
    // Room first: once the name is stored, nothing below can fail.
    ReserveOneMore(FViews);
    ReserveOneMore(Bucket);
    FNames.emplace_back(Name);
    FViews.emplace_back(FNames.back());
    Bucket.push_back(ID);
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
}

IXmlNameTable CreateNameTable(int32_t BucketCount) { return new TXmlNameTable(BucketCount); }

TXmlNameTable* DefaultNameTable()
{
    static const IXmlNameTable Table = CreateNameTable(DefaultNameTableBuckets);
    return Table.Get();
}
