// The catalogue read from a cache file holds what the file read as a
// document gives (its "file" children, their "name" and their text split
// into lines), or fails with the same message: for caches of every shape the
// XML library writes, in both binary options, whole and damaged.
#include "selection/RFCDirCache.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <filesystem>
#include <functional>
#include <ostream>
#include <string>
#include <utility>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/TextFiles.h"
#include "selection/RFCDirCatalogue.h"
#include "tests/support/TempDir.h"
#include "xml/Variants.h"
#include "xml/XmlNodes.h"

namespace {

using TLines = std::vector<std::string>;

// What a program run sees of a cache file: the entries, or the error.
struct TCacheView {
    // File name and head lines, in the order of the cache.
    std::vector<std::pair<std::string, TLines>> Entries;
    // Empty means the read succeeded, so a failure must always carry a message.
    std::string Error;

    bool operator==(const TCacheView&) const = default;
};

// GoogleTest finds this by argument-dependent lookup and uses it when a comparison fails. Two
// entries print as: 2 entries: a.txt { "A" } b.txt { }
void PrintTo(const TCacheView& View, std::ostream* Out)
{
    if (!View.Error.empty()) {
        *Out << "error \"" << View.Error << "\"";
        return;
    }
    *Out << View.Entries.size() << " entries:";
    for (const auto& [Name, Lines] : View.Entries) {
        *Out << " " << Name << " {";
        for (const std::string& Line : Lines)
            *Out << " \"" << Line << "\"";
        *Out << " }";
    }
}

// Text split at CR LF, LF or CR; a break at the end adds no empty line.
TLines SplitLines(const std::string& Text)
{
    // Written apart from the catalogue's own splitting, so that the two can be checked against
    // each other. "a\r\n\nb" gives "a", an empty line and "b"; a lone "\n" gives one empty line;
    // empty text gives none.
    TLines Lines;
    std::string Line;
    for (size_t I = 0; I < Text.size(); ++I) {
        if (Text[I] != '\r' && Text[I] != '\n') {
            Line.push_back(Text[I]);
            continue;
        }
        // Steps over the LF of a CR LF pair, which would otherwise end a second, empty line.
        if (Text[I] == '\r' && I + 1 < Text.size() && Text[I + 1] == '\n')
            ++I;
        Lines.push_back(std::move(Line));
        // A moved-from string has unspecified contents, so it is emptied before the next line is
        // collected.
        Line.clear();
    }
    if (!Line.empty())
        Lines.push_back(std::move(Line));
    return Lines;
}

// The cache file read as a document, step by step.
TCacheView ReadAsDocument(const std::string& CachePath)
{
    TCacheView View;
    try {
        const IXmlDocument Document = CreateXmlDocument();
        Document->Load(CachePath);
        const IXmlElement Root = Document->GetDocumentElement();
        // A document without a root loads without an exception, so the message is made up here and
        // must match the one the catalogue read gives, word for word.
        if (!Root) {
            View.Error = "Cache file \"" + CachePath + "\" has no document element";
            return View;
        }
        const IXmlNodeList Files = Root->SelectNodes("file");
        for (int32_t I = 0; I < Files->GetCount(); ++I) {
            const IXmlNode File = Files->GetItem(I);
            // The text is fetched before the name, so if both calls failed, the text's error would
            // be the one shown.
            const std::string Text = File->GetText();
            // GetRequiredAttribute throws when the name is missing, which ends the whole read and
            // not just this entry.
            View.Entries.emplace_back(File->GetRequiredAttribute("name"), SplitLines(Text));
        }
    } catch (const Exception& E) {
        // Entries gathered before the failing one are dropped, because a failed catalogue read
        // shows none either. With a nameless file in second place, the first file has already been
        // added when the exception comes.
        View.Entries.clear();
        View.Error = E.Message();
    }
    return View;
}

// The entries of Directory's cache file as a new program run reads them.
TCacheView ReadByCatalogue(const std::string& Directory)
{
    // Forgets catalogues kept in memory by earlier calls, so that the directory is looked at anew
    // as in a fresh process.
    ResetRFCDirCatalogue();
    TCacheView View;
    try {
        // The cache file's entries as read (a program run then compares
        // them with the directory's listing); a directory without one is
        // scanned and gets one.
        const std::string CachePath = Directory + "/" + CRFCDirCacheFileName;
        TRFCDirCatalogue Read;
        // Points either at the local catalogue or at the shared one. The entries are copied into
        // View before returning, so the result depends on neither afterwards.
        const TRFCDirCatalogue* Catalogue = &Read;
        if (std::filesystem::exists(CachePath))
            ReadRFCDirCache(CachePath, Read);
        else
            Catalogue = &GetRFCDirCatalogue(Directory);
        for (size_t I = 0; I < Catalogue->GetCount(); ++I)
            View.Entries.emplace_back(Catalogue->GetFileName(I), Catalogue->GetHeadLines(I));
    } catch (const Exception& E) {
        // The read finishes before the loop above copies its first entry, so a failed read leaves
        // Entries empty without clearing them.
        View.Error = E.Message();
    }
    return View;
}

// Changes made to the scanned cache document to give it another shape.
using TShapeEdit = std::function<void(TXmlDocument& Document, TXmlElement& Root)>;

// One way to alter the scanned cache. Fails says whether the document reading must end in an
// error; the catalogue reading is then held to the same result.
struct TShape {
    const char* Name;
    TShapeEdit Edit;
    bool Fails;
};

// The I-th child of Root.
IXmlNode Child(TXmlElement& Root, int32_t I)
{
    return Root.GetChildNodes()->GetItem(I);
}

// A "file" element of the written shape.
IXmlElement NewFile(TXmlDocument& Document, const std::string& Name)
{
    const IXmlElement File = Document.CreateElement("file");
    File->SetAttribute("name", Name);
    File->SetText("Added " + Name + "\r\n");
    return File;
}

// A "file" element with two "name" attributes.
IXmlElement NamedTwice(TXmlDocument& Document, const Variant& First, const Variant& Second)
{
    // NewFile has already set a name, so all attributes are removed first and the element ends up
    // with exactly the two appended ones, in the given order.
    const IXmlElement File = NewFile(Document, "");
    File->RemoveAllAttributes();
    // AppendAttribute takes a name's number, not its text, and the number comes from this
    // document's own name table.
    const int32_t NameID = Document.GetNameTable()->GetNameID("name");
    File->AppendAttribute(NameID, First);
    File->AppendAttribute(NameID, Second);
    return File;
}

const std::vector<TShape>& Shapes()
{
    // Built once and shared by the tests. The edits capture nothing and change only the document
    // handed to them, so a row can be applied again to a fresh one. They address files by index
    // and count on the root holding the files the scan wrote.
    static const std::vector<TShape> List = {
        {"as the scan writes it", [](TXmlDocument&, TXmlElement&) {}, false},
        {"second file's text an integer",
         [](TXmlDocument&, TXmlElement& Root) { Child(Root, 1)->SetValue(Variant(int32_t(1997))); }, false},
        {"a file's text a UTF-16 string",
         [](TXmlDocument&, TXmlElement& Root) { Child(Root, 0)->SetValue(Variant(std::u16string(u"Wide\r\nline"))); },
         false},
        {"a file with a child element",
         [](TXmlDocument&, TXmlElement& Root) { Child(Root, 0)->AppendElement("b")->SetText("Bold\r\n"); }, false},
        {"a file with a CDATA child",
         [](TXmlDocument&, TXmlElement& Root) { Child(Root, 1)->AppendCDATA("Kept\r\nas CDATA"); }, false},
        {"a file without name",
         [](TXmlDocument& Document, TXmlElement& Root) {
             // Goes in before the second file, so a reader meets a good entry before the one that
             // fails.
             const IXmlElement File = Document.CreateElement("file");
             File->SetText("Nameless\r\n");
             Root.InsertBefore(File, Child(Root, 1));
         },
         true},
        {"a file whose name is an integer",
         [](TXmlDocument& Document, TXmlElement& Root) {
             const IXmlElement File = Document.CreateElement("file");
             File->SetIntAttribute("name", 7);
             File->SetText("Seven\r\n");
             Root.AppendChild(File);
         },
         false},
        {"name after other attributes",
         [](TXmlDocument& Document, TXmlElement& Root) {
             // An integer and a string attribute come first, so a reader must step over values of
             // both kinds to reach the name.
             const IXmlElement File = Document.CreateElement("file");
             File->SetIntAttribute("size", 12);
             File->SetAttribute("title", "not the name");
             File->SetAttribute("name", "late.txt");
             File->SetText("Late\r\n");
             Root.InsertBefore(File, Child(Root, 0));
         },
         false},
        {"an empty name",
         [](TXmlDocument& Document, TXmlElement& Root) { Root.AppendChild(NewFile(Document, "")); }, false},
        {"a file without a value",
         [](TXmlDocument& Document, TXmlElement& Root) {
             // SetText is never called, which leaves the element without a value instead of with
             // an empty one.
             const IXmlElement File = Document.CreateElement("file");
             File->SetAttribute("name", "novalue.txt");
             Root.InsertBefore(File, Child(Root, 1));
         },
         false},
        {"name given twice",
         [](TXmlDocument& Document, TXmlElement& Root) {
             Root.AppendChild(NamedTwice(Document, "first.txt", "second.txt"));
         },
         false},
        {"name given twice, the second typed",
         [](TXmlDocument& Document, TXmlElement& Root) {
             Root.AppendChild(NamedTwice(Document, "first.txt", Variant(int32_t(2))));
         },
         false},
        {"name given twice, the first typed",
         [](TXmlDocument& Document, TXmlElement& Root) {
             Root.AppendChild(NamedTwice(Document, Variant(int32_t(3)), "third.txt"));
         },
         false},
        {"a comment among the files",
         [](TXmlDocument& Document, TXmlElement& Root) {
             Root.InsertBefore(Document.CreateComment("note"), Child(Root, 1));
         },
         false},
        {"an instruction among the files",
         [](TXmlDocument& Document, TXmlElement& Root) {
             Root.InsertBefore(Document.CreateProcessingInstruction("pi", "data"), Child(Root, 1));
         },
         false},
        {"a text node among the files",
         [](TXmlDocument& Document, TXmlElement& Root) {
             Root.InsertBefore(Document.CreateTextNode("\r\n  "), Child(Root, 1));
         },
         false},
        {"another element among the files",
         [](TXmlDocument& Document, TXmlElement& Root) {
             // It has a name and text like a real entry, so a reader that ignored the element's
             // name would show it as an extra file.
             const IXmlElement Other = Document.CreateElement("other");
             Other->SetAttribute("name", "other.txt");
             Other->SetText("Skipped\r\n");
             Root.InsertBefore(Other, Child(Root, 1));
         },
         false},
        {"line breaks of every kind",
         [](TXmlDocument& Document, TXmlElement& Root) {
             const IXmlElement File = NewFile(Document, "breaks.txt");
             // Splits into one, two, three, an empty line, five, an empty line, seven and two
             // empty lines. LF CR counts as two breaks while CR LF counts as one.
             File->SetText("one\rtwo\nthree\r\n\r\nfive\n\rseven\r\r\n\n");
             Root.AppendChild(File);
             const IXmlElement Lone = NewFile(Document, "lone.txt");
             // A single break is one empty line, which must not be confused with a file that has
             // no lines.
             Lone->SetText("\n");
             Root.AppendChild(Lone);
         },
         false},
        {"an empty root", [](TXmlDocument&, TXmlElement& Root) { Root.RemoveAllChildren(); }, false},
        {"attributes on the root",
         [](TXmlDocument&, TXmlElement& Root) {
             Root.SetAttribute("version", "2");
             Root.SetIntAttribute("count", 3);
         },
         false},
        {"a comment before the root",
         [](TXmlDocument& Document, TXmlElement& Root) {
             Document.InsertBefore(Document.CreateComment("made by hand"), IXmlNode(&Root));
         },
         false},
        {"instructions before and after the root",
         [](TXmlDocument& Document, TXmlElement& Root) {
             Document.InsertBefore(Document.CreateProcessingInstruction("pi", "before"), IXmlNode(&Root));
             Document.AppendChild(Document.CreateProcessingInstruction("pi", "after"));
         },
         false},
        {"a second element after the root",
         [](TXmlDocument& Document, TXmlElement&) {
             // Both readings must agree on which of the two top-level elements supplies the files.
             const IXmlElement More = Document.CreateElement("RFCCache");
             More->AppendChild(NewFile(Document, "second-root.txt"));
             Document.AppendChild(More);
         },
         false},
        {"no root",
         [](TXmlDocument& Document, TXmlElement& Root) { Document.RemoveChild(IXmlNode(&Root)); }, true},
    };
    return List;
}

// SetUp scans Source once to obtain a real cache. The tests then put variants of those bytes into
// Cases, which holds no text files, and read each variant both as a document and through the
// catalogue.
class RFCDirCacheRead : public testing::Test {
protected:
    void SetUp() override
    {
        ResetRFCDirCatalogue();
        // The files cover indented and blank lines, CR LF and bare LF breaks, an empty file, a
        // byte order mark, bytes above 127, a control character inside a line and a last line
        // without a break.
        Source.Write("rfc1.txt", "  Network Working Group  \r\nRequest for Comments: 1\r\n\r\n   Host Software\r\n");
        Source.Write("empty.txt", "");
        Source.Write("rfc2.txt", "\xEF\xBB\xBFTitle \xC0\xC1\xC2\nSecond line\n\n\nLast without break");
        Source.Write("rfc3.txt", "One line only\x1A after the end\n");
        // No cache yet: the directory is scanned and the cache written.
        ScanView = ReadByCatalogue(Source.Path());
        ResetRFCDirCatalogue();
        // The scan above wrote this file, so it can only be read after that call.
        Scanned = ReadFileBytes(Source / CRFCDirCacheFileName);
    }
    void TearDown() override { ResetRFCDirCatalogue(); }

