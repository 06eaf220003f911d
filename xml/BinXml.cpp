/*
 * Encodes and decodes the values that binary XML is made of, working through a window of memory
 * between FPos and FEnd. The base classes turn integers and strings into bytes and back; the
 * stream and string classes derived from them decide what happens when the window is full or used
 * up, in WriteSpilled, Flush and ReadSpilled. The options word follows the signature and settles
 * how node strings are stored, so writers put it out and readers take it in while they are being
 * constructed. Errors found here are raised as EXmlError.
 */
#include "xml/BinXml.h"

#include <algorithm>
#include <bit>
#include <limits>

#include "platform/CodePage.h"
#include "platform/Streams.h"
#include "xml/XmlBase.h"

const char* const SBinXmlDataReadError =
    "\xCE\xF8\xE8\xE1\xEA\xE0 \xF7\xF2\xE5\xED\xE8\xFF \xE4\xE0\xED\xED\xFB\xF5.";
const char* const SBinXmlReadNodeTypeError =
    "\xCE\xF8\xE8\xE1\xEA\xE0 \xF7\xF2\xE5\xED\xE8\xFF \xE4\xE2\xEE\xE8\xF7\xED\xEE\xE3\xEE XML: "
    "\xED\xE5\xEA\xEE\xF0\xF0\xE5\xEA\xF2\xED\xFB\xE9 \xF2\xE8\xEF \xF3\xE7\xEB\xE0";
const char* const SBinXmlWriteNodeTypeError =
    "\xCE\xF8\xE8\xE1\xEA\xE0 \xE7\xE0\xEF\xE8\xF1\xE8 \xE4\xE2\xEE\xE8\xF7\xED\xEE\xE3\xEE XML: "
    "\xED\xE5\xEA\xEE\xF0\xF0\xE5\xEA\xF2\xED\xFB\xE9 \xF2\xE8\xEF \xF3\xE7\xEB\xE0";
const char* const SBinXmlReadValueTypeError =
    "\xCE\xF8\xE8\xE1\xEA\xE0 \xF7\xF2\xE5\xED\xE8\xFF \xE7\xED\xE0\xF7\xE5\xED\xE8\xFF: "
    "\xED\xE5\xEA\xEE\xF0\xF0\xE5\xEA\xF2\xED\xFB\xE9 \xF2\xE8\xEF.";
const char* const SBinXmlWriteValueTypeError =
    "\xCE\xF8\xE8\xE1\xEA\xE0 \xE7\xE0\xEF\xE8\xF1\xE8 \xE7\xED\xE0\xF7\xE5\xED\xE8\xFF: "
    "\xED\xE5\xEA\xEE\xF0\xF0\xE5\xEA\xF2\xED\xFB\xE9 \xF2\xE8\xEF.";

// The format is little-endian; raw integers and UTF-16 units are copied as they are.
static_assert(std::endian::native == std::endian::little, "binary XML needs a little-endian host");

// ---- TBinXmlWriter ----

TBinXmlWriter::TBinXmlWriter(uint32_t Options, size_t Capacity)
    : FBuffer(new char[Capacity == 0 ? 1 : Capacity]), FOptions(Options)
{
    FStart = FBuffer.get();
    FPos = FStart;
    // Uses the Capacity asked for, so with zero the single byte allocated is not counted as room.
    FEnd = FStart + Capacity;
}

// Called by the derived constructors, whose destination has to be ready before bytes can spill
// into it.
void TBinXmlWriter::WriteHeader()
{
    WriteBytes(CBinXmlSignature.data(), CBinXmlSignature.size());
    WriteInt32(FOptions);
}

// Stores small values in fewer bytes: one up to 127, two up to 32511, and five for larger or
// negative ones. The first byte alone tells the reader which form follows.
void TBinXmlWriter::WritePacked(int32_t Value)
{
    if (Value >= 0 && Value <= 127) {
        WriteByte(static_cast<uint8_t>(Value));
    } else if (Value >= 128 && Value <= 32511) {
        // 300 becomes 129, 44. The limit 32511 becomes 254, 255; one more would make the first
        // byte 255, which is kept for the long form.
        const uint8_t Bytes[2] = {static_cast<uint8_t>(128 + Value / 256), static_cast<uint8_t>(Value % 256)};
        WriteBytes(Bytes, 2);
    } else {
        const uint32_t Raw = static_cast<uint32_t>(Value);
        uint8_t Bytes[5];
        Bytes[0] = 255;
        std::memcpy(Bytes + 1, &Raw, 4);
        WriteBytes(Bytes, 5);
    }
}

