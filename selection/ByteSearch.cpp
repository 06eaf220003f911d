#include "selection/ByteSearch.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#if defined(__x86_64__) || defined(__i386__)
#define LEXTANT_SEARCH_AVX2 1
#include <immintrin.h>

namespace {

// The candidate test of SearchBytes 32 positions at a time, for processors
// that have the wider registers. Returns the first match at or after I, or
// the position from which the caller goes on (fewer than 32 + N - 1 bytes
// left).
__attribute__((target("avx2"))) size_t SearchWide(std::string_view Needle, std::string_view Text, size_t I, bool& Found)
{
    const size_t N = Needle.size();
    const char* const Data = Text.data();
    const __m256i First = _mm256_set1_epi8(Needle[0]);
    const __m256i Last = _mm256_set1_epi8(Needle[N - 1]);
    while (I + N - 1 + 32 <= Text.size()) {
        const __m256i A = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Data + I));
        const __m256i B = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Data + I + N - 1));
        unsigned Mask = static_cast<unsigned>(
            _mm256_movemask_epi8(_mm256_and_si256(_mm256_cmpeq_epi8(A, First), _mm256_cmpeq_epi8(B, Last))));
        while (Mask != 0) {
            const unsigned Bit = static_cast<unsigned>(__builtin_ctz(Mask));
            if (std::memcmp(Data + I + Bit + 1, Needle.data() + 1, N - 2) == 0) {
                Found = true;
                return I + Bit;
            }
            Mask &= Mask - 1;
        }
        I += 32;
    }
    Found = false;
    return I;
}

bool HasWideRegisters()
{
    static const bool Has = __builtin_cpu_supports("avx2");
    return Has;
}

} // namespace
#endif

size_t SearchBytes(std::string_view Needle, std::string_view Text, size_t From)
{
    const size_t N = Needle.size();
    if (From > Text.size() || N > Text.size() - From)
        return std::string_view::npos;
    if (N == 0)
        return From;
    const char* const Data = Text.data();
    if (N == 1) {
        const void* Hit = std::memchr(Data + From, Needle[0], Text.size() - From);
        return Hit ? static_cast<size_t>(static_cast<const char*>(Hit) - Data) : std::string_view::npos;
    }
    size_t I = From;
#if defined(LEXTANT_SEARCH_AVX2)
    if (HasWideRegisters()) {
        bool Found = false;
        I = SearchWide(Needle, Text, I, Found);
        if (Found)
            return I;
    }
#endif
#if defined(__SSE2__)
    // Sixteen candidate positions at a time: a candidate must hold the
    // needle's first byte and, N - 1 bytes later, its last byte. Both bytes
    // together are rare in text, so few candidates reach the full comparison.
    const __m128i First = _mm_set1_epi8(Needle[0]);
    const __m128i Last = _mm_set1_epi8(Needle[N - 1]);
    while (I + N - 1 + 16 <= Text.size()) {
        const __m128i A = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Data + I));
        const __m128i B = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Data + I + N - 1));
        unsigned Mask = static_cast<unsigned>(
            _mm_movemask_epi8(_mm_and_si128(_mm_cmpeq_epi8(A, First), _mm_cmpeq_epi8(B, Last))));
        while (Mask != 0) {
            const unsigned Bit = static_cast<unsigned>(__builtin_ctz(Mask));
            if (std::memcmp(Data + I + Bit + 1, Needle.data() + 1, N - 2) == 0)
                return I + Bit;
            Mask &= Mask - 1;
        }
        I += 16;
    }
#endif
    return Text.find(Needle, I);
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

