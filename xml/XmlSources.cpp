/*
 * Feeds characters to the parser from memory or from a stream, and collects the pieces of text it
 * cuts out. Both sources expose a window of characters in memory, bounded by FPos and FFill;
 * Advance steps through it, and the stream source refills it when it runs out. Tokens form a stack
 * whose objects stay allocated after a pop, so nested use costs few allocations. Each pop must
 * follow a push.
 */
#include "xml/XmlSources.h"

#include <algorithm>
#include <cstring>

#include "platform/Streams.h"

namespace {

// Initial capacity of a token: names and short values fit without growing.
constexpr size_t CTokenInitialCapacity = 32;

} // namespace

TXmlToken::TXmlToken() : FStorage(CTokenInitialCapacity, '\0') {}

void TXmlToken::PutChars(const char* Chars, size_t Count)
{
    // memcpy must not get a null pointer even for zero bytes, so an empty run leaves here.
    if (Count == 0)
        return;
    if (FStorage.size() - FUsed < Count)
        Grow(Count);
    std::memcpy(FStorage.data() + FUsed, Chars, Count);
    FUsed += Count;
}

// The needed size wins when doubling is too little: with 30 of 32 characters used and 100 more to
// come, the capacity becomes 130, not 64.
void TXmlToken::Grow(size_t Extra)
{
    // At least doubling keeps a long run collected character by character
    // linear in its length.
    size_t Capacity = std::max(FUsed + Extra, FStorage.size() * 2);
    FStorage.resize(Capacity);
}

TXmlSource::~TXmlSource() = default;

void TXmlSource::PushToken()
{
    ++FTopIndex;
    const size_t Index = static_cast<size_t>(FTopIndex);
    if (Index < FTokens.size())
        FTokens[Index]->Reset();
    else
        FTokens.push_back(std::make_unique<TXmlToken>());
    // Tokens are held by pointer, so growing the vector does not move the one FToken refers to.
    FToken = FTokens[Index].get();
}

std::string TXmlSource::PopTokenText()
{
    std::string Text = FToken->Text();
    --FTopIndex;
    FToken = FTopIndex >= 0 ? FTokens[static_cast<size_t>(FTopIndex)].get() : nullptr;
    return Text;
}

TXmlStrSource::TXmlStrSource(std::string Text) : FOwned(std::move(Text))
{
    // The window points into FOwned, so the text must be in its final place before Start runs.
    Start(FOwned);
}

TXmlStrSource::TXmlStrSource(std::string_view Text)
{
    Start(Text);
}

void TXmlStrSource::Start(std::string_view Text)
{
    FPos = Text.data();
    FFill = Text.data() + Text.size();
    FCurrent = Text.empty() ? '\0' : *FPos;
    FLastWindow = true;
}

bool TXmlStrSource::AtEnd() const
{
    return FPos == FFill;
}

bool TXmlStrSource::Advance()
{
    if (FPos != FFill)
        ++FPos;
    if (FPos == FFill) {
        FCurrent = '\0';
        return false;
    }
    FCurrent = *FPos;
    return true;
}

TXmlStmSource::TXmlStmSource(TStream& Stream, size_t Capacity)
    : FStream(Stream), FCapacity(std::max<size_t>(Capacity, 1)), FBuffer(new char[FCapacity])
{
    const int64_t Position = FStream.GetPosition();
    const int64_t Size = FStream.GetSize();
    // A stream positioned at or past its end counts as empty input, and nothing is read from it.
    FUnread = Size > Position ? static_cast<uint64_t>(Size - Position) : 0;
    FPos = FBuffer.get();
    FFill = FBuffer.get();
    FLastWindow = FUnread == 0;
    if (FUnread != 0) {
        ReadBlock();
        FCurrent = *FPos;
    }
}

// Overwrites the buffer, so pointers taken from the earlier window no longer show the same text.
// With 100 bytes unread and a capacity of 64 the blocks are 64 and 36 bytes, and FLastWindow turns
// true with the second.
void TXmlStmSource::ReadBlock()
{
    const size_t Count = static_cast<size_t>(std::min<uint64_t>(FUnread, FCapacity));
    FStream.ReadBuffer(FBuffer.get(), Count);
    FUnread -= Count;
    FLastWindow = FUnread == 0;
    FPos = FBuffer.get();
    FFill = FBuffer.get() + Count;
}

bool TXmlStmSource::AtEnd() const
{
    return FPos == FFill && FUnread == 0;
}

bool TXmlStmSource::Advance()
{
    // At the end FPos stays put, so further calls keep returning false.
    if (FPos != FFill)
        ++FPos;
    if (FPos == FFill) {
        if (FUnread == 0) {
            FCurrent = '\0';
            return false;
        }
        ReadBlock();
    }
    FCurrent = *FPos;
    return true;
}
