/*
 * Pins down the value layer of the node model: variants, their conversions, and the text forms of
 * floats, dates and Base64. The tests do not depend on one another; they mostly feed literals to a
 * conversion and compare the result or the exact error message. Messages come back from XmlErrorOf
 * as Windows-1251 bytes, so expected Russian text has to go through Ansi before it is compared.
 * TCommaLocale changes the process-wide C and C++ locales while it lives and puts them back in its
 * destructor, so the tests that follow are not affected.
 */
#include <clocale>
#include <cmath>
#include <cstdio>
#include <limits>
#include <locale>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ModelTestSupport.h"
#include "xml/Variants.h"
#include "xml/XmlValues.h"

namespace {

// A decimal comma, for the C++ global locale.
struct TCommaPunct : std::numpunct<char> {
    // Digit grouping stays that of the base class, which groups nothing, so 2.5 prints as "2,5"
    // and nothing else changes.
    char do_decimal_point() const override { return ','; }
};

// Puts a locale with a decimal comma in force: the C++ global locale always,
// the C library's numeric locale when the system has such a locale.
class TCommaLocale {
public:
    // A later setlocale call may overwrite the string returned here, so the name is copied into a
    // std::string before the body changes the locale.
    TCommaLocale() : FSavedGlobal(std::locale()), FSavedC(std::setlocale(LC_NUMERIC, nullptr))
    {
        // The new locale owns the facet and deletes it, so there is no delete here. A locale built
        // from a facet has no name, so the C library's locale cannot be counted on to follow it
        // and is set separately below.
        std::locale::global(std::locale(std::locale::classic(), new TCommaPunct));
        // setlocale returns null and changes nothing for a name the system lacks, so the loop
        // stops at the first name that took effect.
        for (const char* Name : {"ru_RU.UTF-8", "ru_RU.utf8", "de_DE.UTF-8", "de_DE.utf8", "fr_FR.UTF-8"})
            if (std::setlocale(LC_NUMERIC, Name)) {
                FCLocale = Name;
                break;
            }
    }
    ~TCommaLocale()
    {
        // The order matters: making a named locale global also sets the C library's locale, which
        // would undo a numeric locale restored earlier.
        std::locale::global(FSavedGlobal);
        std::setlocale(LC_NUMERIC, FSavedC.c_str());
    }
    // A copy would restore the saved locales a second time, possibly while another object still
    // needs the comma.
    TCommaLocale(const TCommaLocale&) = delete;
    TCommaLocale& operator=(const TCommaLocale&) = delete;
    // The C locale put in force, empty when none was found.
    const std::string& CLocale() const { return FCLocale; }

private:
    std::locale FSavedGlobal;
    std::string FSavedC;
    std::string FCLocale;
};

} // namespace

// The codes are written as plain numbers, so renumbering a constant fails here. The byte array's
// 8209 is 8192 plus 17, the code of a single byte.
TEST(XmlVariant, TypeCodes)
{
    EXPECT_EQ(Variant().VarType(), 0);
    EXPECT_EQ(Variant::Null().VarType(), 1);
    EXPECT_EQ(Variant::FromSmallint(-1).VarType(), 2);
    EXPECT_EQ(Variant(int32_t(1)).VarType(), 3);
    EXPECT_EQ(Variant::FromSingle(1.5f).VarType(), 4);
    EXPECT_EQ(Variant(1.5).VarType(), 5);
    EXPECT_EQ(Variant::FromCurrency(1).VarType(), 6);
    EXPECT_EQ(Variant::FromDateTime(1).VarType(), 7);
    EXPECT_EQ(Variant(std::u16string(u"w")).VarType(), 8);
    EXPECT_EQ(Variant(true).VarType(), 11);
    EXPECT_EQ(Variant::FromShortInt(-1).VarType(), 16);
    EXPECT_EQ(Variant::FromByte(1).VarType(), 17);
    EXPECT_EQ(Variant::FromWord(1).VarType(), 18);
    EXPECT_EQ(Variant(uint32_t(1)).VarType(), 19);
    EXPECT_EQ(Variant(int64_t(1)).VarType(), 20);
    EXPECT_EQ(Variant("s").VarType(), 256);
    EXPECT_EQ(Variant::FromByteArray("b").VarType(), 8209);
}

