// The byte level of the binary form: packed integers, strings, and the stream
// and string writers and readers with their buffers.
#include <gtest/gtest.h>

#include <climits>

#include "platform/CodePage.h"
#include "platform/Exceptions.h"
#include "platform/Streams.h"
#include "tests/xml/BinaryTestSupport.h"
#include "xml/BinXml.h"

namespace {

// Compares what the writers produce with bytes spelled out in hex and feeds the readers both such
// output and bytes made by hand. Written cuts the header off a writer's output and WithHeader puts
// one in front again, so a body can go from writer to reader. A string reader gets the signature
// as part of its data, while a stream reader starts behind it, at the options word. Failures are
// compared by message through ErrorOf, which tells data that ends too early from a stream that
// does not deliver what it claims.
const std::string Header = HexBytes("3C 20 62 69 6E 61 72 79 2D 78 6D 6C 20 3E");

// The bytes a string writer produces after its 18-byte header.
template <typename F> std::string Written(F&& Write, uint32_t Options = 0)
{
    TStrXmlWriter Writer(Options);
    Write(Writer);
    // Until the buffer is written out the result can still be empty, and substr at 18 would then
    // throw std::out_of_range.
    Writer.Flush();
    return Writer.Result().substr(CBinXmlHeaderSize);
}

// A string reader over Body preceded by the signature and the options word.
std::string WithHeader(std::string_view Body, uint32_t Options = 0)
{
    std::string Data = Header;
    // Copies the word as it lies in memory, which is the form's byte order on a little-endian
    // machine: 5 becomes 05 00 00 00.
    Data.append(reinterpret_cast<const char*>(&Options), 4);
    Data.append(Body);
    return Data;
}

TEST(BinaryStreamsTest, PackedIntegersHaveTheirThreeForms)
{
    // Values 0 to 127 take one byte. Up to 32511 the first byte is 0x80 plus the high part and the
    // second is the low byte: 8209 is 0x2011, so A0 11. 32512 is 0x7F00 and would need FF as its
    // first byte, but FF marks the long form, so it and the negative values are written as FF and
    // four bytes, lowest first.
    const struct {
        int32_t Value;
        const char* Bytes;
    } Rows[] = {
        {0, "00"},
        {127, "7F"},
        {128, "80 80"},
        {4096, "90 00"},
        {32256, "FE 00"},
        {32511, "FE FF"},
        {32512, "FF 00 7F 00 00"},
        {-1, "FF FF FF FF FF"},
        {INT32_MIN, "FF 00 00 00 80"},
        {INT32_MAX, "FF FF FF FF 7F"},
        {256, "81 00"},
        {8209, "A0 11"},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Value);
        const std::string Bytes = Written([&](TBinXmlWriter& W) { W.WritePacked(Row.Value); });
        EXPECT_EQ(ToHex(Bytes), Row.Bytes);
        const std::string Data = WithHeader(Bytes);
        TStrXmlReader Reader(Data);
        EXPECT_EQ(Reader.ReadPacked(), Row.Value);
        // A reader that took a wrong form could still return the right value, so the bytes must be
        // used up as well.
        EXPECT_EQ(Reader.Remaining(), 0u);
    }
}

TEST(BinaryStreamsTest, TwoByteFormIsReadForAnyFirstByteBelow255)
{
    // The writer would store 5 as the single byte 05. The reader still takes 80 05, as (0x80 -
    // 0x80) * 256 + 5.
    const std::string Data = WithHeader(HexBytes("80 05 FE FF"));
    TStrXmlReader Reader(Data);
    EXPECT_EQ(Reader.ReadPacked(), 5);
    EXPECT_EQ(Reader.ReadPacked(), 32511);
}

TEST(BinaryStreamsTest, StringsByOptionBitZero)
{
    // The two letters are DF E4 in the ANSI code page and U+042F U+0434 in UTF-16. Both forms
    // start with the length 2, since it counts characters or UTF-16 units and not bytes.
    const std::string Cyrillic = Utf8ToAnsi("Яд");
    EXPECT_EQ(ToHex(Written([&](TBinXmlWriter& W) { W.WriteAnsi(""); })), "00");
    EXPECT_EQ(ToHex(Written([&](TBinXmlWriter& W) { W.WriteAnsi("ab"); })), "02 61 62");
    EXPECT_EQ(ToHex(Written([&](TBinXmlWriter& W) { W.WriteWide(u"a\u042F"); })), "02 61 00 2F 04");
    EXPECT_EQ(ToHex(Written([&](TBinXmlWriter& W) { W.WriteNodeString(Cyrillic); })), "02 DF E4");
    EXPECT_EQ(ToHex(Written([&](TBinXmlWriter& W) { W.WriteNodeString(Cyrillic); }, 1)), "02 2F 04 34 04");
    // Bits other than bit 0 do not change the form.
    EXPECT_EQ(ToHex(Written([&](TBinXmlWriter& W) { W.WriteNodeString(Cyrillic); }, 6)), "02 DF E4");

    // WriteAnsi and WriteWide keep their form whatever the options are; the node strings are what
    // bit 0 switches. The reader takes the bit from the header, so the same calls in the same
    // order read both variants.
    for (uint32_t Options : {0u, 1u}) {
        SCOPED_TRACE(Options);
        const std::string Bytes = Written(
            [&](TBinXmlWriter& W) {
                W.WriteNodeString(Cyrillic);
                W.WriteNodeString("");
                W.WriteAnsi("x");
                W.WriteWide(u"\u042F");
            },
            Options);
        const std::string Data = WithHeader(Bytes, Options);
        TStrXmlReader Reader(Data);
        EXPECT_EQ(Reader.Options(), Options);
        EXPECT_EQ(Reader.ReadNodeString(), Cyrillic);
        EXPECT_EQ(Reader.ReadNodeString(), "");
        EXPECT_EQ(Reader.ReadAnsi(), "x");
        EXPECT_EQ(Reader.ReadWide(), u"\u042F");
    }
}

