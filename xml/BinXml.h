// Binary XML: the byte-level writer and reader classes (packed integers,
// 8-bit, UTF-16 and node strings, values) and the record layouts of the name
// table and the node tree, over streams and strings.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <memory>
#include <string>
#include <string_view>

class TStream;
class Variant;
class TXmlStore;
class TXmlNameTable;
class TXmlNode;
class TXmlNodeList;

// The 14 bytes that open every binary XML document.
inline constexpr std::string_view CBinXmlSignature{"< binary-xml >", 14};
// Signature and options word: the smallest binary document header.
inline constexpr size_t CBinXmlHeaderSize = 14 + 4;
// Buffer capacity of the stream and string readers and writers of documents.
inline constexpr size_t CBinXmlBlockSize = 65536;
// Option bit: node strings (names, CDATA, comments, instruction data) are UTF-16.
inline constexpr uint32_t CBinXmlWideNodeStrings = 1;
// Most hash buckets a stored name table may have. The tables of the library
// have 4096; the bound keeps damaged data from allocating gigabytes of empty
// buckets (each costs a few machine words) from a count of five bytes.
inline constexpr int32_t CBinXmlMaxBuckets = 1 << 20;

// The messages of the binary form (Windows-1251).
extern const char* const SBinXmlDataReadError;      // data ended early or a count is wrong
extern const char* const SBinXmlReadNodeTypeError;  // unknown node type byte
extern const char* const SBinXmlWriteNodeTypeError; // node of a kind the format has no record for
extern const char* const SBinXmlReadValueTypeError; // unknown value type code
extern const char* const SBinXmlWriteValueTypeError;
extern const char* const SBinXmlNestingError;       // nodes nested deeper than CMaxXmlNesting

// Raises the library's error with Message.
[[noreturn]] void RaiseBinXmlError(const char* Message);

// Writes the binary form through WriteBytes. Derived classes own a buffer that
// the base fills directly; bytes that do not fit go to WriteSpilled.
class TBinXmlWriter {
public:
    TBinXmlWriter(const TBinXmlWriter&) = delete;
    TBinXmlWriter& operator=(const TBinXmlWriter&) = delete;
    virtual ~TBinXmlWriter() = default;

    // The options word given at creation.
    uint32_t Options() const { return FOptions; }

    // Appends Count bytes to the output.
    void WriteBytes(const void* Bytes, size_t Count)
    {
        if (Count <= static_cast<size_t>(FEnd - FPos)) {
            if (Count != 0)
                std::memcpy(FPos, Bytes, Count);
            FPos += Count;
        } else {
            WriteSpilled(Bytes, Count);
        }
    }
    void WriteByte(uint8_t Value) { WriteBytes(&Value, 1); }
    // A signed 32-bit value in 1, 2 or 5 bytes (0..127, 128..32511, other).
    void WritePacked(int32_t Value);
    // A length or count, packed; SBinXmlWriteValueTypeError when it is above
    // the largest the format stores (INT32_MAX).
    void WriteCount(size_t Count);
    // Little-endian raw integers.
    void WriteInt16(uint16_t Value);
    void WriteInt32(uint32_t Value);
    void WriteInt64(uint64_t Value);
    // Packed length, then the bytes.
    void WriteAnsi(std::string_view S);
    // Packed length in UTF-16 units, then the units little-endian.
    void WriteWide(std::u16string_view S);
    // An 8-bit string, or its UTF-16 form when option bit 0 is set.
    void WriteNodeString(std::string_view S);
    // The type code and the payload of Value.
    void WriteValue(const Variant& Value);
    // The whole table: names in id order, the bucket count, the non-empty buckets.
    void WriteNameTable(const TXmlNameTable& Table);
    // Node's attributes, then the count and records of its children. Works
    // without recursion, so a tree of any depth can be written; a child of a
    // kind the format has no record for gives SBinXmlWriteNodeTypeError.
    void WriteNodeBody(const TXmlNode& Node);
    // The records of the items of List.
    void WriteNodeRecords(const TXmlNodeList& List);

protected:
    explicit TBinXmlWriter(uint32_t Options, size_t Capacity);
    // Writes the signature and the options word.
    void WriteHeader();
    // Takes bytes that do not fit into the buffer's free space.
    virtual void WriteSpilled(const void* Bytes, size_t Count) = 0;

