/*
 * Exercises the XML name table, which gives each distinct byte string a small integer ID and
 * returns the string for an ID. The hash of a name modulo the bucket count picks a bucket of IDs,
 * where the name is looked up; GetNameID adds a missing name, while FindNameID only looks. Five
 * built-in names take IDs 0 to 4, so the first new name gets 5, and many expectations count on
 * from there. Each test makes its own table, often with very few buckets to force collisions,
 * except the one for the shared default table.
 */
#include <algorithm>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "xml/XmlNameTables.h"

TEST(XmlNameTable, NewTableHoldsTheBuiltInNamesFirst)
{
    const IXmlNameTable Table = CreateNameTable(4096);
    // The position in this list is the expected ID, so the order matters.
    const std::vector<std::string> Names = {"#text", "#cdata-section", "#comment", "#document", "xml"};
    for (size_t I = 0; I < Names.size(); ++I) {
        SCOPED_TRACE(Names[I]);
        EXPECT_EQ(Table->GetNameID(Names[I]), static_cast<int32_t>(I));
        EXPECT_EQ(Table->GetName(static_cast<int32_t>(I)), Names[I]);
    }
    EXPECT_EQ(Table->GetTextID(), 0);
    EXPECT_EQ(Table->GetCDataSectionID(), 1);
    EXPECT_EQ(Table->GetCommentID(), 2);
    EXPECT_EQ(Table->GetDocumentID(), 3);
    EXPECT_EQ(Table->GetXmlID(), 4);
    EXPECT_EQ(Table->GetNameID("next"), 5);
    // The five built-in names and "next": asking for the built-in names above found them and added
    // nothing.
    EXPECT_EQ(Table->GetNameCount(), 6);
}

TEST(XmlNameTable, EmptyNameIsMinusOneAndInternsNothing)
{
    const IXmlNameTable Table = CreateNameTable(16);
    // -1 stands for the empty name in both directions: GetName(-1) gives the empty string back.
    EXPECT_EQ(Table->GetNameID(""), -1);
    EXPECT_EQ(Table->GetNameCount(), 5);
    EXPECT_EQ(Table->GetName(-1), "");
    EXPECT_EQ(Table->GetName(1000), ""); // never issued
}

TEST(XmlNameTable, NamesAreCaseSensitiveAndStable)
{
    const IXmlNameTable Table = CreateNameTable(4096);
    const int32_t Upper = Table->GetNameID("Config");
    const int32_t Lower = Table->GetNameID("config");
    EXPECT_NE(Upper, Lower);
    EXPECT_EQ(Table->GetNameID("Config"), Upper);
    EXPECT_EQ(Table->GetNameID("config"), Lower);
    EXPECT_EQ(Table->FindNameID("config"), Lower);
    // FindNameID reports an unknown name with -1 and does not add it, so the count below stays at
    // 5 + 2 = 7.
    EXPECT_EQ(Table->FindNameID("CONFIG"), -1);
    EXPECT_EQ(Table->GetNameCount(), 7);
}

TEST(XmlNameTable, HashIsTimes33PlusByte)
{
    EXPECT_EQ(TXmlNameTable::HashName(""), 0u);
    EXPECT_EQ(TXmlNameTable::HashName("a"), 97u);
    // 'a' is 97 and 'b' is 98, so the hash is 3201 + 98 = 3299.
    EXPECT_EQ(TXmlNameTable::HashName("ab"), 97u * 33 + 98);
    // Bytes above 127 count as 128..255, and the sum wraps modulo 2^32.
    EXPECT_EQ(TXmlNameTable::HashName("\xFF"), 255u);
    // Forty letters overflow 32 bits many times over; unsigned arithmetic wraps by definition, so
    // this loop gives a well-defined reference value.
    uint32_t Expected = 0;
    const std::string Long(40, 'z');
    for (const char C : Long)
        Expected = Expected * 33 + static_cast<unsigned char>(C);
    EXPECT_EQ(TXmlNameTable::HashName(Long), Expected);
    // The bucket of each built-in name in a 4096-bucket table.
    const IXmlNameTable Table = CreateNameTable(4096);
    // The bucket is the hash modulo 4096. For "xml": 120 * 33 + 109 = 4069, then 4069 * 33 + 108 =
    // 134385, which leaves 3313.
    EXPECT_EQ(Table->GetBucket(808), (TNameIndexArray{0}));
    EXPECT_EQ(Table->GetBucket(2754), (TNameIndexArray{1}));
    EXPECT_EQ(Table->GetBucket(1974), (TNameIndexArray{2}));
    EXPECT_EQ(Table->GetBucket(3458), (TNameIndexArray{3}));
    EXPECT_EQ(Table->GetBucket(3313), (TNameIndexArray{4}));
    Table->GetNameID("r");
    // The hash of a single character is its own code, 114 for "r", already below 4096.
    EXPECT_EQ(Table->GetBucket(114), (TNameIndexArray{5}));
}

