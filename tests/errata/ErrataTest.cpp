// The errata reader: fields of each status and type, entries skipped alone,
// files that cannot be read as a whole, the look-up by RFC and the section
// numbers of section fields.
#include <gtest/gtest.h>

#include <unistd.h>

#include <string>
#include <vector>

#include "errata/Errata.h"
#include "platform/TextFiles.h"
#include "tests/support/TempDir.h"

namespace {

// One entry as the RFC Editor writes it, with Fields replacing or adding to the defaults.
std::string Entry(const std::string& Id, const std::string& Doc, const std::string& Extra = {})
{
    // Extra has to begin with a comma, as it lands behind the last default field. Passing ",
    // \"notes\": 5" gives the object a second "notes", and the tests that use this rely on the
    // later value being the one that counts. The arguments go in unescaped, so a quote or
    // backslash in them would break the JSON.
    return "{\"errata_id\": \"" + Id + "\", \"doc-id\": \"" + Doc +
           "\", \"errata_status_code\": \"Verified\", \"errata_type_code\": \"Editorial\", \"section\": \"4.1\", "
           "\"orig_text\": \"old\", \"correct_text\": \"new\", \"notes\": \"n\", \"submit_date\": \"2020-01-02\", "
           "\"submitter_name\": \"A. Person\", \"verifier_id\": \"\", \"verifier_name\": null, \"update_date\": null" +
           Extra + "}";
}

std::string Array(const std::vector<std::string>& Entries)
{
    // The separator goes before an entry, a comma from the second one on, so no comma is left
    // before the closing bracket. Entries are put in as they are, which lets a test pass broken
    // ones.
    std::string Json = "[";
    for (size_t I = 0; I < Entries.size(); ++I)
        Json += (I == 0 ? "\n  " : ",\n  ") + Entries[I];
    return Json + "\n]\n";
}

std::string RealFixture()
{
    // Gives the bytes and not parsed errata, so that tests can cut or change them before parsing.
    return ReadFileBytes(std::string(LEXTANT_TEST_DATA) + "/errata/errata.json");
}

} // namespace

TEST(Errata, ReadsEachStatusAndTypeWithItsFields)
{
    // Status and type are checked in both directions: the text is read into its enum value, and
    // the value has to give the same text back, "Held for Document Update" included.
    const struct {
        const char* Status;
        const char* Type;
        TErratumStatus ExpectedStatus;
        TErratumType ExpectedType;
    } Cases[] = {
        {"Verified", "Technical", TErratumStatus::esVerified, TErratumType::etTechnical},
        {"Held for Document Update", "Editorial", TErratumStatus::esHeld, TErratumType::etEditorial},
        {"Reported", "Technical", TErratumStatus::esReported, TErratumType::etTechnical},
        {"Rejected", "Editorial", TErratumStatus::esRejected, TErratumType::etEditorial},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Status);
        const std::string Json = std::string("[{\"errata_id\": \"7105\", \"doc-id\": \"RFC9110\", "
                                             "\"errata_status_code\": \"") +
                                 Case.Status + "\", \"errata_type_code\": \"" + Case.Type +
                                 "\", \"section\": \"B.1.\", \"orig_text\": \"B.1.  Changes\\r\\n\\r\\n   None.\", "
                                 "\"correct_text\": \"B.1.  Changes\\r\\n   Some.\", \"notes\": \"Caf\\u00e9 \\\"x\\\"\", "
                                 "\"submit_date\": \"2022-09-20\", \"submitter_name\": \"Jane\", \"verifier_id\": \"9\", "
                                 "\"verifier_name\": \"Francesca\", \"update_date\": \"2022-09-22 01:02:03\"}]";
        const TErrata Errata = TErrata::Parse(Json);
        // Stops here if the entry was skipped, since All()[0] is read next.
        ASSERT_EQ(Errata.Size(), 1u);
        const TErratum& E = Errata.All()[0];
        EXPECT_EQ(E.Id, 7105u);
        EXPECT_EQ(E.RFC, 9110u);
        EXPECT_EQ(E.Status, Case.ExpectedStatus);
        EXPECT_EQ(E.Type, Case.ExpectedType);
        EXPECT_EQ(ErratumStatusText(E.Status), Case.Status);
        EXPECT_EQ(ErratumTypeText(E.Type), Case.Type);
        EXPECT_EQ(E.Section, "B.1.");
        // Line ends stay as the file has them.
        EXPECT_EQ(E.OrigText, "B.1.  Changes\r\n\r\n   None.");
        EXPECT_EQ(E.CorrectText, "B.1.  Changes\r\n   Some.");
        EXPECT_EQ(E.Notes, "Caf\xC3\xA9 \"x\"");
        EXPECT_EQ(E.SubmitDate, "2022-09-20");
        EXPECT_EQ(E.SubmitterName, "Jane");
        EXPECT_EQ(E.VerifierName, "Francesca");
        EXPECT_EQ(E.UpdateDate, "2022-09-22 01:02:03");
    }
}

