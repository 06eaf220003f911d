#include "xml/Variants.h"

#include <cmath>
#include <cstring>
#include <limits>
#include <new>

#include "platform/CodePage.h"
#include "xml/XmlBase.h"
#include "xml/XmlValues.h"

namespace {

// "Ошибка преобразования значения \""
const char* const SConvertPrefix = "\xCE\xF8\xE8\xE1\xEA\xE0 \xEF\xF0\xE5\xEE\xE1\xF0\xE0\xE7\xEE\xE2\xE0\xED\xE8\xFF "
                                   "\xE7\xED\xE0\xF7\xE5\xED\xE8\xFF \"";
// "\": ожидается целое число"
const char* const SExpectInteger = "\": \xEE\xE6\xE8\xE4\xE0\xE5\xF2\xF1\xFF \xF6\xE5\xEB\xEE\xE5 \xF7\xE8\xF1\xEB\xEE";
// "\": ожидается логическое значение"
const char* const SExpectBoolean = "\": \xEE\xE6\xE8\xE4\xE0\xE5\xF2\xF1\xFF \xEB\xEE\xE3\xE8\xF7\xE5\xF1\xEA\xEE\xE5 "
                                   "\xE7\xED\xE0\xF7\xE5\xED\xE8\xE5";
// "\": ожидается вещественное число"
const char* const SExpectFloat = "\": \xEE\xE6\xE8\xE4\xE0\xE5\xF2\xF1\xFF \xE2\xE5\xF9\xE5\xF1\xF2\xE2\xE5\xED\xED\xEE\xE5 "
                                 "\xF7\xE8\xF1\xEB\xEE";
// "\": ожидается дата и время"
const char* const SExpectDate = "\": \xEE\xE6\xE8\xE4\xE0\xE5\xF2\xF1\xFF \xE4\xE0\xF2\xE0 \xE8 \xE2\xF0\xE5\xEC\xFF";

// Names the value in a conversion message: its text, or its kind when it has none.
std::string Describe(const Variant& V)
{
    // UTF-16 text is brought to 8-bit form because the message pieces around it are 8-bit strings.
    switch (V.VarType()) {
    case varNull:
        return "{{null}}";
    case varString:
        return std::string(V.StringValue());
    case varOleStr:
        return Utf16ToAnsi(V.WideValue());
    case varByteArray:
        return "{{bytes}}";
    default:
        return VariantToXmlText(V);
    }
}

[[noreturn]] void ConvertError(const Variant& V, const char* Expected) { ThrowConversionError(Describe(V), Expected); }

// Strips the space character only, so a tab or line break stays and makes ReadInt64 fail. The
// result points into the caller's characters and must not outlive them.
std::string_view TrimSpaces(std::string_view S)
{
    while (!S.empty() && S.front() == ' ')
        S.remove_prefix(1);
    while (!S.empty() && S.back() == ' ')
        S.remove_suffix(1);
    return S;
}

// A decimal integer with an optional sign; false when S is not one or overflows.
bool ReadInt64(std::string_view S, int64_t& Result)
{
    S = TrimSpaces(S);
    bool Negative = false;
    if (!S.empty() && (S.front() == '+' || S.front() == '-')) {
        Negative = S.front() == '-';
        S.remove_prefix(1);
    }
    // Reached with nothing left for an empty text, spaces alone or a lone sign.
    if (S.empty())
        return false;
    uint64_t Value = 0;
    for (const char C : S) {
        if (C < '0' || C > '9')
            return false;
        // Tested before multiplying, so the unsigned value cannot wrap: the largest value let
        // through is 1844674407370955160, and ten times that plus 9 still fits in 64 bits.
        if (Value > (std::numeric_limits<uint64_t>::max() - 9) / 10)
            return false;
        Value = Value * 10 + static_cast<uint64_t>(C - '0');
    }
    // The negative range reaches one further: "-9223372036854775808" is accepted, the same digits
    // without the sign are not.
    const uint64_t Limit = Negative ? uint64_t(1) << 63 : (uint64_t(1) << 63) - 1;
    if (Value > Limit)
        return false;
    // Negating in unsigned arithmetic avoids signed overflow for 2^63, whose bit pattern is
    // exactly the smallest int64_t.
    Result = Negative ? static_cast<int64_t>(0 - Value) : static_cast<int64_t>(Value);
    return true;
}

// V serves only the error message, so that it quotes the original value. Halves follow the current
// rounding mode, by default to the even neighbour: 2.5 gives 2 and 3.5 gives 4.
int64_t RoundToInt64(double D, const Variant& V)
{
    if (!std::isfinite(D))
        ConvertError(V, SExpectInteger);
    const double R = std::nearbyint(D);
    // The upper bound is exclusive because 2^63 is a double but does not fit int64_t, and casting
    // a double outside the range is undefined.
    if (R < -9223372036854775808.0 || R >= 9223372036854775808.0)
        ConvertError(V, SExpectInteger);
    return static_cast<int64_t>(R);
}

int16_t Int16Of(uint64_t Bits) { return static_cast<int16_t>(static_cast<uint16_t>(Bits)); }

} // namespace

