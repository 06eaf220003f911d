/*
 * Checks the parser of the RFC index and the helpers that turn its numbers, file names and dates
 * into text and back. Most tests build a TRFCIndex with Parse, from a fixture file or from a
 * banner and a few entries put together in the test, and then look at its entries or its creation
 * date. Lists of documents are compared as words such as "rfc10 std66", which keeps the tables
 * short. The last test needs no index: it shortens lists of numbers made in memory.
 */
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "platform/TextFiles.h"
#include "rfcindex/RFCIndex.h"

using namespace std::string_literals;

namespace {

std::string Fixture(const char* Name)
{
    // LEXTANT_TEST_DATA has to be a folder path without a closing slash, as the slash is added
    // here.
    return ReadFileBytes(std::string(LEXTANT_TEST_DATA) + "/rfcindex/" + Name);
}

// What one entry should hold. An empty text stands for a field that is absent or a list without
// members, and the lists are written the way DocNumberWords joins them: series in small letters,
// number without leading zeros, one blank between documents.
struct TEntryCase {
    uint32_t Number;
    bool NotIssued;
    const char* Title;
    const char* Authors;
    const char* Date;
    const char* Status;
    const char* Obsoletes;
    const char* ObsoletedBy;
    const char* Updates;
    const char* UpdatedBy;
    const char* Also;
    const char* DOI;
};

} // namespace

// Entries copied from the real index: every field, fields and values broken
// across lines, titles with brackets, initials, "No." and "U.S." in them,
// authors with initials and periods, "Ed.." before the date, other series
// in the lists.
TEST(RFCIndex, ReadsTheFieldsOfRealEntries)
{
    const TRFCIndex Index = TRFCIndex::Parse(Fixture("rfc-index.txt"));
    EXPECT_EQ(Index.Size(), 21u);
    // The order within a list counts: RFC 200 must give "rfc170 rfc160", so a sorted result would
    // fail. An entry that was not issued, such as 14, is found like the others but has all its
    // texts empty.
    const TEntryCase Cases[] = {
        {1, false, "Host Software", "S. Crocker", "April 1969", "UNKNOWN", "", "", "", "", "", "10.17487/RFC0001"},
        {3, false, "Documentation conventions", "S.D. Crocker", "April 1969", "UNKNOWN", "", "rfc10", "", "", "",
         "10.17487/RFC0003"},
        {14, true, "", "", "", "", "", "", "", "", "", ""},
        {49, false, "Conversations with S. Crocker (UCLA)", "E. Meyer", "April 1970", "UNKNOWN", "", "", "", "", "",
         "10.17487/RFC0049"},
        {270, false, "Correction to BBN Report No. 1822 (NIC NO 7958)", "A.M. McKenzie", "January 1972", "UNKNOWN",
         "", "", "nic7959", "", "", "10.17487/RFC0270"},
        {1108, false, "U.S. Department of Defense Security Options for the Internet Protocol", "S. Kent",
         "November 1991", "HISTORIC", "rfc1038", "", "", "", "", "10.17487/RFC1108"},
        {160, false, "RFC brief list", "Network Information Center. Stanford Research Institute", "May 1971",
         "UNKNOWN", "", "rfc200 rfc999", "nic6716", "", "", "10.17487/RFC0160"},
        {200, false, "RFC list by number", "J.B. North", "August 1971", "UNKNOWN", "rfc170 rfc160", "nic7724", "", "",
         "", "10.17487/RFC0200"},
        {239, false, "Host mnemonics proposed in RFC 226 (NIC 7625)", "R.T. Braden", "September 1971", "UNKNOWN", "",
         "", "", "", "rfc226 rfc229 rfc236", "10.17487/RFC0239"},
        {2119, false, "Key words for use in RFCs to Indicate Requirement Levels", "S. Bradner", "March 1997",
         "BEST CURRENT PRACTICE", "", "", "", "rfc8174", "bcp14", "10.17487/RFC2119"},
        {2616, false, "Hypertext Transfer Protocol -- HTTP/1.1",
         "R. Fielding, J. Gettys, J. Mogul, H. Frystyk, L. Masinter, P. Leach, T. Berners-Lee", "June 1999",
         "DRAFT STANDARD", "rfc2068", "rfc7230 rfc7231 rfc7232 rfc7233 rfc7234 rfc7235", "",
         "rfc2817 rfc5785 rfc6266 rfc6585", "", "10.17487/RFC2616"},
        {3986, false, "Uniform Resource Identifier (URI): Generic Syntax", "T. Berners-Lee, R. Fielding, L. Masinter",
         "January 2005", "INTERNET STANDARD", "rfc2732 rfc2396 rfc1808", "", "rfc1738", "rfc6874 rfc7320", "std66",
         "10.17487/RFC3986"},
        {7230, false, "Hypertext Transfer Protocol (HTTP/1.1): Message Syntax and Routing",
         "R. Fielding, Ed., J. Reschke, Ed.", "June 2014", "PROPOSED STANDARD", "rfc2145 rfc2616", "",
         "rfc2817 rfc2818", "rfc8615", "", "10.17487/RFC7230"},
    };
    for (const TEntryCase& Case : Cases) {
        SCOPED_TRACE(Case.Number);
        const TRFCIndexEntry* Entry = Index.Find(Case.Number);
        // Stops the test here, because the lines below read through the pointer.
        ASSERT_NE(Entry, nullptr);
        EXPECT_EQ(Entry->Number, Case.Number);
        EXPECT_EQ(Entry->NotIssued, Case.NotIssued);
        EXPECT_EQ(Entry->Title, Case.Title);
        EXPECT_EQ(Entry->Authors, Case.Authors);
        EXPECT_EQ(Entry->Date, Case.Date);
        EXPECT_EQ(Entry->Status, Case.Status);
        EXPECT_EQ(DocNumberWords(Entry->Obsoletes), Case.Obsoletes);
        EXPECT_EQ(DocNumberWords(Entry->ObsoletedBy), Case.ObsoletedBy);
        EXPECT_EQ(DocNumberWords(Entry->Updates), Case.Updates);
        EXPECT_EQ(DocNumberWords(Entry->UpdatedBy), Case.UpdatedBy);
        EXPECT_EQ(DocNumberWords(Entry->Also), Case.Also);
        EXPECT_EQ(Entry->DOI, Case.DOI);
    }
    EXPECT_EQ(Index.Find(2616)->Format, "TXT, PS, PDF, HTML");
    // 10 is named in the "rfc10" that obsoletes RFC 3 but has no entry of its own: being mentioned
    // in a list does not make a document findable. 2 falls in the gap between the entries 1 and 3.
    for (const uint32_t Missing : {0u, 2u, 10u, 9110u})
        EXPECT_EQ(Index.Find(Missing), nullptr) << Missing;
}

