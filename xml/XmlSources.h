// Input sources of the XML text parser: a string in memory or a stream read in
// blocks, each with the current character and a stack of reusable tokens.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

class TStream;

// Buffer capacity of the stream source used when documents are loaded.
inline constexpr size_t CXmlStreamBlockSize = 65536;

// A growable character buffer collecting one name, number, value or text.
// Reset keeps the capacity, so a reused token keeps the largest it has needed.
class TXmlToken final {
public:
    // Starts empty with room for 32 characters.
    TXmlToken();
    TXmlToken(const TXmlToken&) = delete;
    TXmlToken& operator=(const TXmlToken&) = delete;

    // Forgets the collected characters; the capacity stays.
    void Reset() { FUsed = 0; }
    // Appends one character, growing the storage when it is full.
    void PutChar(char C)
    {
        if (FUsed == FStorage.size())
            Grow(1);
        FStorage[FUsed++] = C;
    }
    // Appends Count characters from Chars.
    void PutChars(const char* Chars, size_t Count);
    // The collected characters as a new string (empty when none were put).
    std::string Text() const { return std::string(FStorage.data(), FUsed); }

    size_t Size() const { return FUsed; }
    size_t Capacity() const { return FStorage.size(); }

private:
    void Grow(size_t Extra);

    std::string FStorage; // its size is the capacity
    size_t FUsed = 0;
};

// The abstract input source. The current character is 0 once the input is
// exhausted (a 0 byte inside the input is an ordinary character: the end is
// decided by position). The characters already in memory from the current one
// on form the window, which the parser may scan directly without a call per
// character; AtEnd and Advance are the source's own operations.
class TXmlSource {
public:
    TXmlSource() = default;
    TXmlSource(const TXmlSource&) = delete;
    TXmlSource& operator=(const TXmlSource&) = delete;
    // Frees every token the source created.
    virtual ~TXmlSource();

    // True when no current character is left.
    virtual bool AtEnd() const = 0;
    // Moves to the next character; at the end sets the current character to 0
    // and returns false.
    virtual bool Advance() = 0;

    // The current character, 0 at the end.
    char Current() const { return FCurrent; }
    // The same as AtEnd, without a virtual call.
    bool IsEnd() const { return FPos == FFill; }
    // The same as Advance; calls it only at the window's last character.
    bool Next()
    {
        if (FFill - FPos > 1) {
            FCurrent = *++FPos;
            return true;
        }
        return Advance();
    }

    // The current character and those after it that are already in memory;
    // empty at the end.
    const char* Window() const { return FPos; }
    size_t WindowSize() const { return static_cast<size_t>(FFill - FPos); }
    // True when the window reaches the end of the input (nothing is read after it).
    bool WindowIsLast() const { return FLastWindow; }
    // Moves Count characters on inside the window (1 <= Count <= WindowSize());
    // leaving the window reads the next block as Advance does. Returns false
    // when the input is exhausted.
    bool Skip(size_t Count)
    {
        if (Count < WindowSize()) {
            FPos += Count;
            FCurrent = *FPos;
            return true;
        }
        FPos += Count - 1;
        return Advance();
    }

    // Token stack: PushToken takes the next token (reused and reset when it
    // exists) as the token in use; PutChar and PutChars append to it;
    // PopTokenText returns its text and makes the token below it current.
    void PushToken();
    void PutChar(char C) { FToken->PutChar(C); }
    void PutChars(const char* Chars, size_t Count) { FToken->PutChars(Chars, Count); }
    std::string PopTokenText();
    // Number of tokens in use (0 when none).
    int TokenDepth() const { return FTopIndex + 1; }
    // Number of tokens the source has created.
    size_t TokenCount() const { return FTokens.size(); }
    // The token at a stack position (0 .. TokenCount() - 1).
    const TXmlToken& TokenAt(size_t Index) const { return *FTokens[Index]; }

protected:
    // FPos points at the current character inside [buffer, FFill); FPos equal
    // to FFill means the input is exhausted.
    const char* FPos = nullptr;
    const char* FFill = nullptr;
    char FCurrent = 0;
    bool FLastWindow = false; // FFill is the end of the input

private:
    std::vector<std::unique_ptr<TXmlToken>> FTokens;
    int FTopIndex = -1;
    TXmlToken* FToken = nullptr;
};

// A source over a string held in memory.
class TXmlStrSource final : public TXmlSource {
public:
    // Keeps its own copy of Text (moved in without a copy).
    explicit TXmlStrSource(std::string Text);
    // Reads Text in place; the caller keeps it alive while the source lives.
    explicit TXmlStrSource(std::string_view Text);

    bool AtEnd() const override;
    bool Advance() override;

private:
    void Start(std::string_view Text);

    std::string FOwned;
};

// A source over a stream it does not own, read forward from the stream's
// current position in blocks of a fixed capacity.
class TXmlStmSource final : public TXmlSource {
public:
    // Reads the first block at once (EReadError "Stream read error" when the
    // stream cannot deliver it). A capacity of 0 is taken as 1.
    TXmlStmSource(TStream& Stream, size_t Capacity = CXmlStreamBlockSize);

    bool AtEnd() const override;
    bool Advance() override;

    size_t Capacity() const { return FCapacity; }

private:
    void ReadBlock();

    TStream& FStream;
    size_t FCapacity;
    std::unique_ptr<char[]> FBuffer;
    uint64_t FUnread = 0;
};