    std::string CachePath() const { return Cases / CRFCDirCacheFileName; }

    // The scanned cache loaded as a document.
    IXmlDocument ScannedDocument() const
    {
        // Each call parses the bytes anew, so an edit made to one document cannot reach the next.
        const IXmlDocument Document = CreateXmlDocument();
        Document->LoadBinaryXml(Scanned);
        return Document;
    }

    // The scanned cache saved again with Options.
    std::string ScannedWith(uint32_t Options) const
    {
        // The scan itself writes options 0, so its bytes are returned untouched. For other options
        // the cache file in Cases serves as scratch space and is overwritten.
        if (Options == 0)
            return Scanned;
        ScannedDocument()->SaveBinary(CachePath(), Options);
        return ReadFileBytes(CachePath());
    }

    // Writes Bytes as the cache file and expects the catalogue to show what
    // the document shows; false when it does not.
    bool ExpectSameView(const std::string& Bytes, const std::string& Label)
    {
        // Both readings use the same path, so messages that quote it can be compared as they are.
        Cases.Write(CRFCDirCacheFileName, Bytes);
        const TCacheView Expected = ReadAsDocument(CachePath());
        const TCacheView Got = ReadByCatalogue(Cases.Path());
        EXPECT_EQ(Got, Expected) << Label;
        // The result lets the callers that loop over thousands of variants stop at the first
        // difference instead of reporting each one.
        return Got == Expected;
    }

