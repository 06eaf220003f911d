// Saving a file by replacement: the old file survives every failure.
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "tests/xml/BinaryTestSupport.h"
#include "xml/XmlFiles.h"

namespace {

namespace fs = std::filesystem;

// Counts the direct entries of Dir, hidden ones included; a subfolder counts as one whatever it
// holds. The tests use it to notice a new file left beside the target.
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
    // A callback that writes nothing still replaces the file, so the result is empty and the old
    // text is gone.
    SaveFileReplacing(Name, [](TStream&) {});
    EXPECT_EQ(ReadWholeFile(Name), "");
    EXPECT_EQ(EntryCount(Dir.Path()), 1u);
}

TEST(LoadSaveFilesTest, KeepsThePermissionsOfTheReplacedFile)
{
    TTempDir Dir;
    const std::string Name = Dir.File("a.xml");
    WriteWholeFile(Name, "old");
    // An unusual mode, so that a newly created file is unlikely to get it from the defaults.
    ASSERT_EQ(::chmod(Name.c_str(), 0640), 0);
    SaveFileReplacing(Name, [](TStream& S) { WriteText(S, "new"); });
    struct stat St;
    ASSERT_EQ(::stat(Name.c_str(), &St), 0);
    // The mask cuts the file type out of st_mode and keeps the permission bits with setuid, setgid
    // and sticky.
    EXPECT_EQ(St.st_mode & 07777, 0640u);
}

TEST(LoadSaveFilesTest, FailedWriteLeavesTheOldFileUntouched)
{
    TTempDir Dir;
    const std::string Name = Dir.File("a.xml");
    WriteWholeFile(Name, "old content");
    try {
        // Throws after part of the text is written, so a save that wrote straight into the target
        // would already have damaged it. The callback's own exception has to come through
        // unchanged.
        SaveFileReplacing(Name, [](TStream& S) {
            WriteText(S, "half");
            throw EWriteError("Stream write error");
        });
        FAIL() << "no error";
    } catch (const EWriteError& E) {
        EXPECT_EQ(E.Message(), "Stream write error");
    }
    EXPECT_EQ(ReadWholeFile(Name), "old content");
    // The half-written new file must be gone as well.
    EXPECT_EQ(EntryCount(Dir.Path()), 1u);
}

TEST(LoadSaveFilesTest, TargetThatCannotBeReplacedGivesTheCreateError)
{
    TTempDir Dir;
    // A directory standing where the file must go.
    const std::string Name = Dir.File("cache.xml");
    fs::create_directory(Name);
    // Makes the directory non-empty, so the check below can tell that its content survived.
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

    // A missing parent folder is reported, not created.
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
    // Renaming the new file onto the link's own name would turn the link into a regular file and
    // leave real.xml old. The link has to be resolved first and its target replaced.
    EXPECT_TRUE(fs::is_symlink(Link));
    EXPECT_EQ(ReadWholeFile(Real), "new");
    EXPECT_EQ(EntryCount(Dir.Path()), 2u);
}

// A save that refuses links leaves a link and the file it names alone,
// however the link got there (a dangling one too), and writes nothing beside.
TEST(LoadSaveFilesTest, ASaveThatRefusesLinksLeavesThemAlone)
{
    TTempDir Dir;
    const std::string Real = Dir.File("theirs.xml");
    const std::string Link = Dir.File("cache.xml");
    WriteWholeFile(Real, "theirs");
    // The second round uses a dangling link. The count of 2 then also proves that missing.xml was
    // not created through it.
    for (const std::string& To : {Real, Dir.File("missing.xml")}) {
        SCOPED_TRACE(To);
        // Removes the link itself, not the file it names; in the first round there is nothing to
        // remove and the call does no harm.
        fs::remove(Link);
        fs::create_symlink(To, Link);
        try {
            SaveFileReplacing(Link, [](TStream& S) { WriteText(S, "ours"); }, TSaveLinks::slRefuse);
            FAIL() << "no error";
        } catch (const EFCreateError& E) {
            EXPECT_EQ(E.Message(), "Cannot save \"" + Link + "\": not a regular file");
        }
        EXPECT_TRUE(fs::is_symlink(Link));
        EXPECT_EQ(ReadWholeFile(Real), "theirs");
        EXPECT_EQ(EntryCount(Dir.Path()), 2u);
    }
    // A regular file at the place is replaced as by any save.
    fs::remove(Link);
    SaveFileReplacing(Link, [](TStream& S) { WriteText(S, "ours"); }, TSaveLinks::slRefuse);
    EXPECT_EQ(ReadWholeFile(Link), "ours");
}