TEST(BinaryStreamsTest, StringReaderPassesOverTheSignatureWithoutComparingIt)
{
    // Fourteen bytes of filler stand where the signature belongs, so the options word is still
    // found at offset 14. Telling binary from text has to happen before a reader is made.
    std::string Data = "xxxxxxxxxxxxxx" + HexBytes("05 00 00 00 01 41");
    TStrXmlReader Reader(Data);
    EXPECT_EQ(Reader.Options(), 5u);
    EXPECT_EQ(Reader.ReadAnsi(), "A");
}

TEST(BinaryStreamsTest, ShortDataAndOversizedCountsAreRefused)
{
    const std::string ReadError = Utf8ToAnsi("Ошибка чтения данных.");
    EXPECT_EQ(SBinXmlDataReadError, ReadError);
    // A length is checked against the bytes left before anything is read: two UTF-16 units need
    // four bytes where three are left, and INT32_MAX must not lead to a huge allocation. The
    // argument of ReadCount is the least size of one item, so 3 items of 1 byte do not fit in 2
    // bytes. A negative count is refused even with size 0.
    const struct {
        const char* Name;
        std::string Data;
        std::function<void(TBinXmlReader&)> Read;
    } Rows[] = {
        {"header of 17 bytes", Header + HexBytes("00 00 00"), [](TBinXmlReader&) {}},
        {"packed cut after 255", WithHeader(HexBytes("FF 01 02")), [](TBinXmlReader& R) { R.ReadPacked(); }},
        {"packed cut after first byte", WithHeader(HexBytes("80")), [](TBinXmlReader& R) { R.ReadPacked(); }},
        {"string longer than the data", WithHeader(HexBytes("05 61 62")), [](TBinXmlReader& R) { R.ReadAnsi(); }},
        {"negative string length", WithHeader(HexBytes("FF FF FF FF FF")), [](TBinXmlReader& R) { R.ReadAnsi(); }},
        {"huge string length", WithHeader(HexBytes("FF FF FF FF 7F 61")), [](TBinXmlReader& R) { R.ReadAnsi(); }},
        {"odd UTF-16 bytes", WithHeader(HexBytes("02 61 00 62")), [](TBinXmlReader& R) { R.ReadWide(); }},
        {"count beyond the data", WithHeader(HexBytes("03 00 00")), [](TBinXmlReader& R) { R.ReadCount(1); }},
        {"negative count", WithHeader(HexBytes("FF 00 00 00 80")), [](TBinXmlReader& R) { R.ReadCount(0); }},
    };
    for (const auto& Row : Rows) {
        SCOPED_TRACE(Row.Name);
        // The reader is made inside the action because the 17-byte header already fails in the
        // constructor, which is why that row's Read does nothing.
        EXPECT_EQ(ErrorOf([&] {
                      TStrXmlReader Reader(Row.Data);
                      Row.Read(Reader);
                  }),
                  ReadError);
    }
    // A count that the remaining bytes can hold passes.
    const std::string Data = WithHeader(HexBytes("02 00 00"));
    TStrXmlReader Reader(Data);
    EXPECT_EQ(Reader.ReadCount(1), 2);
}

// Writes Bytes in pieces of the given sizes through a stream writer with a
// small buffer and checks the stream gets them in order, header first.
TEST(BinaryStreamsTest, StreamWriterBuffersAndBypassesTheBuffer)
{
    const std::string Payload = "0123456789abcdefghijklmnopqrstuvwxyz";
    // The sizes lie around the 18-byte header: 1 and 7 cannot hold it, 18 holds just that, 20
    // leaves room for two bytes. The whole output is 18 + 36 = 54 bytes, so 64 and 65536 are not
    // filled before the writer goes.
    for (size_t Capacity : {1, 7, 18, 20, 64, 65536}) {
        SCOPED_TRACE(Capacity);
        TMemoryStream Stream;
        {
            TStmXmlWriter Writer(Stream, 0x01020304, Capacity);
            size_t At = 0;
            for (size_t Piece : {1, 3, 10, 2, 20}) {
                Writer.WriteBytes(Payload.data() + At, Piece);
                At += Piece;
            }
            // Nothing beyond what overflowed the buffer has reached the stream yet.
            EXPECT_LE(Stream.Data().size(), Payload.size() + CBinXmlHeaderSize);
        }
        // There is no Flush above; the writer's destructor at the end of the inner block has to
        // deliver what is still buffered.
        EXPECT_EQ(Stream.Data(), Header + HexBytes("04 03 02 01") + Payload);
    }
}

