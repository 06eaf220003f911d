// Finding an RFC's file in folders, exactly named or differing in letter case.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <unistd.h>
#include <string>

#include "references/RfcFiles.h"

namespace {

// A fresh temporary folder, removed with everything in it at the end.
class TTempFolder final {
public:
    // The path joins the test's own word with the process ID, so two folders in one test stay
    // apart, and so do those of test programs running at the same time.
    explicit TTempFolder(const std::string& Name)
        : FPath(std::filesystem::temp_directory_path() / ("lextant-rfcfiles-" + Name + "-" + std::to_string(::getpid())))
    {
        // A run that was cut short can leave a folder behind, and a later process may get the same
        // ID. Clearing it first means no old file can be found by mistake.
        std::filesystem::remove_all(FPath);
        std::filesystem::create_directories(FPath);
    }
    ~TTempFolder() { std::filesystem::remove_all(FPath); }
    // A copy would remove the folder in its destructor while the other object still used it.
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;

    std::string Path() const { return FPath.string(); }
    std::string Add(const std::string& Name) const
    {
        // The stream is a temporary that closes at the end of this statement, so the text is in
        // the file before the path is returned.
        std::ofstream(FPath / Name) << "text\n";
        return (FPath / Name).string();
    }

private:
    std::filesystem::path FPath;
};

TEST(RfcFiles, FindsTheExactNameOrOneDifferingInCase)
{
    const TTempFolder Folder("case");
    const std::string Exact = Folder.Add("rfc9112.txt");
    const std::string Upper = Folder.Add("RFC2616.TXT");
    std::filesystem::create_directory(Folder.Path() + "/rfc1.txt");
    EXPECT_EQ(FindFileInFolder(Folder.Path(), "rfc9112.txt"), Exact);
    // The path returned holds the name as it stands in the folder, "RFC2616.TXT", not the name
    // asked for.
    EXPECT_EQ(FindFileInFolder(Folder.Path(), "rfc2616.txt"), Upper);
    EXPECT_EQ(FindFileInFolder(Folder.Path(), "rfc1.txt"), "") << "a folder is no file";
    EXPECT_EQ(FindFileInFolder(Folder.Path(), "rfc3.txt"), "");
    EXPECT_EQ(FindFileInFolder(Folder.Path() + "/missing", "rfc9112.txt"), "");
    EXPECT_EQ(FindFileInFolder("", "rfc9112.txt"), "");
}

TEST(RfcFiles, TheFirstFolderHoldingTheFileWins)
{
    const TTempFolder First("first");
    const TTempFolder Second("second");
    const std::string InSecond = Second.Add("rfc1.txt");
    Second.Add("rfc2.txt");
    const std::string InFirst = First.Add("rfc2.txt");
    // Only Second holds this file, so the search has to pass over both an empty folder name and a
    // folder without it.
    EXPECT_EQ(FindFileInFolders({"", First.Path(), Second.Path()}, "rfc1.txt"), InSecond);
    EXPECT_EQ(FindFileInFolders({First.Path(), Second.Path()}, "rfc2.txt"), InFirst);
    EXPECT_EQ(FindFileInFolders({First.Path(), Second.Path()}, "rfc3.txt"), "");
}

TEST(RfcFiles, FolderOf)
{
    EXPECT_EQ(FolderOf("/a/b/rfc1.txt"), "/a/b");
    // A bare file name gives "." because an empty text would name no folder: FindFileInFolder
    // finds nothing in "".
    EXPECT_EQ(FolderOf("rfc1.txt"), ".");
    EXPECT_EQ(FolderOf("b/rfc1.txt"), "b");
}

} // namespace