TEST(XmlVariant, RawBitsRoundTrip)
{
    // True sets all 16 bits, not just the lowest one. Raw bits are not sign-extended beyond the
    // value's own width: the smallint -2 gives 0xFFFE and the int32 -1 gives 0xFFFFFFFF.
    EXPECT_EQ(Variant(true).RawBits(), 0xFFFFu);
    EXPECT_EQ(Variant::FromSmallint(-2).RawBits(), 0xFFFEu);
    EXPECT_EQ(Variant(int32_t(-1)).RawBits(), 0xFFFFFFFFu);
    const Variant D = Variant::FromRawBits(varDouble, Variant(2.5).RawBits());
    EXPECT_EQ(D.ToDouble(), 2.5);
    EXPECT_EQ(Variant::FromRawBits(varSmallint, 0xFFFF).ToInt32(), -1);
    // Bits beyond the type's width are dropped: 0x1FF is 511, and its low byte is 255.
    EXPECT_EQ(Variant::FromRawBits(varByte, 0x1FF).ToInt32(), 255);
    // A string cannot be rebuilt from raw bits, and 9 is not a type code that can be either; both
    // give an empty variant instead of an exception.
    EXPECT_TRUE(Variant::FromRawBits(varString, 1).IsEmpty());
    EXPECT_TRUE(Variant::FromRawBits(9, 1).IsEmpty());
    EXPECT_EQ(Variant::FixedSize(varCurrency), 8);
    EXPECT_EQ(Variant::FixedSize(varBoolean), 2);
}

TEST(XmlVariant, CopyAndMove)
{
    Variant A("text");
    Variant B = A;
    EXPECT_EQ(B.StringValue(), "text");
    Variant C = std::move(A);
    // A moved-from variant must be empty, which is stricter than the usual "valid but
    // unspecified".
    EXPECT_TRUE(A.IsEmpty());
    EXPECT_EQ(C.StringValue(), "text");
    B = Variant(std::u16string(u"wide"));
    EXPECT_EQ(B.WideValue(), u"wide");
    B = C;
    EXPECT_EQ(B.StringValue(), "text");
    // Self-assignment must not release the string before it has been copied.
    B = B;
    EXPECT_EQ(B.StringValue(), "text");
    B = Variant(3);
    EXPECT_EQ(B.ToInt32(), 3);
    // StringValue does not convert: for a variant that holds a number it gives "", whereas
    // ToString would give "3".
    EXPECT_EQ(B.StringValue(), "");
}

TEST(XmlVariant, GeneralConversions)
{
    EXPECT_EQ(Variant().ToString(), "");
    EXPECT_EQ(Variant::Null().ToString(), "");
    EXPECT_EQ(Variant(true).ToString(), "True");
    EXPECT_EQ(Variant(int32_t(-7)).ToString(), "-7");
    EXPECT_EQ(Variant(0.5).ToString(), "0.5");
    EXPECT_EQ(Variant().ToInt32(), 0);
    EXPECT_EQ(Variant(2.5).ToInt32(), 2); // halves to even
    EXPECT_EQ(Variant(3.5).ToInt32(), 4);
    EXPECT_EQ(Variant(" 12").ToInt32(), 12);
    EXPECT_EQ(Variant("+12").ToInt32(), 12);
    EXPECT_EQ(Variant(true).ToInt32(), 1);
    EXPECT_EQ(Variant(uint32_t(4294967295u)).ToInt64(), 4294967295);
    EXPECT_EQ(Variant("1.5").ToDouble(), 1.5);
    EXPECT_TRUE(Variant(int32_t(3)).ToBool());
    EXPECT_FALSE(Variant(0.0).ToBool());
    EXPECT_EQ(Variant("2024-03-05").ToDateTime(), EncodeXmlDateTime(2024, 3, 5, 0, 0, 0));
    // A number is taken as a count of days from 1899-12-30, so 2 stands for 1900-01-01.
    EXPECT_EQ(Variant(int32_t(2)).ToDateTime(), 2.0);
}

