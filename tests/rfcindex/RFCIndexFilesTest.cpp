/*
 * Runs the index cache on real files in temporary folders. Each test writes fixture texts under
 * the index name, asks the cache for the folder and checks whether it gets an index or null.
 * Whether a file was read again shows in ParseCount and in whether two calls return the same
 * pointer, so the order of the calls in the first test matters: every count builds on the steps
 * before it.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <sys/time.h>
#include <unistd.h>

#include <filesystem>
#include <string>

#include "platform/TextFiles.h"
#include "rfcindex/RFCIndexFiles.h"
#include "tests/support/TempDir.h"

namespace {

std::string Fixture(const char* Name)
{
    return ReadFileBytes(std::string(LEXTANT_TEST_DATA) + "/rfcindex/" + Name);
}

// Gives Path the modification time Seconds after the epoch.
void SetModified(const std::string& Path, long Seconds)
{
    // utimes takes the access time first and the modification time second; both are set to whole
    // seconds.
    const timeval Times[2] = {{Seconds, 0}, {Seconds, 0}};
    ASSERT_EQ(::utimes(Path.c_str(), Times), 0);
}

} // namespace

TEST(RFCIndexCache, ReadsAFolderOnceWhileItsFileStaysTheSame)
{
    TTempDir Folder;
    const std::string Path = Folder / "rfc-index.txt";
    Folder.Write("rfc-index.txt", Fixture("rfc-index.txt"));
    // A fixed time makes the later changes independent of the clock, which could give two quick
    // writes the same time.
    SetModified(Path, 1000000);
    TRFCIndexCache Cache;
    const auto First = Cache.Get(Folder.Path());
    ASSERT_NE(First, nullptr);
    EXPECT_EQ(First->Size(), 21u);
    EXPECT_EQ(Cache.Get(Folder.Path()), First);
    EXPECT_EQ(Cache.ParseCount(), 1u);

    // Same size, new time: read again. The entry that was held stays valid.
    SetModified(Path, 2000000);
    const auto Second = Cache.Get(Folder.Path());
    EXPECT_EQ(Cache.ParseCount(), 2u);
    EXPECT_NE(Second, First);
    EXPECT_EQ(First->Find(2616)->Title, "Hypertext Transfer Protocol -- HTTP/1.1");

    // Same time, new size: read again; now damaged, so no index.
    Folder.Write("rfc-index.txt", Fixture("not-an-index.txt"));
    // Writing the file set its time to now; putting back 2000000 leaves the size as the only
    // difference.
    SetModified(Path, 2000000);
    EXPECT_EQ(Cache.Get(Folder.Path()), nullptr);
    // The failure is remembered too: two calls on the damaged file raise the count only from 2 to
    // 3.
    EXPECT_EQ(Cache.Get(Folder.Path()), nullptr);
    EXPECT_EQ(Cache.ParseCount(), 3u);

    // Removed: no index, and a new file is read.
    std::filesystem::remove(Path);
    EXPECT_EQ(Cache.Get(Folder.Path()), nullptr);
    Folder.Write("rfc-index.txt", Fixture("rfc-index-truncated.txt"));
    ASSERT_NE(Cache.Get(Folder.Path()), nullptr);
    EXPECT_EQ(Cache.Get(Folder.Path())->Find(2616), nullptr);
    // Only the new file added a parse: the call on the removed file did not count, and the calls
    // after it shared one result.
    EXPECT_EQ(Cache.ParseCount(), 4u);
}

TEST(RFCIndexCache, FilesThatAreNoIndexAreAsNone)
{
    TTempDir Folder;
    TRFCIndexCache Cache;
    EXPECT_EQ(Cache.Get(Folder.Path()), nullptr);
    EXPECT_EQ(Cache.Get(Folder / "missing"), nullptr);
    Folder.Write("rfc-index.txt", "");
    EXPECT_EQ(Cache.Get(Folder.Path()), nullptr);
    // Unreadable: a folder of that name, and a file without read permission.
    std::filesystem::remove(Folder / "rfc-index.txt");
    std::filesystem::create_directory(Folder / "rfc-index.txt");
    EXPECT_EQ(Cache.Get(Folder.Path()), nullptr);
    std::filesystem::remove(Folder / "rfc-index.txt");
    Folder.Write("rfc-index.txt", Fixture("rfc-index.txt"));
    // Root can read a file whatever its permission bits say, so the check would fail there.
    if (::geteuid() != 0) {
        ::chmod((Folder / "rfc-index.txt").c_str(), 0);
        EXPECT_EQ(Cache.Get(Folder.Path()), nullptr);
        ::chmod((Folder / "rfc-index.txt").c_str(), 0644);
    }
    // Nothing is written beside the index.
    size_t FileCount = 0;
    for ([[maybe_unused]] const auto& Item : std::filesystem::directory_iterator(Folder.Path()))
        ++FileCount;
    EXPECT_EQ(FileCount, 1u);
}

TEST(RFCIndexCache, FindsTheFirstFolderWithAnIndexNamedInAnyCase)
{
    TTempDir Document;
    TTempDir Directory;
    TRFCIndexCache Cache;
    Document.Write("rfc-index.txt", Fixture("not-an-index.txt"));
    Directory.Write("RFC-INDEX.TXT", Fixture("rfc-index.txt"));
    // The empty name and the folder whose file is no index are passed over; neither ends the
    // search before the third folder.
    const auto Index = Cache.Find({"", Document.Path(), Directory.Path()});
    ASSERT_NE(Index, nullptr);
    EXPECT_NE(Index->Find(2616), nullptr);
    EXPECT_EQ(Cache.Find({Document.Path()}), nullptr);
}
