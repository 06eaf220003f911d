#include "xml/XmlParser.h"

#include <array>
#include <cstring>
#include <string>
#include <string_view>

#include "xml/XmlChars.h"
#include "xml/XmlNodes.h"

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Ожидается число
constexpr char CMsgNumberExpected[] = "\xCE\xE6\xE8\xE4\xE0\xE5\xF2\xF1\xFF \xF7\xE8\xF1\xEB\xEE";
// Имя должно начинаться с буквы или "_"
constexpr char CMsgNameStart[] =
    "\xC8\xEC\xFF \xE4\xEE\xEB\xE6\xED\xEE \xED\xE0\xF7\xE8\xED\xE0\xF2\xFC\xF1\xFF \xF1 \xE1\xF3\xEA\xE2\xFB "
    "\xE8\xEB\xE8 \"_\"";
// Ожидается шестнадцатеричное число
constexpr char CMsgHexExpected[] = "\xCE\xE6\xE8\xE4\xE0\xE5\xF2\xF1\xFF "
                                   "\xF8\xE5\xF1\xF2\xED\xE0\xE4\xF6\xE0\xF2\xE5\xF0\xE8\xF7\xED\xEE\xE5 "
                                   "\xF7\xE8\xF1\xEB\xEE";
// Ожидается "#" или имя упрамляющего символа
constexpr char CMsgReferenceExpected[] = "\xCE\xE6\xE8\xE4\xE0\xE5\xF2\xF1\xFF \"#\" \xE8\xEB\xE8 \xE8\xEC\xFF "
                                         "\xF3\xEF\xF0\xE0\xEC\xEB\xFF\xFE\xF9\xE5\xE3\xEE "
                                         "\xF1\xE8\xEC\xE2\xEE\xEB\xE0";
// Некорректное имя управляющего символа
constexpr char CMsgBadEntityName[] = "\xCD\xE5\xEA\xEE\xF0\xF0\xE5\xEA\xF2\xED\xEE\xE5 \xE8\xEC\xFF "
                                     "\xF3\xEF\xF0\xE0\xE2\xEB\xFF\xFE\xF9\xE5\xE3\xEE "
                                     "\xF1\xE8\xEC\xE2\xEE\xEB\xE0";
// Символ "<" не может использоваться в значениях атрибутов
constexpr char CMsgLtInAttribute[] = "\xD1\xE8\xEC\xE2\xEE\xEB \"<\" \xED\xE5 \xEC\xEE\xE6\xE5\xF2 "
                                     "\xE8\xF1\xEF\xEE\xEB\xFC\xE7\xEE\xE2\xE0\xF2\xFC\xF1\xFF \xE2 "
                                     "\xE7\xED\xE0\xF7\xE5\xED\xE8\xFF\xF5 \xE0\xF2\xF0\xE8\xE1\xF3\xF2\xEE\xE2";
// Ожидается значение атрибута
constexpr char CMsgAttrValueExpected[] = "\xCE\xE6\xE8\xE4\xE0\xE5\xF2\xF1\xFF "
                                         "\xE7\xED\xE0\xF7\xE5\xED\xE8\xE5 \xE0\xF2\xF0\xE8\xE1\xF3\xF2\xE0";
// Ожидается строковая константа
constexpr char CMsgStringExpected[] = "\xCE\xE6\xE8\xE4\xE0\xE5\xF2\xF1\xFF "
                                      "\xF1\xF2\xF0\xEE\xEA\xEE\xE2\xE0\xFF \xEA\xEE\xED\xF1\xF2\xE0\xED\xF2\xE0";
// Не завершено определение элемента
constexpr char CMsgElementUnfinished[] = "\xCD\xE5 \xE7\xE0\xE2\xE5\xF0\xF8\xE5\xED\xEE "
                                         "\xEE\xEF\xF0\xE5\xE4\xE5\xEB\xE5\xED\xE8\xE5 \xFD\xEB\xE5\xEC\xE5\xED\xF2\xE0";
