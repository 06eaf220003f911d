#include "selection/RFCDirCache.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <iterator>
#include <string>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/TextFiles.h"
#include "selection/RFCDirCatalogue.h"
#include "tests/selection/TempDir.h"
#include "xml/XmlNodes.h"

namespace {

namespace fs = std::filesystem;

using TLines = std::vector<std::string>;

class RFCDirCache : public testing::Test {
protected:
    void SetUp() override { ResetRFCDirCatalogue(); }
    void TearDown() override { ResetRFCDirCatalogue(); }

    std::string CachePath() const { return Dir / RFCDirCacheFileName; }

    // The catalogue as the next program run sees it.
    const TRFCDirCatalogue& NextRun(const std::string& Directory)
    {
        ResetRFCDirCatalogue();
        return GetRFCDirCatalogue(Directory);
    }

    // Expects GetRFCDirCatalogue(Directory) to fail with Message, twice: a
    // catalogue that failed is not kept.
    template <typename TError>
    void ExpectFailsTwice(const std::string& Directory, const std::string& Message)
    {
        for (int Attempt = 0; Attempt < 2; ++Attempt) {
            SCOPED_TRACE(Attempt);
            try {
                GetRFCDirCatalogue(Directory);
                ADD_FAILURE() << "no error";
            } catch (const TError& E) {
                EXPECT_EQ(E.Message(), Message);
            }
        }
    }

