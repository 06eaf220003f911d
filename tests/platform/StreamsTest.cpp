/*
 * Exercises byte streams over memory and over files: reading, writing, seeking and the errors they
 * raise. Read may return fewer bytes than asked, down to 0 at the end, while ReadBuffer throws if
 * it can't fill the request. File errors are checked by type and by full message, which quotes the
 * path and gives the reason. Tests that create something on disk put the process id in its name
 * and remove it at the end.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>
#include <unistd.h>

#include "platform/Streams.h"

TEST(Streams, MemoryStreamReadWriteSeek)
{
    TMemoryStream S;
    S.WriteBuffer("hello", 5);
    EXPECT_EQ(S.GetSize(), 5);
    S.SetPosition(1);
    // Zero-filled, so the four bytes read from position 1 are followed by a terminator for the
    // string comparison.
    char Buf[8] = {};
    EXPECT_EQ(S.Read(Buf, 8), 4u);
    EXPECT_STREQ(Buf, "ello");
    S.SetPosition(3);
    // Writing at 3 replaces "lo" and extends the data by two bytes, which gives the seven bytes of
    // "helPING".
    S.WriteBuffer("PING", 4);
    EXPECT_EQ(S.Data(), "helPING");
    // One byte is left after position 6, so a request for two must throw.
    S.SetPosition(6);
    try {
        S.ReadBuffer(Buf, 2);
        FAIL();
    } catch (const EReadError& E) {
        EXPECT_EQ(E.Message(), "Stream read error");
    }
}

TEST(Streams, FileStreamErrorsNameTheFileAndReason)
{
    const std::string Missing = "/nonexistent-dir/x.txt";
    try {
        TFileStream F(Missing, TFileMode::fmOpenRead);
        FAIL();
    } catch (const EFOpenError& E) {
        EXPECT_EQ(E.Message(), "Cannot open file \"" + Missing + "\". No such file or directory");
    }
    try {
        // Creating a file does not create its directory, so the reason is the same as for opening,
        // but the exception type and the wording differ.
        TFileStream F(Missing, TFileMode::fmCreate);
        FAIL();
    } catch (const EFCreateError& E) {
        EXPECT_EQ(E.Message(), "Cannot create file \"" + Missing + "\". No such file or directory");
    }
}

TEST(Streams, ErrorsQuoteThePathInTheProgramsCodePage)
{
    struct TRow {
        const char* Name;
        std::string Path;   // file-system bytes
        std::string Quoted; // as the message quotes it (Windows-1251)
    };
    // Valid UTF-8 is converted to Windows-1251: E2 82 AC becomes 88, and a character without a
    // byte there becomes one question mark. In the last row each stray E9 gives its own question
    // mark, while the 't' between them stays.
    const TRow Rows[] = {
        {"ASCII", "/nonexistent-dir/x.txt", "/nonexistent-dir/x.txt"},
        {"Cyrillic UTF-8", "/nonexistent-\xD0\xBF\xD0\xB0\xD0\xBF\xD0\xBA\xD0\xB0/x.txt", "/nonexistent-\xEF\xE0\xEF\xEA\xE0/x.txt"},
        {"a character Windows-1251 lacks", "/nonexistent-\xE2\x82\xAC\xE4\xB8\xAD/x.txt", "/nonexistent-\x88?/x.txt"},
        {"bytes that are no UTF-8", "/nonexistent-\xE9t\xE9/x.txt", "/nonexistent-?t?/x.txt"},
    };
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        try {
            TFileStream F(Row.Path, TFileMode::fmOpenRead);
            // Records the failure without returning, so the remaining rows are still tried.
            ADD_FAILURE() << "no exception";
        } catch (const EFOpenError& E) {
            EXPECT_EQ(E.Message(), "Cannot open file \"" + Row.Quoted + "\". No such file or directory");
        }
        try {
            TFileStream F(Row.Path, TFileMode::fmCreate);
            ADD_FAILURE() << "no exception";
        } catch (const EFCreateError& E) {
            EXPECT_EQ(E.Message(), "Cannot create file \"" + Row.Quoted + "\". No such file or directory");
        }
    }
}

TEST(Streams, FileStreamWritesAndReadsBack)
{
    const auto Path = std::filesystem::temp_directory_path() / ("lextant-stream-" + std::to_string(::getpid()));
    {
        TFileStream F(Path.string(), TFileMode::fmCreate);
        F.WriteBuffer("abc\r\n", 5);
        F.FlushToDisk();
    }
    {
        TFileStream F(Path.string(), TFileMode::fmOpenRead);
        EXPECT_EQ(F.GetSize(), 5);
        char Buf[5];
        F.ReadBuffer(Buf, 5);
        // Buf has no terminator, so the length is given. The CR LF pair must come back unchanged.
        EXPECT_EQ(std::string(Buf, 5), "abc\r\n");
        // At the end of the file Read reports 0 bytes and does not throw.
        EXPECT_EQ(F.Read(Buf, 1), 0u);
    }
    std::filesystem::remove(Path);
}

TEST(Streams, OpeningAFifoForReadingNeverWaitsForAWriter)
{
    const auto Path = std::filesystem::temp_directory_path() / ("lextant-fifo-" + std::to_string(::getpid()));
    // Stops the test if the FIFO can't be made, since the steps below would then check nothing
    // useful.
    ASSERT_EQ(::mkfifo(Path.c_str(), 0600), 0);
    {
        // Any file but a directory opens; with no writer there is nothing to read.
        TFileStream F(Path.string(), TFileMode::fmOpenRead);
        char Buf[1];
        EXPECT_EQ(F.Read(Buf, 1), 0u);
    }
    try {
        // This mode refuses the same FIFO that fmOpenRead has just opened, and gives its own
        // reason in the message.
        TFileStream F(Path.string(), TFileMode::fmOpenReadRegular);
        ADD_FAILURE() << "no exception";
    } catch (const EFOpenError& E) {
        EXPECT_EQ(E.Message(), "Cannot open file \"" + Path.string() + "\". Not a regular file");
    }
    std::filesystem::remove(Path);
}