// Некорретный символ в имени элемента
constexpr char CMsgBadElementNameChar[] = "\xCD\xE5\xEA\xEE\xF0\xF0\xE5\xF2\xED\xFB\xE9 "
                                          "\xF1\xE8\xEC\xE2\xEE\xEB \xE2 \xE8\xEC\xE5\xED\xE8 "
                                          "\xFD\xEB\xE5\xEC\xE5\xED\xF2\xE0";
// Ожидается "
constexpr char CMsgExpectedPrefix[] = "\xCE\xE6\xE8\xE4\xE0\xE5\xF2\xF1\xFF \"";
// Код символа не помещается в 32 бита
constexpr char CMsgCharCodeTooLarge[] = "\xCA\xEE\xE4 \xF1\xE8\xEC\xE2\xEE\xEB\xE0 \xED\xE5 "
                                        "\xEF\xEE\xEC\xE5\xF9\xE0\xE5\xF2\xF1\xFF \xE2 32 \xE1\xE8\xF2\xE0";
// Превышена допустимая глубина вложенности элементов
constexpr char CMsgNestingTooDeep[] = "\xCF\xF0\xE5\xE2\xFB\xF8\xE5\xED\xE0 \xE4\xEE\xEF\xF3\xF1\xF2\xE8\xEC\xE0\xFF "
                                      "\xE3\xEB\xF3\xE1\xE8\xED\xE0 \xE2\xEB\xEE\xE6\xE5\xED\xED\xEE\xF1\xF2\xE8 "
                                      "\xFD\xEB\xE5\xEC\xE5\xED\xF2\xEE\xE2";

// Character classes, one bit each.
enum : unsigned char {
    ccBlank = 1,      // codes up to 32
    ccNameStart = 2,  // "_" or a letter of the code page
    ccNameChar = 4,   // "-", ".", ":", "_", a letter or a digit
};

struct TCharClasses {
    std::array<unsigned char, 256> Bits{};

    TCharClasses()
    {
        for (int C = 0; C < 256; ++C) {
            const auto U = static_cast<unsigned char>(C);
            unsigned char B = 0;
            if (IsXmlBlank(U))
                B |= ccBlank;
            if (IsXmlNameStart(U))
                B |= ccNameStart;
            if (IsXmlNameChar(U))
                B |= ccNameChar;
            Bits[U] = B;
        }
    }
};

const TCharClasses& CharClasses()
{
    static const TCharClasses Classes;
    return Classes;
}

// The first of the characters A, B and Stop in [P, End), or End when none
// occurs; sixteen characters at a time where the processor allows. Runs of
// character data and attribute values end at "<", "&" or the closing quote.
inline const char* FindStop(const char* P, const char* End, char A, char B, char Stop)
{
#if defined(__SSE2__)
    const __m128i VA = _mm_set1_epi8(A);
    const __m128i VB = _mm_set1_epi8(B);
    const __m128i VStop = _mm_set1_epi8(Stop);
    while (End - P >= 16) {
        const __m128i V = _mm_loadu_si128(reinterpret_cast<const __m128i*>(P));
        const __m128i Hit =
            _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(V, VA), _mm_cmpeq_epi8(V, VB)), _mm_cmpeq_epi8(V, VStop));
        const unsigned Mask = static_cast<unsigned>(_mm_movemask_epi8(Hit));
        if (Mask != 0)
            return P + __builtin_ctz(Mask);
        P += 16;
    }
#endif
    while (P != End && *P != A && *P != B && *P != Stop)
        ++P;
    return P;
}

// The length of the name starting at P when it is shorter than 16
// characters, 0 for a longer one (P has 16 bytes to read, and P[0] starts a
// name; NameChars: the bits of the characters that continue one).
inline size_t ShortNameRun(const char* P, const std::array<unsigned char, 256>& Bits, unsigned char NameChars)
{
    const char* Q = P + 1;
    const char* const Limit = P + 16;
    while (Q != Limit && (Bits[static_cast<unsigned char>(*Q)] & NameChars) != 0)
        ++Q;
    return Q != Limit ? static_cast<size_t>(Q - P) : 0;
}

