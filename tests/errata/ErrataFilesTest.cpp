// The per-folder cache of errata files: read once, read again on a change,
// an ignored file told once, the first readable folder of several.
#include <gtest/gtest.h>

#include <sys/time.h>

#include <string>

#include "errata/ErrataFiles.h"
#include "tests/support/TempDir.h"

namespace {

// The texts may be empty, but the fields have to be there for the entry to be read. "RFC1" stands
// in it once, so a test can swap it for "RFC2" and keep the file size.
const char* const COneErratum =
    "[{\"errata_id\": \"1\", \"doc-id\": \"RFC1\", \"errata_status_code\": \"Verified\", \"errata_type_code\": "
    "\"Editorial\", \"section\": \"\", \"orig_text\": \"\", \"correct_text\": \"\"}]";

// Sets access and modification time to the same whole second, so that a change of time does not
// depend on how fast the test runs. ASSERT_EQ requires a function that returns void.
void SetModified(const std::string& Path, long Seconds)
{
    const timeval Times[2] = {{Seconds, 0}, {Seconds, 0}};
    ASSERT_EQ(::utimes(Path.c_str(), Times), 0);
}

} // namespace

TEST(ErrataCache, ReadsAFolderOnceWhileItsFileStaysTheSame)
{
    TTempDir Folder;
    const std::string Path = Folder / "errata.json";
    Folder.Write("errata.json", COneErratum);
    SetModified(Path, 1000000);
    TErrataCache Cache;
    const TErrataFile First = Cache.Get(Folder.Path());
    ASSERT_NE(First.Errata, nullptr);
    EXPECT_TRUE(First.Fresh);
    EXPECT_EQ(First.Path, Path);
    EXPECT_EQ(First.Errata->Size(), 1u);
    // Nothing changed on disk, so the same errata object comes back, Fresh is false and the parse
    // count stays at 1.
    const TErrataFile Again = Cache.Get(Folder.Path());
    EXPECT_EQ(Again.Errata, First.Errata);
    EXPECT_FALSE(Again.Fresh);
    EXPECT_EQ(Cache.ParseCount(), 1u);

    // Same size, another time: read again.
    Folder.Write("errata.json", std::string(COneErratum).replace(std::string(COneErratum).find("RFC1"), 4, "RFC2"));
    SetModified(Path, 2000000);
    const TErrataFile Changed = Cache.Get(Folder.Path());
    ASSERT_NE(Changed.Errata, nullptr);
    EXPECT_EQ(Cache.ParseCount(), 2u);
    // The look-up for RFC 2 shows that the new content is served, not just that a second parse
    // took place.
    EXPECT_EQ(Changed.Errata->ForRFC(2).size(), 1u);

    // A vanished file drops the cached errata too. The empty Path tells this case from a damaged
    // file, whose Path stays set.
    std::filesystem::remove(Path);
    EXPECT_EQ(Cache.Get(Folder.Path()).Errata, nullptr);
    EXPECT_TRUE(Cache.Get(Folder.Path()).Path.empty());
}

TEST(ErrataCache, FindsTheFileInAnyLetterCase)
{
    TTempDir Folder;
    Folder.Write("Errata.JSON", COneErratum);
    TErrataCache Cache;
    EXPECT_NE(Cache.Get(Folder.Path()).Errata, nullptr);
}

TEST(ErrataCache, TellsWhyADamagedFileIsIgnoredOnceAndRereadsItWhenItChanges)
{
    TTempDir Folder;
    const std::string Path = Folder / "errata.json";
    // Forty characters end just inside the name of the third field, so the text breaks off in an
    // open string.
    Folder.Write("errata.json", std::string(COneErratum).substr(0, 40));
    SetModified(Path, 1000000);
    TErrataCache Cache;
    const TErrataFile First = Cache.Get(Folder.Path());
    EXPECT_EQ(First.Errata, nullptr);
    EXPECT_TRUE(First.Fresh);
    EXPECT_EQ(First.Path, Path);
    // rfind with position 0 tests for a prefix; the detail after the colon is left open.
    EXPECT_EQ(First.Problem.rfind("the errata file is no JSON text: ", 0), 0u) << First.Problem;
    const TErrataFile Again = Cache.Get(Folder.Path());
    EXPECT_FALSE(Again.Fresh);
    // The problem stays available on later calls. Fresh is what changes, so a caller can report it
    // once by looking at Fresh.
    EXPECT_EQ(Again.Problem, First.Problem);
    EXPECT_EQ(Cache.ParseCount(), 1u);

    Folder.Write("errata.json", COneErratum);
    SetModified(Path, 2000000);
    const TErrataFile Mended = Cache.Get(Folder.Path());
    EXPECT_NE(Mended.Errata, nullptr);
    EXPECT_TRUE(Mended.Problem.empty());
}

TEST(ErrataCache, FindTakesTheFirstReadableFolder)
{
    TTempDir Damaged;
    // An object is valid JSON but no list, which leads to another message than a text cut short.
    Damaged.Write("errata.json", "{}");
    TTempDir Plain;
    TTempDir Good;
    Good.Write("errata.json", COneErratum);
    TErrataCache Cache;

    // An empty folder name, a folder without the file and a damaged file are passed over in turn
    // until the fourth folder gives errata.
    const TErrataFile Found = Cache.Find({"", Plain.Path(), Damaged.Path(), Good.Path()});
    ASSERT_NE(Found.Errata, nullptr);
    EXPECT_EQ(Found.Path, Good / "errata.json");

    // With no readable file, the result names the damaged one and its problem, although a folder
    // without any file came before it.
    const TErrataFile OnlyDamaged = Cache.Find({Plain.Path(), Damaged.Path()});
    EXPECT_EQ(OnlyDamaged.Errata, nullptr);
    EXPECT_EQ(OnlyDamaged.Path, Damaged / "errata.json");
    EXPECT_EQ(OnlyDamaged.Problem, "the errata file holds no list of errata");

    const TErrataFile None = Cache.Find({Plain.Path(), ""});
    EXPECT_EQ(None.Errata, nullptr);
    EXPECT_TRUE(None.Path.empty());
    EXPECT_TRUE(None.Problem.empty());
}
