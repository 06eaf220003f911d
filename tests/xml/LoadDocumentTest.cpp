// Creating, loading and saving documents: text and binary, files, streams,
// strings and resources, and what failures leave behind.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <vector>

#include "tests/xml/BinaryTestSupport.h"
#include "xml/BinXml.h"
#include "xml/XmlNodes.h"
#include "xml/XmlResources.h"
#include "xml/XmlValues.h"

namespace {

namespace fs = std::filesystem;

// Follows whole documents through creation, saving and loading, and looks at what is left in the
// document, the target file or the stream when a step fails. Two dumps serve as the measure:
// DumpTyped includes value types and fits binary round trips, DumpText reduces values to their
// text and fits round trips through XML text. NewSampleDocument supplies the same content on every
// call, so a loaded copy can be compared with a fresh one, and several tests rely on its names and
// its number of children.
const std::string DataReadError = Utf8ToAnsi("Ошибка чтения данных.");
// The declaration has 45 characters, the line break 2 and the element 9, which makes the 56 bytes
// checked below. There is no line break at the end.
const std::string ConfigText = "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n<config/>";

// Elements, attributes and texts as text: what survives a round trip through XML text.
// A declaration made by NewDocument holds its pseudo-attributes as data, a
// parsed one as attributes: both are shown by their XML text.
void DumpText(TXmlNode& Node, std::string& Out, int Depth = 0)
{
    Out.append(static_cast<size_t>(Depth) * 2, ' ');
    // Returns before the attribute loop, so a declaration gives the same line whether its parts
    // are held as data or as attributes.
    if (Node.GetNodeType() == ntProcessingInstruction) {
        Out += "7 " + AnsiToUtf8(Node.GetXml()) + "\n";
        return;
    }
    Out += std::to_string(Node.GetNodeType()) + " " + AnsiToUtf8(Node.GetNodeName());
    for (int32_t I = 0; I < Node.GetAttributeCount(); ++I)
        Out += " @" + AnsiToUtf8(Node.GetAttributeName(I)) + "='" + AnsiToUtf8(VariantToXmlText(Node.GetAttr(I).Value)) + "'";
    if (Node.GetNodeType() != ntElement && Node.GetNodeType() != ntDocument)
        Out += " '" + AnsiToUtf8(Node.GetText()) + "'";
    Out += "\n";
    // An element may hold its text as its own value or in a child text node. The own value is
    // printed as if it were such a child, so both ways of holding it give the same dump.
    if (Node.GetNodeType() == ntElement && !Node.HasChildNodes() && !Node.GetText().empty())
        Out.append(static_cast<size_t>(Depth + 1) * 2, ' ').append("3 #text '" + AnsiToUtf8(Node.GetText()) + "'\n");
    if (const TXmlNodeList* Children = Node.GetExistingChildList())
        for (TXmlNode* Child : *Children)
            DumpText(*Child, Out, Depth + 1);
}

std::string DumpText(TXmlNode& Node)
{
    std::string Out;
    DumpText(Node, Out);
    return Out;
}

// A document of the shape of the program's files, with typed values.
IXmlDocument NewSampleDocument()
{
    // Tests below count on this shape: 64 buckets in the name table, files named rfc791.txt and
    // rfc792.txt, and four children under the root (two files, a comment and "n").
    const IXmlDocument Document = CreateXmlDocument("RFCCache", "1.0", "windows-1251", CreateNameTable(64));
    const IXmlElement Root = Document->GetDocumentElement();
    Root->SetIntAttribute("count", 2);
    for (int I = 0; I < 2; ++I) {
        const IXmlElement File = Root->AppendElement("file");
        File->SetAttribute("name", "rfc" + std::to_string(791 + I) + ".txt");
        // Boolean, floating-point and integer values are there so that a binary round trip that
        // loses a type shows in DumpTyped. The "&" and "<" in the text need escaping in XML text.
        File->SetBoolAttribute("ok", I == 0);
        File->SetFloatAttribute("size", 12.5 + I);
        File->SetText(Utf8ToAnsi("Строка 1 & <more>"));
    }
    Root->AppendComment(" cached ");
    Root->AppendElement("n")->SetValue(Variant(int64_t{-77}));
    return Document;
}

std::string SavedText(const IXmlDocument& Document)
{
    TMemoryStream Stream;
    Document->Save(Stream);
    return Stream.Data();
}

TEST(LoadDocumentTest, NewConfigDocumentSavedAtOnce)
{
    const IXmlDocument Document = CreateXmlDocument("config", "1.0", "windows-1251");
    // Nothing was changed after creation, so the declaration and the root must both come from
    // CreateXmlDocument itself.
    EXPECT_EQ(SavedText(Document), ConfigText);
    EXPECT_EQ(ConfigText.size(), 56u);

    TTempDir Dir;
    Document->Save(Dir.File("a.config"));
    EXPECT_EQ(ReadWholeFile(Dir.File("a.config")), ConfigText);
}

TEST(LoadDocumentTest, EmptyRootNameGivesAnEmptyDocument)
{
    // With an empty root name the version and encoding have no effect either: not even a
    // declaration is added.
    const IXmlDocument Document = CreateXmlDocument("", "1.0", "windows-1251");
    EXPECT_FALSE(Document->HasChildNodes());
    EXPECT_EQ(Document->GetNameTableObject(), DefaultNameTable());
    TTempDir Dir;
    // The old content makes the check meaningful: a size of 0 then shows that the save replaced
    // the file with an empty one and did not skip it.
    WriteWholeFile(Dir.File("x.xml"), "old");
    Document->Save(Dir.File("x.xml"));
    EXPECT_TRUE(fs::exists(Dir.File("x.xml")));
    EXPECT_EQ(fs::file_size(Dir.File("x.xml")), 0u);
}

TEST(LoadDocumentTest, NewDocumentReplacesChildrenAndKeepsAttributes)
{
    const IXmlDocument Document = CreateXmlDocument("a");
    Document->SetAttribute("kept", "1");
    Document->AppendComment("gone after NewDocument");
    const IXmlElement Root = Document->NewDocument("1.1", "utf-8", "b");
    // The two children are the new declaration and the new root; the former root "a" and the
    // comment are gone.
    EXPECT_EQ(Document->GetChildNodes()->GetCount(), 2);
    EXPECT_EQ(Document->GetDocumentElement().Get(), Root.Get());
    EXPECT_EQ(Root->GetNodeName(), "b");
    const TXmlNode* Declaration = Document->GetExistingChildList()->Item(0);
    EXPECT_EQ(Declaration->GetNodeName(), "xml");
    // NewDocument stores version and encoding as one data string of the declaration and not as
    // attributes, which is why DumpText treats that node apart.
    EXPECT_EQ(static_cast<const TXmlProcessingInstruction*>(Declaration)->GetData(),
              "version=\"1.1\" encoding=\"utf-8\"");
    EXPECT_EQ(Document->GetAttribute("kept"), "1");
}

TEST(LoadDocumentTest, FilesRoundTripAsBinaryAndAsText)
{
    const IXmlDocument Document = NewSampleDocument();
    const std::string Typed = DumpTyped(*Document);
    const std::string AsText = DumpText(*Document);
    TTempDir Dir;
    // The options change how strings are stored, 8-bit or UTF-16, and must not change the document
    // that is loaded.
    for (uint32_t Options : {0u, 1u}) {
        SCOPED_TRACE(Options);
        Document->SaveBinary(Dir.File("b.xml"), Options);
        const IXmlDocument Loaded = CreateXmlDocument();
        Loaded->Load(Dir.File("b.xml"));
        EXPECT_EQ(DumpTyped(*Loaded), Typed);
        EXPECT_EQ(Loaded->GetDocumentElement()->GetAttributeType("count"), varInteger);
    }

    Document->Save(Dir.File("t.xml"));
    const IXmlDocument Loaded = CreateXmlDocument();
    Loaded->Load(Dir.File("t.xml"));
    EXPECT_EQ(DumpText(*Loaded), AsText);
    const IXmlElement Root = Loaded->GetDocumentElement();
    // XML text carries no types, so the integer 2 comes back as the string "2", and
    // GetIntAttribute converts it when asked.
    EXPECT_EQ(Root->GetAttributeType("count"), varString);
    EXPECT_EQ(Root->GetIntAttribute("count", 0), 2);
    // Saving again writes the same text.
    EXPECT_EQ(SavedText(Loaded), ReadWholeFile(Dir.File("t.xml")));

    const IXmlDocument FromString = CreateXmlDocument();
    // LoadXml takes binary data in a string as well; it looks at the content to decide.
    FromString->LoadXml(Document->GetBinaryXml());
    EXPECT_EQ(DumpTyped(*FromString), Typed);
}

TEST(LoadDocumentTest, TextLoadKeepsTheTableAndBinaryLoadGivesANewOne)
{
    const IXmlNameTable Table = CreateNameTable(16);
    // The empty arguments give a document without a root, so the given table is the one thing set
    // here.
    const IXmlDocument Document = CreateXmlDocument({}, {}, {}, Table);
    Document->LoadXml("<shared-name/>");
    EXPECT_EQ(Document->GetNameTableObject(), Table.Get());
    // FindNameID gives -1 for an unknown name. Finding this one shows that the text load entered
    // its names in the caller's table.
    EXPECT_NE(Table->FindNameID("shared-name"), -1);

    Document->LoadXml(NewSampleDocument()->GetBinaryXml());
    // A binary load replaces the document's table and leaves the caller's alone: the new one has
    // 64 buckets like the sample's, not 16, and the old one has not learned "RFCCache".
    EXPECT_NE(Document->GetNameTableObject(), Table.Get());
    EXPECT_EQ(Document->GetNameTableObject()->GetBucketCount(), 64);
    EXPECT_EQ(Table->FindNameID("RFCCache"), -1);
}

TEST(LoadDocumentTest, SignatureDecidesBetweenTextAndBinary)
{
    const std::string Signature(CBinXmlSignature);
    const IXmlDocument Document = CreateXmlDocument();
    // Shorter than signature and options word: binary, and cut short.
    for (size_t Extra : {0u, 1u, 3u}) {
        SCOPED_TRACE(Extra);
        // These strings have 14, 15 and 17 bytes. LoadXml goes by the signature alone, so they
        // count as binary and then fail because the header needs 18.
        EXPECT_EQ(ErrorOf([&] { Document->LoadXml(Signature + std::string(Extra, '\0')); }), DataReadError);
    }
    // A stream of only the 14 signature bytes is parsed as text.
    TMemoryStream Only(Signature);
    // A stream needs more than the signature to count as binary, so the same 14 bytes give the
    // parser's error here and not the data error.
    EXPECT_EQ(ErrorOf([&] { Document->Load(Only); }), Utf8ToAnsi("Имя должно начинаться с буквы или \"_\""));
    // Shorter texts are never binary.
    Document->LoadXml("<a/>");
    EXPECT_EQ(Document->GetDocumentElement()->GetNodeName(), "a");
    TMemoryStream Short("<b/>");
    Document->Load(Short);
    EXPECT_EQ(Document->GetDocumentElement()->GetNodeName(), "b");
}

TEST(LoadDocumentTest, StreamsAreReadFromTheirPosition)
{
    const std::string Binary = NewSampleDocument()->GetBinaryXml();
    const IXmlDocument Document = CreateXmlDocument();

    TMemoryStream Stream("prefix" + Binary);
    // 6 is the length of "prefix"; a load that went back to the start of the stream would find
    // neither signature nor markup there.
    Stream.SetPosition(6);
    Document->Load(Stream);
    EXPECT_EQ(DumpTyped(*Document), DumpTyped(*NewSampleDocument()));

    // A short text at the end of a longer stream is parsed as text.
    TMemoryStream Tail("0123456789abcdefghij<t/>");
    // The stream has 24 bytes in all but 4 after the position. The length check has to use the
    // rest, or there would be too little left to compare with the signature.
    Tail.SetPosition(20);
    Document->Load(Tail);
    EXPECT_EQ(Document->GetDocumentElement()->GetNodeName(), "t");

    // A text stream longer than the signature goes back to where it was.
    TMemoryStream Text("junk<longer-name-than-fourteen/>");
    // The text has 28 bytes, so its first 14 are read to look for the signature. The stream must
    // then return to 4: going to 0 would put "junk" in front of the parser, and staying would lose
    // the start of the name.
    Text.SetPosition(4);
    Document->Load(Text);
    EXPECT_EQ(Document->GetDocumentElement()->GetNodeName(), "longer-name-than-fourteen");
}

TEST(LoadDocumentTest, EveryLoadReplacesTheContentAndKeepsTheFlag)
{
    const IXmlDocument Document = CreateXmlDocument();
    Document->SetKeepWhitespace(true);
    Document->LoadXml("<a x='1'> <b/> </a>");
    // Attributes on the document node belong to the content, so the next load has to remove them.
    // This is tried once before a text load and once before a binary one.
    Document->SetAttribute("doc", "attr");
    Document->LoadXml("<c/>");
    EXPECT_EQ(DumpText(*Document), "9 #document\n  1 c\n");
    Document->SetAttribute("doc", "attr");
    Document->LoadXml(NewSampleDocument()->GetBinaryXml());
    EXPECT_FALSE(Document->HasAttribute("doc"));
    Document->LoadXml("<d/>");
    EXPECT_EQ(DumpText(*Document), "9 #document\n  1 d\n");
    // The flag is a setting of the document and not content; it has to survive three text loads
    // and a binary one.
    EXPECT_TRUE(Document->GetKeepWhitespace());
}

TEST(LoadDocumentTest, DeclaredEncodingIsNotInterpreted)
{
    // D0 AF is one letter in UTF-8, while C3 starts a sequence that is not completed. Any decoding
    // would change or reject it, so getting the same bytes back shows that the text passes through
    // untouched.
    const std::string Text = "<?xml version=\"1.0\" encoding=\"utf-8\"?>\r\n<a>\xD0\xAF\xC3</a>";
    TTempDir Dir;
    WriteWholeFile(Dir.File("u.xml"), Text);
    const IXmlDocument Document = CreateXmlDocument();
    Document->Load(Dir.File("u.xml"));
    EXPECT_EQ(Document->GetDocumentElement()->GetText(), "\xD0\xAF\xC3");
    EXPECT_EQ(SavedText(Document), Text);
}

TEST(LoadDocumentTest, FailedTextLoadKeepsWhatWasRead)
{
    const IXmlDocument Document = CreateXmlDocument("old");
    // The input ends while "c" is open. The old root is already gone by then, and the elements
    // read so far stay in the tree, "c" with its attribute included.
    EXPECT_EQ(ErrorOf([&] { Document->LoadXml("<a><b/><c x='1'>"); }), Utf8ToAnsi("Ожидается \"/\""));
    EXPECT_EQ(DumpText(*Document), "9 #document\n  1 a\n    1 b\n    1 c @x='1'\n");
}

TEST(LoadDocumentTest, FailedBinaryLoadKeepsWhatWasReadAndTheNewTable)
{
    const std::string Binary = NewSampleDocument()->GetBinaryXml();
    const IXmlDocument Document = CreateXmlDocument("old");
    TXmlNameTable* Before = Document->GetNameTableObject();
    // Three bytes are missing at the end, so the table and nearly the whole tree are read before
    // the failure. There is no return to the former content: the root is the new one and all four
    // of its children are in place.
    EXPECT_EQ(ErrorOf([&] { Document->LoadXml(Binary.substr(0, Binary.size() - 3)); }), DataReadError);
    EXPECT_NE(Document->GetNameTableObject(), Before);
    EXPECT_EQ(Document->GetDocumentElement()->GetNodeName(), "RFCCache");
    EXPECT_EQ(Document->GetDocumentElement()->GetChildNodes()->GetCount(), 4);
}

TEST(LoadDocumentTest, MissingFilesAndUnwritableTargets)
{
    TTempDir Dir;
    const IXmlDocument Document = CreateXmlDocument("config");
    const std::string Missing = Dir.File("missing.xml");
    EXPECT_EQ(ErrorOf([&] { Document->Load(Missing); }),
              "Cannot open file \"" + Missing + "\". " + std::strerror(ENOENT));
    // The file could not be opened: the document is unchanged.
    EXPECT_EQ(Document->GetDocumentElement()->GetNodeName(), "config");

    // A directory standing where the file must go.
    const std::string Blocked = Dir.File("blocked.xml");
    // A directory of the same name makes the save fail even where the test runs with full rights,
    // which a write-protected file would not do.
    fs::create_directory(Blocked);
    const IXmlDocument Config = CreateXmlDocument("config");
    const std::string Expected = "Cannot create file \"" + Blocked + "\". " + std::strerror(EISDIR);
    EXPECT_EQ(ErrorOf([&] { Config->Save(Blocked); }), Expected);
    EXPECT_EQ(ErrorOf([&] { Config->SaveBinary(Blocked, 0); }), Expected);
    EXPECT_TRUE(fs::is_directory(Blocked));
    // Here the parent directory is missing; saving does not create it.
    const std::string Nowhere = Dir.File("no-dir/c.xml");
    EXPECT_EQ(ErrorOf([&] { Config->Save(Nowhere); }),
              "Cannot create file \"" + Nowhere + "\". " + std::strerror(ENOENT));
    EXPECT_EQ(fs::directory_iterator(Dir.Path())->path(), fs::path(Blocked)); // nothing left beside
}

TEST(LoadDocumentTest, FailedSaveLeavesTheOldFileUntouched)
{
    TTempDir Dir;
    const std::string Name = Dir.File("RFCDirCache.xml");
    const IXmlDocument Good = NewSampleDocument();
    Good->SaveBinary(Name, 0);
    const std::string Old = ReadWholeFile(Name);

    // A node the binary form has no record for, late in the tree.
    const IXmlDocument Bad = NewSampleDocument();
    // A large text ahead of the failing node: 200000 bytes make about 266,700 Base64 characters,
    // so much output has been produced before the error comes. The temporary string lives until
    // the end of the statement, long enough for its data pointer.
    Bad->GetDocumentElement()->AppendElement("big")->SetTextAsBase64(std::string(200000, 'x').data(), 200000, 76);
    // A document node is not a valid child in the binary form. It is added to the list directly
    // and is noticed only when the writer reaches it.
    Bad->GetDocumentElement()->GetChildList()->Add(CreateXmlDocument().Get());
    EXPECT_EQ(ErrorOf([&] { Bad->SaveBinary(Name, 0); }),
              Utf8ToAnsi("Ошибка записи двоичного XML: некорректный тип узла"));
    EXPECT_EQ(ReadWholeFile(Name), Old);
    // The count of one entry shows that the failed save left no partial file beside the old one.
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir.Path()), fs::directory_iterator()), 1);

    const IXmlDocument Loaded = CreateXmlDocument();
    Loaded->Load(Name);
    EXPECT_EQ(DumpTyped(*Loaded), DumpTyped(*Good));
}