TEST(Errata, SkipsAnEntryWithAMissingOrOddFieldAlone)
{
    const std::string Good = Entry("10", "RFC100");
    // The rows cover entries that are no objects, fields that are missing and fields of the wrong
    // kind. 4294967296 is one more than 32 bits can hold, and cutting it down would turn it into
    // 0. Notes and submitter may be absent, but a number or an object in their place still costs
    // the entry.
    const struct {
        const char* Name;
        std::string Bad;
    } Cases[] = {
        {"a number, not an object", "42"},
        {"a text", "\"RFC100\""},
        {"an array", "[" + Good + "]"},
        {"null", "null"},
        {"no errata_id", "{\"doc-id\": \"RFC100\", \"errata_status_code\": \"Verified\", \"errata_type_code\": "
                         "\"Editorial\", \"section\": \"\", \"orig_text\": \"\", \"correct_text\": \"\"}"},
        {"an id of letters", Entry("x7", "RFC100")},
        {"an empty id", Entry("", "RFC100")},
        {"an id beyond 32 bits", Entry("4294967296", "RFC100")},
        {"a doc-id of another series", Entry("11", "STD66")},
        {"a doc-id without digits", Entry("11", "RFC")},
        {"an unknown status", "{\"errata_id\": \"12\", \"doc-id\": \"RFC100\", \"errata_status_code\": \"Open\", "
                              "\"errata_type_code\": \"Editorial\", \"section\": \"\", \"orig_text\": \"\", "
                              "\"correct_text\": \"\"}"},
        {"a type that is a number", "{\"errata_id\": \"12\", \"doc-id\": \"RFC100\", \"errata_status_code\": "
                                    "\"Verified\", \"errata_type_code\": 3, \"section\": \"\", \"orig_text\": \"\", "
                                    "\"correct_text\": \"\"}"},
        {"a null original text", "{\"errata_id\": \"12\", \"doc-id\": \"RFC100\", \"errata_status_code\": "
                                 "\"Verified\", \"errata_type_code\": \"Technical\", \"section\": \"\", "
                                 "\"orig_text\": null, \"correct_text\": \"\"}"},
        {"no section", "{\"errata_id\": \"12\", \"doc-id\": \"RFC100\", \"errata_status_code\": \"Verified\", "
                       "\"errata_type_code\": \"Technical\", \"orig_text\": \"\", \"correct_text\": \"\"}"},
        {"notes as a number", Entry("13", "RFC100", ", \"notes\": 5")},
        {"a submitter as an object", Entry("13", "RFC100", ", \"submitter_name\": {}")},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // The bad entry stands on both sides of the good one. A single result with id 10 shows
        // that reading goes on after a bad entry and that a later one does not undo what was read.
        const TErrata Errata = TErrata::Parse(Array({Case.Bad, Good, Case.Bad}));
        ASSERT_EQ(Errata.Size(), 1u);
        EXPECT_EQ(Errata.All()[0].Id, 10u);
    }
}