TEST(RFCIndex, FindsTheMembersOfASubSeries)
{
    const TRFCIndex Index = TRFCIndex::Parse(Fixture("rfc-index.txt"));
    EXPECT_EQ(Index.FindMembers({TDocumentSeries::dsStd, 66}), std::vector<uint32_t>{3986});
    // A sub-series number can stand for several RFCs; they are expected in ascending order.
    EXPECT_EQ(Index.FindMembers({TDocumentSeries::dsStd, 5}), (std::vector<uint32_t>{791, 792}));
    EXPECT_EQ(Index.FindMembers({TDocumentSeries::dsBcp, 14}), (std::vector<uint32_t>{2119, 8174}));
    EXPECT_TRUE(Index.FindMembers({TDocumentSeries::dsFyi, 4}).empty());
    // STD 66 has a member but BCP 66 has none, so the series must match as well as the number.
    EXPECT_TRUE(Index.FindMembers({TDocumentSeries::dsBcp, 66}).empty());
}

// Damaged and foreign texts give what can be read of them and never throw.
TEST(RFCIndex, DamagedAndForeignTextsGiveWhatCanBeRead)
{
    struct TCase {
        const char* Name;
        std::string Text;
        std::vector<uint32_t> Numbers;
    };
    // Without the "RFC INDEX" line nothing is read, so each case that is to fail for another
    // reason starts with it.
    const std::string Banner = "\n    RFC INDEX\n    ---------\n\n";
    // The numbers show the limits of an entry: three digits are too few, five are accepted, and
    // 99999999999 does not fit into 32 bits. An entry also needs a title and a period at its end.
    // In the last case the suffix s keeps the text whole, since a plain literal would be cut at
    // its NUL byte when made into a string.
    const TCase Cases[] = {
        // Cut inside 2616's "Obsoleted by" list: that entry is not shown half.
        {"truncated", Fixture("rfc-index-truncated.txt"), {1, 3, 14, 49, 66, 160, 200, 239, 270, 791, 792, 1108, 1129, 2068, 2119}},
        {"an RFC", Fixture("not-an-index.txt"), {}},
        {"empty", "", {}},
        {"entries without the banner", "2119 Key words. S. Bradner. March 1997. (Status: BCP)\n", {}},
        {"banner only", Banner, {}},
        {"no title", Banner + "1234 . (Status: UNKNOWN)\n", {}},
        {"no final period", Banner + "1234 Title. A. Author. May 2000\n", {}},
        {"number too large", Banner + "99999999999 Title. A. Author. May 2000.\n", {}},
        {"three digits", Banner + "123 Title. A. Author. May 2000.\n", {}},
        {"CR LF and no blank line between entries",
         Banner + "1234 One. A. Author. May 2000.\r\n12345 Two. B. Author. June 2000. (Status:\r\n  UNKNOWN)\r\n",
         {1234, 12345}},
        {"text between entries", Banner + "1234 One. May 2000.\n\n  indented text\n\n1235 Two. May 2000.\n",
         {1234, 1235}},
        {"bytes above 127 and NUL", Banner + "1234 T\xC3\xA4st. J. H\xE4rri.\0 May 2000.\n"s,
         {1234}},
    };
    for (const TCase& Case : Cases) {
        SCOPED_TRACE(Case.Name);
        const TRFCIndex Index = TRFCIndex::Parse(Case.Text);
        std::vector<uint32_t> Numbers;
        for (const TRFCIndexEntry& Entry : Index.Entries())
            Numbers.push_back(Entry.Number);
        // Compares position by position, so the entries must also come in the order listed, not
        // just be present.
        EXPECT_EQ(Numbers, Case.Numbers);
        EXPECT_EQ(Index.Empty(), Case.Numbers.empty());
    }
}