// SConvertPrefix ends with an opening quote, so Expected must begin with the closing one, as the
// SExpect strings do.
void ThrowConversionError(std::string_view ValueText, const char* Expected)
{
    throw EXmlError(SConvertPrefix + std::string(ValueText) + Expected);
}

Variant::Variant(const Variant& Other) : FType(varEmpty)
{
    FBits = 0;
    CopyFrom(Other);
}

Variant::Variant(Variant&& Other) noexcept : FType(varEmpty)
{
    FBits = 0;
    MoveFrom(Other);
}

Variant& Variant::operator=(const Variant& Other)
{
    if (this != &Other) {
        // Assigning to the live FString can reuse its memory. The HoldsString test is needed
        // because a stored text is also varString but has no string object to assign to.
        if (Other.FType == varString && HoldsString() && FType == varString) {
            FString = Other.Chars();
        } else {
            // The copy is made before the old value is dropped, so a failed allocation leaves
            // *this unchanged; the two steps after it cannot throw.
            Variant Copy(Other);
            Clear();
            MoveFrom(Copy);
        }
    }
    return *this;
}

Variant& Variant::operator=(Variant&& Other) noexcept
{
    if (this != &Other) {
        Clear();
        MoveFrom(Other);
    }
    return *this;
}

// Stored characters are copied into an owned string, so a copy does not depend on where the
// original's characters live. MoveFrom, in contrast, passes the view on.
void Variant::CopyFrom(const Variant& Other)
{
    // *this is empty here.
    if (Other.FType == varString || Other.FType == varByteArray)
        new (&FString) std::string(Other.Chars());
    else if (Other.FType == varOleStr)
        new (&FWide) std::u16string(Other.FWide);
    else
        FBits = Other.FBits;
    // Set last, when the member it names has been constructed.
    FType = Other.FType;
}

void Variant::MoveFrom(Variant& Other) noexcept
{
    // *this is empty here; Other is left empty.
    if (Other.FStored) {
        FView = Other.FView;
        FStored = true;
        Other.FStored = false;
    } else if (Other.HoldsString()) {
        new (&FString) std::string(std::move(Other.FString));
        // A moved-from string is still a live object. It is destroyed here because Other becomes
        // varEmpty and nothing would destroy it later.
        Other.FString.~basic_string();
    } else if (Other.FType == varOleStr) {
        new (&FWide) std::u16string(std::move(Other.FWide));
        Other.FWide.~basic_string();
    } else {
        FBits = Other.FBits;
    }
    FType = Other.FType;
    Other.FType = varEmpty;
    Other.FBits = 0;
}

void Variant::Clear() noexcept
{
    // Must come first, while FType still tells what there is to destroy.
    DestroyText();
    FType = varEmpty;
    FBits = 0;
}

// True is the 16-bit pattern 0xFFFF, matching the two bytes FixedSize gives a boolean. Readers
// test for non-zero, so other non-zero patterns from FromRawBits are true as well.
Variant::Variant(bool Value) noexcept : FType(varBoolean) { FBits = Value ? 0xFFFF : 0; }
// The unsigned cast keeps the upper half of FBits zero: -1 is held as 0xFFFFFFFF, and ToInt64
// restores the sign.
Variant::Variant(int32_t Value) noexcept : FType(varInteger) { FBits = static_cast<uint32_t>(Value); }
Variant::Variant(uint32_t Value) noexcept : FType(varLongWord) { FBits = Value; }
Variant::Variant(int64_t Value) noexcept : FType(varInt64) { FInt64 = Value; }
Variant::Variant(double Value) noexcept : FType(varDouble) { FDouble = Value; }
// A null pointer gives an empty string value, not varEmpty or varNull.
Variant::Variant(const char* Value) : FType(varString) { new (&FString) std::string(Value ? Value : ""); }
Variant::Variant(std::string_view Value) : FType(varString) { new (&FString) std::string(Value); }
Variant::Variant(std::u16string Value) noexcept : FType(varOleStr) { new (&FWide) std::u16string(std::move(Value)); }

Variant Variant::Null() noexcept
{
    Variant V;
    V.FType = varNull;
    return V;
}