TEST(Errata, TakesANumberIdAndNullOrMissingNotesDatesAndNames)
{
    // The id is a bare number, the series is in small letters, notes are null, and dates and names
    // are absent. The unknown field with an array in it must not cost the entry.
    const TErrata Errata = TErrata::Parse(
        "[{\"errata_id\": 77, \"doc-id\": \"rfc5\", \"errata_status_code\": \"Reported\", \"errata_type_code\": "
        "\"Technical\", \"section\": \"\", \"orig_text\": \"\", \"correct_text\": \"\", \"notes\": null, "
        "\"something_new\": [1, 2]}]");
    ASSERT_EQ(Errata.Size(), 1u);
    const TErratum& E = Errata.All()[0];
    EXPECT_EQ(E.Id, 77u);
    EXPECT_EQ(E.RFC, 5u);
    EXPECT_EQ(E.Notes, "");
    EXPECT_EQ(E.SubmitDate, "");
    EXPECT_EQ(E.SubmitterName, "");
    EXPECT_EQ(E.VerifierName, "");
}

TEST(Errata, RefusesAFileThatIsNoArrayOfErrata)
{
    const std::string Real = RealFixture();
    const struct {
        const char* Name;
        std::string Json;
        std::string Message;
    } Cases[] = {
        {"cut off in an entry", Real.substr(0, Real.size() / 2), "the errata file is no JSON text: "},
        {"cut off before the closing bracket", Real.substr(0, Real.rfind(']')), "the errata file is no JSON text: "},
        {"empty", "", "the errata file is no JSON text: "},
        {"no JSON", "<html>Not Found</html>", "the errata file is no JSON text: "},
        {"an object", "{\"errata\": []}", "the errata file holds no list of errata"},
        {"a text", "\"errata\"", "the errata file holds no list of errata"},
        {"a number", "12", "the errata file holds no list of errata"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        // A parse that returns is the failure here, so ADD_FAILURE stands right behind the call.
        try {
            TErrata::Parse(Case.Json);
            ADD_FAILURE() << "no error";
        } catch (const EErrataError& Error) {
            // Compares as many characters as the row gives, because the JSON message goes on with
            // a detail that the table leaves out.
            EXPECT_EQ(std::string(Error.what()).substr(0, Case.Message.size()), Case.Message);
        }
    }
    // A list without entries is a valid file, not an error.
    EXPECT_TRUE(TErrata::Parse("[]").Empty());
}

TEST(Errata, RefusesAFileLargerThanTheLimitUnread)
{
    TTempDir Folder;
    const std::string Path = Folder / "errata.json";
    // Truncate later enlarges this file to one byte over the limit, and the two bytes written here
    // stay at its start.
    Folder.Write("errata.json", "[]");
    // A sparse file: its size is what counts, nothing of it is read.
    ASSERT_EQ(::truncate(Path.c_str(), static_cast<off_t>(CMaxErrataFileSize + 1)), 0);
    try {
        TErrata::ReadFile(Path);
        ADD_FAILURE() << "no error";
    } catch (const EErrataError& Error) {
        // The limit is spelled out in the message, so a change of CMaxErrataFileSize has to be
        // carried into this text.
        EXPECT_STREQ(Error.what(), "the errata file is larger than 200 MB");
    }
    // Cutting back to two bytes leaves the "[]" written at first, so the same path can be read
    // again and the size alone was the reason for refusing it.
    ASSERT_EQ(::truncate(Path.c_str(), 2), 0);
    EXPECT_TRUE(TErrata::ReadFile(Path).Empty());
}

TEST(Errata, GivesTheErrataOfOneRFCByIdAndNoneForAnRFCWithout)
{
    // The entries of RFC 20 are given as 30, 5, 12 with others between them and have to come back
    // as 5, 12, 30. RFC 200 is there because its number begins with the same digits.
    const TErrata Errata = TErrata::Parse(Array({Entry("30", "RFC20"), Entry("5", "RFC20"), Entry("7", "RFC3"),
                                                 Entry("6", "RFC200"), Entry("12", "RFC20")}));
    const struct {
        uint32_t RFC;
        std::vector<uint32_t> Ids;
    } Cases[] = {{20, {5, 12, 30}}, {3, {7}}, {200, {6}}, {4, {}}, {0, {}}, {4294967295u, {}}};
    // Besides RFC 4, which lies between known numbers, 0 and 4294967295 try both ends of the
    // number range. All three have to give an empty result.
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.RFC);
        std::vector<uint32_t> Ids;
        for (const TErratum& E : Errata.ForRFC(Case.RFC))
            Ids.push_back(E.Id);
        EXPECT_EQ(Ids, Case.Ids);
    }
}

