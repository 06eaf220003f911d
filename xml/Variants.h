// Variant: the tagged value held by elements, text nodes and attributes, with
// the type codes of OLE Automation (plus 256 for an 8-bit string) and the
// general conversions between its kinds.
#pragma once

#include <cstdint>
#include <new>
#include <string>
#include <string_view>

// Type codes of Variant.
inline constexpr int32_t varEmpty = 0;
inline constexpr int32_t varNull = 1;
inline constexpr int32_t varSmallint = 2;  // signed 16 bits
inline constexpr int32_t varInteger = 3;   // signed 32 bits
inline constexpr int32_t varSingle = 4;    // float
inline constexpr int32_t varDouble = 5;    // double
inline constexpr int32_t varCurrency = 6;  // int64 holding value * 10000
inline constexpr int32_t varDate = 7;      // double: days since 1899-12-30
inline constexpr int32_t varOleStr = 8;    // UTF-16 text
inline constexpr int32_t varBoolean = 11;  // 16 bits: 0 false, other true (true stored as 0xFFFF)
inline constexpr int32_t varShortInt = 16; // signed 8 bits
inline constexpr int32_t varByte = 17;     // unsigned 8 bits
inline constexpr int32_t varWord = 18;     // unsigned 16 bits
inline constexpr int32_t varLongWord = 19; // unsigned 32 bits
inline constexpr int32_t varInt64 = 20;    // signed 64 bits
inline constexpr int32_t varString = 256;  // 8-bit code-page text
inline constexpr int32_t varArray = 0x2000;
inline constexpr int32_t varByteArray = varArray | varByte; // 8209: bytes

// A date-time: days since 1899-12-30, the time of day as the fraction.
using TDateTime = double;

// Throws the EXmlError of a failed conversion: "Ошибка преобразования
// значения \"ValueText\"" followed by Expected (what was expected).
[[noreturn]] void ThrowConversionError(std::string_view ValueText, const char* Expected);

class Variant {
public:
    // The empty value (code 0).
    Variant() noexcept : FType(varEmpty) { FBits = 0; }
    Variant(const Variant& Other);
    Variant(Variant&& Other) noexcept;
    Variant& operator=(const Variant& Other);
    Variant& operator=(Variant&& Other) noexcept;
    ~Variant() { DestroyText(); }

    Variant(bool Value) noexcept;          // varBoolean
    Variant(int32_t Value) noexcept;       // varInteger
    Variant(uint32_t Value) noexcept;      // varLongWord
    Variant(int64_t Value) noexcept;       // varInt64
    Variant(double Value) noexcept;        // varDouble
    Variant(const char* Value);            // varString
    Variant(std::string_view Value);       // varString
    Variant(std::string Value) noexcept : FType(varString) { new (&FString) std::string(std::move(Value)); } // varString
    Variant(std::u16string Value) noexcept; // varOleStr

    static Variant Null() noexcept;
    static Variant FromSmallint(int16_t Value) noexcept;
    static Variant FromShortInt(int8_t Value) noexcept;
    static Variant FromByte(uint8_t Value) noexcept;
    static Variant FromWord(uint16_t Value) noexcept;
    static Variant FromSingle(float Value) noexcept;
    // Scaled is the amount times 10000.
    static Variant FromCurrency(int64_t Scaled) noexcept;
    static Variant FromDateTime(TDateTime Value) noexcept;
    static Variant FromByteArray(std::string Bytes) noexcept;
    // A varString or varByteArray (VType) whose characters are Text's, kept
    // elsewhere (the store of a parsed document) and not owned: moving the
    // value keeps it so, a copy owns its characters.
    static Variant FromStoredText(int32_t VType, std::string_view Text) noexcept
    {
        Variant V;
        V.FType = VType == varByteArray ? varByteArray : varString;
        V.FStored = true;
        V.FView.Data = Text.data();
        V.FView.Size = Text.size();
        return V;
    }
    // A value of a fixed-size kind (codes 0-7, 11, 16-20) from its payload
    // bytes, little-endian in the low bytes of Bits; other codes give empty.
    static Variant FromRawBits(int32_t VType, uint64_t Bits) noexcept;