// The value of C as a hexadecimal digit, 16 when it is none.
unsigned DigitValue(char C)
{
    if (C >= '0' && C <= '9')
        return static_cast<unsigned>(C - '0');
    if (C >= 'A' && C <= 'F')
        return static_cast<unsigned>(C - 'A' + 10);
    if (C >= 'a' && C <= 'f')
        return static_cast<unsigned>(C - 'a' + 10);
    return 16;
}

[[noreturn]] void Fail(const char* Message)
{
    throw EXmlError(Message);
}

[[noreturn]] void FailExpected(std::string_view What)
{
    std::string Message(CMsgExpectedPrefix);
    Message.append(What);
    Message.push_back('"');
    throw EXmlError(std::move(Message));
}

// Puts a new node of the store at the end of List (a list of another store or
// of the heap holds a reference to the store).
void Append(TXmlNodeList& List, TXmlNode* Node) { List.AddNew(Node); }

class TXmlTextParser {
public:
    TXmlTextParser(TXmlSource& Source, TXmlNameTable& NameTable, TXmlStore& Store, bool KeepWhitespace)
        : S(Source), FNames(NameTable), FStore(Store), FKeepWhitespace(KeepWhitespace), FBits(CharClasses().Bits)
    {
    }

    void ParseContent(TXmlNodeList& List);

private:
    bool Is(char C, unsigned char Class) const { return (FBits[static_cast<unsigned char>(C)] & Class) != 0; }
    // A new node of the store.
    template <class T, class... A>
    T* New(A&&... Args)
    {
        return NewStoreNode<T>(FStore, FNames, std::forward<A>(Args)...);
    }
    // Length of the run of characters in the window before the first "<",
    // "&" or Stop.
    size_t RunUntil(char Stop) const
    {
        const char* P = S.Window();
        return static_cast<size_t>(FindStop(P, P + S.WindowSize(), '<', '&', Stop) - P);
    }
    size_t RunOf(unsigned char Class) const
    {
        const char* P = S.Window();
        const char* End = P + S.WindowSize();
        const char* Q = P;
        while (Q != End && Is(*Q, Class))
            ++Q;
        return static_cast<size_t>(Q - P);
    }

    void SkipSpace()
    {
        // Most calls find no blank at all, or a single one.
        if (!S.IsEnd() && Is(S.Current(), ccBlank) && S.Next() && Is(S.Current(), ccBlank))
            SkipBlanks();
    }
    void SkipBlanks();
    void RequireChar(char C)
    {
        if (S.IsEnd() || S.Current() != C)
            FailExpected(std::string_view(&C, 1));
        S.Next();
    }
    void RequireString(std::string_view Text)
    {
        // The common case: the whole text is there, inside the window (the
        // texts are short: an end tag's name, "/>"; compared without a call).
        if (Text.size() < S.WindowSize()) {
            const char* const W = S.Window();
            size_t I = 0;
            while (I < Text.size() && W[I] == Text[I])
                ++I;
            if (I == Text.size()) {
                S.Skip(Text.size());
                return;
            }
        }
        RequireStringSlowly(Text);
    }
    void RequireStringSlowly(std::string_view Text);
    // Length of the name starting at the current character inside the
    // window; throws when the current character cannot start a name.
    size_t NameRun() const;
    std::string ScanName();
    // ScanName, interned.
    int32_t ScanNameID()
    {
        if (S.IsEnd() || !Is(S.Current(), ccNameStart))
            Fail(CMsgNameStart);
        if (S.WindowSize() >= 16) {
            if (const size_t Run = ShortNameRun(S.Window(), FBits, ccNameChar)) {
                const int32_t ID = FNames.GetShortNameID(S.Window(), Run);
                S.Skip(Run);
                return ID;
            }
        }
        return ScanNameIDSlowly();
    }
    // ScanNameID for what its quick path does not take: long names, names
    // with bytes above 127, names at the end of the window.
    int32_t ScanNameIDSlowly();
    // The digits of a character code in Base (10 or 16); NoDigitMessage when
    // there are none.
    uint32_t ScanNumber(unsigned Base, const char* NoDigitMessage);
    char ScanReference();
    // A quoted value from after its opening quote on, when it holds a
    // reference or goes on past the window.
    std::string ScanQuotedRest(char Quote);
    void ScanAttributes(TXmlNode& Node);
    // The attributes of a tag into Attrs (Count of Capacity in use), handed
    // to Node whenever the array is full.
    void ScanAttributeList(TXmlNode& Node, TXmlStoredAttr* Attrs, int32_t& Count, int32_t Capacity);
    std::string ScanUntil(std::string_view Term);

