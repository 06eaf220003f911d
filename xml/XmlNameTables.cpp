#include "xml/XmlNameTables.h"

const std::string TXmlNameTable::FEmptyName;

TXmlNameTable::TXmlNameTable(int32_t BucketCount) : FBuckets(static_cast<size_t>(BucketCount < 1 ? 1 : BucketCount))
{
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

int32_t TXmlNameTable::FindNameID(std::string_view Name) const noexcept
{
    if (Name.empty())
        return -1;
    const TNameIndexArray& Bucket = FBuckets[HashName(Name) % FBuckets.size()];
    for (const int32_t ID : Bucket)
        if (FNames[static_cast<size_t>(ID)] == Name)
            return ID;
    return -1;
}

int32_t TXmlNameTable::GetNameID(std::string_view Name)
{
    if (Name.empty())
        return -1;
    TNameIndexArray& Bucket = FBuckets[HashName(Name) % FBuckets.size()];
    for (const int32_t ID : Bucket)
        if (FNames[static_cast<size_t>(ID)] == Name)
            return ID;
    const auto ID = static_cast<int32_t>(FNames.size());
    FNames.emplace_back(Name);
    Bucket.push_back(ID);
    return ID;
}

void TXmlNameTable::Restore(std::vector<std::string>&& Names, std::vector<TNameIndexArray>&& Buckets)
{
    std::deque<std::string> NewNames;
    for (std::string& Name : Names)
        NewNames.push_back(std::move(Name));
    if (Buckets.empty())
        Buckets.resize(1);
    FNames = std::move(NewNames);
    FBuckets = std::move(Buckets);
}

IXmlNameTable CreateNameTable(int32_t BucketCount) { return new TXmlNameTable(BucketCount); }

TXmlNameTable* DefaultNameTable()
{
    static const IXmlNameTable Table = CreateNameTable(DefaultNameTableBuckets);
    return Table.Get();
}
