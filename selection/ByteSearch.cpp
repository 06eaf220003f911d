#include "selection/ByteSearch.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Sixteen bytes as one vector of the compiler's generic vector extension:
// SSE2 on x86-64, the processor's own vector unit elsewhere.
using TBytes16 = unsigned char __attribute__((vector_size(16)));
constexpr size_t CLanes = sizeof(TBytes16);

TBytes16 Load16(const char* At)
{
    TBytes16 Bytes;
    std::memcpy(&Bytes, At, CLanes);
    return Bytes;
}

TBytes16 Splat16(unsigned char Byte)
{
    TBytes16 Bytes;
    for (size_t I = 0; I < CLanes; ++I)
        Bytes[I] = Byte;
    return Bytes;
}

// Bit I set where lane I of Mask is all ones.
unsigned MaskBits(TBytes16 Mask)
{
#if defined(__SSE2__)
    return static_cast<unsigned>(_mm_movemask_epi8(reinterpret_cast<__m128i>(Mask)));
#else
    unsigned Bits = 0;
    for (size_t I = 0; I < CLanes; ++I)
        Bits |= (Mask[I] & 1u) << I;
    return Bits;
#endif
}

// The first position I >= From, I + N <= size, where the byte at I is one of
// First and the byte at I + N - 1 one of Last (the (at most two) bytes that
// stand for the needle's first and last byte) and Matches(I) holds; npos
// when there is none. Sixteen candidate positions are tested at once: the
// two bytes together are rare in text, so few reach Matches.
template <class TMatches>
size_t FindCandidate(std::string_view Text, size_t From, size_t N, const TByteFolding::TSources& First,
    const TByteFolding::TSources& Last, const TMatches& Matches)
{
    const char* const Data = Text.data();
    size_t I = From;
    const TBytes16 F1 = Splat16(First.First), F2 = Splat16(First.Second);
    const TBytes16 L1 = Splat16(Last.First), L2 = Splat16(Last.Second);
    for (; I + N - 1 + CLanes <= Text.size(); I += CLanes) {
        const TBytes16 A = Load16(Data + I);
        const TBytes16 B = Load16(Data + I + N - 1);
        unsigned Bits = MaskBits(((A == F1) | (A == F2)) & ((B == L1) | (B == L2)));
        while (Bits != 0) {
            const size_t At = I + static_cast<size_t>(__builtin_ctz(Bits));
            if (Matches(At))
                return At;
            Bits &= Bits - 1;
        }
    }
    for (; I + N <= Text.size(); ++I) {
        const auto A = static_cast<unsigned char>(Data[I]);
        const auto B = static_cast<unsigned char>(Data[I + N - 1]);
        if ((A == First.First || A == First.Second) && (B == Last.First || B == Last.Second) && Matches(I))
            return I;
    }
    return std::string_view::npos;
}

} // namespace

size_t SearchBytes(std::string_view Needle, std::string_view Text, size_t From)
{
    const size_t N = Needle.size();
    if (From > Text.size() || N > Text.size() - From)
        return std::string_view::npos;
    if (N == 0)
        return From;
    if (N == 1) {
        const void* Hit = std::memchr(Text.data() + From, Needle[0], Text.size() - From);
        return Hit ? static_cast<size_t>(static_cast<const char*>(Hit) - Text.data()) : std::string_view::npos;
    }
    const auto F = static_cast<unsigned char>(Needle[0]);
    const auto L = static_cast<unsigned char>(Needle[N - 1]);
    return FindCandidate(Text, From, N, {F, F, 1}, {L, L, 1},
        [&](size_t At) { return std::memcmp(Text.data() + At + 1, Needle.data() + 1, N - 2) == 0; });
}

TByteFolding::TByteFolding(const TTable& Fold) : FFold(Fold)
{
    for (unsigned B = 0; B < 256; ++B) {
        TSources& Sources = FSources[Fold[B]];
        if (Sources.Count == 0)
            Sources.First = Sources.Second = static_cast<unsigned char>(B);
        else if (Sources.Count == 1)
            Sources.Second = static_cast<unsigned char>(B);
        ++Sources.Count;
    }
}

size_t SearchFoldedBytes(std::string_view Needle, std::string_view Text, size_t From, const TByteFolding& Fold)
{
    const size_t N = Needle.size();
    if (From > Text.size() || N > Text.size() - From)
        return std::string_view::npos;
    if (N == 0)
        return From;
    const auto First = static_cast<unsigned char>(Needle[0]);
    const auto Last = static_cast<unsigned char>(Needle[N - 1]);
    // Whether the folded bytes at At equal the needle (its ends included
    // when more than two bytes fold to them).
    const auto Matches = [&](size_t At) {
        for (size_t K = 0; K < N; ++K)
            if (Fold[static_cast<unsigned char>(Text[At + K])] != static_cast<unsigned char>(Needle[K]))
                return false;
        return true;
    };
    const TByteFolding::TSources& F = Fold.SourcesOf(First);
    const TByteFolding::TSources& L = Fold.SourcesOf(Last);
    // A needle byte that no byte folds to is never found.
    if (F.Count == 0 || L.Count == 0)
        return std::string_view::npos;
    if (F.Count <= 2 && L.Count <= 2)
        return FindCandidate(Text, From, N, F, L, Matches);
    for (size_t I = From; I + N <= Text.size(); ++I)
        if (Matches(I))
            return I;
    return std::string_view::npos;
}
