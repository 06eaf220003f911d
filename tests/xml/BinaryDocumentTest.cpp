// Whole documents in the binary form: the exact layout, values in their
// types, and damaged data.
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "tests/xml/BinaryTestSupport.h"
#include "xml/BinXml.h"
#include "xml/XmlNodes.h"
#include "xml/XmlParser.h"

namespace {

// Checks the binary form of documents in both directions: fixed bytes for small documents built in
// memory, and round trips whose typed dumps must agree before and after loading. One reference
// document, "r", supplies known bytes; its header and name table are cut off and joined to
// handwritten tables and bodies to make valid, extreme and damaged input. Those handwritten parts
// depend on the ids of that table, where "r" is 5. The truncation test, the table of damaged
// records and the corpus test use both the string and the stream loader.
const std::string DataReadError = Utf8ToAnsi("Ошибка чтения данных.");

// The document "r" of version 1.0, encoding windows-1251, on a table of its own.
IXmlDocument NewRDocument(int32_t Buckets = 4096)
{
    // A new table for each document keeps the ids predictable: "r" gets 5, the id the handwritten
    // records use. With a shared table, names added earlier could shift it. The bucket count is
    // stored in the saved data too, so a test that compares with RDocumentHex needs the default of
    // 4096.
    return CreateXmlDocument("r", "1.0", "windows-1251", CreateNameTable(Buckets));
}

// Other tests cut this data at fixed offsets: the header ends at 18, the names at 0x41, the name
// table at 0x6D, and the record of the element "r" starts at 0x99. Any change of length here moves
// those offsets and has to be carried into every substr call that uses them.
const char* const RDocumentHex =
    "3C 20 62 69 6E 61 72 79 2D 78 6D 6C 20 3E 00 00"
    "00 00 06 05 23 74 65 78 74 0E 23 63 64 61 74 61"
    "2D 73 65 63 74 69 6F 6E 08 23 63 6F 6D 6D 65 6E"
    "74 09 23 64 6F 63 75 6D 65 6E 74 03 78 6D 6C 01"
    "72 90 00 06 72 01 05 00 00 00 83 28 01 00 00 00"
    "00 87 B6 01 02 00 00 00 8A C2 01 01 00 00 00 8C"
    "F1 01 04 00 00 00 8D 82 01 03 00 00 00 00 02 07"
    "04 25 76 65 72 73 69 6F 6E 3D 22 31 2E 30 22 20"
    "65 6E 63 6F 64 69 6E 67 3D 22 77 69 6E 64 6F 77"
    "73 2D 31 32 35 31 22 00 00 01 05 00 00 00";

// Header and the table of the r document (six names, six buckets of 4096),
// ready for a document body.
std::string RTablePrefix() { return HexBytes(RDocumentHex).substr(0, 0x6D); }

TEST(BinaryDocumentTest, ExampleDocumentByteForByte)
{
    // 158 is 0x9E, so five bytes remain from 0x99 on: the record 01 05 00 00 00 of an empty "r".
    // ASSERT stops the test here if the literal has lost or gained a byte, before the writer is
    // compared with it.
    const std::string Expected = HexBytes(RDocumentHex);
    ASSERT_EQ(Expected.size(), 158u);
    const IXmlDocument Document = NewRDocument();
    EXPECT_EQ(ToHex(Document->GetBinaryXml()), ToHex(Expected));

    // The string, the stream and the file are separate ways out of the document, and with options
    // 0 each has to give the same bytes.
    TMemoryStream Stream;
    Document->SaveBinary(Stream, 0);
    EXPECT_EQ(ToHex(Stream.Data()), ToHex(Expected));
    TTempDir Dir;
    Document->SaveBinary(Dir.File("r.xml"), 0);
    EXPECT_EQ(ToHex(ReadWholeFile(Dir.File("r.xml"))), ToHex(Expected));

    // LoadXml receives binary data here but XML text in other tests, so it has to tell the two
    // forms apart by their content.
    const IXmlDocument Loaded = CreateXmlDocument();
    Loaded->LoadXml(Expected);
    EXPECT_EQ(DumpTyped(*Loaded), "9 #document\n"
                                  "  7 xml 'version=\"1.0\" encoding=\"windows-1251\"'\n"
                                  "  1 r\n");
    // The loaded table is the stored one: the same names and buckets.
    EXPECT_EQ(ToHex(Loaded->GetBinaryXml()), ToHex(Expected));
}

TEST(BinaryDocumentTest, LoadGivesThePrivateTableWithStoredBuckets)
{
    const IXmlDocument Document = CreateXmlDocument();
    // Taken before the load, so that the comparison below can show that loading replaces the
    // document's table object instead of filling the one it had.
    TXmlNameTable* Before = Document->GetNameTableObject();
    Document->LoadBinaryXml(HexBytes(RDocumentHex));
    TXmlNameTable& Table = *Document->GetNameTableObject();
    EXPECT_NE(&Table, Before);
    EXPECT_EQ(Table.GetBucketCount(), 4096);
    EXPECT_EQ(Table.GetBucket(114), TNameIndexArray{5});
    EXPECT_EQ(Table.GetBucket(3458), TNameIndexArray{3});
    EXPECT_EQ(Table.GetNameID("r"), 5);
    // Ids start at 0, so the six stored names end at 5. GetNameID adds a name it does not find,
    // which is why "new" receives the next free id, 6. This also shows that a loaded table can
    // still grow.
    EXPECT_EQ(Table.GetNameID("new"), 6);
}

TEST(BinaryDocumentTest, StoredBucketsAreTakenWithoutHashing)
{
    // Two buckets, all six ids stored in bucket 1, although "r" hashes to bucket 0.
    const std::string Data = RTablePrefix().substr(0, 0x41) +
                             HexBytes("02 01 01 06 00 00 00 00 01 00 00 00 02 00 00 00 03 00 00 00 04 00 00 00"
                                      "05 00 00 00 00 00");
    // With 4096 buckets "r" sits in bucket 114, and 114 % 2 is 0, so a loader that hashed the
    // names again would put it into bucket 0. If the hash function changed and this no longer
    // held, the lookup at the end would prove nothing.
    EXPECT_EQ(TXmlNameTable::HashName("r") % 2, 0u);
    const IXmlDocument Document = CreateXmlDocument();
    Document->LoadXml(Data);
    TXmlNameTable& Table = *Document->GetNameTableObject();
    EXPECT_EQ(Table.GetBucket(1).size(), 6u);
    EXPECT_TRUE(Table.GetBucket(0).empty());
    EXPECT_EQ(Table.FindNameID("r"), -1); // looked for in bucket 0, where it is not
}

// One value of every type code the format has.
std::vector<Variant> EveryValue()
{
    // The edge cases are deliberate: negative and large numbers that would change if read with the
    // wrong sign or width, text with markup characters and line breaks that must come back
    // unescaped, and empty strings and arrays. The byte array passes its length of 3 explicitly,
    // because a plain literal would end at the embedded zero byte.
    return {
        Variant(),
        Variant::Null(),
        Variant::FromSmallint(-5),
        Variant(int32_t{5}),
        Variant::FromSingle(1.5f),
        Variant(2.25),
        Variant::FromCurrency(12345),
        Variant::FromDateTime(45000.75),
        Variant(std::u16string(u"\u042F\u0434 w")),
        Variant(true),
        Variant(false),
        Variant::FromShortInt(-3),
        Variant::FromByte(200),
        Variant::FromWord(60000),
        Variant(uint32_t{4000000000u}),
        Variant(int64_t{-1234567890123}),
        Variant(Utf8ToAnsi("Яд & <x>\r\n\tz ")),
        Variant(std::string()),
        Variant::FromByteArray(std::string("\x01\x00\xFF", 3)),
        Variant::FromByteArray(std::string()),
    };
}

TEST(BinaryDocumentTest, EveryValueComesBackInItsType)
{
    // Options 0 stores node strings in 8 bits and 1 stores them as UTF-16; the values must come
    // back the same from either form.
    for (uint32_t Options : {0u, 1u}) {
        SCOPED_TRACE(Options);
        const IXmlDocument Document = NewRDocument(64);
        const IXmlElement Root = Document->GetDocumentElement();
        int N = 0;
        for (const Variant& Value : EveryValue()) {
            // A number in the name gives each value an attribute of its own; with one shared name
            // a later value would replace the earlier one, and only the last would be tested.
            const std::string Name = "v" + std::to_string(N++);
            Root->SetVariantAttribute(Name, Value);
            Root->AppendElement(Name)->SetOwnValue(Value);
            // The third place for a value is a text node. It is built by hand and added to the
            // child list so that it holds the Variant itself, with its type, and not a string made
            // from it.
            const IXmlElement Holder = Root->AppendElement("t");
            Holder->GetChildList()->Add(new TXmlText(Holder->GetNameTableObject(), Value));
        }
        Root->AppendCDATA(Utf8ToAnsi(" данные ]]> "));
        Root->AppendComment(Utf8ToAnsi(" заметка "));
        Root->AppendProcessingInstruction(Utf8ToAnsi("пи"), "a b");
        // The dump shows types as well as contents, so a value that came back as its text would be
        // noticed.
        const std::string Before = DumpTyped(*Document);

        TMemoryStream Stream;
        Document->SaveBinary(Stream, Options);
        // Load reads from the current position, so the stream has to go back to the start after
        // writing.
        Stream.SetPosition(0);
        const IXmlDocument FromStream = CreateXmlDocument();
        FromStream->Load(Stream);
        EXPECT_EQ(DumpTyped(*FromStream), Before);

        const IXmlDocument FromString = CreateXmlDocument();
        FromString->LoadXml(Stream.Data());
        EXPECT_EQ(DumpTyped(*FromString), Before);
        // A loaded document writes the same bytes again.
        TMemoryStream Again;
        FromString->SaveBinary(Again, Options);
        EXPECT_EQ(ToHex(Again.Data()), ToHex(Stream.Data()));
    }
}

// Strings and byte arrays longer than the stream reader's window, and many
// whose bytes straddle the window's ends, come back whole from a stream.
TEST(BinaryDocumentTest, ValuesAcrossTheReadersWindowComeBackWhole)
{
    const IXmlDocument Document = NewRDocument(64);
    const IXmlElement Root = Document->GetDocumentElement();
    // One and a half windows long, so the string cannot fit into the reader's buffer at once. The
    // letter changes at every 97th place, so a block that was lost, repeated or shifted shows up
    // in the comparison, which a run of equal characters would hide.
    std::string Long(3 * CBinXmlBlockSize / 2, 'x');
    for (size_t I = 0; I < Long.size(); I += 97)
        Long[I] = static_cast<char>('a' + I % 26);
    Root->SetVariantAttribute("long", Variant(Long));
    // Starting at 5 makes the array differ from the attribute's string, and the zero byte at the
    // end shows that the stored length decides where it stops.
    Root->AppendElement("bytes")->SetOwnValue(Variant::FromByteArray(Long.substr(5) + std::string(1, '\0')));
    for (int I = 0; I < 4000; ++I) {
        const IXmlElement Item = Root->AppendElement("i");
        // The lengths run from 13 to 43 here and from 5 to 27 for the element's value. As they
        // repeat with different periods, 31 and 23, the records fall at changing offsets and
        // different parts of them meet the ends of the window.
        Item->SetVariantAttribute("a", Variant(Long.substr(static_cast<size_t>(I) % 50, 13 + I % 31)));
        Item->SetOwnValue(Variant(Long.substr(static_cast<size_t>(I) % 70, 5 + I % 23)));
    }
    const std::string Before = DumpTyped(*Document);
    TMemoryStream Stream;
    Document->SaveBinary(Stream, 0);
    // Without this much data the reader might never refill its window and the test would pass
    // without testing anything.
    ASSERT_GT(Stream.Data().size(), 2 * CBinXmlBlockSize);
    Stream.SetPosition(0);
    const IXmlDocument Loaded = CreateXmlDocument();
    Loaded->Load(Stream);
    EXPECT_EQ(DumpTyped(*Loaded), Before);
}

TEST(BinaryDocumentTest, ValueAndNodeRecordLayouts)
{
    const struct {
        const char* Name;
        Variant Value;
        const char* Bytes;
    } Rows[] = {
        {"integer", Variant(int32_t{5}), "03 05 00 00 00"},
        {"byte array", Variant::FromByteArray("abc"), "A0 11 03 61 62 63"},
        {"8-bit string", Variant("ab"), "81 00 02 61 62"},
        {"wide string", Variant(std::u16string(u"a")), "08 01 61 00"},
        {"boolean true", Variant(true), "0B FF FF"},
        {"null", Variant::Null(), "01"},
        {"64-bit integer", Variant(int64_t{-2}), "14 FE FF FF FF FF FF FF FF"},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        const IXmlDocument Document = NewRDocument();
        Document->GetDocumentElement()->SetOwnValue(Row.Value);
        // The table and the declaration before the root do not depend on its value, so the root's
        // record starts at 0x99 in every row and can be compared alone.
        const std::string Data = Document->GetBinaryXml();
        // The element record closes the document: 01 05, value, 00 00.
        EXPECT_EQ(ToHex(Data.substr(0x99)), ToHex(HexBytes(std::string("01 05 ") + Row.Bytes + " 00 00")));
    }

    // An element with children stores the empty value.
    const IXmlDocument Document = NewRDocument();
    const IXmlElement Root = Document->GetDocumentElement();
    // Read from the left, the expected bytes are element 01 with name id 5, the empty value 00, no
    // attributes and one child, then text node 03 with the integer 03 05 00 00 00. The text record
    // ends with its value and carries no counts.
    Root->SetValue(Variant(int32_t{5}));
    Root->GetChildList(); // the value moves into a text child
    EXPECT_EQ(ToHex(Document->GetBinaryXml().substr(0x99)), "01 05 00 00 01 03 03 05 00 00 00");
}

TEST(BinaryDocumentTest, WideNodeStringsReadBackAsEightBit)
{
    const IXmlDocument Document = NewRDocument(16);
    // The name and the comment use characters outside ASCII, where the 8-bit code and the UTF-16
    // unit differ, so a missing conversion in either direction would change the dump.
    Document->GetDocumentElement()->AppendElement(Utf8ToAnsi("ёлка"))->AppendComment(Utf8ToAnsi("€ и ё"));
    const std::string Before = DumpTyped(*Document);
    TMemoryStream Narrow, Wide;
    Document->SaveBinary(Narrow, 0);
    Document->SaveBinary(Wide, 1);
    EXPECT_NE(Narrow.Data(), Wide.Data());
    // The name "ёлка" is stored as four UTF-16 units.
    EXPECT_NE(Wide.Data().find(HexBytes("04 51 04 3B 04 3A 04 30 04")), std::string::npos);
    // The loader is not told which options were used; it has to learn the width of the strings
    // from the data.
    for (const TMemoryStream* Stream : {&Narrow, &Wide}) {
        const IXmlDocument Loaded = CreateXmlDocument();
        Loaded->LoadBinaryXml(Stream->Data());
        EXPECT_EQ(DumpTyped(*Loaded), Before);
    }
}

TEST(BinaryDocumentTest, DataEndingAnywhereGivesTheReadError)
{
    const IXmlDocument Document = NewRDocument(8);
    const IXmlElement Root = Document->GetDocumentElement();
    Root->SetAttribute("a", "text");
    Root->AppendElement("e")->SetOwnValue(Variant(2.5));
    Root->AppendText("t");
    Root->AppendElement("b")->SetOwnValue(Variant::FromByteArray("xyz"));
    Root->AppendComment("c");
    const std::string Data = Document->GetBinaryXml();
    // Every proper prefix from the bare signature on is tried, so the cut falls once at each byte
    // of the table, the counts and the values. The stream loader starts one byte later than the
    // string loader. One small tree with 8 buckets keeps the number of loads low.
    for (size_t Length = CBinXmlSignature.size(); Length < Data.size(); ++Length) {
        SCOPED_TRACE(Length);
        const IXmlDocument Loaded = CreateXmlDocument();
        EXPECT_EQ(ErrorOf([&] { Loaded->LoadXml(Data.substr(0, Length)); }), DataReadError);
        TMemoryStream Stream(Data.substr(0, Length));
        if (Length > CBinXmlSignature.size()) {
            EXPECT_EQ(ErrorOf([&] { Loaded->Load(Stream); }), DataReadError);
        }
    }
}

TEST(BinaryDocumentTest, DamagedCountsIdsAndCodesAreRefused)
{
    const std::string Table = RTablePrefix();
    // The 18 bytes before the name count. Rows that damage the names start from Header, rows that
    // damage the buckets from Header + Names, and rows that damage a node from the whole table.
    const std::string Header = Table.substr(0, 18);
    const std::string NodeTypeError = Utf8ToAnsi("Ошибка чтения двоичного XML: некорректный тип узла");
    const std::string ValueTypeError = Utf8ToAnsi("Ошибка чтения значения: некорректный тип.");
    // Six names, for tables built by hand below.
    const std::string Names = Table.substr(18, 0x41 - 18);
    // Ids in the table run from 0 to 5, so id 6 is the first invalid one, and bucket index 4096 is
    // likewise one past the last. FF announces a four-byte number with the low byte first: FF FF
    // FF FF FF is -1, and FF 01 00 10 00 is 0x100001, one above the largest bucket count. Type 9
    // is the document's own and is refused for a child.
    const struct {
        const char* Name;
        std::string Data;
        std::string Message;
    } Rows[] = {
        {"node type 2", Table + HexBytes("00 01 02 00"), NodeTypeError},
        {"node type 9", Table + HexBytes("00 01 09 00"), NodeTypeError},
        {"value code 9", Table + HexBytes("00 01 03 09 00"), ValueTypeError},
        {"value code 12", Table + HexBytes("00 01 01 05 0C 00 00"), ValueTypeError},
        {"element name id 6", Table + HexBytes("00 01 01 06 00 00 00"), DataReadError},
        {"element name id -1", Table + HexBytes("00 01 01 FF FF FF FF FF 00 00 00"), DataReadError},
        {"attribute name id 6", Table + HexBytes("01 06 00 00"), DataReadError},
        {"instruction target id 99", Table + HexBytes("00 01 07 63 00 00 00"), DataReadError},
        {"child count beyond the data", Table + HexBytes("00 FF FF FF FF 7F 01 05 00 00 00"), DataReadError},
        {"negative child count", Table + HexBytes("00 FF FF FF FF FF"), DataReadError},
        {"attribute count beyond the data", Table + HexBytes("90 00 00 00"), DataReadError},
        {"byte array longer than the data", Table + HexBytes("00 01 03 A0 11 FE FF 00"), DataReadError},
        {"wide string longer than the data", Table + HexBytes("00 01 03 08 40 00"), DataReadError},
        {"name count beyond the data", Header + HexBytes("FF 00 00 01 00 00"), DataReadError},
        {"negative name count", Header + HexBytes("FF FF FF FF FF 00"), DataReadError},
        {"bucket count 0", Header + Names + HexBytes("00 00 00 00"), DataReadError},
        {"negative bucket count", Header + Names + HexBytes("FF FF FF FF FF 00 00 00"), DataReadError},
        {"bucket count above the bound", Header + Names + HexBytes("FF 01 00 10 00 00 00 00"), DataReadError},
        {"bucket index 4096", Header + Names + HexBytes("90 00 01 90 00 01 05 00 00 00 00 00"), DataReadError},
        {"negative bucket index", Header + Names + HexBytes("90 00 01 FF FF FF FF FF 01 05 00 00 00 00 00"),
         DataReadError},
        {"bucket id 6", Header + Names + HexBytes("90 00 01 00 01 06 00 00 00 00 00"), DataReadError},
        {"negative bucket id", Header + Names + HexBytes("90 00 01 00 01 FF FF FF FF 00 00"), DataReadError},
        {"bucket records beyond the data", Header + Names + HexBytes("90 00 10 00 01 05 00 00 00"), DataReadError},
        {"bucket length beyond the data", Header + Names + HexBytes("90 00 01 00 7F 05 00 00 00 00 00"),
         DataReadError},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        // The same document takes both loads, so the stream load also shows that a failed load
        // leaves it able to load again.
        const IXmlDocument Document = CreateXmlDocument();
        EXPECT_EQ(ErrorOf([&] { Document->LoadXml(Row.Data); }), Row.Message);
        TMemoryStream Stream(Row.Data);
        EXPECT_EQ(ErrorOf([&] { Document->Load(Stream); }), Row.Message);
    }
}

TEST(BinaryDocumentTest, NestedCountsAreCheckedTogether)
{
    // The document claims three children; the first, an element, claims
    // three text children, which the rest of the data could hold, but not
    // together with the two siblings still owed: refused before the inner
    // list is made.
    const std::string Data = RTablePrefix() + HexBytes("00 03 01 05 00 00 03 03 00 03 00 03 00");
    const IXmlDocument Document = CreateXmlDocument();
    EXPECT_EQ(ErrorOf([&] { Document->LoadXml(Data); }), DataReadError);
    // The element was added before its child count was checked, so it stays in the document, but
    // without children.
    ASSERT_EQ(Document->GetExistingChildList()->GetCount(), 1);
    EXPECT_FALSE(Document->GetExistingChildList()->Item(0)->HasChildNodes());

    // Attribute counts count the owed records too: two attributes of two
    // bytes each fit into the last four bytes only without the sibling.
    const std::string Attributes = RTablePrefix() + HexBytes("00 02 01 05 00 02 00 00 00 00 00");
    EXPECT_EQ(ErrorOf([&] { Document->LoadXml(Attributes); }), DataReadError);
    ASSERT_EQ(Document->GetExistingChildList()->GetCount(), 1);
    EXPECT_EQ(Document->GetExistingChildList()->Item(0)->GetAttributeCount(), 0);

    // Exactly enough bytes for every record passes.
    const IXmlDocument Exact = CreateXmlDocument();
    // Two inner texts and one sibling need 3 * 2 = 6 bytes, and exactly six are left, so the check
    // must not refuse a count that just fits.
    Exact->LoadXml(RTablePrefix() + HexBytes("00 02 01 05 00 00 02 03 00 03 00 03 00"));
    EXPECT_EQ(DumpTyped(*Exact), "9 #document\n  1 r\n    3 #text =0:\n    3 #text =0:\n  3 #text =0:\n");
}

TEST(BinaryDocumentTest, BucketCountAtTheBoundIsAccepted)
{
    // FF 00 00 10 00 is 0x100000, or 1048576 buckets. A single record follows, which puts id 5
    // into bucket 0, so the data stays short however many buckets it declares.
    const std::string Table = RTablePrefix();
    const std::string Data =
        Table.substr(0, 0x41) + HexBytes("FF 00 00 10 00 01 00 01 05 00 00 00 00 00");
    const IXmlDocument Document = CreateXmlDocument();
    Document->LoadXml(Data);
    EXPECT_EQ(Document->GetNameTableObject()->GetBucketCount(), CBinXmlMaxBuckets);
}

// A chain of Depth nested "r" elements (id 5) in binary form.
std::string Chain(int Depth)
{
    // The document has no attributes and one child. Each of the first Depth - 1 elements announces
    // one child and the last announces none; the counts alone give the nesting, so nothing has to
    // be closed. Chain(1) is 00 01 followed by 01 05 00 00 00. Depth has to be at least 1.
    std::string Data = RTablePrefix() + HexBytes("00 01");
    for (int I = 1; I < Depth; ++I)
        Data += HexBytes("01 05 00 00 01");
    return Data + HexBytes("01 05 00 00 00");
}

TEST(BinaryDocumentTest, NestingIsLimitedLikeTheTextParser)
{
    const IXmlDocument Document = CreateXmlDocument();
    Document->LoadXml(Chain(CMaxXmlNesting));
    int Depth = 0;
    // The walk starts at the document, which has a child but is not an element itself, so the
    // steps taken equal the number of elements: one for Chain(1).
    for (TXmlNode* Node = Document.Get(); Node->HasChildNodes(); Node = Node->GetExistingChildList()->Item(0))
        ++Depth;
    EXPECT_EQ(Depth, CMaxXmlNesting);

    EXPECT_EQ(ErrorOf([&] { Document->LoadXml(Chain(CMaxXmlNesting + 1)); }),
              Utf8ToAnsi("Превышена допустимая глубина вложенности элементов"));
    // The elements read before the error stay.
    EXPECT_TRUE(Document->HasChildNodes());
}

TEST(BinaryDocumentTest, WriterHandlesAnyDepth)
{
    const IXmlDocument Document = CreateXmlDocument({}, {}, {}, CreateNameTable(4096));
    // Adds "r" to the table and makes sure it got id 5, because the loop below appends elements by
    // id and Chain writes the same id.
    ASSERT_EQ(Document->GetNameTableObject()->GetNameID("r"), 5);
    TXmlNode* Node = Document.Get();
    for (int I = 0; I < CMaxXmlNesting + 5; ++I)
        Node = Node->AppendElement(int32_t{5}).Get();
    // The writer has no limit like the reader's: this chain is deeper than a load accepts, so the
    // bytes are compared with Chain and not loaded back.
    EXPECT_EQ(Document->GetBinaryXml(), Chain(CMaxXmlNesting + 5));
}

TEST(BinaryDocumentTest, NodesOfEveryKindAndAttributesOfInstructions)
{
    // An instruction with attributes and children is legal in the format.
    const IXmlDocument Document = NewRDocument(16);
    // The attribute and the child follow the instruction's data in its record, so a reader that
    // skipped them would take their bytes for the next node.
    const IXmlProcessingInstruction Instruction = Document->AppendProcessingInstruction("pi", "data");
    Instruction->SetIntAttribute("n", 7);
    Instruction->GetChildList()->Add(new TXmlComment(Document->GetNameTableObject(), "inner"));
    Document->AppendCDATA("");
    // The document can have attributes too; their count is the first thing in its body, before the
    // number of children.
    Document->SetAttribute("doc", "attr");
    const std::string Before = DumpTyped(*Document);
    const IXmlDocument Loaded = CreateXmlDocument();
    Loaded->LoadXml(Document->GetBinaryXml());
    EXPECT_EQ(DumpTyped(*Loaded), Before);
    EXPECT_EQ(Loaded->GetAttribute("doc"), "attr");
}

// Every file of the damaged corpus loads or fails with a library error,
// through the string and the stream loader.
TEST(BinaryDocumentTest, DamagedCorpusLoadsOrFailsCleanly)
{
    const std::filesystem::path Dir = std::filesystem::path(LEXTANT_TEST_DATA) / "xml" / "damaged";
    size_t Count = 0;
    for (const auto& Entry : std::filesystem::directory_iterator(Dir)) {
        SCOPED_TRACE(Entry.path().filename().string());
        const std::string Data = ReadWholeFile(Entry.path().string());
        const IXmlDocument Document = CreateXmlDocument();
        // Only the library's Exception is accepted. Another type, such as std::bad_alloc from a
        // huge count, would leave the test body and fail it.
        try {
            Document->LoadXml(Data);
        } catch (const Exception&) {
        }
        TMemoryStream Stream(Data);
        try {
            Document->Load(Stream);
        } catch (const Exception&) {
        }
        ++Count;
    }
    // Guards against a corpus folder that is empty or nearly so, for which the loop would pass
    // without checking much.
    EXPECT_GE(Count, 20u);
}

} // namespace