// A message is Prefix, the text of the value, and a tail that starts with the closing quote. Null
// and byte arrays show a placeholder in double braces in place of a value.
TEST(XmlVariant, ConversionErrors)
{
    const std::string Prefix = Ansi("Ошибка преобразования значения \"");
    const std::string Integer = Ansi("\": ожидается целое число");
    EXPECT_EQ(XmlErrorOf([] { Variant("1.5").ToInt32(); }), Prefix + "1.5" + Integer);
    // An empty string is an error, although an empty variant converts to 0.
    EXPECT_EQ(XmlErrorOf([] { Variant("").ToInt32(); }), Prefix + Integer);
    EXPECT_EQ(XmlErrorOf([] { Variant::Null().ToInt32(); }), Prefix + "{{null}}" + Integer);
    // A whole number that does not fit gets the same message as text that is no number: 1 shifted
    // left by 40 is 1099511627776, far beyond 32 bits.
    EXPECT_EQ(XmlErrorOf([] { Variant(int64_t(1) << 40).ToInt32(); }), Prefix + "1099511627776" + Integer);
    EXPECT_EQ(XmlErrorOf([] { Variant(1e300).ToInt32(); }), Prefix + "1E300" + Integer);
    EXPECT_EQ(XmlErrorOf([] { Variant::FromByteArray("x").ToInt32(); }), Prefix + "{{bytes}}" + Integer);
    EXPECT_EQ(XmlErrorOf([] { Variant("x").ToDouble(); }),
              Prefix + "x" + Ansi("\": ожидается вещественное число"));
    EXPECT_EQ(XmlErrorOf([] { Variant("x").ToDateTime(); }), Prefix + "x" + Ansi("\": ожидается дата и время"));
    EXPECT_EQ(XmlErrorOf([] { Variant::Null().ToBool(); }),
              Prefix + "{{null}}" + Ansi("\": ожидается логическое значение"));
}

TEST(XmlVariant, SameValue)
{
    EXPECT_TRUE(Variant().SameValue(Variant()));
    EXPECT_FALSE(Variant().SameValue(Variant::Null()));
    EXPECT_TRUE(Variant::Null().SameValue(Variant::Null()));
    EXPECT_FALSE(Variant("a").SameValue(Variant()));
    EXPECT_TRUE(Variant("abc").SameValue(Variant("abc")));
    EXPECT_FALSE(Variant("abc").SameValue(Variant("ABC")));
    EXPECT_TRUE(Variant("abc").SameValue(Variant(std::u16string(u"abc"))));
    EXPECT_TRUE(Variant(int32_t(5)).SameValue(Variant::FromByte(5)));
    EXPECT_TRUE(Variant(int32_t(5)).SameValue(Variant(5.0)));
    EXPECT_TRUE(Variant("5").SameValue(Variant(int32_t(5))));
    // ToString gives "True", so a plain comparison of the two texts would not match here.
    EXPECT_TRUE(Variant(true).SameValue(Variant("true")));
    // Comparing text with a number needs the text to be a number. When it is not, the comparison
    // throws instead of returning false, so callers must be ready for that.
    EXPECT_THROW(Variant("abc").SameValue(Variant(int32_t(5))), EXmlError);
}

