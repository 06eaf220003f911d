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
