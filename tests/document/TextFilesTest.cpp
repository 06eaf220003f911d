/*
 * Checks how raw bytes become text: splitting into lines, telling text from binary data, choosing
 * the encoding and opening files. The first three are tested on bytes in memory, mostly through
 * tables whose rows hold a name, the input and the expected result; the name goes into the trace,
 * so a failure points to its row. Two further tests of the same functions cover running time and a
 * comparison with a plain byte-by-byte count. The file tests read stored data or create their own
 * files under the system's temporary folder and remove them afterwards.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

#include "platform/Exceptions.h"
#include "platform/TextFiles.h"

using namespace std::string_literals;

namespace {

struct TSplitRow {
    const char* Name;
    // A std::string, because many rows hold NUL bytes. Such rows use the s suffix, which keeps the
    // literal's full length; a plain literal would be cut at its first NUL.
    std::string Bytes;
    std::vector<std::string> Lines;
};

TEST(SplitTextLines, LineRules)
{
    // CR LF, a lone LF and a lone CR each end a line, and an end at the very end of the text adds
    // no empty line. NUL bytes do not count, so CR, NUL, LF is still one break. In "CR LF pairs
    // across a step" the pairs start at offsets 59, 61 and 63, so the third has its CR at 63, in
    // the first 64 bytes, and its LF at 64, in the next.
    const TSplitRow Rows[] = {
        {"empty", "", {}},
        {"no terminator", "a", {"a"}},
        {"LF at end adds no line", "a\n", {"a"}},
        {"CR LF at end", "a\r\n", {"a"}},
        {"lone CR at end", "a\r", {"a"}},
        {"empty line before end", "a\n\n", {"a", ""}},
        {"lone terminators", "a\r\rb\n\rc", {"a", "", "b", "", "c"}},
        {"LF CR is two breaks", "a\n\r", {"a", ""}},
        {"only a terminator", "\n", {""}},
        {"mixed", "a\r\nb\nc\rd", {"a", "b", "c", "d"}},
        {"form feed is ordinary", "a\fb\n\f\n", {"a\fb", "\f"}},
        {"NUL bytes dropped, text after kept", "a\0b\n\0\0\nc\0"s, {"ab", "", "c"}},
        {"NUL run before a form feed", "end.\n\0\0\0\fPage 2\n"s, {"end.", "\fPage 2"}},
        {"NUL run after the last terminator adds no line", "end.\n\0\0\0"s, {"end."}},
        {"only NUL bytes", "\0\0"s, {}},
        {"NUL between CR and LF", "a\r\0\nb"s, {"a", "b"}},
        {"BOM before NUL bytes", "\xEF\xBB\xBF\0x"s, {"x"}},
        {"BOM alone on the first line", "\xEF\xBB\xBF\nText", {"", "Text"}},
        {"BOM before text", "\xEF\xBB\xBFText", {"Text"}},
        {"BOM only", "\xEF\xBB\xBF", {}},
        {"BOM later is text", "x\n\xEF\xBB\xBF", {"x", "\xEF\xBB\xBF"}},
        {"part of a BOM is text", "\xEF\xBBx", {"\xEF\xBBx"}},
        {"high bytes kept", "\xC0\xFF\x80", {"\xC0\xFF\x80"}},
        {"two CRs before an LF", "a\r\r\nb", {"a", "", "b"}},
        {"lone CRs inside a line ended by LF", "a\rb\rc\nd", {"a", "b", "c", "d"}},
        {"lone CRs after the last LF", "a\nb\rc\r", {"a", "b", "c"}},
        {"CR LF after lone CRs", "\r\r\n", {"", ""}},
        // Line ends on both sides of the split's steps of 64 bytes (and of the 16 of a vector).
        {"CR LF across the sixteenth byte", std::string(15, 'a') + "\r\nb", {std::string(15, 'a'), "b"}},
        {"CR LF across the 64th byte", std::string(63, 'a') + "\r\nb", {std::string(63, 'a'), "b"}},
        {"lone CR as the 64th byte", std::string(63, 'a') + "\rb", {std::string(63, 'a'), "b"}},
        {"lone CR as the last byte of a step", std::string(63, 'a') + "\r", {std::string(63, 'a')}},
        {"LF as the 65th byte", std::string(64, 'a') + "\n\n", {std::string(64, 'a'), ""}},
        {"long line without an end", std::string(200, 'a'), {std::string(200, 'a')}},
        {"64 empty lines", std::string(64, '\n'), std::vector<std::string>(64)},
        {"65 lone CRs", std::string(65, '\r'), std::vector<std::string>(65)},
        {"CR LF pairs across a step", std::string(59, 'a') + "\r\n\r\n\r\n\r\n\r\n", {std::string(59, 'a'), "", "", "", ""}},
        {"NUL bytes between CR and LF across a step", std::string(63, 'a') + "\r"s + std::string(3, '\0') + "\nb",
         {std::string(63, 'a'), "b"}},
    };
    for (const TSplitRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        EXPECT_EQ(SplitTextLines(Row.Bytes), Row.Lines);
        // The views of the same lines, and the text they are views of.
        std::vector<std::string_view> Views = {"old"};
        std::string Storage;
        // Views starts with an old entry to show that the call replaces the contents instead of
        // adding to them. Storage is declared outside the call because the views may refer to it
        // while they are checked below.
        const std::string_view Text = SplitTextLineViews(Row.Bytes, Views, Storage);
        EXPECT_EQ(std::vector<std::string>(Views.begin(), Views.end()), Row.Lines);
        // Each view has to lie within Text. The end is included in the bound, as an empty line may
        // stand at the very end.
        for (const std::string_view View : Views)
            EXPECT_TRUE(View.data() >= Text.data() && View.data() + View.size() <= Text.data() + Text.size());
        EXPECT_EQ(Text.find('\0'), std::string_view::npos);
    }
}

// Text of 2,000,000 lone CRs and no LF: a search for the next LF from every
// line would take hours.
TEST(SplitTextLines, LoneCrTextSplitsInLinearTime)
{
    // The text is 4,000,000 bytes long. Searching the rest of it from each line would take about
    // 2,000,000 times 2,000,000 steps on average. No time is measured; a slow split shows as a
    // test that does not finish.
    constexpr size_t CCount = 2000000;
    std::string Bytes;
    for (size_t I = 0; I < CCount; ++I)
        Bytes += "x\r";
    const std::vector<std::string> Lines = SplitTextLines(Bytes);
    // An assertion, because front() and back() must not be called on an empty vector.
    ASSERT_EQ(Lines.size(), CCount);
    EXPECT_EQ(Lines.front(), "x");
    EXPECT_EQ(Lines.back(), "x");
}

struct TLooksLikeTextRow {
    const char* Name;
    std::string Bytes;
    bool Text;
};

TEST(LooksLikeText, AtMostOnePercentOfNulAndControlBytes)
{
    // Holds 99 bytes, so one more makes 100. Rows with two control bytes drop one 'x' first, which
    // again gives 98 + 2 = 100.
    const std::string Hundred(99, 'x');
    // The limit is controls * 100 <= size: one in 100 bytes passes (100 <= 100), two fail (200 >
    // 100), and a NUL alone fails (100 > 1). Empty input passes. The program header is written as
    // two literals because 'E' is a hex digit and would be read as part of \x7F.
    const TLooksLikeTextRow Rows[] = {
        {"empty", "", true},
        {"plain text with its own controls", "a\tb\r\n\fPage 2\n", true},
        {"one NUL in 100 bytes", Hundred + '\0', true},
        {"two NUL in 100 bytes", Hundred.substr(1) + "\0\0"s, false},
        {"one ESC in 100 bytes", Hundred + '\x1B', true},
        {"two control bytes in 100", Hundred.substr(1) + "\x01\x7F", false},
        {"one NUL alone", "\0"s, false},
        {"high bytes are text", std::string(50, '\xC0') + std::string(50, '\x80'), true},
        {"a program's header", "\x7F" "ELF\x02\x01\x01\0\0\0\0\0\0\0\0\0\x03\0>\0"s, false},
    };
    for (const TLooksLikeTextRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        EXPECT_EQ(LooksLikeText(Row.Bytes), Row.Text);
        EXPECT_EQ(ReadTextBytes(Row.Bytes).LooksLikeText, Row.Text);
    }
}

// The count, eight bytes at a time, against a count byte by byte: every byte
// value at every place of inputs of every length up to 40, with neighbours
// that are text, allowed controls, high bytes and DEL.
TEST(LooksLikeText, CountsEveryControlByteAtEveryPlace)
{
    const auto Plain = [](std::string_view Bytes) {
        size_t Controls = 0;
        for (const char C : Bytes) {
            // Where char is signed, a high byte such as 0xC0 would be negative and count as below
            // 32.
            const auto B = static_cast<unsigned char>(C);
            Controls += ((B < 32 && B != '\t' && B != '\n' && B != '\f' && B != '\r') || B == 127) ? 1 : 0;
        }
        return Controls * 100 <= Bytes.size();
    };
    // DEL as the filler brings the count to the limit. At length 2 the input has 101 bytes: an 'x'
    // in the tested place leaves one control (100 <= 101, text), a NUL there makes two (200 > 101,
    // not text).
    const char Fillers[] = {'x', '\n', '\x9F', '\x7F', ' '};
    for (const char Filler : Fillers) {
        for (size_t Length = 1; Length <= 40; ++Length) {
            for (size_t At = 0; At < Length; ++At) {
                // An int, because an unsigned char could never reach 256 and the loop would not
                // end.
                for (int Value = 0; Value < 256; ++Value) {
                    // 99 bytes of filler around the tested byte: one control is within 1%.
                    std::string Bytes(Length, Filler);
                    Bytes[At] = static_cast<char>(Value);
                    Bytes += std::string(99, 'y');
                    // There are 5 * 820 * 256 = 1,049,600 inputs, so a plain comparison is made
                    // and the message is built for a mismatch, which also ends the test.
                    if (LooksLikeText(Bytes) != Plain(Bytes))
                        FAIL() << "filler " << int(Filler) << " length " << Length << " at " << At << " value " << Value;
                }
            }
        }
    }
}

struct TEncodingRow {
    const char* Name;
    std::string Bytes;
    TTextEncoding Encoding;
};

TEST(DetectTextEncoding, Utf8OnlyWithBomOrValidHighBytes)
{
    // A byte order mark decides for UTF-8 whatever follows it. Without one, there must be high
    // bytes and all of them must form valid sequences; pure ASCII stays teAnsi. 0xCF 0xF0 fails
    // because 0xF0 cannot continue a sequence, and 0xE2 0x82 because its third byte is missing.
    const TEncodingRow Rows[] = {
        {"empty", "", TTextEncoding::teAnsi},
        {"ASCII", "RFC 791\r\n", TTextEncoding::teAnsi},
        {"ASCII with NUL", "a\0b"s, TTextEncoding::teAnsi},
        {"BOM", "\xEF\xBB\xBF\nabc", TTextEncoding::teUtf8},
        {"BOM with invalid bytes after it", "\xEF\xBB\xBF\xE9", TTextEncoding::teUtf8},
        {"valid UTF-8", "Caf\xC3\xA9", TTextEncoding::teUtf8},
        {"valid UTF-8 after NUL", "a\0\xC3\xA9"s, TTextEncoding::teUtf8},
        {"Windows-1251 letters", "\xCF\xF0\xE8\xE2\xE5\xF2", TTextEncoding::teAnsi},
        {"one stray high byte", "page \xA7 3", TTextEncoding::teAnsi},
        {"overlong form", "\xC0\x80", TTextEncoding::teAnsi},
        {"truncated sequence at end", "ok \xE2\x82", TTextEncoding::teAnsi},
    };
    for (const TEncodingRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        EXPECT_EQ(DetectTextEncoding(Row.Bytes), Row.Encoding);
    }
}

TEST(ReadTextFile, ReadsLinesAndEncodingOfAFile)
{
    const TTextFileLines File = ReadTextFile(LEXTANT_TEST_DATA "/document/crlf-utf8.txt");
    EXPECT_EQ(File.Encoding, TTextEncoding::teUtf8);
    // "Stra\xC3\x9F" and "e" are separate literals because 'e' is a hex digit and would extend the
    // escape.
    const std::vector<std::string> Expected = {"", "Line one", "Stra\xC3\x9F" "e", "", "end"};
    EXPECT_EQ(File.Lines, Expected);
}

// A fresh temporary folder, removed with what it holds at the end of the scope.
class TTempFolder final {
public:
    // The process id keeps test programs running side by side apart. Two objects alive at once in
    // one process would share the folder, and the second would empty it under the first.
    TTempFolder()
        : FPath(std::filesystem::temp_directory_path() / ("lextant-textfiles-" + std::to_string(::getpid())))
    {
        // Clears what a run with the same process id may have left behind.
        std::filesystem::remove_all(FPath);
        std::filesystem::create_directory(FPath);
    }
    // Symbolic links are removed themselves and not followed, so a link to /dev/zero does no harm
    // here.
    ~TTempFolder() { std::filesystem::remove_all(FPath); }
    // A copy would remove the same folder a second time, while the other object may still be using
    // it.
    TTempFolder(const TTempFolder&) = delete;
    TTempFolder& operator=(const TTempFolder&) = delete;
    std::string operator/(const char* Name) const { return (FPath / Name).string(); }

private:
    std::filesystem::path FPath;
};

TEST(ReadTextFile, AnythingButAnExistingRegularFileRaisesOpenError)
{
    // A FIFO without a writer used to block the opening for ever, /dev/zero the reading.
    const TTempFolder Folder;
    ASSERT_EQ(::mkfifo((Folder / "fifo.txt").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", Folder / "zero.txt");
    std::filesystem::create_symlink(Folder / "fifo.txt", Folder / "fifo-link.txt");
    std::filesystem::create_symlink(Folder / "none.txt", Folder / "dangling.txt");
    struct TRow {
        std::string Name;
        std::string Reason;
    };
    // Links are judged by what they lead to: one to a FIFO or a device is refused like its target,
    // and a dangling one reads as a missing file.
    const TRow Rows[] = {
        {LEXTANT_TEST_DATA "/document/no-such-file.txt", "No such file or directory"},
        {LEXTANT_TEST_DATA "/document", "Is a directory"},
        {Folder / "fifo.txt", "Not a regular file"},
        {Folder / "fifo-link.txt", "Not a regular file"},
        {Folder / "zero.txt", "Not a regular file"},
        {"/dev/null", "Not a regular file"},
        {Folder / "dangling.txt", "No such file or directory"},
    };
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        try {
            // Returning normally is the failure here. An exception of another type is not caught
            // and fails the test too.
            ReadTextFile(Row.Name);
            ADD_FAILURE() << "no exception";
        } catch (const EFOpenError& E) {
            // The message has the name as it was passed in, not the target of the link.
            EXPECT_EQ(E.Message(), "Cannot open file \"" + Row.Name + "\". " + Row.Reason);
        }
    }
}

TEST(ReadTextFile, ALinkToARegularFileReadsThatFile)
{
    const TTempFolder Folder;
    {
        // The inner scope closes the stream, so the bytes are in the file before it is read.
        // Binary mode keeps CR LF as written.
        std::ofstream Out(Folder / "real.txt", std::ios::binary);
        Out << "1. Introduction\r\n";
    }
    std::filesystem::create_symlink(Folder / "real.txt", Folder / "link.txt");
    EXPECT_EQ(ReadTextFile(Folder / "link.txt").Lines, std::vector<std::string>{"1. Introduction"});
}

TEST(ReadFileBytes, ReadsAllBytesOfALargeFile)
{
    const std::filesystem::path Path = std::filesystem::temp_directory_path() /
                                       ("lextant-textfiles-" + std::to_string(::getpid()) + ".txt");
    std::string Bytes;
    // Makes 2,488,890 bytes with differing lines, so a lost, repeated or misplaced block shows in
    // the comparison.
    for (int I = 0; I < 200000; ++I)
        Bytes += "line " + std::to_string(I) + "\r\n";
    {
        std::ofstream Out(Path, std::ios::binary);
        Out << Bytes;
    }
    const std::string Read = ReadFileBytes(Path.string());
    std::filesystem::remove(Path);
    EXPECT_EQ(Read, Bytes);
}

} // namespace