Variant Variant::FromSmallint(int16_t Value) noexcept { return FromRawBits(varSmallint, static_cast<uint16_t>(Value)); }
Variant Variant::FromShortInt(int8_t Value) noexcept { return FromRawBits(varShortInt, static_cast<uint8_t>(Value)); }
Variant Variant::FromByte(uint8_t Value) noexcept { return FromRawBits(varByte, Value); }
Variant Variant::FromWord(uint16_t Value) noexcept { return FromRawBits(varWord, Value); }

Variant Variant::FromSingle(float Value) noexcept
{
    // Copies the bit pattern; a plain conversion would turn 1.5 into 1 instead of 0x3FC00000.
    uint32_t Bits;
    std::memcpy(&Bits, &Value, sizeof Bits);
    return FromRawBits(varSingle, Bits);
}

Variant Variant::FromCurrency(int64_t Scaled) noexcept
{
    return FromRawBits(varCurrency, static_cast<uint64_t>(Scaled));
}

Variant Variant::FromDateTime(TDateTime Value) noexcept
{
    // Dates and doubles both live in FDouble, so changing the tag is enough.
    Variant V(Value);
    V.FType = varDate;
    return V;
}

Variant Variant::FromByteArray(std::string Bytes) noexcept
{
    Variant V(std::move(Bytes));
    V.FType = varByteArray;
    return V;
}

// These sizes are also the payload lengths the binary writer and reader use, so changing one
// changes the stored format.
int Variant::FixedSize(int32_t VType) noexcept
{
    switch (VType) {
    case varShortInt:
    case varByte:
        return 1;
    case varSmallint:
    case varBoolean:
    case varWord:
        return 2;
    case varInteger:
    case varSingle:
    case varLongWord:
        return 4;
    case varDouble:
    case varCurrency:
    case varDate:
    case varInt64:
        return 8;
    default:
        return 0;
    }
}

// Empty and null are named here because FixedSize gives 0 both for them and for types it does not
// know.
bool Variant::IsFixedSize(int32_t VType) noexcept
{
    return VType == varEmpty || VType == varNull || FixedSize(VType) != 0;
}

// A code without a fixed size gives an empty value rather than an error.
Variant Variant::FromRawBits(int32_t VType, uint64_t Bits) noexcept
{
    Variant V;
    if (!IsFixedSize(VType))
        return V;
    const int Size = FixedSize(VType);
    // Clears the bits above the type's size; for size 2 the mask is 0xFFFF, for empty and null it
    // is 0. Size 8 is kept apart because shifting a 64-bit value by 64 is undefined.
    V.FBits = Size == 8 ? Bits : Bits & ((uint64_t(1) << (Size * 8)) - 1);
    V.FType = VType;
    return V;
}

// Booleans count as numbers, dates and numeric text do not, so the callers handle those
// separately.
bool Variant::IsNumber() const noexcept
{
    switch (FType) {
    case varSmallint:
    case varInteger:
    case varSingle:
    case varDouble:
    case varCurrency:
    case varBoolean:
    case varShortInt:
    case varByte:
    case varWord:
    case varLongWord:
    case varInt64:
        return true;
    default:
        return false;
    }
}

std::string_view Variant::StringValue() const noexcept
{
    return FType == varString ? Chars() : std::string_view();
}

const std::u16string& Variant::WideValue() const noexcept
{
    // Gives the returned reference something lasting to refer to when the value is of another
    // type.
    static const std::u16string Empty;
    return FType == varOleStr ? FWide : Empty;
}

std::string_view Variant::ByteArrayValue() const noexcept
{
    return FType == varByteArray ? Chars() : std::string_view();
}

// Null gives an empty text like varEmpty, although the boolean, numeric and date conversions
// accept varEmpty and reject null.
std::string Variant::ToString() const
{
    switch (FType) {
    case varEmpty:
    case varNull:
        return {};
    case varBoolean:
        return FBits != 0 ? "True" : "False";
    case varString:
        return std::string(Chars());
    case varOleStr:
        return Utf16ToAnsi(FWide);
    case varByteArray:
        return Base64Encode(Chars().data(), Chars().size(), 0);
    default:
        return VariantToXmlText(*this);
    }
}

bool Variant::ToBool() const
{
    switch (FType) {
    case varEmpty:
        return false;
    case varBoolean:
        return FBits != 0;
    case varString:
    case varOleStr: {
        const std::string Text = ToString();
        double D;
        // Numbers are tried before the words, so "2" is true.
        if (TryParseXmlFloat(Text, D))
            return D != 0;
        const std::string_view T = TrimSpaces(Text);
        if (AnsiSameText(T, "true"))
            return true;
        if (AnsiSameText(T, "false"))
            return false;
        ConvertError(*this, SExpectBoolean);
    }
    default:
        if (IsNumber())
            return ToDouble() != 0;
        if (FType == varDate)
            return FDouble != 0;
        ConvertError(*this, SExpectBoolean);
    }
}

