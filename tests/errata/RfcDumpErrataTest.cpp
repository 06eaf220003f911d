// Runs "rfcdump --errata" on RFC files in temporary folders beside copies of
// the errata fixture.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "platform/TextFiles.h"
#include "tests/support/TempDir.h"
#include "tests/support/RunProgram.h"

namespace {

std::string Fixture()
{
    return ReadFileBytes(std::string(LEXTANT_TEST_DATA) + "/errata/errata.json");
}

std::string SampleRfc(const char* Name)
{
    return ReadFileBytes(std::string(LEXTANT_SAMPLE_RFCS) + "/" + Name);
}

// The lines of Text, each without its LF.
std::vector<std::string> SplitLines(const std::string& Text)
{
    std::vector<std::string> Lines;
    size_t Start = 0;
    // Stopping at the size of Text means a final LF opens no empty last line: "a\nb\n" gives "a"
    // and "b", and an empty Text gives no lines. Blank lines in the middle are kept, so an index
    // stays equal to a line number.
    while (Start < Text.size()) {
        const size_t End = Text.find('\n', Start);
        Lines.push_back(Text.substr(Start, End == std::string::npos ? std::string::npos : End - Start));
        // Text after the last LF still counts as a line. End + 1 on npos would wrap round to 0 and
        // start over from the top, so that case jumps to the end instead.
        Start = End == std::string::npos ? Text.size() : End + 1;
    }
    return Lines;
}

TRun RunErrata(const std::string& File)
{
    return RunProgram(RFCDUMP_PROGRAM, {"--errata", File});
}

} // namespace