    std::unique_ptr<char[]> FBuffer;
    char* FStart = nullptr;
    char* FPos = nullptr;
    char* FEnd = nullptr;

private:
    uint32_t FOptions;
};

// Writes to a stream it does not own. Complete only after Flush or destruction.
class TStmXmlWriter final : public TBinXmlWriter {
public:
    // Writes the signature and the options word at once (into the buffer).
    TStmXmlWriter(TStream& Stream, uint32_t Options, size_t Capacity = CBinXmlBlockSize);
    // Writes out what is still buffered; errors are swallowed here, call Flush to see them.
    ~TStmXmlWriter() override;

    // Writes out the buffered bytes; throws the stream's write error.
    void Flush();

protected:
    void WriteSpilled(const void* Bytes, size_t Count) override;

private:
    TStream& FStream;
};

// Builds the binary form in a string. The result is complete only after Flush.
class TStrXmlWriter final : public TBinXmlWriter {
public:
    explicit TStrXmlWriter(uint32_t Options, size_t Capacity = CBinXmlBlockSize);

    // Moves the buffered bytes to the result.
    void Flush();
    const std::string& Result() const { return FResult; }
    std::string TakeResult() { return std::move(FResult); }

protected:
    void WriteSpilled(const void* Bytes, size_t Count) override;

private:
    std::string FResult;
};

// Receives the contents of a binary document in document order, as
// TBinXmlReader reads them: an element or an instruction begins, its
// attributes follow, then its children, then EndNode; text, CDATA sections
// and comments stand alone. Attributes before the first node are those of
// the body being read. Names are ids of the name table read before.
class TBinXmlHandler {
public:
    virtual ~TBinXmlHandler() = default;
    virtual void StartElement(int32_t NameID, Variant Value) = 0;
    virtual void StartInstruction(int32_t TargetID, std::string Data) = 0;
    virtual void Attribute(int32_t NameID, Variant Value) = 0;
    virtual void Text(Variant Value) = 0;
    virtual void CDATASection(std::string Data) = 0;
    virtual void Comment(std::string Data) = 0;
    virtual void EndNode() = 0;
};

// Reads the binary form through ReadBytes. Derived classes expose a window of
// bytes that the base reads directly; requests beyond it go to ReadSpilled.
class TBinXmlReader {
public:
    TBinXmlReader(const TBinXmlReader&) = delete;
    TBinXmlReader& operator=(const TBinXmlReader&) = delete;
    virtual ~TBinXmlReader() = default;

    // The options word read from the data.
    uint32_t Options() const { return FOptions; }