TEST(BinaryStreamsTest, StringWriterIsCompleteAfterFlush)
{
    // Of the 20 bytes the header takes 18, so "ab" fills the buffer exactly, and a buffer that is
    // just full is not yet written out.
    TStrXmlWriter Writer(7, 20);
    EXPECT_EQ(Writer.Result(), "");
    Writer.WriteBytes("ab", 2);
    EXPECT_EQ(Writer.Result(), "");
    Writer.WriteBytes("0123456789", 10); // does not fit: buffer and bytes go to the result
    EXPECT_EQ(Writer.Result(), Header + HexBytes("07 00 00 00") + "ab0123456789");
    Writer.WriteBytes("z", 1);
    Writer.Flush();
    EXPECT_EQ(Writer.Result(), Header + HexBytes("07 00 00 00") + "ab0123456789z");
}

TEST(BinaryStreamsTest, StreamReaderReadsAcrossBlocksAndStraightForLargeRequests)
{
    std::string Body;
    // The step 7 is odd, so the byte values repeat only after 256 bytes, and a block that is lost,
    // doubled or shifted shows up in the comparison.
    for (int I = 0; I < 300; ++I)
        Body.push_back(static_cast<char>(I * 7));
    for (size_t Capacity : {1, 5, 16, 299, 300, 301, 65536}) {
        SCOPED_TRACE(Capacity);
        TMemoryStream Stream("junk" + WithHeader(Body, 9));
        // Skips the four bytes of junk and the 14 of the signature; the reader takes the options
        // word from there.
        Stream.SetPosition(4 + 14);
        TStmXmlReader Reader(Stream, Capacity);
        EXPECT_EQ(Reader.Options(), 9u);
        EXPECT_EQ(Reader.Remaining(), Body.size());
        std::string Got(Body.size(), '\0');
        size_t At = 0;
        // The pieces add up to the 300 bytes of Body. Remaining must fall by the size of the
        // piece, whether its bytes came from the buffer or straight from the stream.
        for (size_t Piece : {1, 2, 40, 1, 200, 56}) {
            Reader.ReadBytes(Got.data() + At, Piece);
            At += Piece;
            EXPECT_EQ(Reader.Remaining(), Body.size() - At);
        }
        EXPECT_EQ(Got, Body);
        EXPECT_EQ(ErrorOf([&] { Reader.ReadByte(); }), SBinXmlDataReadError);
    }
}

TEST(BinaryStreamsTest, StreamReaderCountsOnlyTheBytesAfterItsPosition)
{
    // The stream has 20 bytes, but from position 14 there are 4 of options and 2 of body. A limit
    // taken from the whole size would miss the end after "A".
    TMemoryStream Stream(WithHeader(HexBytes("01 41")) + "");
    Stream.SetPosition(14);
    TStmXmlReader Reader(Stream, 4);
    EXPECT_EQ(Reader.ReadAnsi(), "A");
    EXPECT_EQ(ErrorOf([&] { Reader.ReadByte(); }), SBinXmlDataReadError);
}

TEST(BinaryStreamsTest, StreamFailuresSurfaceAsStreamErrors)
{
    // A stream that claims more bytes than it can deliver.
    const std::string Data = WithHeader(std::string(100, 'x'));
    // The stream reports its full size, so the length check passes and the shortage appears in the
    // read itself. Options word and body need 104 bytes from position 14, more than any of these
    // limits allows.
    for (size_t Limit : {14u, 16u, 18u, 50u}) {
        SCOPED_TRACE(Limit);
        TFailingStream Stream(Limit, Data);
        Stream.SetPosition(14);
        EXPECT_EQ(ErrorOf([&] {
                      TStmXmlReader Reader(Stream, 16);
                      std::string Out(100, '\0');
                      Reader.ReadBytes(Out.data(), Out.size());
                  }),
                  "Stream read error");
    }
    // Header and payload make 48 bytes, so even the limit of 40 is crossed, at the latest by
    // Flush.
    for (size_t Limit : {0u, 10u, 18u, 40u}) {
        SCOPED_TRACE(Limit);
        TFailingStream Stream(Limit);
        EXPECT_EQ(ErrorOf([&] {
                      TStmXmlWriter Writer(Stream, 0, 16);
                      Writer.WriteBytes(Data.data() + CBinXmlHeaderSize, 30);
                      Writer.Flush();
                  }),
                  "Stream write error");
        // Data starts with the same header and goes on with the same filler, so whatever arrived
        // must be a prefix of it, without gaps or repeats.
        EXPECT_EQ(Stream.Data(), Data.substr(0, Stream.Data().size()));
    }
}

} // namespace