    bool IsBlankText(const char* Text, size_t Size) const;
    // Passes over blanks up to a "<" inside the window (the text between
    // tags that makes no node), without a search for the run's end first.
    void SkipBlankText()
    {
        const char* const Window = S.Window();
        const char* const End = Window + S.WindowSize();
        const char* P = Window;
        while (P != End && Is(*P, ccBlank))
            ++P;
        if (P != Window && P != End && *P == '<')
            S.Skip(static_cast<size_t>(P - Window));
    }
    void ParseText(TXmlNodeList& List);
    void ParseInstruction(TXmlNodeList& List);
    void ParseComment(TXmlNodeList& List);
    void ParseCData(TXmlNodeList& List);
    void SkipDoctype();
    // Reads a start tag; returns the children list to go on with when the
    // element has content, or nullptr when it is empty ("/>").
    TXmlNodeList* ParseElement(TXmlNodeList& List);

    TXmlSource& S;
    TXmlNameTable& FNames;
    TXmlStore& FStore;
    bool FKeepWhitespace;
    const std::array<unsigned char, 256>& FBits;
    // Elements whose end tag is still to come: the children list being
    // filled belongs to the innermost, the others are its ancestors.
    int FDepth = 0;
};

void TXmlTextParser::SkipBlanks()
{
    while (!S.IsEnd() && Is(S.Current(), ccBlank)) {
        const size_t Run = RunOf(ccBlank);
        S.Skip(Run);
    }
}

void TXmlTextParser::RequireStringSlowly(std::string_view Text)
{
    for (size_t I = 0; I < Text.size(); ++I) {
        if (S.Current() != Text[I] || S.IsEnd())
            FailExpected(Text.substr(I));
        S.Next();
    }
}

size_t TXmlTextParser::NameRun() const
{
    if (S.IsEnd() || !Is(S.Current(), ccNameStart))
        Fail(CMsgNameStart);
    const char* P = S.Window() + 1;
    const char* End = S.Window() + S.WindowSize();
    while (P != End && Is(*P, ccNameChar))
        ++P;
    return static_cast<size_t>(P - S.Window());
}

std::string TXmlTextParser::ScanName()
{
    const size_t Run = NameRun();
    // A name that ends inside the window is taken from it directly.
    if (Run < S.WindowSize()) {
        std::string Name(S.Window(), Run);
        S.Skip(Run);
        return Name;
    }
    S.PushToken();
    do
        S.PutChar(S.Current());
    while (S.Next() && Is(S.Current(), ccNameChar));
    return S.PopTokenText();
}

int32_t TXmlTextParser::ScanNameIDSlowly()
{
    const char* const Start = S.Window();
    const size_t Run = NameRun();
    if (Run < S.WindowSize()) {
        const int32_t ID = FNames.GetNameID(std::string_view(Start, Run));
        S.Skip(Run);
        return ID;
    }
    return FNames.GetNameID(ScanName());
}

uint32_t TXmlTextParser::ScanNumber(unsigned Base, const char* NoDigitMessage)
{
    bool Any = false;
    uint64_t Value = 0;
    for (unsigned Digit; !S.IsEnd() && (Digit = DigitValue(S.Current())) < Base; S.Next()) {
        Value = Value * Base + Digit;
        if (Value > UINT32_MAX)
            Fail(CMsgCharCodeTooLarge);
        Any = true;
    }
    if (!Any)
        Fail(NoDigitMessage);
    return static_cast<uint32_t>(Value);
}