TEST(RFCIndex, ListsNameSeriesInEveryForm)
{
    const std::string Banner = "RFC INDEX\n\n";
    // A value without a known series and a number is left out, and the rest of the entry survives:
    // "1234, XYZ5, STD" gives an empty list, not a lost entry. A line break between series and
    // number counts as a blank.
    const struct {
        const char* Field;
        const char* Words;
    } Cases[] = {
        {"(Also STD 99)", "std99"},
        {"(Also STD0066)", "std66"},
        {"(Also BCP 14, FYI 4)", "bcp14 fyi4"},
        {"(Also rfc0010,RFC0011)", "rfc10 rfc11"},
        {"(Also 1234, XYZ5, STD)", ""},
        {"(Also STD\n     0066)", "std66"},
    };
    for (const auto& Case : Cases) {
        SCOPED_TRACE(Case.Field);
        const TRFCIndex Index = TRFCIndex::Parse(Banner + "1234 Title. A. Author. May 2000. " + Case.Field + "\n");
        // Has to hold before Entries()[0] is used, which would be undefined on an empty list.
        ASSERT_EQ(Index.Size(), 1u);
        EXPECT_EQ(DocNumberWords(Index.Entries()[0].Also), Case.Words);
    }
    // The form for readers has capitals and a blank, where DocNumberWords gives "std66".
    EXPECT_EQ(DocNumberText({TDocumentSeries::dsStd, 66}), "STD 66");
    EXPECT_EQ(DocNumberText({TDocumentSeries::dsRfc, 10}), "RFC 10");
}

TEST(RFCIndex, RFCNumbersOfFileNames)
{
    // An empty optional means that the name is not that of an RFC text. The whole name must fit,
    // in capitals or small letters: "xrfc1.txt" fails at its start, "rfc2616.html" at its end, and
    // 99999999999 is too large for the type.
    const struct {
        std::string_view Name;
        std::optional<uint32_t> Number;
    } Cases[] = {
        {"rfc2616.txt", 2616}, {"RFC2616.TXT", 2616}, {"rfc0001.txt", 1},   {"rfc1.txt", 1},
        {"rfc.txt", {}},       {"rfc2616.html", {}},  {"rfcx1.txt", {}},    {"rfc-index.txt", {}},
        {"xrfc1.txt", {}},     {"rfc 1.txt", {}},     {"rfc99999999999.txt", {}},
    };
    for (const auto& Case : Cases)
        EXPECT_EQ(RFCNumberOfFileName(Case.Name), Case.Number) << Case.Name;
}