    // The type code.
    int32_t VarType() const noexcept { return FType; }
    bool IsEmpty() const noexcept { return FType == varEmpty; }
    bool IsNull() const noexcept { return FType == varNull; }
    bool IsEmptyOrNull() const noexcept { return FType == varEmpty || FType == varNull; }
    // True for the number kinds 2-6, 11 and 16-20.
    bool IsNumber() const noexcept;
    // True for codes 256 and 8.
    bool IsText() const noexcept { return FType == varString || FType == varOleStr; }
    // True for the fixed-size kinds that FromRawBits accepts.
    static bool IsFixedSize(int32_t VType) noexcept;
    // Payload byte count of a fixed-size kind (0 for empty and null).
    static int FixedSize(int32_t VType) noexcept;

    // The payload of a fixed-size kind as raw bits (zero-extended).
    uint64_t RawBits() const noexcept { return IsFixedSize(FType) ? FBits : 0; }
    // The held text of a varString; empty for any other kind.
    std::string_view StringValue() const noexcept;
    // The held text of a varOleStr; empty for any other kind.
    const std::u16string& WideValue() const noexcept;
    // The bytes of a varByteArray; empty for any other kind.
    std::string_view ByteArrayValue() const noexcept;
    // True when the value owns memory outside itself (text that is not
    // stored elsewhere).
    bool OwnsText() const noexcept { return HoldsString() || FType == varOleStr; }

    // General conversions; a value that cannot be converted (a string that
    // does not read as the kind, null to a number, out of range) throws
    // EXmlError. Empty gives "", false, 0 and 0.0.
    // Text: integers in decimal, floats by FormatXmlFloat, dates by
    // FormatXmlDateTime, booleans "True"/"False", null "", byte arrays base64.
    std::string ToString() const;
    // Numbers: non-zero is true. Strings: a number, or true/false in any case.
    bool ToBool() const;
    // Floats are rounded to the nearest integer (halves to even).
    // Strings: a decimal integer with an optional sign.
    int32_t ToInt32() const;
    int64_t ToInt64() const;
    // Strings: a decimal number with "." as the decimal point.
    double ToDouble() const;
    // Strings by ParseXmlDateTime; numbers as the day number.
    TDateTime ToDateTime() const;

    // The same-value test: both empty, both null, or neither empty nor null
    // and equal by the general comparison (strings byte for byte, numbers
    // numerically, otherwise the other side converted to the kind of a number
    // or date). A conversion that fails throws EXmlError.
    bool SameValue(const Variant& Other) const;

    // Back to empty, releasing any held text.
    void Clear() noexcept;

private:
    void CopyFrom(const Variant& Other);
    void MoveFrom(Variant& Other) noexcept;
    // True for a varString or varByteArray owning its std::string.
    bool HoldsString() const noexcept { return (FType == varString || FType == varByteArray) && !FStored; }
    // The text of a varString or varByteArray, owned or stored.
    std::string_view Chars() const noexcept
    {
        return FStored ? std::string_view(FView.Data, FView.Size) : std::string_view(FString);
    }
    // Ends the life of the held text, if any (FType is left as it is).
    void DestroyText() noexcept
    {
        if (FStored)
            FStored = false;
        else if (HoldsString())
            FString.~basic_string();
        else if (FType == varOleStr)
            FWide.~basic_string();
    }

    int32_t FType;
    bool FStored = false; // the text is FView, not FString
    union {
        struct {
            const char* Data;
            size_t Size;
        } FView;                  // stored varString, varByteArray
        uint64_t FBits;
        int64_t FInt64;
        double FDouble;
        float FSingle;
        std::string FString;      // varString, varByteArray
        std::u16string FWide;     // varOleStr
    };
};