    TUserCacheGuard UserCache;
    TTempDir Source;
    TTempDir Cases;
    // What the catalogue showed straight after the scan, before any cache was read back.
    TCacheView ScanView;
    std::string Scanned;
};

TEST_F(RFCDirCacheRead, EveryShapeInBothOptionsReadsAsTheDocument)
{
    for (const TShape& Shape : Shapes()) {
        for (uint32_t Options : {0u, 1u}) {
            SCOPED_TRACE(std::string(Shape.Name) + ", options " + std::to_string(Options));
            const IXmlDocument Document = ScannedDocument();
            const IXmlElement Root = Document->GetDocumentElement();
            // The edits dereference Root, so a missing root must end the test here.
            ASSERT_TRUE(Root);
            // The shapes address children by index, which only makes sense while all four source
            // files are present.
            ASSERT_EQ(Root->SelectNodes("file")->GetCount(), 4);
            Shape.Edit(*Document, *Root);
            Document->SaveBinary(CachePath(), Options);

            const TCacheView Expected = ReadAsDocument(CachePath());
            // Pins down the reference reading itself. Without this, both readings could fail alike
            // on a shape that ought to load and the comparison below would still pass.
            EXPECT_EQ(!Expected.Error.empty(), Shape.Fails) << testing::PrintToString(Expected);
            EXPECT_EQ(ReadByCatalogue(Cases.Path()), Expected);
        }
    }
}

TEST_F(RFCDirCacheRead, ScannedCacheGivesTheScannedEntries)
{
    ASSERT_EQ(ScanView.Entries.size(), 4u);
    for (uint32_t Options : {0u, 1u}) {
        SCOPED_TRACE(Options);
        ASSERT_TRUE(ExpectSameView(ScannedWith(Options), "whole"));
        // The check above would pass if both readings lost the same data, so the entries are also
        // compared with those of the scan. It reads the cache file that ExpectSameView has just
        // left in Cases.
        EXPECT_EQ(ReadByCatalogue(Cases.Path()), ScanView);
    }
}

TEST_F(RFCDirCacheRead, MissingNameGivesTheAttributeErrorBothWays)
{
    for (uint32_t Options : {0u, 1u}) {
        SCOPED_TRACE(Options);
        const IXmlDocument Document = ScannedDocument();
        const IXmlElement Root = Document->GetDocumentElement();
        Child(*Root, 2)->RemoveAttribute("name");
        Document->SaveBinary(CachePath(), Options);
        const TCacheView Got = ReadByCatalogue(Cases.Path());
        // The message is spelled out in bytes, so a change of wording that reached both readings
        // at once would still be noticed.
        EXPECT_EQ(Got.Error, "\xCD\xE5 \xE7\xE0\xE4\xE0\xED \xE0\xF2\xF0\xE8\xE1\xF3\xF2 \"name\"");
        EXPECT_EQ(Got, ReadAsDocument(CachePath()));
    }
}

// The direct read handles only options 0: there every length is tried,
// with the other options a sample.
TEST_F(RFCDirCacheRead, TruncatedCachesReadAsTheDocument)
{
    for (uint32_t Options : {0u, 1u}) {
        const std::string Whole = ScannedWith(Options);
        const size_t Step = Options == 0 ? 1 : 7;
        // Length 0 is included: an empty cache file still exists, so it is read as a cache and not
        // replaced by a scan. The full length is left to the test of the whole cache.
        for (size_t Length = 0; Length < Whole.size(); Length += Step)
            if (!ExpectSameView(Whole.substr(0, Length), "options " + std::to_string(Options) + ", first " +
                                                             std::to_string(Length) + " bytes"))
                return;
    }
}

// Every byte of the cache changed once, in turn to a neighbouring value, its
// top bit flipped, 0 and 255.
TEST_F(RFCDirCacheRead, SingleByteChangesReadAsTheDocument)
{
    const std::string Whole = ScannedWith(0);
    for (size_t At = 0; At < Whole.size(); ++At) {
        const unsigned char Old = static_cast<unsigned char>(Whole[At]);
        // The offset picks one of the four changes, and each is sure to differ from the old value:
        // 0 becomes 0x40 instead of 0, and 0xFF becomes 0x7F. At offset 5, for example, 5 % 4 is
        // 1, so a byte 0x41 would become 0xC1.
        const unsigned Changes[] = {Old ^ 0x01u, Old ^ 0x80u, Old == 0 ? 0x40u : 0x00u, Old == 0xFF ? 0x7Fu : 0xFFu};
        const unsigned New = Changes[At % 4];
        // Starts again from the whole cache, so exactly one byte is wrong in each round.
        std::string Changed = Whole;
        Changed[At] = static_cast<char>(New);
        if (!ExpectSameView(Changed, "byte " + std::to_string(At) + " set to " + std::to_string(New)))
            return;
    }
}

} // namespace