// This text differs from that of ToString: true gives "1" and not "True", and Null gives
// "{{null}}" and not an empty string.
TEST(XmlValueText, VariantToXmlText)
{
    struct TRow {
        Variant Value;
        std::string Text;
    };
    // A boolean with raw bits 1 rather than 0xFFFF still counts as true. Currency is held in
    // ten-thousandths, so 12345 becomes 1.2345. The wide U+0416 comes out as the single
    // Windows-1251 byte 0xC6.
    const std::vector<TRow> Rows = {
        {Variant(), ""},
        {Variant::Null(), "{{null}}"},
        {Variant(true), "1"},
        {Variant(false), "0"},
        {Variant::FromRawBits(varBoolean, 1), "1"},
        {Variant::FromSmallint(-5), "-5"},
        {Variant(int32_t(-2147483647 - 1)), "-2147483648"},
        {Variant::FromShortInt(-128), "-128"},
        {Variant::FromByte(255), "255"},
        {Variant::FromWord(65535), "65535"},
        {Variant(uint32_t(4294967295u)), "4294967295"},
        {Variant(int64_t(-9000000000)), "-9000000000"},
        {Variant(0.5), "0.5"},
        {Variant::FromSingle(0.25f), "0.25"},
        {Variant::FromCurrency(12345), "1.2345"},
        {Variant::FromDateTime(EncodeXmlDateTime(2024, 3, 5, 7, 8, 9)), "2024-03-05T07-08-09"},
        {Variant(std::u16string(u"\u0416x")), "\xC6x"},
        {Variant("as is"), "as is"},
        {Variant::FromByteArray("abc"), "YWJj"},
    };
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Text);
        EXPECT_EQ(VariantToXmlText(Row.Value), Row.Text);
    }
}

// Values are rounded to 15 significant digits, which turns 0.1 + 0.2 into "0.3". Exponents start
// at 1E15 for large values, while 0.00001 is still written out in full. The largest double rounded
// to 15 digits would be 1.79769313486232E308, above the range, so it keeps 17.
TEST(XmlValueText, FormatXmlFloat)
{
    struct TRow {
        double Value;
        const char* Text;
    };
    const std::vector<TRow> Rows = {
        {0.5, "0.5"},      {-12.25, "-12.25"},   {3, "3"},           {2.5, "2.5"},
        {0, "0"},          {100, "100"},         {0.1, "0.1"},       {1.0 / 3, "0.333333333333333"},
        {1e20, "1E20"},    {1.5e-7, "1.5E-7"},   {0.00001, "0.00001"}, {123456789012345.0, "123456789012345"},
        {1e15, "1E15"},    {-0.001, "-0.001"},   {2.0 / 3, "0.666666666666667"},
        {0.1 + 0.2, "0.3"}, {1e-300, "1E-300"},  {1.797693134862314e308, "1.79769313486231E308"},
        // 15 digits of the largest magnitudes would read back as out of range.
        {-1.7976931348623157e308, "-1.7976931348623157E308"}, {1.7976931348623155e308, "1.7976931348623155E308"},
    };
    for (const TRow& Row : Rows) {
        SCOPED_TRACE(Row.Text);
        EXPECT_EQ(FormatXmlFloat(Row.Value), Row.Text);
        // Rounding to 15 digits can lose the last bits, so the check allows a relative error. For
        // 0 the allowance is 0 and the match must be exact.
        EXPECT_NEAR(ParseXmlFloat(FormatXmlFloat(Row.Value)), Row.Value, std::fabs(Row.Value) * 1e-14);
    }
}