char TXmlTextParser::ScanReference()
{
    if (!S.Next())
        Fail(CMsgReferenceExpected);
    // The common case: a predefined entity and its ";" inside the window (the
    // ";" cannot continue a name, so the name read would be the same).
    const char* W = S.Window();
    const size_t N = S.WindowSize();
    auto Take = [&](size_t Size, char Char) {
        S.Skip(Size);
        return Char;
    };
    switch (W[0]) {
    case 'a':
        if (N > 4 && std::memcmp(W, "amp;", 4) == 0)
            return Take(4, '&');
        if (N > 5 && std::memcmp(W, "apos;", 5) == 0)
            return Take(5, '\'');
        break;
    case 'l':
        if (N > 3 && std::memcmp(W, "lt;", 3) == 0)
            return Take(3, '<');
        break;
    case 'g':
        if (N > 3 && std::memcmp(W, "gt;", 3) == 0)
            return Take(3, '>');
        break;
    case 'q':
        if (N > 5 && std::memcmp(W, "quot;", 5) == 0)
            return Take(5, '"');
        break;
    default:
        break;
    }
    if (S.Current() == '#') {
        if (!S.Next())
            Fail(CMsgNumberExpected);
        uint32_t Code;
        if (S.Current() == 'x') {
            S.Next();
            Code = ScanNumber(16, CMsgHexExpected);
        } else {
            Code = ScanNumber(10, CMsgNumberExpected);
        }
        RequireChar(';');
        return static_cast<char>(Code & 0xFF);
    }
    const std::string Name = ScanName();
    RequireChar(';');
    if (Name == "amp")
        return '&';
    if (Name == "quot")
        return '"';
    if (Name == "lt")
        return '<';
    if (Name == "gt")
        return '>';
    if (Name == "apos")
        return '\'';
    Fail(CMsgBadEntityName);
}

std::string TXmlTextParser::ScanQuotedRest(char Quote)
{
    S.PushToken();
    while (!S.IsEnd() && S.Current() != Quote) {
        const char C = S.Current();
        if (C == '&') {
            S.PutChar(ScanReference());
        } else if (C == '<') {
            Fail(CMsgLtInAttribute);
        } else {
            const size_t Run = RunUntil(Quote);
            S.PutChars(S.Window(), Run);
            S.Skip(Run);
        }
    }
    if (S.IsEnd())
        FailExpected(std::string_view(&Quote, 1));
    S.Next();
    return S.PopTokenText();
}

void TXmlTextParser::ScanAttributes(TXmlNode& Node)
{
    // The attributes of a tag are gathered first and given to the node at
    // once, in an array of their number.
    constexpr int32_t CBatch = 16;
    TXmlStoredAttr Attrs[CBatch];
    int32_t Count = 0;
    try {
        ScanAttributeList(Node, Attrs, Count, CBatch);
    } catch (...) {
        // What was read before the error stays in the node.
        Node.AddStoredAttributes(Attrs, Count);
        throw;
    }
    if (Count > 0)
        Node.AddStoredAttributes(Attrs, Count);
}

