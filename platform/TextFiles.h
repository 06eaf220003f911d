// Reading a text file into lines: the bytes of a whole file split at line
// terminators, with the encoding the bytes are to be shown in.
#pragma once

#include <string>
#include <string_view>
#include <type_traits>
#include <vector>

#include "platform/CodePage.h"

// The bytes of the UTF-8 byte-order mark.
inline constexpr std::string_view CUtf8Bom = "\xEF\xBB\xBF";

// Splits Bytes into lines: a line ends at CR LF, a lone LF or a lone CR, the
// terminators are not kept, a terminator at the very end adds no empty line,
// NUL bytes are not part of the text (the lines are those of the text without
// them), a form feed is an ordinary byte; empty Bytes give no lines.
// A UTF-8 byte-order mark at the very start is not part of the text.
std::vector<std::string> SplitTextLines(std::string_view Bytes);

// The one line splitter: calls Fn(std::string_view Line) with each line of
// Text in order. CR LF, a lone LF and a lone CR each end a line, the
// terminators are not passed, a terminator at the very end adds no empty
// line, and empty Text has no lines; every other byte (a NUL, a byte-order
// mark) is part of a line. The lines are views of Text.
using TLineSink = void (*)(void* Context, std::string_view Line);
void SplitLinesTo(std::string_view Text, TLineSink Sink, void* Context);
template <class F>
void ForEachLine(std::string_view Text, F&& Fn)
{
    SplitLinesTo(
        Text, [](void* Context, std::string_view Line) { (*static_cast<std::remove_reference_t<F>*>(Context))(Line); },
        &Fn);
}

// The lines SplitTextLines makes of Bytes, as views instead of copies: views
// of Bytes, or, when Bytes hold NUL bytes, of Storage, which then receives the
// text without them. Lines' old content is replaced (its room is kept).
// Returns the text the lines are views of (Bytes without a byte-order mark at
// the start, or Storage). HighBytes, when given, receives whether that text
// holds a byte above 127 (noted on the split's way).
std::string_view SplitTextLineViews(std::string_view Bytes, std::vector<std::string_view>& Lines, std::string& Storage,
                                    bool* HighBytes = nullptr);

// Bytes without their NUL bytes, copied into Storage (its old content
// replaced); returns Storage.
std::string_view WithoutNulBytes(std::string_view Bytes, std::string& Storage);

// UTF-8 when Bytes start with the byte-order mark, or are valid UTF-8 holding
// at least one byte above 127; Windows-1251 otherwise.
TTextEncoding DetectTextEncoding(std::string_view Bytes);
// The same when whether Bytes hold a byte above 127 after a byte-order mark
// at the start is known already.
TTextEncoding DetectTextEncoding(std::string_view Bytes, bool HighBytes);

// False when NUL bytes and control characters other than tab, LF, form feed
// and CR (bytes 0 to 31 and 127) make up more than 1% of Bytes, as in a
// program or an image; true for empty Bytes.
bool LooksLikeText(std::string_view Bytes);

// The whole content of a regular file (links followed); throws EFOpenError
// when it cannot be opened or is none (a FIFO, a device: "Not a regular file")
// and EReadError when it cannot be read in full.
std::string ReadFileBytes(const std::string& FileName);

// The lines of a text file and its encoding.
struct TTextFileLines {
    std::vector<std::string> Lines;
    TTextEncoding Encoding = TTextEncoding::teAnsi;
    // LooksLikeText of the bytes read.
    bool LooksLikeText = true;
};

// Reads a text file into lines (SplitTextLines), decides its encoding
// (DetectTextEncoding) and whether it looks like text; throws as ReadFileBytes does.
TTextFileLines ReadTextFile(const std::string& FileName);
// The same for bytes already in memory.
TTextFileLines ReadTextBytes(std::string_view Bytes);