TEST(XmlValueText, FloatTextIgnoresTheLocale)
{
    const TCommaLocale Locale;
    // A stream takes the global locale when it is constructed, so Probe has to come after Locale.
    std::ostringstream Probe;
    Probe << 2.5;
    // Without this check the expectations below could pass with no comma in force and prove
    // nothing.
    ASSERT_EQ(Probe.str(), "2,5"); // the comma locale is in force
    // A system may have none of the listed locales; then only the C++ half is put to the test.
    if (!Locale.CLocale().empty()) {
        char Buffer[32];
        std::snprintf(Buffer, sizeof Buffer, "%g", 2.5);
        ASSERT_STREQ(Buffer, "2,5") << Locale.CLocale();
    }
    EXPECT_EQ(FormatXmlFloat(2.5), "2.5");
    EXPECT_EQ(FormatXmlFloat(-12.25), "-12.25");
    EXPECT_EQ(FormatXmlFloat(1.5e-7), "1.5E-7");
    EXPECT_EQ(ParseXmlFloat("2,5"), 2.5);
    EXPECT_EQ(ParseXmlFloat("2.5"), 2.5);
    EXPECT_EQ(VariantToXmlText(Variant::FromCurrency(12345)), "1.2345");
    EXPECT_EQ(Variant(0.5).ToString(), "0.5");
    EXPECT_EQ(Variant("0.5").ToDouble(), 0.5);
    const IXmlDocument Doc = NewTestDocument();
    const IXmlElement E = Doc->AppendElement("e");
    E->SetFloatAttribute("f", 0.75);
    EXPECT_EQ(E->GetAttribute("f"), "0.75");
    E->SetAttribute("f", "0.75");
    EXPECT_EQ(E->GetFloatAttribute("f", 0), 0.75);
}

TEST(XmlValueText, FloatsThatAreNoNumbersReadBack)
{
    const double Inf = std::numeric_limits<double>::infinity();
    EXPECT_EQ(FormatXmlFloat(Inf), "INF");
    EXPECT_EQ(FormatXmlFloat(-Inf), "-INF");
    EXPECT_EQ(FormatXmlFloat(std::nan("")), "NAN");
    EXPECT_EQ(ParseXmlFloat("INF"), Inf);
    EXPECT_EQ(ParseXmlFloat("+INF"), Inf);
    EXPECT_EQ(ParseXmlFloat("-INF"), -Inf);
    EXPECT_TRUE(std::isnan(ParseXmlFloat("NAN")));
    // The special values are matched whole and in capitals, so a cut-off "IN" and the longer
    // "INFINITY" are both refused.
    for (const char* Bad : {"-NAN", "INFINITY", "Inf", "NaN", "IN"}) {
        SCOPED_TRACE(Bad);
        EXPECT_THROW(ParseXmlFloat(Bad), EXmlError);
    }
}

TEST(XmlErrors, MessageIsWindows1251WithAUtf8Form)
{
    const char* Utf8 = "Не задан атрибут \"file\"";
    try {
        const IXmlDocument Doc = NewTestDocument();
        Doc->AppendElement("e")->GetRequiredAttribute("file");
        // FAIL returns from the test and throws nothing, so the handler below does not see it.
        FAIL() << "no error";
    } catch (const Exception& E) {
        // The handler catches the base class by reference, which keeps the thrown type for this
        // check.
        EXPECT_NE(dynamic_cast<const EXmlError*>(&E), nullptr);
        EXPECT_EQ(E.Message(), Ansi(Utf8));
        EXPECT_EQ(E.MessageUtf8(), Utf8);
        EXPECT_STREQ(E.what(), Utf8);
    }
}

TEST(XmlValueText, ParseXmlFloat)
{
    EXPECT_EQ(ParseXmlFloat("2,5"), 2.5);
    EXPECT_EQ(ParseXmlFloat("2.5"), 2.5);
    EXPECT_EQ(ParseXmlFloat("-1.5E3"), -1500);
    EXPECT_EQ(ParseXmlFloat(" 7 "), 7);
    EXPECT_EQ(ParseXmlFloat("+.5"), 0.5);
    // The C library's strtod takes "inf", "nan" and "0x10", so these rows fail if parsing is
    // handed to it unchecked.
    for (const char* Bad : {"", "abc", "1.2.3", "1,2,3", "--1", "inf", "nan", "1e", "0x10", " "}) {
        SCOPED_TRACE(Bad);
        EXPECT_EQ(XmlErrorOf([&] { ParseXmlFloat(Bad); }), Ansi("Неверное число \"") + Bad + "\"");
    }
}