TEST(RfcDumpErrata, PrintsTheErrataOfTheRFCWithTheirLines)
{
    TTempDir Folder;
    // The command line names only the RFC, so the errata must lie in the same folder under this
    // name.
    Folder.Write("errata.json", Fixture());
    for (const char* Name : {"rfc9110.txt", "rfc8446.txt", "rfc2119.txt"})
        Folder.Write(Name, SampleRfc(Name));
    // A name without an RFC number is no error: the program must report zero errata for it.
    Folder.Write("notes.txt", "text\n");
    // Each erratum's line up to "at", and the text of the normalised line
    // (blanks trimmed) its LINE names; null for "-".
    struct TRow {
        const char* Head;
        const char* Line;
    };
    const struct {
        std::string File;
        std::vector<TRow> Rows;
    } Cases[] = {
        {Folder / "rfc9110.txt",
        {
         {"7105 Verified Editorial section B.1.", "B.1.  Changes from RFC 2818"},
         {"7107 Rejected Technical section 6.5.1", "HTTP in use and enabled by an explicit framing mechanism.  For"},
         {"7109 Verified Editorial section 15.4.9", "The 308 (Permanent Redirect) status code indicates that the target"},
         {"7138 Verified Technical section 12.5.1", "The media type quality factor associated with a given type is"},
         {"7306 Verified Technical section 14.1.1", "ranges-specifier = range-unit \"=\" range-set"},
         {"7419 Verified Technical section 8.3.2", "In the fields defined by this document, charset names appear either"},
         {"7530 Rejected Editorial section 15.5.2.", "The 401 (Unauthorized) status code indicates that the request has not"},
         {"7599 Rejected Technical section 6.4.1", "All 1xx (Informational), 204 (No Content), and 304 (Not Modified)"},
         {"7870 Rejected Technical section 8.6", "Likewise, a sender MUST NOT forward a message with a Content-Length"},
         {"8138 Rejected Technical section 15.4", "5.  If the request method has been changed to GET or HEAD, remove"},
         {"8268 Verified Editorial section B.2", "The priority of the absolute form of the request URI over the Host"},
         {"8459 Rejected Technical section 15", "The status code of a response is a three-digit integer code that"},
        }},
        {Folder / "rfc8446.txt",
        {
         {"5483 Verified Technical section 4.2.8.2", "For X25519 and X448, the contents of the public value are the byte"},
         {"5627 Held-for-Document-Update Editorial section 4.2.11", "In TLS versions prior to TLS 1.3, the Server Name Identification"},
         {"5682 Held-for-Document-Update Technical section 4.3.2, B.3.2", "struct {"},
         {"5717 Held-for-Document-Update Editorial section 2.2.", "Figure 3 shows a pair of handshakes in which the first handshake"},
         {"5868 Verified Technical section 4.2.3", "ECDSA algorithms:  Indicates a signature algorithm using ECDSA"},
         {"6125 Held-for-Document-Update Editorial section GLOBAL", nullptr},
         {"6141 Verified Editorial section 4.4.3", "-  The context string"},
         {"6142 Verified Technical section 4.6.1.", "ticket should be discarded immediately.  Clients MUST NOT cache"},
         {"6150 Rejected Editorial section GLOBAL", "supporting certificates in the chain.  Note that certificate-based"},
         {"7250 Verified Technical section 4.6.1", "The client MAY use this PSK for future handshakes by including the"},
         {"8803 Verified Technical section E.1", "The PSK binder value forms a binding between a PSK and the current"},
        }},
        {Folder / "rfc2119.txt", {}},
        {Folder / "notes.txt", {}},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.File);
        const TRun Run = RunErrata(Case.File);
        EXPECT_EQ(Run.Status, 0) << Run.Err;
        EXPECT_EQ(Run.Err, "");
        // A second run supplies the text that the printed numbers are checked against. The numbers
        // index this vector as they stand, so they count from 0.
        const std::vector<std::string> Lines = SplitLines(RunProgram(RFCDUMP_PROGRAM, {"--lines", Case.File}).Out);
        const std::vector<std::string> Out = SplitLines(Run.Out);
        // One line per erratum and then the total, so rfc2119.txt with no rows must print just
        // "errata 0". The loop below indexes Out by row and relies on this size. A failed ASSERT
        // ends the whole test, later cases included.
        ASSERT_EQ(Out.size(), Case.Rows.size() + 1);
        EXPECT_EQ(Out.back(), "errata " + std::to_string(Case.Rows.size()));
        for (size_t I = 0; I < Case.Rows.size(); ++I) {
            SCOPED_TRACE(Case.Rows[I].Head);
            const std::string Head = std::string(Case.Rows[I].Head) + " at ";
            // A line shorter than Head is cut to what it has and compares unequal. Once this
            // holds, Out[I] is at least as long as Head, so the substr below cannot throw.
            ASSERT_EQ(Out[I].substr(0, Head.size()), Head);
            const std::string At = Out[I].substr(Head.size());
            // The section word alone does not decide this: 6125 and 6150 both say GLOBAL, yet 6150
            // has a line.
            if (Case.Rows[I].Line == nullptr) {
                EXPECT_EQ(At, "-");
                continue;
            }
            // The digit search below finds nothing wrong with an empty string, so emptiness needs
            // its own check. Both must pass before std::stoul, which throws without digits and
            // ignores whatever follows them.
            ASSERT_FALSE(At.empty());
            ASSERT_EQ(At.find_first_not_of("0123456789"), std::string::npos) << At;
            const size_t Line = std::stoul(At);
            ASSERT_LT(Line, Lines.size());
            const std::string& Text = Lines[Line];
            const size_t First = Text.find_first_not_of(" \t");
            // For a blank line First is npos, on which substr would throw, so the empty string
            // stands in. Otherwise the length is the last non-blank index + 1 - First: for "  ab"
            // that is 3 + 1 - 2 = 2.
            EXPECT_EQ(First == std::string::npos ? std::string() : Text.substr(First, Text.find_last_not_of(" \t") + 1 - First),
                      Case.Rows[I].Line);
        }
    }
}

TEST(RfcDumpErrata, SaysNoErrataFileOrWhyTheFileCannotBeRead)
{
    TTempDir Plain;
    Plain.Write("rfc9110.txt", "text\n");
    const TRun None = RunErrata(Plain / "rfc9110.txt");
    EXPECT_EQ(None.Status, 0);
    EXPECT_EQ(None.Out, "no errata file\n");

    TTempDir Damaged;
    Damaged.Write("rfc9110.txt", "text\n");
    // Valid JSON, but an object: the failure expected is about the shape of the data, not its
    // syntax.
    Damaged.Write("errata.json", "{\"not\": \"a list\"}");
    const TRun Bad = RunErrata(Damaged / "rfc9110.txt");
    EXPECT_EQ(Bad.Status, 1);
    EXPECT_EQ(Bad.Out, "");
    // The / binds tighter than the +, so the path is built first. The message names the errata
    // file although the RFC was the argument.
    EXPECT_EQ(Bad.Err, "rfcdump: " + Damaged / "errata.json" + ": the errata file holds no list of errata\n");

    // This folder has no errata file either, but a missing RFC comes first: status 1 instead of
    // "no errata file" with status 0.
    const TRun Missing = RunErrata(Plain / "rfc1.txt");
    EXPECT_EQ(Missing.Status, 1);
    EXPECT_EQ(Missing.Out, "");
    // rfind from position 0 tests the prefix only, leaving the rest of the message open.
    EXPECT_EQ(Missing.Err.rfind("rfcdump: ", 0), 0u);
}