// The date of the index comes from its "(CREATED ON: ...)" line after the banner.
TEST(RFCIndex, TheCreationDateOfTheIndex)
{
    // The file has month, day, year, while TIndexDate is written year first: 12/01/1999 becomes
    // {1999, 12, 1}.
    EXPECT_EQ(TRFCIndex::Parse(Fixture("rfc-index.txt")).CreatedOn(), (TIndexDate{2020, 5, 18}));
    EXPECT_EQ(IndexDateText(TRFCIndex::Parse(Fixture("rfc-index.txt")).CreatedOn()), "May 2020");
    const std::string Entry = "\n0001 Host Software. S. Crocker. April 1969. (Format: TXT) (Status: UNKNOWN)\n";
    struct TRow {
        const char* Name;
        std::string Text;
        TIndexDate Expected;
    };
    // An empty date is expected wherever the line is absent, malformed or misplaced. It counts
    // only between the banner and the first entry, and a two-digit year is refused rather than
    // completed.
    const TRow Rows[] = {
        {"a date", "RFC INDEX\n(CREATED ON: 12/01/1999.)\n" + Entry, {1999, 12, 1}},
        {"blanks around it", "RFC INDEX\n\n   (CREATED ON:   1/2/2021.)   \n" + Entry, {2021, 1, 2}},
        {"no line", "RFC INDEX\n" + Entry, {}},
        {"a month out of range", "RFC INDEX\n(CREATED ON: 13/01/2020.)\n" + Entry, {}},
        {"a short year", "RFC INDEX\n(CREATED ON: 05/18/20.)\n" + Entry, {}},
        {"after the first entry", "RFC INDEX\n" + Entry + "\n(CREATED ON: 05/18/2020.)\n", {}},
        {"before the banner", "(CREATED ON: 05/18/2020.)\nRFC INDEX\n" + Entry, {}},
    };
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        EXPECT_EQ(TRFCIndex::Parse(Row.Text).CreatedOn(), Row.Expected);
    }
    EXPECT_EQ(IndexDateText({2022, 6, 1}), "June 2022");
    EXPECT_EQ(IndexDateText({}), "");
    // A month of 0 has no name, so the text stays empty although the year is set.
    EXPECT_EQ(IndexDateText({2020, 0, 1}), "");
}

// A list as the information bar shows it: each document once, a bounded
// number of them, how many more; a million numbers (many twice) at once.
TEST(RFCIndex, ShownDocumentsAreBoundedAndEachOnce)
{
    const auto Rfc = [](uint32_t N) { return TDocNumber{TDocumentSeries::dsRfc, N}; };
    // RFC 4035 and STD 4035 share a number but are different documents, so both stay; the repeated
    // RFCs keep the place of their first appearance.
    const std::vector<TDocNumber> Twice = {Rfc(4035), Rfc(1034), Rfc(4035), {TDocumentSeries::dsStd, 4035}, Rfc(1034)};
    const TShownDocuments Few = ShownDocuments(Twice, 50, 10);
    EXPECT_EQ(Few.Shown, (std::vector<TDocNumber>{Rfc(4035), Rfc(1034), {TDocumentSeries::dsStd, 4035}}));
    EXPECT_TRUE(Few.Rest.empty());
    EXPECT_EQ(Few.More, 0u);

    std::vector<TDocNumber> Million;
    // The remainder starts again at 0 after 600000, so 0 to 399999 occur twice and 600000
    // different documents are left. Comparing each one with all before it would take over a
    // hundred billion steps, so finding repeats must cost far less than that.
    for (uint32_t I = 0; I < 1000000; ++I)
        Million.push_back(Rfc(I % 600000));
    const TShownDocuments Many = ShownDocuments(Million, 50, 450);
    // Also guards front() and back() below, which must not be called on an empty list.
    ASSERT_EQ(Many.Shown.size(), 50u);
    EXPECT_EQ(Many.Shown.front(), Rfc(0));
    EXPECT_EQ(Many.Shown.back(), Rfc(49));
    ASSERT_EQ(Many.Rest.size(), 450u);
    // Rest goes on where Shown ends: 0 to 49 are shown, 50 to 499 follow.
    EXPECT_EQ(Many.Rest.front(), Rfc(50));
    // Counts different documents only: 600000 less the 50 shown and the 450 in Rest is 599500. The
    // 400000 repeats are not in it.
    EXPECT_EQ(Many.More, 600000u - 500u);
}