TEST(XmlValueText, FormatXmlDateTimeDropsMilliseconds)
{
    // The 900 milliseconds are cut off, not rounded: 58.9 seconds prints as 58.
    const TDateTime When = EncodeXmlDateTime(2004, 1, 31, 23, 59, 58, 900);
    EXPECT_EQ(FormatXmlDateTime(When), "2004-01-31T23-59-58");
    EXPECT_EQ(ParseXmlDateTime("2004-01-31T23-59-58"), EncodeXmlDateTime(2004, 1, 31, 23, 59, 58));
    EXPECT_EQ(FormatXmlDateTime(EncodeXmlDateTime(2024, 3, 5, 7, 8, 9)), "2024-03-05T07-08-09");
    EXPECT_EQ(FormatXmlDateTime(0), "1899-12-30T00-00-00");
    EXPECT_EQ(FormatXmlDateTime(EncodeXmlDateTime(1, 1, 1, 0, 0, 0)), "0001-01-01T00-00-00");
    EXPECT_EQ(FormatXmlDateTime(EncodeXmlDateTime(9999, 12, 31, 23, 59, 59)), "9999-12-31T23-59-59");
    // Before 1899-12-30 the fraction still counts the time forward.
    EXPECT_EQ(EncodeXmlDateTime(1899, 12, 29, 6, 0, 0), -1.25);
    // Read as a plain offset, -1.25 would be 18:00 on 28 December; here the whole part selects the
    // 29th and .25 adds six hours.
    EXPECT_EQ(FormatXmlDateTime(-1.25), "1899-12-29T06-00-00");
    EXPECT_EQ(FormatXmlDateTime(EncodeXmlDateTime(2000, 2, 29, 12, 0, 0)), "2000-02-29T12-00-00");
}

TEST(XmlValueText, ParseXmlDateTime)
{
    EXPECT_EQ(ParseXmlDateTime("2024-03-05"), EncodeXmlDateTime(2024, 3, 5, 0, 0, 0));
    // Time fields are separated by hyphens. The colon ends the reading after the hour, so the
    // minutes and seconds become 0 without an error.
    EXPECT_EQ(ParseXmlDateTime("2024-03-05T07:08:09"), EncodeXmlDateTime(2024, 3, 5, 7, 0, 0));
    EXPECT_EQ(ParseXmlDateTime("2024-03-05T07-08-09-"), EncodeXmlDateTime(2024, 3, 5, 7, 8, 9));
    EXPECT_EQ(ParseXmlDateTime("2024-03-05T07-08"), EncodeXmlDateTime(2024, 3, 5, 7, 8, 0));
    const std::string Bad = Ansi("Неверная дата или время");
    // These rows cover a day its month lacks, fields just out of range such as hour 24 and minute
    // 60, and a year too large for 32 bits.
    for (const char* Text : {"2004-02-30", "", "2024-13-01", "2024-00-01", "2024-01-32", "2024-01-01T24",
                             "2024-01-01T23-60", "99999999999-01-01", "abc"}) {
        SCOPED_TRACE(Text);
        EXPECT_EQ(XmlErrorOf([&] { ParseXmlDateTime(Text); }), Bad);
    }
}

