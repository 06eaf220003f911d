#include "selection/ByteSearch.h"

#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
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