void TXmlTextParser::ScanAttributeList(TXmlNode& Node, TXmlStoredAttr* Attrs, int32_t& Count, int32_t Capacity)
{
    auto Put = [&](int32_t NameID, std::string_view Text) {
        // A name given again takes the later value.
        int32_t I = 0;
        while (I < Count && Attrs[I].NameID != NameID)
            ++I;
        if (I < Count) {
            Attrs[I].Chars = Text.data();
            Attrs[I].Size = Text.size();
        } else {
            if (Count == Capacity) {
                Node.AddStoredAttributes(Attrs, Count);
                Count = 0;
            }
            Attrs[Count++] = {NameID, Text.data(), Text.size()};
        }
    };
    for (;;) {
        // The usual attributes (blanks, a short name, "=", a quoted value
        // without references) are read with a position of this function's
        // own inside the window, the source's moved once at the end; what
        // else comes is read from the source below.
        const char* const Window = S.Window();
        const char* const End = Window + S.WindowSize();
        const char* P = Window;
        for (;;) {
            const char* Q = P;
            while (Q != End && Is(*Q, ccBlank))
                ++Q;
            P = Q; // the blanks are taken in any case
            size_t Run;
            if (End - Q < 16 || !Is(*Q, ccNameStart) || (Run = ShortNameRun(Q, FBits, ccNameChar)) == 0)
                break;
            const char* V = Q + Run;
            while (V != End && Is(*V, ccBlank))
                ++V;
            if (V == End || *V != '=')
                break;
            ++V;
            while (V != End && Is(*V, ccBlank))
                ++V;
            if (V == End || (*V != '"' && *V != '\''))
                break;
            const char Quote = *V++;
            const char* const Stop = FindStop(V, End, '<', '&', Quote);
            if (Stop == End || *Stop != Quote)
                break;
            Put(FNames.GetShortNameID(Q, Run), FStore.CopyText(V, static_cast<size_t>(Stop - V)));
            P = Stop + 1;
        }
        if (P != Window)
            S.Skip(static_cast<size_t>(P - Window));
        // Blanks may go on in the next window.
        SkipSpace();
        if (S.IsEnd() || !Is(S.Current(), ccNameStart))
            return;
        // One attribute the loop above did not take.
        const int32_t NameID = ScanNameID();
        SkipSpace();
        RequireChar('=');
        SkipSpace();
        if (S.IsEnd())
            Fail(CMsgAttrValueExpected);
        const char Quote = S.Current();
        if (Quote != '\'' && Quote != '"')
            Fail(CMsgStringExpected);
        // The common value (no reference, closed inside the window) goes
        // from the window into the store without a string in between.
        S.Next();
        const size_t First = RunUntil(Quote);
        std::string_view Text;
        if (First < S.WindowSize() && S.Window()[First] == Quote) {
            Text = FStore.CopyText(S.Window(), First);
            S.Skip(First + 1);
        } else {
            const std::string Value = ScanQuotedRest(Quote);
            Text = FStore.CopyText(Value.data(), Value.size());
        }
        Put(NameID, Text);
    }
}

std::string TXmlTextParser::ScanUntil(std::string_view Term)
{
    // Border[K]: length of the longest proper suffix of Term[0, K) that is
    // also a prefix of Term; the terms are at most three characters long.
    size_t Border[8] = {};
    for (size_t K = 2; K <= Term.size() && K < 8; ++K) {
        size_t B = Border[K - 1];
        while (B > 0 && Term[K - 1] != Term[B])
            B = Border[B];
        Border[K] = Term[K - 1] == Term[B] ? B + 1 : 0;
    }
    S.PushToken();
    size_t Matched = 0;
    while (!S.IsEnd()) {
        const char C = S.Current();
        if (C == Term[Matched]) {
            ++Matched;
            S.Next();
            if (Matched == Term.size())
                return S.PopTokenText();
        } else if (Matched > 0) {
            const size_t Keep = Border[Matched];
            S.PutChars(Term.data(), Matched - Keep);
            Matched = Keep;
        } else {
            const void* Hit = std::memchr(S.Window(), Term[0], S.WindowSize());
            const size_t Run = Hit ? static_cast<size_t>(static_cast<const char*>(Hit) - S.Window()) : S.WindowSize();
            S.PutChars(S.Window(), Run);
            S.Skip(Run);
        }
    }
    FailExpected(Term);
}

bool TXmlTextParser::IsBlankText(const char* Text, size_t Size) const
{
    for (size_t I = 0; I < Size; ++I)
        if (!Is(Text[I], ccBlank))
            return false;
    return true;
}

void TXmlTextParser::ParseText(TXmlNodeList& List)
{
    std::string Text;
    const size_t First = RunUntil('<');
    if ((First < S.WindowSize() && S.Window()[First] == '<') || (First == S.WindowSize() && S.WindowIsLast())) {
        // The common run: no reference, ended by markup or by the end of the
        // input inside the window.
        if (First == 0)
            return;
        if (!FKeepWhitespace && IsBlankText(S.Window(), First)) {
            S.Skip(First);
            return;
        }
        Append(List, New<TXmlText>(StoredString(FStore, std::string_view(S.Window(), First))));
        S.Skip(First);
        return;
    } else {
        S.PushToken();
        while (!S.IsEnd() && S.Current() != '<') {
            if (S.Current() == '&') {
                S.PutChar(ScanReference());
            } else {
                const size_t Run = RunUntil('<');
                S.PutChars(S.Window(), Run);
                S.Skip(Run);
            }
        }
        Text = S.PopTokenText();
        if (Text.empty())
            return;
    }
    if (!FKeepWhitespace && IsBlankText(Text.data(), Text.size()))
        return;
    Append(List, New<TXmlText>(StoredString(FStore, Text)));
}