int64_t Variant::ToInt64() const
{
    switch (FType) {
    case varEmpty:
        return 0;
    // FBits holds the pattern without sign extension, so signed types are narrowed to their own
    // width first: a varSmallint of 0xFFFE becomes -2. Unsigned types widen as they are.
    case varSmallint:
        return Int16Of(FBits);
    case varInteger:
        return static_cast<int32_t>(static_cast<uint32_t>(FBits));
    case varShortInt:
        return static_cast<int8_t>(static_cast<uint8_t>(FBits));
    case varByte:
    case varWord:
    case varLongWord:
        return static_cast<int64_t>(FBits);
    case varInt64:
        return FInt64;
    case varBoolean:
        return FBits != 0 ? 1 : 0;
    case varSingle:
    case varDouble:
    case varCurrency:
    case varDate:
        return RoundToInt64(ToDouble(), *this);
    case varString:
    case varOleStr: {
        int64_t Result;
        // Text is not rounded: "12.5" fails at the point, while a varDouble of 12.5 gives 12 in
        // the default rounding mode.
        if (!ReadInt64(ToString(), Result))
            ConvertError(*this, SExpectInteger);
        return Result;
    }
    default:
        ConvertError(*this, SExpectInteger);
    }
}

int32_t Variant::ToInt32() const
{
    const int64_t Value = ToInt64();
    // Out-of-range values are refused, not wrapped: a varLongWord of 4294967295 raises the error
    // instead of giving -1.
    if (Value < std::numeric_limits<int32_t>::min() || Value > std::numeric_limits<int32_t>::max())
        ConvertError(*this, SExpectInteger);
    return static_cast<int32_t>(Value);
}

double Variant::ToDouble() const
{
    switch (FType) {
    case varEmpty:
        return 0;
    case varSingle:
        return FSingle;
    case varDouble:
    case varDate:
        return FDouble;
    case varCurrency:
        return static_cast<double>(FInt64) / 10000.0;
    case varInt64:
        return static_cast<double>(FInt64);
    case varString:
    case varOleStr: {
        double Result;
        // The view refers to a temporary string, which lives until the whole condition has been
        // evaluated.
        if (!TryParseXmlFloat(TrimSpaces(ToString()), Result))
            ConvertError(*this, SExpectFloat);
        return Result;
    }
    default:
        if (IsNumber())
            return static_cast<double>(ToInt64());
        ConvertError(*this, SExpectFloat);
    }
}

TDateTime Variant::ToDateTime() const
{
    switch (FType) {
    case varString:
    case varOleStr:
        // Replaces the parser's error by one that quotes the value; exceptions other than
        // EXmlError pass through.
        try {
            return ParseXmlDateTime(ToString());
        } catch (const EXmlError&) {
            ConvertError(*this, SExpectDate);
        }
    default:
        if (FType == varEmpty || FType == varDate || IsNumber())
            return ToDouble();
        ConvertError(*this, SExpectDate);
    }
}

// The order of the tests matters, as each relies on the types settled before it. Where types
// differ, one side may be converted, and text that does not convert raises EXmlError instead of
// giving false.
bool Variant::SameValue(const Variant& Other) const
{
    if (FType == varEmpty)
        return Other.FType == varEmpty;
    if (FType == varNull)
        return Other.FType == varNull;
    // *this holds a value by now, so an empty Other differs even from 0 or false, which varEmpty
    // would convert to.
    if (Other.IsEmptyOrNull())
        return false;
    if (IsText() && Other.IsText()) {
        if (FType == varString && Other.FType == varString)
            return Chars() == Other.Chars();
        return ToString() == Other.ToString();
    }
    if (FType == varByteArray || Other.FType == varByteArray)
        return FType == Other.FType && Chars() == Other.Chars();
    // Compares truth, not bits, so the patterns 1 and 0xFFFF are equal.
    if (FType == varBoolean && Other.FType == varBoolean)
        return (FBits != 0) == (Other.FBits != 0);
    if (FType == varBoolean || Other.FType == varBoolean)
        return ToBool() == Other.ToBool();
    if (FType == varDate || Other.FType == varDate)
        return ToDateTime() == Other.ToDateTime();
    // Integers are compared exactly; as doubles, 9007199254740992 and 9007199254740993 would come
    // out equal.
    if (IsNumber() && Other.IsNumber() && FType != varSingle && FType != varDouble && FType != varCurrency &&
        Other.FType != varSingle && Other.FType != varDouble && Other.FType != varCurrency)
        return ToInt64() == Other.ToInt64();
    // Left are pairs with a floating or currency value, and text against a number: "5.0" equals
    // the integer 5.
    return ToDouble() == Other.ToDouble();
}
