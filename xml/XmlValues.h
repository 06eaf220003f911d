// The fixed, locale-independent text forms of values: whole Variants,
// floating-point numbers, date-times and byte arrays (base64).
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "xml/Variants.h"

// The XML text form of a value: null "{{null}}", integers in decimal
// (unsigned kinds unsigned), floats and currency by FormatXmlFloat, dates by
// FormatXmlDateTime, booleans "0"/"1", wide strings in the code page, strings
// as they are, byte arrays in base64 without line breaks; empty gives "".
std::string VariantToXmlText(const Variant& Value);

// At most 15 significant digits, trailing zeros dropped, "." as the decimal
// point; exponent form ("1E20", "1.5E-7") below 1E-5 and from 1E15 on.
std::string FormatXmlFloat(double Value);
// Reads a decimal number whose decimal point is "." or "," (the first comma
// is taken as the point), or one of the texts "INF", "-INF" and "NAN" that
// FormatXmlFloat gives; throws EXmlError on text that is not a number.
double ParseXmlFloat(std::string_view Text);
// ParseXmlFloat without the error: false (Result untouched) on text that is not a number.
bool TryParseXmlFloat(std::string_view Text, double& Result);

// "YYYY-MM-DDTHH-MM-SS"; milliseconds are dropped, not rounded.
std::string FormatXmlDateTime(TDateTime Value);
// Reads year, month, day, hour, minute, second, each followed by its
// separator ("-", "-", "T", "-", "-", "-"); a missing separator makes the
// rest 0. Throws EXmlError when the result is no valid date-time.
TDateTime ParseXmlDateTime(std::string_view Text);

// Standard base64 with "=" padding; when LineLength > 0, CR LF breaks are
// inserted (the first before character LineLength, then every LineLength
// characters). Zero bytes give "".
std::string Base64Encode(const void* Bytes, size_t Count, int LineLength);
// Ignores characters of code 32 or below; characters outside the alphabet
// count as 0; fewer than 4 characters give "". Never throws.
std::string Base64Decode(std::string_view Text);

// Calendar helpers of the date-time kind (years 1 to 9999).
// Throws EXmlError when the parts are no valid date and time.
TDateTime EncodeXmlDateTime(int Year, int Month, int Day, int Hour, int Minute, int Second, int MSec = 0);
// Splits a date-time; MSec is the millisecond of the second.
void DecodeXmlDateTime(TDateTime Value, int& Year, int& Month, int& Day, int& Hour, int& Minute, int& Second,
                       int& MSec);
