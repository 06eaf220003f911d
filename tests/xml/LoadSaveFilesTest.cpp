// Saving a file by replacement: the old file survives every failure.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <sys/stat.h>

#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "tests/xml/BinaryTestSupport.h"
#include "xml/XmlFiles.h"

namespace {

namespace fs = std::filesystem;

size_t EntryCount(const fs::path& Dir)
{
    size_t Count = 0;
    for ([[maybe_unused]] const auto& Entry : fs::directory_iterator(Dir))
        ++Count;
    return Count;
}

void WriteText(TStream& Stream, std::string_view Text) { Stream.WriteBuffer(Text.data(), Text.size()); }

TEST(LoadSaveFilesTest, CreatesAndReplacesFilesLeavingNothingBeside)
{
    TTempDir Dir;
    const std::string Name = Dir.File("a.xml");
    SaveFileReplacing(Name, [](TStream& S) { WriteText(S, "first"); });
    EXPECT_EQ(ReadWholeFile(Name), "first");
    SaveFileReplacing(Name, [](TStream& S) { WriteText(S, "second, longer"); });
    EXPECT_EQ(ReadWholeFile(Name), "second, longer");
    SaveFileReplacing(Name, [](TStream&) {});
    EXPECT_EQ(ReadWholeFile(Name), "");
    EXPECT_EQ(EntryCount(Dir.Path()), 1u);
}

TEST(LoadSaveFilesTest, KeepsThePermissionsOfTheReplacedFile)
{
    TTempDir Dir;
    const std::string Name = Dir.File("a.xml");
    WriteWholeFile(Name, "old");
    ASSERT_EQ(::chmod(Name.c_str(), 0640), 0);
    SaveFileReplacing(Name, [](TStream& S) { WriteText(S, "new"); });
    struct stat St;
    ASSERT_EQ(::stat(Name.c_str(), &St), 0);
    EXPECT_EQ(St.st_mode & 07777, 0640u);
}

TEST(LoadSaveFilesTest, FailedWriteLeavesTheOldFileUntouched)
{
    TTempDir Dir;
    const std::string Name = Dir.File("a.xml");
    WriteWholeFile(Name, "old content");
    try {
        SaveFileReplacing(Name, [](TStream& S) {
            WriteText(S, "half");
            throw EWriteError("Stream write error");
        });
        FAIL() << "no error";
    } catch (const EWriteError& E) {
        EXPECT_EQ(E.Message(), "Stream write error");
    }
    EXPECT_EQ(ReadWholeFile(Name), "old content");
    EXPECT_EQ(EntryCount(Dir.Path()), 1u);
}

TEST(LoadSaveFilesTest, TargetThatCannotBeReplacedGivesTheCreateError)
{
    TTempDir Dir;
    // A directory standing where the file must go.
    const std::string Name = Dir.File("cache.xml");
    fs::create_directory(Name);
    WriteWholeFile(Dir.File("cache.xml/inside"), "x");
    try {
        SaveFileReplacing(Name, [](TStream& S) { WriteText(S, "new"); });
        FAIL() << "no error";
    } catch (const EFCreateError& E) {
        EXPECT_EQ(E.Message(), "Cannot create file \"" + Name + "\". " + std::strerror(EISDIR));
    }
    EXPECT_TRUE(fs::is_directory(Name));
    EXPECT_EQ(ReadWholeFile(Dir.File("cache.xml/inside")), "x");
    EXPECT_EQ(EntryCount(Dir.Path()), 1u);

    const std::string Missing = Dir.File("no-such-dir/a.xml");
    try {
        SaveFileReplacing(Missing, [](TStream&) {});
        FAIL() << "no error";
    } catch (const EFCreateError& E) {
        EXPECT_EQ(E.Message(), "Cannot create file \"" + Missing + "\". " + std::strerror(ENOENT));
    }
}

TEST(LoadSaveFilesTest, SymbolicLinkIsFollowed)
{
    TTempDir Dir;
    const std::string Real = Dir.File("real.xml");
    const std::string Link = Dir.File("link.xml");
    WriteWholeFile(Real, "old");
    fs::create_symlink(Real, Link);
    SaveFileReplacing(Link, [](TStream& S) { WriteText(S, "new"); });
    EXPECT_TRUE(fs::is_symlink(Link));
    EXPECT_EQ(ReadWholeFile(Real), "new");
    EXPECT_EQ(EntryCount(Dir.Path()), 2u);
}

} // namespace