TEST(LoadDocumentTest, InterruptedBinarySaveWritesOutWhatWasBuffered)
{
    // The node the format has no record for comes after the first child, so
    // the header, the table and that child reach the stream, and no more.
    const IXmlDocument Document = NewSampleDocument();
    const IXmlElement Root = Document->GetDocumentElement();
    // Index 1 puts the document node between the two files, so the writer has finished rfc791.txt
    // and not yet begun rfc792.txt when it fails.
    Root->GetChildList()->Insert(CreateXmlDocument().Get(), 1);
    TMemoryStream Stream;
    EXPECT_EQ(ErrorOf([&] { Document->SaveBinary(Stream, 0); }),
              Utf8ToAnsi("Ошибка записи двоичного XML: некорректный тип узла"));
    EXPECT_EQ(Stream.Data().substr(0, CBinXmlSignature.size()), CBinXmlSignature);
    // Saving straight to a stream has no old content to protect: what was in the buffer is still
    // written out although the save ends with an exception.
    EXPECT_NE(Stream.Data().find("rfc791.txt"), std::string::npos);
    EXPECT_EQ(Stream.Data().find("rfc792.txt"), std::string::npos);
}

TEST(LoadDocumentTest, StreamFailuresAtEveryStageSurface)
{
    const IXmlDocument Document = NewSampleDocument();
    const std::string Binary = Document->GetBinaryXml();
    const std::string Text = SavedText(Document);
    const auto Limits = [](size_t Size) {
        // The limits fall before the first byte, inside the signature, after it, after the 18-byte
        // header, further in, halfway and one byte before the end.
        return std::vector<size_t>{0, 5, 14, 18, 40, Size / 2, Size - 1};
    };
    for (size_t Limit : Limits(Binary.size())) {
        SCOPED_TRACE(Limit);
        TFailingStream Out(Limit);
        EXPECT_EQ(ErrorOf([&] { Document->SaveBinary(Out, 0); }), "Stream write error");
        // What arrived before the failure must be the start of the regular output, with nothing
        // out of order.
        EXPECT_EQ(Out.Data(), Binary.substr(0, Out.Data().size()));

        const IXmlDocument Loaded = CreateXmlDocument("old");
        TFailingStream In(Limit, Binary);
        // The stream still reports its full size, so the shortage must surface as a stream error
        // and not as the message for data that is cut short.
        EXPECT_EQ(ErrorOf([&] { Loaded->Load(In); }), "Stream read error");
    }
    for (size_t Limit : Limits(Text.size())) {
        SCOPED_TRACE(Limit);
        TFailingStream Out(Limit);
        EXPECT_EQ(ErrorOf([&] { Document->Save(Out); }), "Stream write error");

        const IXmlDocument Loaded = CreateXmlDocument("old");
        TFailingStream In(Limit, Text);
        EXPECT_EQ(ErrorOf([&] { Loaded->Load(In); }), "Stream read error");
    }
    // With enough room everything passes.
    TFailingStream Out(Binary.size());
    Document->SaveBinary(Out, 0);
    EXPECT_EQ(Out.Data(), Binary);
}