// Targets that are neither regular files nor directories: nothing is renamed
// over them; a character device is written through.
TEST(LoadSaveFilesTest, NonRegularTargetsAreNeverReplaced)
{
    TTempDir Dir;
    // A plain open of a fifo for writing waits until a reader comes, so a save that did this would
    // hang here instead of failing.
    const std::string Fifo = Dir.File("fifo.xml");
    ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);
    const std::string Socket = Dir.File("socket.xml");
    const int SocketHandle = ::socket(AF_UNIX, SOCK_STREAM, 0);
    ASSERT_GE(SocketHandle, 0);
    sockaddr_un Address{};
    Address.sun_family = AF_UNIX;
    // sun_path is a fixed array and strcpy also writes the closing zero, hence strictly less. A
    // very long temporary path ends the test here.
    ASSERT_LT(Socket.size(), sizeof(Address.sun_path));
    std::strcpy(Address.sun_path, Socket.c_str());
    // bind creates the socket's entry in the directory; closing the handle later does not remove
    // it.
    ASSERT_EQ(::bind(SocketHandle, reinterpret_cast<const sockaddr*>(&Address), sizeof(Address)), 0);
    const std::string FifoLink = Dir.File("fifo-link.xml");
    fs::create_symlink(Fifo, FifoLink);

    for (const std::string& Name : {Fifo, Socket, FifoLink}) {
        SCOPED_TRACE(Name);
        try {
            SaveFileReplacing(Name, [](TStream& S) { WriteText(S, "new"); });
            FAIL() << "no error";
        } catch (const EFCreateError& E) {
            // For the link to the fifo the message names the link as the caller gave it, although
            // the refusal is due to the kind of file behind it.
            EXPECT_EQ(E.Message(), "Cannot save \"" + Name + "\": not a regular file");
        }
    }
    ::close(SocketHandle);
    EXPECT_TRUE(fs::is_fifo(Fifo));
    EXPECT_TRUE(fs::is_socket(Socket));
    EXPECT_TRUE(fs::is_symlink(FifoLink));
    EXPECT_EQ(EntryCount(Dir.Path()), 3u);

    // A configuration switched off by linking it to /dev/null.
    const std::string NullLink = Dir.File("null.config");
    fs::create_symlink("/dev/null", NullLink);
    SaveFileReplacing(NullLink, [](TStream& S) { WriteText(S, "into the void"); });
    EXPECT_TRUE(fs::is_symlink(NullLink));
    // Run as root, a rename could really replace the device, so this is worth checking.
    EXPECT_TRUE(fs::is_character_file("/dev/null"));
    EXPECT_EQ(EntryCount(Dir.Path()), 4u);
}

// A process number that no process has: a child that has ended and been reaped.
pid_t EndedProcess()
{
    const pid_t Child = ::fork();
    // _exit ends the child without running the exit handlers or flushing the output buffers it
    // copied from the test program.
    if (Child == 0)
        ::_exit(0);
    // Until it is waited for, an ended child keeps its process number and would still look like an
    // existing process.
    int Status = 0;
    ::waitpid(Child, &Status, 0);
    return Child;
}

TEST(LoadSaveFilesTest, SaveRemovesNewFilesLeftByEndedProcesses)
{
    TTempDir Dir;
    const std::string Name = Dir.File("a.xml");
    const std::string Dead = std::to_string(EndedProcess());
    // The parent of the test program serves as a process that is running but is not the one doing
    // the save.
    const std::string Alive = std::to_string(::getppid());
    // New files are named TARGET.~PID-NUMBER. Two numbers are used, so the clean-up must go by the
    // process and not just look for the first name.
    for (const std::string& Left : {"a.xml.~" + Dead + "-0", "a.xml.~" + Dead + "-17"})
        WriteWholeFile(Dir.File(Left), "left by a killed save");
    // Kept: a running process's new file, other targets' files, other names.
    const std::vector<std::string> Kept = {"a.xml.~" + Alive + "-0", "b.xml.~" + Dead + "-0",
                                           "a.xml.~" + Dead + "-", "a.xml.~" + Dead + "-0.bak",
                                           "a.xml.~x" + Dead + "-0"};
    for (const std::string& Other : Kept)
        WriteWholeFile(Dir.File(Other), "other");

    SaveFileReplacing(Name, [](TStream& S) { WriteText(S, "new"); });
    EXPECT_EQ(ReadWholeFile(Name), "new");
    for (const std::string& Other : Kept)
        EXPECT_TRUE(fs::exists(Dir.File(Other))) << Other;
    // The saved a.xml and the five kept files make 6; the two leftovers are gone.
    EXPECT_EQ(EntryCount(Dir.Path()), 1u + Kept.size());
}

} // namespace