TEST(XmlNameTable, OneBucketKeepsIdsInOrderOfAddition)
{
    const IXmlNameTable Table = CreateNameTable(1);
    ASSERT_EQ(Table->GetBucketCount(), 1);
    std::vector<int32_t> IDs;
    // Deliberately unsorted, with "ab" and "ba" made of the same letters, so sorting or a loose
    // comparison would show in the IDs.
    for (const char* Name : {"b", "a", "c", "ab", "ba"})
        IDs.push_back(Table->GetNameID(Name));
    EXPECT_EQ(IDs, (std::vector<int32_t>{5, 6, 7, 8, 9}));
    EXPECT_EQ(Table->GetBucket(0), (TNameIndexArray{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}));
    EXPECT_EQ(Table->GetNameID("ab"), 8);
    EXPECT_EQ(Table->GetNameID("#comment"), 2);
}

TEST(XmlNameTable, CollidingNamesShareABucketInOrder)
{
    const IXmlNameTable Table = CreateNameTable(2);
    // The hashes are 4009 and 4011, both odd, so both names fall into bucket 1.
    const uint32_t H1 = TXmlNameTable::HashName("x1") % 2;
    const uint32_t H2 = TXmlNameTable::HashName("x3") % 2;
    ASSERT_EQ(H1, H2);
    const int32_t First = Table->GetNameID("x1");
    const int32_t Second = Table->GetNameID("x3");
    const TNameIndexArray& Bucket = Table->GetBucket(static_cast<int32_t>(H1));
    ASSERT_GE(Bucket.size(), 2u);
    // Built-in names may share the bucket and stand before these two, so only the last two places
    // are checked.
    EXPECT_EQ(Bucket[Bucket.size() - 2], First);
    EXPECT_EQ(Bucket.back(), Second);
}

TEST(XmlNameTable, NamesOfOneLengthAndLongNamesAreToldApart)
{
    // One bucket: every look-up compares names of the same length.
    for (const int32_t Buckets : {1, 3, 4096}) {
        SCOPED_TRACE(Buckets);
        const IXmlNameTable Table = CreateNameTable(Buckets);
        // The near pairs differ late: the 18-character names and the three-byte names above 127
        // differ only in their last byte.
        const std::vector<std::string> Names = {"ab", "ba", "abc", std::string(17, 'n') + "1",
                                                std::string(17, 'n') + "2", std::string(40, 'q'),
                                                "\xC8\xEC\xFF", "\xC8\xEC\xDF"};
        std::vector<int32_t> IDs;
        for (const std::string& Name : Names)
            IDs.push_back(Table->GetNameID(Name));
        for (size_t I = 0; I < Names.size(); ++I) {
            SCOPED_TRACE(I);
            // IDs follow the order of addition alone; the bucket count has no influence on them.
            EXPECT_EQ(IDs[I], static_cast<int32_t>(5 + I));
            EXPECT_EQ(Table->GetNameID(Names[I]), IDs[I]);
            EXPECT_EQ(Table->FindNameID(Names[I]), IDs[I]);
            EXPECT_EQ(Table->GetName(IDs[I]), Names[I]);
        }
        EXPECT_EQ(Table->FindNameID(std::string(17, 'n') + "3"), -1);
        // Each name sits in the bucket its hash gives.
        for (size_t I = 0; I < Names.size(); ++I) {
            const uint32_t Index = TXmlNameTable::HashName(Names[I]) % static_cast<uint32_t>(Buckets);
            const TNameIndexArray& Bucket = Table->GetBucket(static_cast<int32_t>(Index));
            EXPECT_NE(std::find(Bucket.begin(), Bucket.end(), IDs[I]), Bucket.end());
        }
    }
}

