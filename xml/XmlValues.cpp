/*
 * Converts values to the text stored in XML and back: numbers, dates, binary data and whole
 * variants. VariantToXmlText picks the form by the variant's type and hands floats, dates and byte
 * arrays to the formatters here. Dates travel as a double, whole days from 1899-12-30 plus a
 * fraction for the time, and pass through the encode and decode pair. Bad dates and numbers raise
 * EXmlError, while TryParseXmlFloat reports failure by its result and Base64Decode has no error
 * result.
 */
#include "xml/XmlValues.h"

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "platform/CodePage.h"
#include "xml/XmlBase.h"

namespace {

// "Неверное число \""
const char* const SBadFloatPrefix = "\xCD\xE5\xE2\xE5\xF0\xED\xEE\xE5 \xF7\xE8\xF1\xEB\xEE \"";
// "Неверная дата или время"
const char* const SBadDateTime = "\xCD\xE5\xE2\xE5\xF0\xED\xE0\xFF \xE4\xE0\xF2\xE0 \xE8\xEB\xE8 \xE2\xF0\xE5\xEC\xFF";

constexpr int64_t CMSecsPerDay = 86400000;
// Days from 0001-01-01 to 1899-12-30, the day number 0.
constexpr int64_t CDateDelta = 693593;

bool IsLeapYear(int Year) { return Year % 4 == 0 && (Year % 100 != 0 || Year % 400 == 0); }

// Month must be 1 to 12, as it indexes the table directly.
int DaysInMonth(int Year, int Month)
{
    static const int Days[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    return Month == 2 && IsLeapYear(Year) ? 29 : Days[Month - 1];
}

// Days from 0001-01-01 (day 0) to the given date.
int64_t DaysFromCivil(int Year, int Month, int Day)
{
    // Counts the full years before this one, with their leap days. For 1899-12-30, Y is 1898:
    // 692770 + 474 - 18 + 4 = 693230 days, then 334 for January to November and 29 for the day
    // give 693593, which is CDateDelta.
    const int64_t Y = Year - 1;
    int64_t Days = Y * 365 + Y / 4 - Y / 100 + Y / 400;
    for (int M = 1; M < Month; ++M)
        Days += DaysInMonth(Year, M);
    return Days + Day - 1;
}

// The reverse of DaysFromCivil: takes off whole spans of 400, 100, 4 and 1 years, then whole
// months. Days must not be negative.
void CivilFromDays(int64_t Days, int& Year, int& Month, int& Day)
{
    // Days counted from 0001-01-01 as day 0.
    const int64_t D400 = 146097, D100 = 36524, D4 = 1461;
    int64_t Y = 1;
    Y += 400 * (Days / D400);
    Days %= D400;
    int64_t I = Days / D100;
    // The last day of a 400-year span would count as a fifth century: day 146096 / 36524 is 4.
    // Held at 3, it comes out as December 31 of year 400 instead of falling into year 401.
    if (I == 4)
        I = 3;
    Y += 100 * I;
    Days -= I * D100;
    Y += 4 * (Days / D4);
    Days %= D4;
    I = Days / 365;
    // Same case for the last day of a leap year closing a four-year span: 1460 / 365 is 4, but the
    // day belongs to the fourth year.
    if (I == 4)
        I = 3;
    Y += I;
    Days -= I * 365;
    Year = static_cast<int>(Y);
    Month = 1;
    while (Days >= DaysInMonth(Year, Month)) {
        Days -= DaysInMonth(Year, Month);
        ++Month;
    }
    Day = static_cast<int>(Days) + 1;
}

} // namespace

TDateTime EncodeXmlDateTime(int Year, int Month, int Day, int Hour, int Minute, int Second, int MSec)
{
    // The month is tested before DaysInMonth is called, which keeps its table index in range. Hour
    // 24 and second 60 are refused.
    if (Year < 1 || Year > 9999 || Month < 1 || Month > 12 || Day < 1 || Day > DaysInMonth(Year, Month) ||
        Hour < 0 || Hour > 23 || Minute < 0 || Minute > 59 || Second < 0 || Second > 59 || MSec < 0 || MSec > 999)
        throw EXmlError(SBadDateTime);
    const double Date = static_cast<double>(DaysFromCivil(Year, Month, Day) - CDateDelta);
    // The factor 1000.0 moves the sum to floating point, and the result is a fraction below 1.
    // With the sign rule below, 06:00 on 1899-12-29 is day -1 with time 0.25, stored as -1.25.
    const double Time = ((Hour * 3600 + Minute * 60 + Second) * 1000.0 + MSec) / static_cast<double>(CMSecsPerDay);
    // Before 1899-12-30 the time still counts forward from the start of the day.
    return Date < 0 ? Date - Time : Date + Time;
}

void DecodeXmlDateTime(TDateTime Value, int& Year, int& Month, int& Day, int& Hour, int& Minute, int& Second,
                       int& MSec)
{
    // Not-a-number would slip through both comparisons, hence the separate finite test. The range
    // also keeps the later cast to an integer valid.
    if (!std::isfinite(Value) || Value < -CDateDelta - 1.0 || Value > 2958466.0)
        throw EXmlError(SBadDateTime);
    double Whole = std::trunc(Value);
    // The fraction counts forward whatever the sign, matching the encoder: -1.25 gives day -1 and
    // 21600000 ms, which is 06:00.
    int64_t MSecs = std::llround(std::fabs(Value - Whole) * static_cast<double>(CMSecsPerDay));
    // Rounding can reach a full day: 0.9999999999 gives 86400000 ms. Without the carry the hour
    // would come out as 24.
    if (MSecs >= CMSecsPerDay) {
        MSecs -= CMSecsPerDay;
        Whole += Value < 0 ? -1 : 1;
    }
    int64_t Days = static_cast<int64_t>(Whole) + CDateDelta;
    if (Days < 0)
        Days = 0;
    CivilFromDays(Days, Year, Month, Day);
    Hour = static_cast<int>(MSecs / 3600000);
    Minute = static_cast<int>(MSecs / 60000 % 60);
    Second = static_cast<int>(MSecs / 1000 % 60);
    MSec = static_cast<int>(MSecs % 1000);
}

std::string VariantToXmlText(const Variant& Value)
{
    // The raw bits carry no sign of their own, so each signed type below is first narrowed to its
    // width: low 16 bits of 0xFFFF print as -1 for varSmallint but as 65535 for varWord.
    const uint64_t Bits = Value.RawBits();
    switch (Value.VarType()) {
    case varNull:
        // A mark of its own keeps null distinct from an empty string.
        return "{{null}}";
    case varSmallint:
        return std::to_string(static_cast<int16_t>(static_cast<uint16_t>(Bits)));
    case varInteger:
        return std::to_string(static_cast<int32_t>(static_cast<uint32_t>(Bits)));
    case varShortInt:
        return std::to_string(static_cast<int8_t>(static_cast<uint8_t>(Bits)));
    case varByte:
    case varWord:
    case varLongWord:
        return std::to_string(Bits);
    case varInt64:
        return std::to_string(static_cast<int64_t>(Bits));
    case varSingle:
    case varDouble:
        return FormatXmlFloat(Value.ToDouble());
    case varCurrency:
        // Currency is an integer count of ten-thousandths, so 12345 is written as 1.2345.
        return FormatXmlFloat(static_cast<double>(static_cast<int64_t>(Bits)) / 10000.0);
    case varDate:
        return FormatXmlDateTime(Value.ToDouble());
    case varOleStr:
        return Utf16ToAnsi(Value.WideValue());
    case varBoolean:
        return Bits != 0 ? "1" : "0";
    case varString:
        return std::string(Value.StringValue());
    case varByteArray: {
        const std::string_view Bytes = Value.ByteArrayValue();
        // Line length 0 gives the text without line breaks.
        return Base64Encode(Bytes.data(), Bytes.size(), 0);
    }
    default:
        return Value.ToString();
    }
}

// Rounds to 15 significant digits, drops trailing zeros and lays the digits out as plain or
// exponent notation. The decimal sign is a point in any locale, since to_chars ignores locales.
std::string FormatXmlFloat(double Value)
{
    if (std::isnan(Value))
        return "NAN";
    if (std::isinf(Value))
        return Value < 0 ? "-INF" : "INF";
    // Negative zero compares equal too, so it loses its sign.
    if (Value == 0)
        return "0";
    char Buffer[64];
    // One digit before the point and 14 after it make 15, which hides binary noise: 0.1 + 0.2 is
    // written as 0.3.
    std::to_chars_result R = std::to_chars(Buffer, Buffer + sizeof Buffer, Value, std::chars_format::scientific, 14);
    double Back;
    if (std::from_chars(Buffer, R.ptr, Back).ec != std::errc()) {
        // Next to the largest magnitude, 15 digits round beyond it: take as
        // many digits as reading the value back needs.
        R = std::to_chars(Buffer, Buffer + sizeof Buffer, Value, std::chars_format::scientific);
    }
    std::string Sci(Buffer, R.ptr);
    // Sci is "[-]d.ddddddddddddddde[+-]xx"; take digits and exponent.
    const size_t E = Sci.find('e');
    int Exponent = std::atoi(Sci.c_str() + E + 1);
    const bool Negative = Sci[0] == '-';
    std::string Digits;
    for (size_t I = Negative ? 1 : 0; I < E; ++I)
        if (Sci[I] != '.')
            Digits += Sci[I];
    // One digit must remain, as the layout below reads Digits[0].
    while (Digits.size() > 1 && Digits.back() == '0')
        Digits.pop_back();
    std::string Result = Negative ? "-" : "";
    // Exponents from -5 to 14 are written plainly: 0.00001 stays as it is, while 0.000001 becomes
    // 1E-6 and 1E15 keeps its exponent.
    if (Exponent < -5 || Exponent >= 15) {
        Result += Digits[0];
        if (Digits.size() > 1) {
            Result += '.';
            Result.append(Digits, 1, std::string::npos);
        }
        Result += 'E';
        Result += std::to_string(Exponent);
    } else if (Exponent < 0) {
        Result += "0.";
        Result.append(static_cast<size_t>(-Exponent - 1), '0');
        Result += Digits;
    } else {
        // Exponent + 1 digits stand before the point. 1200 has digits "12" and exponent 3, so two
        // zeros are added; 12.5 has digits "125" and exponent 1, so the point goes after the
        // second digit.
        const size_t IntDigits = static_cast<size_t>(Exponent) + 1;
        if (Digits.size() <= IntDigits) {
            Result += Digits;
            Result.append(IntDigits - Digits.size(), '0');
        } else {
            Result.append(Digits, 0, IntDigits);
            Result += '.';
            Result.append(Digits, IntDigits, std::string::npos);
        }
    }
    return Result;
}

// Accepts a comma or a point as the decimal sign. Result is left untouched when the text is
// refused.
bool TryParseXmlFloat(std::string_view Text, double& Result)
{
    std::string S(Text);
    const size_t Comma = S.find(',');
    // Only the first comma is turned into a point; a second one fails the character test below.
    if (Comma != std::string::npos)
        S[Comma] = '.';
    // Allowed: blanks around, a sign, digits, one point, an exponent.
    size_t Begin = 0, End = S.size();
    while (Begin < End && S[Begin] == ' ')
        ++Begin;
    while (End > Begin && S[End - 1] == ' ')
        --End;
    std::string_view N(S.data() + Begin, End - Begin);
    bool Negative = false;
    const bool Signed = !N.empty() && (N[0] == '+' || N[0] == '-');
    // The sign is taken off by hand because from_chars does not accept a leading plus.
    if (Signed) {
        Negative = N[0] == '-';
        N.remove_prefix(1);
    }
    // The texts FormatXmlFloat gives for infinities and for not-a-number.
    if (N == "INF") {
        Result = Negative ? -HUGE_VAL : HUGE_VAL;
        return true;
    }
    if (N == "NAN" && !Signed) {
        Result = std::nan("");
        return true;
    }
    // The rest must start with a digit or a point. Otherwise "+-5" would pass, since from_chars
    // reads a minus itself.
    bool Valid = !N.empty() && (N[0] == '.' || (N[0] >= '0' && N[0] <= '9'));
    for (const char C : N)
        if (!((C >= '0' && C <= '9') || C == '.' || C == 'e' || C == 'E' || C == '+' || C == '-'))
            Valid = false;
    double Value = 0;
    if (Valid) {
        const std::from_chars_result R = std::from_chars(N.data(), N.data() + N.size(), Value);
        // The whole text must be used up: "1.2.3" stops at the second point and "5e" before the e,
        // so both fail. A magnitude out of range, such as 1E999, fails as well.
        Valid = R.ec == std::errc() && R.ptr == N.data() + N.size();
    }
    if (!Valid)
        return false;
    Result = Negative ? -Value : Value;
    return true;
}

// The error message quotes the refused text as it was passed in.
double ParseXmlFloat(std::string_view Text)
{
    double Value;
    if (!TryParseXmlFloat(Text, Value))
        throw EXmlError(SBadFloatPrefix + std::string(Text) + "\"");
    return Value;
}

// Writes dashes in the time part too, as in 2024-01-31T10-20-30, the form ParseXmlDateTime reads.
// Milliseconds are cut off, not rounded.
std::string FormatXmlDateTime(TDateTime Value)
{
    int Year, Month, Day, Hour, Minute, Second, MSec;
    DecodeXmlDateTime(Value, Year, Month, Day, Hour, Minute, Second, MSec);
    char Buffer[64];
    std::snprintf(Buffer, sizeof Buffer, "%.4d-%.2d-%.2dT%.2d-%.2d-%.2d", Year, Month, Day, Hour, Minute, Second);
    return Buffer;
}

// Reads up to six numbers, each followed by its own separator. Parts that are absent stay 0, so
// "2024-01-31" means midnight, while "2024-01" leaves day 0 and is refused by EncodeXmlDateTime.
TDateTime ParseXmlDateTime(std::string_view Text)
{
    static const char Separators[6] = {'-', '-', 'T', '-', '-', '-'};
    int Parts[6] = {0, 0, 0, 0, 0, 0};
    size_t Pos = 0;
    for (int I = 0; I < 6; ++I) {
        int64_t Number = 0;
        while (Pos < Text.size() && Text[Pos] >= '0' && Text[Pos] <= '9') {
            // Further digits are consumed but no longer added, so the number stays at or below
            // 999999999 and fits an int. The range test in EncodeXmlDateTime then refuses it.
            if (Number < 100000000)
                Number = Number * 10 + (Text[Pos] - '0');
            ++Pos;
        }
        Parts[I] = static_cast<int>(Number);
        if (Pos < Text.size() && Text[Pos] == Separators[I])
            ++Pos;
        else
            Pos = Text.size();
    }
    return EncodeXmlDateTime(Parts[0], Parts[1], Parts[2], Parts[3], Parts[4], Parts[5], 0);
}

// Turns every 3 bytes into 4 characters of 6 bits each, padding the last group with "=". A
// positive LineLength adds CR LF breaks.
std::string Base64Encode(const void* Bytes, size_t Count, int LineLength)
{
    static const char Alphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
    const auto* In = static_cast<const unsigned char*>(Bytes);
    std::string Text;
    Text.reserve((Count + 2) / 3 * 4);
    size_t I = 0;
    for (; I + 3 <= Count; I += 3) {
        const uint32_t Group = (uint32_t(In[I]) << 16) | (uint32_t(In[I + 1]) << 8) | In[I + 2];
        Text += Alphabet[Group >> 18];
        Text += Alphabet[(Group >> 12) & 63];
        Text += Alphabet[(Group >> 6) & 63];
        Text += Alphabet[Group & 63];
    }
    if (Count - I == 1) {
        // The missing bytes count as zero bits. The single byte 0x4D gives the indexes 19 and 16,
        // hence "TQ==".
        const uint32_t Group = uint32_t(In[I]) << 16;
        Text += Alphabet[Group >> 18];
        Text += Alphabet[(Group >> 12) & 63];
        Text += "==";
    } else if (Count - I == 2) {
        const uint32_t Group = (uint32_t(In[I]) << 16) | (uint32_t(In[I + 1]) << 8);
        Text += Alphabet[Group >> 18];
        Text += Alphabet[(Group >> 12) & 63];
        Text += Alphabet[(Group >> 6) & 63];
        Text += '=';
    }
    if (LineLength <= 0 || Text.size() < static_cast<size_t>(LineLength))
        return Text;
    // Breaks go before the characters at 1-based positions L, 2L+2-... of the
    // growing text: each break starts L + 2 positions after the previous one.
    const size_t L = static_cast<size_t>(LineLength);
    std::string Result;
    Result.reserve(Text.size() + Text.size() / L * 2 + 2);
    size_t Pos = L; // 1-based insertion position in the text with breaks
    size_t Taken = 0;
    // With L = 4, "abcdefgh" breaks at positions 4 and 10 and gives the lines "abc", "defg" and
    // "h": the first line is one character shorter than the full ones after it.
    while (Pos <= Result.size() + (Text.size() - Taken)) {
        const size_t Chunk = Pos - 1 - Result.size();
        Result.append(Text, Taken, Chunk);
        Taken += Chunk;
        Result += "\r\n";
        Pos += L + 2;
    }
    Result.append(Text, Taken, std::string::npos);
    return Result;
}

// Blanks and control characters are dropped first, so the breaks added by Base64Encode do no harm.
// Fewer than 4 remaining characters give an empty result.
std::string Base64Decode(std::string_view Text)
{
    std::string S;
    S.reserve(Text.size());
    for (const char C : Text)
        if (static_cast<unsigned char>(C) > 32)
            S += C;
    if (S.size() < 4)
        return {};
    // Upper limit for the output, counting a partial last group as a full one. "TQ==" starts at 3
    // and loses 2 for the padding, which leaves one byte.
    size_t Length = (S.size() + 3) / 4 * 3;
    if (S[S.size() - 2] == '=')
        Length -= 2;
    else if (S.back() == '=')
        Length -= 1;
    auto Value = [](char C) -> uint32_t {
        if (C >= 'A' && C <= 'Z')
            return static_cast<uint32_t>(C - 'A');
        if (C >= 'a' && C <= 'z')
            return static_cast<uint32_t>(C - 'a' + 26);
        if (C >= '0' && C <= '9')
            return static_cast<uint32_t>(C - '0' + 52);
        if (C == '+')
            return 62;
        if (C == '/')
            return 63;
        // Other characters, "=" included, count as zero bits and do not stop the decoding.
        return 0;
    };
    std::string Result;
    Result.reserve(Length);
    for (size_t I = 0; I < S.size() && Result.size() < Length; I += 4) {
        uint32_t Group = 0;
        // Places past the end of the text are filled with zero bits, so a partial last group still
        // makes 24 bits.
        for (size_t J = 0; J < 4; ++J)
            Group = (Group << 6) | (I + J < S.size() ? Value(S[I + J]) : 0);
        const char Out[3] = {static_cast<char>(Group >> 16), static_cast<char>((Group >> 8) & 255),
                             static_cast<char>(Group & 255)};
        // Padding is tested in each group, not just the last, so joined texts decode too:
        // "TQ==TQ==" gives two bytes of 0x4D.
        const bool ThirdPad = I + 2 < S.size() && S[I + 2] == '=';
        const bool FourthPad = I + 3 < S.size() && S[I + 3] == '=';
        const size_t N = ThirdPad ? 1 : FourthPad ? 2 : 3;
        for (size_t J = 0; J < N && Result.size() < Length; ++J)
            Result += Out[J];
    }
    return Result;
}