    // Copies exactly Count bytes; SBinXmlDataReadError when fewer remain.
    void ReadBytes(void* Dest, size_t Count)
    {
        if (Count <= static_cast<size_t>(FEnd - FPos)) {
            if (Count != 0)
                std::memcpy(Dest, FPos, Count);
            FPos += Count;
        } else {
            ReadSpilled(Dest, Count);
        }
    }
    uint8_t ReadByte()
    {
        if (FPos != FEnd)
            return static_cast<uint8_t>(*FPos++);
        uint8_t Value;
        ReadSpilled(&Value, 1);
        return Value;
    }
    // A signed 32-bit value in its 1-, 2- or 5-byte form.
    int32_t ReadPacked()
    {
        // The common case, a whole packed integer in the window, inline.
        if (FEnd - FPos >= 5) {
            const uint8_t First = static_cast<uint8_t>(*FPos);
            if (First < 128) {
                ++FPos;
                return First;
            }
            if (First != 255) {
                const int32_t Value = (First - 128) * 256 + static_cast<uint8_t>(FPos[1]);
                FPos += 2;
                return Value;
            }
            uint32_t Raw;
            std::memcpy(&Raw, FPos + 1, 4);
            FPos += 5;
            return static_cast<int32_t>(Raw);
        }
        return ReadPackedSlow();
    }
    uint16_t ReadInt16();
    uint32_t ReadInt32();
    uint64_t ReadInt64();
    // Reads a packed count and checks it against the data left: negative, or
    // more than the remaining bytes (less Reserved, the bytes that items
    // counted earlier still need) could hold at MinBytesEach per item, gives
    // SBinXmlDataReadError before anything is allocated.
    int32_t ReadCount(size_t MinBytesEach, uint64_t Reserved = 0)
    {
        const int32_t Count = ReadPacked();
        const uint64_t Left = Remaining();
        if (Count < 0 || (Count > 0 && (Reserved >= Left || static_cast<uint64_t>(Count) * MinBytesEach > Left - Reserved)))
            RaiseBinXmlError(SBinXmlDataReadError);
        return Count;
    }
    std::string ReadAnsi();
    std::u16string ReadWide();
    // An 8-bit string, or a UTF-16 string converted back when option bit 0 is set.
    std::string ReadNodeString();
    // A value of any type code of the format; an unknown code gives SBinXmlReadValueTypeError.
    void ReadValue(Variant& Value);
    // The same, as a new value.
    Variant ReadNewValue();
    // The same, the characters of a string or the bytes of a byte array
    // copied into Store (see Variant::FromStoredText) instead of a string of
    // their own.
    Variant ReadNewValue(TXmlStore& Store);
    // Replaces the names and buckets of Table by the stored ones, without
    // hashing. A bucket count below 1 or above CBinXmlMaxBuckets, a bucket
    // index outside the buckets and an id outside the stored names give
    // SBinXmlDataReadError.
    void ReadNameTable(TXmlNameTable& Table);
    // Replaces Node's attributes by the stored ones and reads its children
    // (nodes are created on Node's name table). Name ids outside the table,
    // and counts that the data left could not hold together with the records
    // still owed to the enclosing lists, give SBinXmlDataReadError; more than
    // CMaxXmlNesting nested bodies give the library's nesting error. Nodes
    // read before an error stay in the tree.
    void ReadNodeBody(TXmlNode& Node);
    // Reads the same records as ReadNodeBody with the same checks (name ids
    // against Table), handing them to Handler as they are read instead of
    // building nodes.
    void ReadNodeBody(TBinXmlHandler& Handler, const TXmlNameTable& Table);
    // Clears List and reads Count node records into it.
    void ReadNodeRecords(TXmlNodeList& List, int32_t Count);

    // Bytes not yet read (buffered and unbuffered together).
    uint64_t Remaining() const { return static_cast<uint64_t>(FEnd - FPos) + FUnbuffered; }

protected:
    TBinXmlReader() = default;
    // Reads the 4-byte options word.
    void ReadOptions();
    // Serves a request for more bytes than the window holds.
    virtual void ReadSpilled(void* Dest, size_t Count) = 0;

    const char* FPos = nullptr;
    const char* FEnd = nullptr;
    uint64_t FUnbuffered = 0; // bytes of the data beyond the window

private:
    int32_t ReadPackedSlow();
    // A value of the type code Code (read already).
    Variant ReadValueOfKind(int32_t Code);

    uint32_t FOptions = 0;
};

// Reads a stream it does not own, positioned just after the signature.
class TStmXmlReader final : public TBinXmlReader {
public:
    // Reads the options word; the data is what lies between the position and the end.
    TStmXmlReader(TStream& Stream, size_t Capacity = CBinXmlBlockSize);

protected:
    void ReadSpilled(void* Dest, size_t Count) override;

private:
    void Refill();

    TStream& FStream;
    std::unique_ptr<char[]> FBuffer;
    size_t FCapacity;
};

// Reads a string it keeps a reference to; the first 14 bytes are passed over
// unread (not compared with the signature).
class TStrXmlReader final : public TBinXmlReader {
public:
    explicit TStrXmlReader(std::string_view Data);

protected:
    void ReadSpilled(void* Dest, size_t Count) override;
};