TEST(XmlNameTable, NamesDifferingInAnyOneByteAreToldApart)
{
    // One bucket, so that every look-up compares; every length up to past
    // the word sizes, a difference at every position.
    const IXmlNameTable Table = CreateNameTable(1);
    // Adds 20 base names and 1 + 2 + ... + 20 = 210 variants to the one bucket, all of them
    // distinct.
    for (size_t Length = 1; Length <= 20; ++Length) {
        SCOPED_TRACE(Length);
        const std::string Base(Length, 'a');
        const int32_t BaseID = Table->GetNameID(Base);
        for (size_t At = 0; At < Length; ++At) {
            SCOPED_TRACE(At);
            std::string Other = Base;
            Other[At] = 'b';
            // Must come before GetNameID, which would add the name and so hide a false match with
            // an earlier one.
            EXPECT_EQ(Table->FindNameID(Other), -1);
            const int32_t ID = Table->GetNameID(Other);
            EXPECT_NE(ID, BaseID);
            EXPECT_EQ(Table->GetName(ID), Other);
            EXPECT_EQ(Table->GetNameID(Other), ID);
        }
        EXPECT_EQ(Table->GetNameID(Base), BaseID);
    }
}

TEST(XmlNameTable, BucketCountBelowOneIsOne)
{
    // The bucket index is a remainder, and a remainder by zero is undefined, so a table needs at
    // least one bucket.
    const IXmlNameTable Table = CreateNameTable(0);
    EXPECT_EQ(Table->GetBucketCount(), 1);
    EXPECT_EQ(Table->GetNameID("a"), 5);
}

TEST(XmlNameTable, RestoreTakesNamesAndBucketsAsStored)
{
    // Built with 8 buckets so that the 3 seen after Restore can only come from the stored data.
    const IXmlNameTable Table = CreateNameTable(8);
    std::vector<std::string> Names = {"#text", "#cdata-section", "#comment", "#document", "xml", "r"};
    std::vector<TNameIndexArray> Buckets(3);
    // Each ID is filed under its name's hash modulo 3, where later look-ups search; "r" has hash
    // 114 and goes to bucket 0.
    for (int32_t ID = 0; ID < 6; ++ID)
        Buckets[TXmlNameTable::HashName(Names[static_cast<size_t>(ID)]) % 3].push_back(ID);
    // Copied first, because Restore is given the originals by move and they cannot be relied on
    // afterwards.
    const std::vector<TNameIndexArray> Stored = Buckets;
    Table->Restore(std::move(Names), std::move(Buckets));
    EXPECT_EQ(Table->GetBucketCount(), 3);
    EXPECT_EQ(Table->GetNameCount(), 6);
    for (int32_t I = 0; I < 3; ++I)
        EXPECT_EQ(Table->GetBucket(I), Stored[static_cast<size_t>(I)]);
    EXPECT_EQ(Table->GetName(5), "r");
    EXPECT_EQ(Table->GetNameID("r"), 5);
    EXPECT_EQ(Table->GetXmlID(), 4);
    // New names are hashed modulo the stored bucket count.
    EXPECT_EQ(Table->GetNameID("new"), 6);
    // The hash of "new" is 123242, which leaves 2 modulo 3, so ID 6 is appended to bucket 2.
    EXPECT_EQ(Table->GetBucket(static_cast<int32_t>(TXmlNameTable::HashName("new") % 3)).back(), 6);
}

TEST(XmlNameTable, DefaultTableIsSharedWith4096Buckets)
{
    // The table is shared by the whole program and other code may have added names, so the name
    // count is not checked here.
    TXmlNameTable* Table = DefaultNameTable();
    ASSERT_NE(Table, nullptr);
    EXPECT_EQ(Table, DefaultNameTable());
    EXPECT_EQ(Table->GetBucketCount(), 4096);
    EXPECT_EQ(Table->GetNameID("#document"), 3);
}

TEST(XmlNameTable, NameReferencesStayValidWhileTheTableGrows)
{
    const IXmlNameTable Table = CreateNameTable(16);
    // The reference is held while 10000 names are added. Storage that moved its strings when
    // growing, as a plain vector of strings does, would leave it dangling.
    const std::string& Name = Table->GetName(Table->GetNameID("kept"));
    for (int I = 0; I < 10000; ++I)
        Table->GetNameID("n" + std::to_string(I));
    EXPECT_EQ(Name, "kept");
}