namespace {

// Whether Needle[1 .. N - 2] equals the folded bytes at Data + 1.
bool FoldedInnerEqual(std::string_view Needle, const char* Data, const TByteFolding& Fold)
{
    for (size_t K = 1; K + 1 < Needle.size(); ++K)
        if (Fold[static_cast<unsigned char>(Data[K])] != static_cast<unsigned char>(Needle[K]))
            return false;
    return true;
}

#if defined(LEXTANT_SEARCH_AVX2)
// The candidate test of SearchFoldedBytes 32 positions at a time: a
// candidate holds one of the (at most two) bytes that fold to the needle's
// first byte and, N - 1 bytes later, one of those of its last byte.
__attribute__((target("avx2"))) size_t SearchFoldedWide(std::string_view Needle, std::string_view Text, size_t I,
    const TByteFolding& Fold, const TByteFolding::TSources& F, const TByteFolding::TSources& L, bool& Found)
{
    const size_t N = Needle.size();
    const char* const Data = Text.data();
    const __m256i F1 = _mm256_set1_epi8(static_cast<char>(F.First)), F2 = _mm256_set1_epi8(static_cast<char>(F.Second));
    const __m256i L1 = _mm256_set1_epi8(static_cast<char>(L.First)), L2 = _mm256_set1_epi8(static_cast<char>(L.Second));
    while (I + N - 1 + 32 <= Text.size()) {
        const __m256i A = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Data + I));
        const __m256i B = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Data + I + N - 1));
        const __m256i InFirst = _mm256_or_si256(_mm256_cmpeq_epi8(A, F1), _mm256_cmpeq_epi8(A, F2));
        const __m256i InLast = _mm256_or_si256(_mm256_cmpeq_epi8(B, L1), _mm256_cmpeq_epi8(B, L2));
        unsigned Mask = static_cast<unsigned>(_mm256_movemask_epi8(_mm256_and_si256(InFirst, InLast)));
        while (Mask != 0) {
            const unsigned Bit = static_cast<unsigned>(__builtin_ctz(Mask));
            if (FoldedInnerEqual(Needle, Data + I + Bit, Fold)) {
                Found = true;
                return I + Bit;
            }
            Mask &= Mask - 1;
        }
        I += 32;
    }
    Found = false;
    return I;
}
#endif

} // namespace

size_t SearchFoldedBytes(std::string_view Needle, std::string_view Text, size_t From, const TByteFolding& Fold)
{
    const size_t N = Needle.size();
    if (From > Text.size() || N > Text.size() - From)
        return std::string_view::npos;
    if (N == 0)
        return From;
    const auto First = static_cast<unsigned char>(Needle[0]);
    const auto Last = static_cast<unsigned char>(Needle[N - 1]);
    const TByteFolding::TSources& F = Fold.SourcesOf(First);
    const TByteFolding::TSources& L = Fold.SourcesOf(Last);
    // A needle byte that no byte folds to is never found.
    if (F.Count == 0 || L.Count == 0)
        return std::string_view::npos;
    const char* const Data = Text.data();
    size_t I = From;
    if (F.Count <= 2 && L.Count <= 2) {
#if defined(LEXTANT_SEARCH_AVX2)
        if (HasWideRegisters()) {
            bool Found = false;
            I = SearchFoldedWide(Needle, Text, I, Fold, F, L, Found);
            if (Found)
                return I;
        }
#endif
#if defined(__SSE2__)
        const __m128i F1 = _mm_set1_epi8(static_cast<char>(F.First)), F2 = _mm_set1_epi8(static_cast<char>(F.Second));
        const __m128i L1 = _mm_set1_epi8(static_cast<char>(L.First)), L2 = _mm_set1_epi8(static_cast<char>(L.Second));
        while (I + N - 1 + 16 <= Text.size()) {
            const __m128i A = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Data + I));
            const __m128i B = _mm_loadu_si128(reinterpret_cast<const __m128i*>(Data + I + N - 1));
            const __m128i InFirst = _mm_or_si128(_mm_cmpeq_epi8(A, F1), _mm_cmpeq_epi8(A, F2));
            const __m128i InLast = _mm_or_si128(_mm_cmpeq_epi8(B, L1), _mm_cmpeq_epi8(B, L2));
            unsigned Mask = static_cast<unsigned>(_mm_movemask_epi8(_mm_and_si128(InFirst, InLast)));
            while (Mask != 0) {
                const unsigned Bit = static_cast<unsigned>(__builtin_ctz(Mask));
                if (FoldedInnerEqual(Needle, Data + I + Bit, Fold))
                    return I + Bit;
                Mask &= Mask - 1;
            }
            I += 16;
        }
#endif
    }
    for (; I + N <= Text.size(); ++I)
        if (Fold[static_cast<unsigned char>(Data[I])] == First && Fold[static_cast<unsigned char>(Data[I + N - 1])] == Last &&
            FoldedInnerEqual(Needle, Data + I, Fold))
            return I;
    return std::string_view::npos;
}