    TTempDir Dir;
};

TEST_F(RFCDirCache, ScanWritesTheCacheAndTheNextRunReadsOnlyIt)
{
    Dir.Write("a.txt", "  Network Working Group  \nRFC 1\n");
    Dir.Write("b.txt", "");
    Dir.Write("c.txt", "Title\n");
    const TRFCDirCatalogue& First = GetRFCDirCatalogue(Dir.Path());
    std::vector<std::pair<std::string, TLines>> Written;
    for (size_t I = 0; I < First.GetCount(); ++I)
        Written.emplace_back(First.GetFileName(I), First.GetHeadLines(I));

    const std::string Bytes = ReadFileBytes(CachePath());
    ASSERT_GE(Bytes.size(), 14u);
    EXPECT_EQ(Bytes.substr(0, 14), std::string("< binary-xml >", 14));
    const IXmlDocument Document = CreateXmlDocument();
    Document->Load(CachePath());
    const IXmlElement Root = Document->GetDocumentElement();
    ASSERT_TRUE(Root);
    EXPECT_EQ(Root->GetNodeName(), "RFCCache");
    const IXmlNodeList Files = Root->SelectNodes("file");
    ASSERT_EQ(Files->GetCount(), 3);
    for (int32_t I = 0; I < 3; ++I) {
        const IXmlNode File = Files->GetItem(I);
        const std::string Name = File->GetRequiredAttribute("name");
        SCOPED_TRACE(Name);
        EXPECT_EQ(Name, Written[static_cast<size_t>(I)].first);
        const std::string Expected = Name == "a.txt" ? "Network Working Group\r\nRFC 1\r\n" : Name == "c.txt" ? "Title\r\n" : "";
        EXPECT_EQ(File->GetText(), Expected);
    }

    Dir.Write("new.txt", "New\n");
    fs::remove(Dir / "c.txt");
    const TRFCDirCatalogue& Next = NextRun(Dir.Path());
    ASSERT_EQ(Next.GetCount(), Written.size());
    for (size_t I = 0; I < Next.GetCount(); ++I) {
        EXPECT_EQ(Next.GetFileName(I), Written[I].first);
        EXPECT_EQ(Next.GetHeadLines(I), Written[I].second);
    }
}

TEST_F(RFCDirCache, DirectoryWithoutTxtFilesGetsAnEmptyCache)
{
    EXPECT_EQ(GetRFCDirCatalogue(Dir.Path()).GetCount(), 0u);
    const IXmlDocument Document = CreateXmlDocument();
    Document->Load(CachePath());
    ASSERT_TRUE(Document->GetDocumentElement());
    EXPECT_EQ(Document->GetDocumentElement()->SelectNodes("file")->GetCount(), 0);
}

TEST_F(RFCDirCache, HandWrittenTextCacheWithAnotherRoot)
{
    Dir.Write("ignored.txt", "never read\n");
    Dir.Write(RFCDirCacheFileName,
        "<?xml version=\"1.0\" encoding=\"windows-1251\"?>\r\n"
        "<titles>\r\n"
        "  <file name=\"z.txt\" size=\"1\">one&#13;&#10;two&#10;three&#13;four&#13;&#10;</file>\r\n"
        "  <other name=\"o.txt\">skipped</other>\r\n"
        "  <file name=\"a.txt\"/>\r\n"
        "  <file name=\"m.txt\">last line without break</file>\r\n"
        "</titles>\r\n");
    const TRFCDirCatalogue& Catalogue = GetRFCDirCatalogue(Dir.Path());
    ASSERT_EQ(Catalogue.GetCount(), 3u);
    EXPECT_EQ(Catalogue.GetFileName(0), "z.txt");
    EXPECT_EQ(Catalogue.GetHeadLines(0), (TLines{"one", "two", "three", "four"}));
    EXPECT_EQ(Catalogue.GetFileName(1), "a.txt");
    EXPECT_EQ(Catalogue.GetHeadLines(1), TLines{});
    EXPECT_EQ(Catalogue.GetFileName(2), "m.txt");
    EXPECT_EQ(Catalogue.GetHeadLines(2), TLines{"last line without break"});
}

TEST_F(RFCDirCache, FileElementWithoutNameFailsEveryTime)
{
    Dir.Write(RFCDirCacheFileName, "<RFCCache><file name=\"a.txt\">A</file><file>B</file></RFCCache>");
    ExpectFailsTwice<Exception>(Dir.Path(), "\xCD\xE5 \xE7\xE0\xE4\xE0\xED \xE0\xF2\xF0\xE8\xE1\xF3\xF2 \"name\"");
}

TEST_F(RFCDirCache, CacheWithoutDocumentElementFailsEveryTime)
{
    Dir.Write(RFCDirCacheFileName, "<?xml version=\"1.0\"?>\r\n<!-- nothing -->\r\n");
    ExpectFailsTwice<ERFCDirCacheError>(Dir.Path(), "Cache file \"" + CachePath() + "\" has no document element");
}

TEST_F(RFCDirCache, MalformedCacheFailsEveryTimeWithTheLoadError)
{
    Dir.Write("a.txt", "A\n");
    Dir.Write(RFCDirCacheFileName, "<RFCCache><file name=\"a.txt\">A</fil></RFCCache>");
    std::string LoadError;
    try {
        CreateXmlDocument()->Load(CachePath());
    } catch (const Exception& E) {
        LoadError = E.Message();
    }
    ASSERT_FALSE(LoadError.empty());
    ExpectFailsTwice<Exception>(Dir.Path(), LoadError);
}

TEST_F(RFCDirCache, UnwritableCacheFailsOnceThenTheCatalogueIsComplete)
{
    Dir.Write("a.txt", "A\n");
    Dir.Write("b.txt", "B\n");
    // Permissions stop no write for root, so a directory takes the file's place.
    fs::create_directory(CachePath());
    try {
        GetRFCDirCatalogue(Dir.Path());
        ADD_FAILURE() << "no error";
    } catch (const EFCreateError& E) {
        EXPECT_EQ(E.Message(), "Cannot create file \"" + CachePath() + "\". Is a directory");
    }
    EXPECT_EQ(GetRFCDirCatalogue(Dir.Path()).GetCount(), 2u);
    EXPECT_TRUE(fs::is_directory(CachePath()));
    EXPECT_EQ(std::distance(fs::directory_iterator(Dir.Path()), fs::directory_iterator()), 3);
}

TEST_F(RFCDirCache, TrailingSeparatorAndLetterCaseMakeNewKeys)
{
    Dir.Write("a.txt", "A\n");
    const TRFCDirCatalogue& Plain = GetRFCDirCatalogue(Dir.Path());
    ASSERT_EQ(Plain.GetCount(), 1u);
    Dir.Write("b.txt", "B\n");
    // The doubled separator names the same cache file, written by the first call.
    const TRFCDirCatalogue& Trailing = GetRFCDirCatalogue(Dir.Path() + "/");
    EXPECT_EQ(Trailing.GetKey(), Dir.Path() + "/");
    EXPECT_EQ(Trailing.GetCount(), 1u);

    fs::remove(CachePath());
    std::string Upper = Dir.Path();
    for (char& C : Upper)
        C = static_cast<char>(std::toupper(static_cast<unsigned char>(C)));
    try {
        GetRFCDirCatalogue(Upper);
        ADD_FAILURE() << "no error";
    } catch (const EFCreateError& E) {
        EXPECT_EQ(E.Message(), "Cannot create file \"" + Upper + "/RFCDirCache.xml\". No such file or directory");
    }
    EXPECT_EQ(GetRFCDirCatalogue(Upper).GetCount(), 0u);
    EXPECT_EQ(GetRFCDirCatalogue(Upper).GetKey(), Upper);
    EXPECT_EQ(GetRFCDirCatalogue(Dir.Path()).GetCount(), 2u);
}

TEST_F(RFCDirCache, ScannedHeadLinesSurviveTheCacheUnchanged)
{
    for (const auto& Item : fs::directory_iterator(LEXTANT_RFC_DIR))
        if (Item.path().extension() == ".txt")
            fs::copy_file(Item.path(), Dir / Item.path().filename().string());
    const TRFCDirCatalogue& Scanned = GetRFCDirCatalogue(Dir.Path());
    std::vector<std::pair<std::string, TLines>> Entries;
    for (size_t I = 0; I < Scanned.GetCount(); ++I)
        Entries.emplace_back(Scanned.GetFileName(I), Scanned.GetHeadLines(I));
    const TRFCDirCatalogue& Loaded = NextRun(Dir.Path());
    ASSERT_EQ(Loaded.GetCount(), Entries.size());
    for (size_t I = 0; I < Loaded.GetCount(); ++I) {
        SCOPED_TRACE(Entries[I].first);
        EXPECT_EQ(Loaded.GetFileName(I), Entries[I].first);
        EXPECT_EQ(Loaded.GetHeadLines(I), Entries[I].second);
    }
}

} // namespace