void TXmlTextParser::ParseInstruction(TXmlNodeList& List)
{
    S.Next();
    const int32_t Target = ScanNameID();
    // Empty data that owns nothing, so the store need not keep the node.
    auto* Instruction = New<TXmlProcessingInstruction>(Target, Variant::FromStoredText(varString, {}));
    Append(List, Instruction);
    if (Target == FNames.GetXmlID()) {
        ScanAttributes(*Instruction);
        RequireString("?>");
    } else {
        SkipSpace();
        const std::string Data = ScanUntil("?>");
        Instruction->SetStoredData(FStore.CopyText(Data.data(), Data.size()));
    }
}

void TXmlTextParser::ParseComment(TXmlNodeList& List)
{
    RequireString("--");
    const std::string Data = ScanUntil("-->");
    Append(List, New<TXmlComment>(StoredString(FStore, Data)));
}

void TXmlTextParser::ParseCData(TXmlNodeList& List)
{
    RequireString("[CDATA[");
    const std::string Data = ScanUntil("]]>");
    Append(List, New<TXmlCDATASection>(StoredString(FStore, Data)));
}

void TXmlTextParser::SkipDoctype()
{
    RequireString("DOCTYPE");
    ScanUntil(">");
}

TXmlNodeList* TXmlTextParser::ParseElement(TXmlNodeList& List)
{
    if (FDepth >= CMaxXmlNesting)
        Fail(CMsgNestingTooDeep);
    const int32_t NameID = ScanNameID();
    if (S.IsEnd())
        Fail(CMsgElementUnfinished);
    const char C = S.Current();
    if (!Is(C, ccBlank) && C != '/' && C != '>')
        Fail(CMsgBadElementNameChar);
    auto* Element = New<TXmlElement>(NameID);
    Append(List, Element);
    ScanAttributes(*Element);
    if (S.Current() == '/' && !S.IsEnd()) {
        RequireString("/>");
        return nullptr;
    }
    RequireChar('>');
    return Element->GetChildList();
}

void TXmlTextParser::ParseContent(TXmlNodeList& Top)
{
    TXmlNodeList* List = &Top;
    for (;;) {
        if (S.IsEnd()) {
            // The input stops inside an element's content: its end tag is missing.
            if (FDepth != 0)
                RequireChar('/');
            return;
        }
        if (!FKeepWhitespace)
            SkipBlankText();
        if (S.Current() != '<')
            ParseText(*List);
        if (S.IsEnd())
            continue;
        // The current character is "<"; one at the very end is dropped.
        if (!S.Next())
            continue;
        switch (S.Current()) {
        case '/': {
            if (FDepth == 0)
                return;
            // List is the children list of the element being closed; its
            // parent link leads to the list to go on with.
            const TXmlNode* Closed = List->GetOwnerNode();
            RequireChar('/');
            RequireString(FNames.GetName(Closed->GetNodeNameID()));
            SkipSpace();
            RequireChar('>');
            --FDepth;
            List = FDepth == 0 ? &Top : Closed->GetParentObject()->GetExistingChildList();
            break;
        }
        case '?':
            ParseInstruction(*List);
            break;
        case '!':
            if (!S.Next())
                continue;
            if (S.Current() == '-')
                ParseComment(*List);
            else if (S.Current() == '[')
                ParseCData(*List);
            else
                SkipDoctype();
            break;
        default: {
            if (TXmlNodeList* Children = ParseElement(*List)) {
                ++FDepth;
                List = Children;
            }
            break;
        }
        }
    }
}

} // namespace

void ParseContent(TXmlNodeList& List, TXmlSource& Source, TXmlNameTable& NameTable, bool KeepWhitespace)
{
    // The nodes built go into a store of their own; the nodes put in List
    // hold it, and it goes at once when nothing did.
    const TXmlStoreHold Store(TXmlStore::Create(&NameTable));
    TXmlTextParser Parser(Source, NameTable, *Store, KeepWhitespace);
    Parser.ParseContent(List);
}