void TBinXmlWriter::WriteCount(size_t Count)
{
    // Lengths are stored as signed 32-bit numbers, so a longer one is refused before the cast
    // could turn it negative.
    if (Count > static_cast<size_t>(std::numeric_limits<int32_t>::max()))
        RaiseBinXmlError(SBinXmlWriteValueTypeError);
    WritePacked(static_cast<int32_t>(Count));
}

void TBinXmlWriter::WriteInt16(uint16_t Value)
{
    WriteBytes(&Value, 2);
}

void TBinXmlWriter::WriteInt32(uint32_t Value)
{
    WriteBytes(&Value, 4);
}

void TBinXmlWriter::WriteInt64(uint64_t Value)
{
    WriteBytes(&Value, 8);
}

void TBinXmlWriter::WriteAnsi(std::string_view S)
{
    WriteCount(S.size());
    WriteBytes(S.data(), S.size());
}

void TBinXmlWriter::WriteWide(std::u16string_view S)
{
    // The count is in UTF-16 units, not bytes: two units are stored as count 2 and four bytes.
    WriteCount(S.size());
    WriteBytes(S.data(), S.size() * 2);
}

void TBinXmlWriter::WriteNodeString(std::string_view S)
{
    if (FOptions & CBinXmlWideNodeStrings)
        WriteWide(AnsiToUtf16(S));
    else
        WriteAnsi(S);
}

// ---- TStmXmlWriter ----

TStmXmlWriter::TStmXmlWriter(TStream& Stream, uint32_t Options, size_t Capacity)
    : TBinXmlWriter(Options, Capacity), FStream(Stream)
{
    WriteHeader();
}

TStmXmlWriter::~TStmXmlWriter()
{
    // An exception must not leave a destructor, so a failed last write goes unreported here. Call
    // Flush first where that failure matters.
    try {
        Flush();
    } catch (...) {
        // The output of an interrupted write is incomplete anyway; the first
        // error has already been raised to the caller.
    }
}

void TStmXmlWriter::Flush()
{
    const size_t Count = static_cast<size_t>(FPos - FStart);
    // Reset before the write, so that if it throws, the Flush in the destructor does not send the
    // same bytes again.
    FPos = FStart;
    FStream.WriteBuffer(FStart, Count);
}

void TStmXmlWriter::WriteSpilled(const void* Bytes, size_t Count)
{
    // The buffered bytes are older and must go out first; the new block then bypasses the buffer.
    Flush();
    FStream.WriteBuffer(Bytes, Count);
}

// ---- TStrXmlWriter ----

TStrXmlWriter::TStrXmlWriter(uint32_t Options, size_t Capacity) : TBinXmlWriter(Options, Capacity)
{
    WriteHeader();
}

void TStrXmlWriter::Flush()
{
    // FResult lacks whatever was written since the last Flush, so flush before using it.
    FResult.append(FStart, static_cast<size_t>(FPos - FStart));
    FPos = FStart;
}

void TStrXmlWriter::WriteSpilled(const void* Bytes, size_t Count)
{
    Flush();
    FResult.append(static_cast<const char*>(Bytes), Count);
}

// ---- TBinXmlReader ----

void TBinXmlReader::ReadOptions() { FOptions = ReadInt32(); }

// Undoes WritePacked: below 128 the byte is the value, 255 announces four raw bytes, and anything
// else is the high part of a pair, so 129, 44 gives 1 * 256 + 44 = 300.
int32_t TBinXmlReader::ReadPackedSlow()
{
    const uint8_t First = ReadByte();
    if (First < 128)
        return First;
    if (First == 255)
        return static_cast<int32_t>(ReadInt32());
    return (First - 128) * 256 + ReadByte();
}

uint16_t TBinXmlReader::ReadInt16()
{
    uint16_t Value;
    ReadBytes(&Value, 2);
    return Value;
}

uint32_t TBinXmlReader::ReadInt32()
{
    uint32_t Value;
    ReadBytes(&Value, 4);
    return Value;
}

