// Every "Cannot open file" message of the file openers quotes the path and
// the system's reason in the program's code page, whatever language the
// system speaks.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <sys/stat.h>

#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "platform/TextFiles.h"
#include "selection/RFCDirCache.h"
#include "selection/RFCDirCatalogue.h"
#include "selection/RFCDirScanner.h"
#include "tests/support/TempDir.h"

namespace {

// A Russian system: "No such file or directory" in its words (UTF-8).
std::string RussianErrorText(int)
{
    // The error number is ignored, so every system error reads the same and the test can build the
    // expected reason with any number.
    return "\xD0\x9D\xD0\xB5\xD1\x82 \xD1\x82\xD0\xB0\xD0\xBA\xD0\xBE\xD0\xB3\xD0\xBE "
           "\xD1\x84\xD0\xB0\xD0\xB9\xD0\xBB\xD0\xB0";
}

// Replaces the source of system error texts for a scope. The destructor puts the former source
// back even when an ASSERT leaves the test early; copying is disabled because a copy would restore
// it a second time.
class TRussianSystemGuard {
public:
    TRussianSystemGuard() : FOld(SetSystemErrorSource(RussianErrorText)) {}
    ~TRussianSystemGuard() { SetSystemErrorSource(FOld); }
    TRussianSystemGuard(const TRussianSystemGuard&) = delete;
    TRussianSystemGuard& operator=(const TRussianSystemGuard&) = delete;

private:
    TSystemErrorSource FOld;
};

// "Папка" (folder) in UTF-8, as the file system names it.
constexpr const char* CFolderName = "\xD0\x9F\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0";

} // namespace

TEST(FileOpenMessages, PathAndSystemTextAreInTheProgramsCodePage)
{
    const TRussianSystemGuard Russian;
    const TTempDir Dir;
    const std::string Folder = Dir / CFolderName;
    ASSERT_EQ(::mkdir(Folder.c_str(), 0700), 0);
    const std::string Missing = Folder + "/rfc1.txt";
    const std::string Fifo = Folder + "/rfc2.txt";
    // The FIFO exists and its mode lets the owner read it, so the refusal comes from the program's
    // own check and its reason stays in English.
    ASSERT_EQ(::mkfifo(Fifo.c_str(), 0600), 0);

    struct TCase {
        const char* Name;
        std::function<void(const std::string& Path)> Open;
    };
    // Each row reaches a file through another opener, yet all must word the failure alike.
    const TCase Cases[] = {
        {"file stream", [](const std::string& Path) { TFileStream F(Path, TFileMode::fmOpenReadRegular); }},
        {"whole-file read", [](const std::string& Path) { ReadFileBytes(Path); }},
        {"head lines", [](const std::string& Path) {
             TRFCDirCatalogue Catalogue;
             Catalogue.AddEntry("rfc1.txt");
             ReadHeadLines(Path, Catalogue);
         }},
        {"title cache", [](const std::string& Path) {
             TRFCDirCatalogue Catalogue;
             ReadRFCDirCache(Path, Catalogue);
         }},
    };
    // Only the folder needs converting; the rest of each path, such as "/rfc1.txt", is ASCII and
    // is appended unchanged.
    const std::string Quoted = Utf8ToAnsi(Folder);
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        for (const auto& [Path, Reason] : {std::pair{Missing, Utf8ToAnsi(RussianErrorText(0))},
                                           std::pair{Fifo, std::string("Not a regular file")}}) {
            // Only EFOpenError is caught: an exception of another type leaves the test body and
            // fails it, and a call that returns normally is reported by ADD_FAILURE.
            try {
                Case.Open(Path);
                ADD_FAILURE() << "no exception for " << Path;
            } catch (const EFOpenError& Error) {
                EXPECT_EQ(Error.Message(), "Cannot open file \"" + Quoted + Path.substr(Folder.size()) + "\". " + Reason);
            }
        }
    }
}