TEST(XmlValueText, DateTimeEncodeDecode)
{
    int Y, M, D, H, N, S, Ms;
    DecodeXmlDateTime(EncodeXmlDateTime(1970, 1, 1, 12, 30, 15, 250), Y, M, D, H, N, S, Ms);
    EXPECT_EQ(std::vector<int>({Y, M, D, H, N, S, Ms}), std::vector<int>({1970, 1, 1, 12, 30, 15, 250}));
    EXPECT_EQ(EncodeXmlDateTime(1970, 1, 1, 0, 0, 0), 25569.0);
    EXPECT_THROW(DecodeXmlDateTime(std::nan(""), Y, M, D, H, N, S, Ms), EXmlError);
    // The last supported day, 9999-12-31, is number 2958465, so 1e12 is far out of range.
    EXPECT_THROW(FormatXmlDateTime(1e12), EXmlError);
}

TEST(XmlValueText, Base64Encode)
{
    EXPECT_EQ(Base64Encode("", 0, 0), "");
    EXPECT_EQ(Base64Encode("f", 1, 0), "Zg==");
    EXPECT_EQ(Base64Encode("fo", 2, 0), "Zm8=");
    EXPECT_EQ(Base64Encode("foo", 3, 0), "Zm9v");
    EXPECT_EQ(Base64Encode("foobar", 6, 0), "Zm9vYmFy");
    // The bits 111110 111111 1111 give the values 62, 63 and, padded with zeros, 60: the
    // characters "+", "/" and "8".
    EXPECT_EQ(Base64Encode("\xFB\xFF", 2, 0), "+/8=");

    const std::string Sixty(60, 'x');
    const std::string Plain = Base64Encode(Sixty.data(), 60, 0);
    ASSERT_EQ(Plain.size(), 80u);
    // 60 bytes make 80 characters; the first line takes 75 of them and the second the other 5.
    EXPECT_EQ(Base64Encode(Sixty.data(), 60, 76), Plain.substr(0, 75) + "\r\n" + Plain.substr(75));
    // L - 1 characters: no break; exactly L: L - 1, CR LF, the last one.
    EXPECT_EQ(Base64Encode("abc", 3, 5), "YWJj");
    EXPECT_EQ(Base64Encode("abc", 3, 4), "YWJ\r\nj");
    // Later lines hold L characters.
    const std::string Many(30, 'y'); // 40 characters
    const std::string Text = Base64Encode(Many.data(), Many.size(), 0);
    EXPECT_EQ(Base64Encode(Many.data(), Many.size(), 10),
              Text.substr(0, 9) + "\r\n" + Text.substr(9, 10) + "\r\n" + Text.substr(19, 10) + "\r\n" +
                  Text.substr(29, 10) + "\r\n" + Text.substr(39));
    // With L = 1 the first line holds L - 1 = 0 characters, so the text opens with a line break.
    EXPECT_EQ(Base64Encode("abc", 3, 1), "\r\nY\r\nW\r\nJ\r\nj");
}

TEST(XmlValueText, Base64Decode)
{
    EXPECT_EQ(Base64Decode("Zm9vYmFy"), "foobar");
    EXPECT_EQ(Base64Decode("Zg=="), "f");
    EXPECT_EQ(Base64Decode("Zm8="), "fo");
    EXPECT_EQ(Base64Decode(" Zm\r\n9v\tYm Fy "), "foobar");
    EXPECT_EQ(Base64Decode("Zm9"), "");
    EXPECT_EQ(Base64Decode(""), "");
    // A character outside the alphabet counts as zero bits and is not skipped as blanks are, so
    // one group still yields three bytes.
    EXPECT_EQ(Base64Decode("!!!!"), std::string(3, '\0'));
    // An incomplete last group reads no further than the text.
    EXPECT_EQ(Base64Decode("Zm9vYm").size(), 6u);
    std::string All;
    for (int I = 0; I < 256; ++I)
        All += static_cast<char>(I);
    // Line breaks put in by the encoder must be skipped by the decoder. 256 is 85 groups of three
    // and one byte more, so the padded ending is covered too.
    for (const int L : {0, 1, 4, 76}) {
        SCOPED_TRACE(L);
        EXPECT_EQ(Base64Decode(Base64Encode(All.data(), All.size(), L)), All);
    }
}