uint64_t TBinXmlReader::ReadInt64()
{
    uint64_t Value;
    ReadBytes(&Value, 8);
    return Value;
}

std::string TBinXmlReader::ReadAnsi()
{
    const size_t Length = static_cast<size_t>(ReadCount(1));
    // A string that lies wholly in the window is copied straight out of it; a longer one is put
    // together by ReadBytes.
    if (Length <= static_cast<size_t>(FEnd - FPos)) {
        std::string S(FPos, Length);
        FPos += Length;
        return S;
    }
    std::string S(Length, '\0');
    ReadBytes(S.data(), Length);
    return S;
}

std::u16string TBinXmlReader::ReadWide()
{
    const size_t Length = static_cast<size_t>(ReadCount(2));
    std::u16string S(Length, u'\0');
    ReadBytes(S.data(), Length * 2);
    return S;
}

std::string TBinXmlReader::ReadNodeString()
{
    // Must test the same bit as WriteNodeString, or lengths and characters would be misread.
    if (FOptions & CBinXmlWideNodeStrings)
        return Utf16ToAnsi(ReadWide());
    return ReadAnsi();
}

// ---- TStmXmlReader ----

TStmXmlReader::TStmXmlReader(TStream& Stream, size_t Capacity)
    : FStream(Stream), FBuffer(new char[Capacity == 0 ? 1 : Capacity]), FCapacity(Capacity == 0 ? 1 : Capacity)
{
    const int64_t Size = Stream.GetSize();
    const int64_t Position = Stream.GetPosition();
    // Counts the bytes still in the stream beyond the buffer: size 100 at position 8 gives 92. A
    // position at or past the end, or a negative one, gives 0.
    FUnbuffered = Size > Position && Position >= 0 ? static_cast<uint64_t>(Size - Position) : 0;
    FPos = FEnd = FBuffer.get();
    // No signature is skipped here, so the stream must already stand just behind it.
    ReadOptions();
}

void TStmXmlReader::Refill()
{
    const size_t Count = static_cast<size_t>(std::min<uint64_t>(FUnbuffered, FCapacity));
    // Empties the window first, so that a read that throws leaves no stale bytes to be taken as
    // data.
    FPos = FEnd = FBuffer.get();
    FStream.ReadBuffer(FBuffer.get(), Count);
    FUnbuffered -= Count;
    FEnd = FBuffer.get() + Count;
}

void TStmXmlReader::ReadSpilled(void* Dest, size_t Count)
{
    const size_t Buffered = static_cast<size_t>(FEnd - FPos);
    // Count must be at least Buffered, or the subtraction would wrap. The check comes before any
    // copying, so a request beyond the end consumes nothing.
    if (Count - Buffered > FUnbuffered)
        RaiseBinXmlError(SBinXmlDataReadError);
    char* Out = static_cast<char*>(Dest);
    if (Buffered != 0)
        std::memcpy(Out, FPos, Buffered);
    FPos = FEnd;
    size_t Rest = Count - Buffered;
    Out += Buffered;
    // A smaller rest is below FCapacity and, by the check above, within FUnbuffered, so the single
    // Refill below is sure to hold it.
    if (Rest >= FCapacity) {
        // Large blocks go straight from the stream into the destination.
        FStream.ReadBuffer(Out, Rest);
        FUnbuffered -= Rest;
        Rest = 0;
    }
    // Also runs after a direct read, to have the buffer filled for the small reads that follow; at
    // the end of the data it just leaves it empty.
    Refill();
    if (Rest != 0) {
        std::memcpy(Out, FPos, Rest);
        FPos += Rest;
    }
}

// ---- TStrXmlReader ----

TStrXmlReader::TStrXmlReader(std::string_view Data)
{
    // The reader points into Data and keeps no copy, so those bytes must outlive it.
    FPos = Data.data();
    FEnd = Data.data() + Data.size();
    char Signature[CBinXmlSignature.size()];
    // Steps over the signature without comparing it; telling binary XML from text is left to the
    // caller.
    ReadBytes(Signature, sizeof Signature);
    ReadOptions();
}

// The window already spans all the data, so a read that does not fit has run past the end.
void TStrXmlReader::ReadSpilled(void*, size_t) { RaiseBinXmlError(SBinXmlDataReadError); }

void RaiseBinXmlError(const char* Message) { throw EXmlError(Message); }