TEST(LoadDocumentTest, ResourcesLoadTextOrBinaryAndMissingOnesChangeNothing)
{
    RegisterXmlResource("XML", "TEXT", "<from-text/>");
    RegisterXmlResource("XML", "BINARY", NewSampleDocument()->GetBinaryXml());
    // A registered resource without content is treated like one that is not found: the load leaves
    // the document as it is, where an empty text could have cleared it.
    RegisterXmlResource("XML", "EMPTY", "");

    const IXmlDocument Document = CreateXmlDocument();
    Document->LoadFromResource("XML", "TEXT");
    EXPECT_EQ(Document->GetDocumentElement()->GetNodeName(), "from-text");
    const std::string Before = DumpText(*Document);
    // A wrong name, a wrong type and an empty resource are tried in turn. None of them throws, and
    // the dump below must equal the one taken before.
    Document->LoadFromResource("XML", "NO-SUCH");
    Document->LoadFromResource("OTHER", "TEXT");
    Document->LoadFromResource("XML", "EMPTY");
    EXPECT_EQ(DumpText(*Document), Before);
    Document->LoadFromResource("XML", "BINARY");
    EXPECT_EQ(DumpTyped(*Document), DumpTyped(*NewSampleDocument()));

    // The registrations do not belong to the document and would stay visible to later tests in the
    // same process, so they are taken back here.
    UnregisterXmlResource("XML", "TEXT");
    EXPECT_EQ(FindXmlResource("XML", "TEXT"), nullptr);
    UnregisterXmlResource("XML", "BINARY");
    UnregisterXmlResource("XML", "EMPTY");
}

} // namespace