TEST(Errata, ReadsTheRealEntriesAndCountsThemByStatus)
{
    const TErrata Errata = TErrata::Parse(RealFixture());
    // The rows add up to 12, 15 and 11 errata, 38 in all. The test with damaged copies uses that
    // sum as its upper bound, so new entries in the fixture change both.
    const struct {
        uint32_t RFC;
        size_t Verified, Held, Reported, Rejected;
    } Cases[] = {{9110, 6, 0, 0, 6}, {5321, 3, 6, 0, 6}, {8446, 6, 4, 0, 1}};
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.RFC);
        const TErrataCounts Counts = CountErrata(Errata.ForRFC(Case.RFC));
        EXPECT_EQ(Counts.Verified, Case.Verified);
        EXPECT_EQ(Counts.Held, Case.Held);
        EXPECT_EQ(Counts.Reported, Case.Reported);
        EXPECT_EQ(Counts.Rejected, Case.Rejected);
    }
}

TEST(Errata, TakesTheSectionNumberOfASectionField)
{
    // An empty path means that the field names no section. The words "Section" and "Appendix" are
    // dropped, as is a dot at the end, and of several numbers the first is taken: "4.3.2, B.3.2"
    // gives "4.3.2". A comma or a blank ends the number, but a letter right behind it spoils it,
    // so "4a" gives nothing. "A" alone is an appendix, while "Abstract" is not.
    const struct {
        const char* Field;
        const char* Path;
    } Cases[] = {
        {"4.1", "4.1"},
        {"B.1.", "B.1"},
        {"4.1.1.5.", "4.1.1.5"},
        {"11", "11"},
        {"Appendix A", "A"},
        {"Appendix B.1", "B.1"},
        {"appendix C.", "C"},
        {"Section 4.2", "4.2"},
        {"4.3.2, B.3.2", "4.3.2"},
        {"3.2 and 4.5", "3.2"},
        {"4.1, pg.7", "4.1"},
        {"4.1,1st para", "4.1"},
        {"Appendix A says:", "A"},
        {"GLOBAL", ""},
        {"Global", ""},
        {"Abstract", ""},
        {"", ""},
        {"4a", ""},
        {"A", "A"},
        {"Appendix", ""},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Field);
        EXPECT_EQ(ErratumSectionPath(Case.Field), Case.Path);
    }
}

TEST(Errata, DamagedCopiesOfTheRealFileAreReadOrRefusedNeverMore)
{
    // The fixture has to be longer than 7 bytes: the first change is made at position 7, and later
    // positions are taken modulo its size.
    const std::string Real = RealFixture();
    std::vector<std::string> Damaged;
    // Cut off at many places, and single bytes changed to the characters that matter to JSON.
    for (size_t Size = 0; Size < Real.size(); Size += 211)
        Damaged.push_back(Real.substr(0, Size));
    const char Bytes[] = {'"', '\\', '{', '}', '[', ']', ',', ':', '\0', '\n', 'x', '\xff'};
    // The positions come from a fixed formula and not from a random source, so a failure can be
    // repeated. The 600 rounds go through the twelve bytes in turn, which uses each of them 50
    // times.
    for (size_t I = 0, Pos = 7; I < 600; ++I, Pos = (Pos * 7919 + 104729) % Real.size()) {
        // Starts from the undamaged text each time, so a copy differs from it in one position at
        // most.
        std::string Copy = Real;
        Copy[Pos] = Bytes[I % std::size(Bytes)];
        Damaged.push_back(std::move(Copy));
    }
    size_t Read = 0;
    size_t Refused = 0;
    for (const std::string& Json : Damaged) {
        // EErrataError is the one exception a damaged file may cause. Another type is not caught
        // here and fails the test.
        try {
            const TErrata Errata = TErrata::Parse(Json);
            // A changed byte inside a text leaves the file whole; one in a field may cost that entry.
            EXPECT_LE(Errata.Size(), 38u);
            ++Read;
        } catch (const EErrataError&) {
            ++Refused;
        }
    }
    EXPECT_EQ(Read + Refused, Damaged.size());
    // Both outcomes have to occur. If all copies were refused, or all were read, the damage would
    // try just one side of the reader.
    EXPECT_GT(Read, 0u);
    EXPECT_GT(Refused, 0u);
}
