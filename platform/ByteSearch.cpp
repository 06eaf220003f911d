#include "platform/ByteSearch.h"

#include <algorithm>
#include <atomic>
#include <cstdint>
#include <cstring>
#include <vector>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace {

// Sixteen bytes as one vector of the compiler's generic vector extension:
// SSE2 on x86-64, the processor's own vector unit elsewhere.
using TBytes16 = unsigned char __attribute__((vector_size(16)));
constexpr size_t CLanes = sizeof(TBytes16);
// What comparing two such vectors gives: all ones in the lanes that hold.
using TLanes16 = signed char __attribute__((vector_size(16)));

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
unsigned MaskBits(TLanes16 Mask)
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

// The smaller byte of A and B in each lane.
TBytes16 Least16(TBytes16 A, TBytes16 B)
{
#if defined(__SSE2__)
    return reinterpret_cast<TBytes16>(_mm_min_epu8(reinterpret_cast<__m128i>(A), reinterpret_cast<__m128i>(B)));
#else
    return A < B ? A : B;
#endif
}

// How often each byte occurs in RFC text, in parts per million (counted
// over a sample of RFC files of every era, NUL bytes left out). Only the
// order matters: it picks the needle bytes the vector search tests.
constexpr unsigned CByteFrequency[256] = {
    0, 1, 0, 0, 0, 0, 0, 0, 0, 134, 24203, 0, 331, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    235631, 40, 2240, 98, 119, 85, 120, 366, 2000, 2118, 1029, 1586, 6559, 14054, 18493, 1442,
    2871, 4425, 2984, 1895, 2505, 1540, 1501, 1099, 1337, 1151, 1179, 986, 522, 1476, 550, 36,
    100, 4394, 1046, 4062, 2872, 4785, 2508, 806, 1743, 4732, 300, 442, 2388, 2259, 3171, 2672,
    3455, 210, 4395, 6607, 7013, 2464, 647, 718, 361, 526, 50, 885, 378, 885, 30, 2724,
    20, 44724, 7539, 23293, 22531, 84114, 13426, 9895, 23776, 45041, 373, 2876, 21174, 13092, 44483, 41897,
    13248, 1755, 39132, 42214, 59197, 14233, 6097, 5895, 2821, 7432, 582, 178, 2202, 177, 228, 0,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 1,
    0, 0, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 1, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0,
    0, 0, 0, 0, 0, 0, 1, 0, 1, 0, 0, 1, 1, 0, 0, 1,
    0, 0, 0, 3, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    2, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
    0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 0, 0, 0, 0, 1,
    0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0, 0,
};

// How many of a needle's rarest bytes a prepared needle chooses its two
// tested bytes among (every pair of them is weighed).
constexpr size_t CPairCandidates = 16;
// How much more often two bytes side by side, or one byte twice, are taken
// to occur together than their frequencies alone say.
constexpr uint64_t CRelatedPairFactor = 8;

// The lanes of a vector that hold one given byte.
struct TOneByte {
    static constexpr bool CEither = false;
    TByteFolding::TSources Sources;
    TBytes16 Byte;
    explicit TOneByte(const TByteFolding::TSources& S) : Sources(S), Byte(Splat16(S.First)) {}
    TLanes16 operator()(TBytes16 X) const { return X == Byte; }
    bool Passes(unsigned char X) const { return X == Byte[0]; }
};

// The lanes of a vector that hold one of two given bytes.
struct TEitherByte {
    static constexpr bool CEither = true;
    TByteFolding::TSources Sources;
    TBytes16 First;
    TBytes16 Second;
    explicit TEitherByte(const TByteFolding::TSources& S)
        : Sources(S), First(Splat16(S.First)), Second(Splat16(S.Second))
    {
    }
    TLanes16 operator()(TBytes16 X) const { return (X == First) | (X == Second); }
    bool Passes(unsigned char X) const { return X == First[0] || X == Second[0]; }
};

// The smallest byte the vector loops of FindCandidate saw at the first test
// position, and how far those loops went: the candidate positions below End
// were tested by vector, so the bytes from the first test position of From
// to that of End are in Least.
struct TLeastByte {
    TBytes16 Least = Splat16(0xFF);
    size_t End = 0;
};

// Vectors of candidate positions tested in one round of FindCandidate, with
// one branch: the two bytes tested are the needle's rarest, so that branch
// is almost never taken.
constexpr size_t CRoundVectors = 2;
constexpr size_t CRoundBytes = CRoundVectors * CLanes;

#if defined(__x86_64__) && defined(__GNUC__)
#define LEXTANT_WIDE_BYTE_SEARCH 1
#include <immintrin.h>

bool HasWideVectors()
{
    // (Called while the program's objects are made: the processor's
    // features may not be known yet.)
    __builtin_cpu_init();
    return __builtin_cpu_supports("avx2") != 0;
}

// Whether FindCandidate may test 32 positions a vector (AVX2), where the
// processor has it.
std::atomic<bool> GWideSearch{HasWideVectors()};

// The lanes of a 32-byte vector that hold the byte First, or with Either
// also Second.
template <bool Either>
__attribute__((target("avx2"), always_inline)) inline __m256i Passing32(__m256i X, __m256i First, __m256i Second)
{
    if constexpr (Either)
        return _mm256_or_si256(_mm256_cmpeq_epi8(X, First), _mm256_cmpeq_epi8(X, Second));
    else
        return _mm256_cmpeq_epi8(X, First);
}

// The loop of FindCandidate with 32-byte vectors, two a round, from I on
// while a whole round fits: the first position that passes both tests and
// Matches, or npos with I at the first position not tested. With NoteNul
// the smallest byte at the first test position goes into Seen.Least.
template <bool NoteNul, bool Either, class TMatches>
__attribute__((target("avx2"))) size_t FindCandidateWide(const char* Data, size_t Size, size_t& I, size_t N,
    size_t P1, const TByteFolding::TSources& Test1, size_t P2, const TByteFolding::TSources& Test2,
    const TMatches& Matches, TBytes16& Least)
{
    constexpr size_t CWide = 32;
    const __m256i First1 = _mm256_set1_epi8(static_cast<char>(Test1.First));
    const __m256i Second1 = _mm256_set1_epi8(static_cast<char>(Test1.Second));
    const __m256i First2 = _mm256_set1_epi8(static_cast<char>(Test2.First));
    const __m256i Second2 = _mm256_set1_epi8(static_cast<char>(Test2.Second));
    __m256i Low = _mm256_set1_epi8(static_cast<char>(0xFF));
    size_t Found = std::string_view::npos;
    for (; I + N - 1 + 2 * CWide <= Size; I += 2 * CWide) {
        const __m256i A0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Data + I + P1));
        const __m256i A1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Data + I + P1 + CWide));
        const __m256i B0 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Data + I + P2));
        const __m256i B1 = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(Data + I + P2 + CWide));
        if constexpr (NoteNul)
            Low = _mm256_min_epu8(Low, _mm256_min_epu8(A0, A1));
        const __m256i H0 =
            _mm256_and_si256(Passing32<Either>(A0, First1, Second1), Passing32<Either>(B0, First2, Second2));
        const __m256i H1 =
            _mm256_and_si256(Passing32<Either>(A1, First1, Second1), Passing32<Either>(B1, First2, Second2));
        const __m256i Any = _mm256_or_si256(H0, H1);
        if (_mm256_testz_si256(Any, Any))
            continue;
        uint64_t Bits = static_cast<uint32_t>(_mm256_movemask_epi8(H0)) |
                        static_cast<uint64_t>(static_cast<uint32_t>(_mm256_movemask_epi8(H1))) << CWide;
        while (Bits != 0) {
            const size_t At = I + static_cast<size_t>(__builtin_ctzll(Bits));
            if (Matches(At)) {
                Found = At;
                break;
            }
            Bits &= Bits - 1;
        }
        if (Found != std::string_view::npos)
            break;
    }
    if constexpr (NoteNul) {
        const __m128i Halves = _mm_min_epu8(_mm256_castsi256_si128(Low), _mm256_extracti128_si256(Low, 1));
        TBytes16 Bytes;
        std::memcpy(&Bytes, &Halves, sizeof Bytes);
        Least = Least16(Least, Bytes);
    }
    return Found;
}
#endif

// The first position I >= From, I + N <= size, whose byte at I + P1 passes
// Test1, whose byte at I + P2 passes Test2 (the tests of the needle's bytes
// there) and for which Matches(I) holds; npos when there is none. Sixteen
// candidate positions are tested by each vector, CRoundVectors of them in a
// round, so few positions reach Matches. With NoteNul the smallest byte at
// the first test position is kept in Seen.
template <bool NoteNul, class TTest, class TMatches>
size_t FindCandidate(std::string_view Text, size_t From, size_t N, size_t P1, const TTest& Test1, size_t P2,
    const TTest& Test2, const TMatches& Matches, TLeastByte& Seen)
{
    const char* const Data = Text.data();
    const size_t Size = Text.size();
    size_t I = From;
#if defined(LEXTANT_WIDE_BYTE_SEARCH)
    // Where the processor has 32-byte vectors, they test the positions a
    // round of them can; the 16-byte loops below take the rest.
    if (I + N - 1 + 64 <= Size && GWideSearch.load(std::memory_order_relaxed)) {
        const size_t Found = FindCandidateWide<NoteNul, TTest::CEither>(Data, Size, I, N, P1, Test1.Sources, P2,
                                                                         Test2.Sources, Matches, Seen.Least);
        if (Found != std::string_view::npos)
            return Found;
    }
#endif
    for (; I + N - 1 + CRoundBytes <= Size; I += CRoundBytes) {
        TLanes16 Hits[CRoundVectors];
        TLanes16 Any{};
#pragma GCC unroll 2
        for (size_t K = 0; K < CRoundVectors; ++K) {
            const TBytes16 A = Load16(Data + I + P1 + K * CLanes);
            Hits[K] = Test1(A) & Test2(Load16(Data + I + P2 + K * CLanes));
            Any |= Hits[K];
            if constexpr (NoteNul)
                Seen.Least = Least16(Seen.Least, A);
        }
        if (MaskBits(Any) == 0)
            continue;
        uint64_t Bits = 0;
#pragma GCC unroll 2
        for (size_t K = 0; K < CRoundVectors; ++K)
            Bits |= static_cast<uint64_t>(MaskBits(Hits[K])) << (K * CLanes);
        while (Bits != 0) {
            const size_t At = I + static_cast<size_t>(__builtin_ctzll(Bits));
            if (Matches(At))
                return At;
            Bits &= Bits - 1;
        }
    }
    for (; I + N - 1 + CLanes <= Size; I += CLanes) {
        const TBytes16 A = Load16(Data + I + P1);
        if constexpr (NoteNul)
            Seen.Least = Least16(Seen.Least, A);
        unsigned Bits = MaskBits(Test1(A) & Test2(Load16(Data + I + P2)));
        while (Bits != 0) {
            const size_t At = I + static_cast<size_t>(__builtin_ctz(Bits));
            if (Matches(At))
                return At;
            Bits &= Bits - 1;
        }
    }
    Seen.End = I;
    for (; I + N <= Size; ++I)
        if (Test1.Passes(static_cast<unsigned char>(Data[I + P1])) &&
            Test2.Passes(static_cast<unsigned char>(Data[I + P2])) && Matches(I))
            return I;
    return std::string_view::npos;
}

bool HasNulByte(std::string_view Text, size_t From, size_t To)
{
    To = std::min(To, Text.size());
    return From < To && std::memchr(Text.data() + From, 0, To - From) != nullptr;
}

} // namespace

size_t SearchBytes(std::string_view Needle, std::string_view Text, size_t From)
{
    return TByteNeedle(Needle, nullptr, TByteNeedle::TTested::tdEnds).Find(Text, From);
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
    return TByteNeedle(Needle, &Fold, TByteNeedle::TTested::tdEnds).Find(Text, From);
}

TByteNeedle::TByteNeedle(std::string_view Needle, const TByteFolding* Fold, TTested Tested)
    : FNeedle(Needle), FFold(Fold)
{
    if (Needle.empty())
        return;
    // How often the bytes that stand for the needle byte at K occur in text,
    // or CUntestable when the vector search cannot test it (more than two
    // bytes stand for it).
    constexpr unsigned CUntestable = ~0u;
    auto WeightAt = [&](size_t K, TByteFolding::TSources& Sources) {
        const auto Byte = static_cast<unsigned char>(Needle[K]);
        Sources = Fold ? Fold->SourcesOf(Byte) : TByteFolding::TSources{Byte, Byte, 1};
        if (Sources.Count == 1)
            return CByteFrequency[Sources.First];
        return Sources.Count == 2 ? CByteFrequency[Sources.First] + CByteFrequency[Sources.Second] : CUntestable;
    };
    if (Tested == TTested::tdEnds) {
        // A needle byte no byte stands for elsewhere fails the full comparison.
        const bool First = WeightAt(0, FTest1) != CUntestable;
        const bool Last = WeightAt(Needle.size() - 1, FTest2) != CUntestable;
        FNever = FTest1.Count == 0 || FTest2.Count == 0;
        if (First && Last && !FNever) {
            FRare1 = 0;
            FRare2 = Needle.size() - 1;
            FExact = FTest1.Count == 1 && FTest2.Count == 1;
        }
        return;
    }
    // The testable positions, the rarest first; the pair is chosen among the
    // rarest few of them.
    struct TPlace {
        unsigned Weight;
        size_t At;
        TByteFolding::TSources Sources;
    };
    std::vector<TPlace> Places;
    for (size_t K = 0; K < Needle.size(); ++K) {
        TPlace Place{0, K, {}};
        Place.Weight = WeightAt(K, Place.Sources);
        if (Place.Sources.Count == 0) {
            FNever = true;
            return;
        }
        if (Place.Weight != CUntestable)
            Places.push_back(Place);
    }
    if (Places.empty())
        return;
    std::stable_sort(Places.begin(), Places.end(),
                     [](const TPlace& A, const TPlace& B) { return A.Weight < B.Weight; });
    Places.resize(std::min(Places.size(), CPairCandidates));
    // Two bytes side by side in text, or twice the same byte, occur together
    // far more often than their frequencies alone say ("th" in "the"): such
    // a pair counts as that much more frequent.
    const auto Score = [&](const TPlace& A, const TPlace& B) {
        const bool Related = A.At + 1 == B.At || B.At + 1 == A.At || Needle[A.At] == Needle[B.At];
        return (uint64_t(A.Weight) + 1) * (uint64_t(B.Weight) + 1) * (Related ? CRelatedPairFactor : 1);
    };
    size_t First = 0;
    size_t Second = 0;
    for (size_t I = 0; I < Places.size(); ++I)
        for (size_t J = I + 1; J < Places.size(); ++J)
            if (First == Second || Score(Places[I], Places[J]) < Score(Places[First], Places[Second])) {
                First = I;
                Second = J;
            }
    FRare1 = Places[First].At;
    FTest1 = Places[First].Sources;
    FRare2 = Places[Second].At;
    FTest2 = Places[Second].Sources;
    FExact = FTest1.Count == 1 && FTest2.Count == 1;
}

bool TByteNeedle::Matches(std::string_view Text, size_t At) const
{
    if (!FFold)
        return std::memcmp(Text.data() + At, FNeedle.data(), FNeedle.size()) == 0;
    for (size_t K = 0; K < FNeedle.size(); ++K)
        if ((*FFold)[static_cast<unsigned char>(Text[At + K])] != static_cast<unsigned char>(FNeedle[K]))
            return false;
    return true;
}

template <bool NoteNul>
size_t TByteNeedle::Search(std::string_view Text, size_t From, bool& HasNul) const
{
    HasNul = false;
    const size_t N = FNeedle.size();
    if (From > Text.size())
        return std::string_view::npos;
    const bool Fits = N <= Text.size() - From;
    if (Fits && N == 0)
        return From;
    size_t Found = std::string_view::npos;
    TLeastByte Seen;
    Seen.End = From;
    if (!Fits || FNever) {
        // Nothing to find; only the NUL test is made.
    } else if (FRare1 == std::string_view::npos) {
        for (size_t I = From; I + N <= Text.size() && Found == std::string_view::npos; ++I)
            if (Matches(Text, I))
                Found = I;
    } else if (!NoteNul && N == 1 && FExact) {
        const void* Hit = std::memchr(Text.data() + From, FNeedle[0], Text.size() - From);
        Found = Hit ? static_cast<size_t>(static_cast<const char*>(Hit) - Text.data()) : std::string_view::npos;
    } else {
        const auto Match = [&](size_t At) { return Matches(Text, At); };
        Found = FExact ? FindCandidate<NoteNul>(Text, From, N, FRare1, TOneByte(FTest1), FRare2, TOneByte(FTest2),
                                                Match, Seen)
                       : FindCandidate<NoteNul>(Text, From, N, FRare1, TEitherByte(FTest1), FRare2,
                                                TEitherByte(FTest2), Match, Seen);
    }
    if constexpr (NoteNul) {
        if (Found == std::string_view::npos) {
            // The vector loops saw the bytes at the first test position of
            // each candidate they tested; the bytes before and after those are
            // looked at here.
            const size_t Offset = FRare1 == std::string_view::npos ? 0 : FRare1;
            const size_t SeenFrom = From + Offset;
            const size_t SeenTo = Seen.End > From ? Seen.End + Offset : SeenFrom;
            HasNul = MaskBits(Seen.Least == Splat16(0)) != 0 || HasNulByte(Text, From, SeenFrom) ||
                     HasNulByte(Text, SeenTo, Text.size());
        }
    }
    return Found;
}

size_t TByteNeedle::Find(std::string_view Text, size_t From) const
{
    bool HasNul = false;
    return Search<false>(Text, From, HasNul);
}

size_t TByteNeedle::FindNotingNul(std::string_view Text, size_t From, bool& HasNul) const
{
    return Search<true>(Text, From, HasNul);
}

void AllowWideByteSearch(bool Allowed)
{
#if defined(LEXTANT_WIDE_BYTE_SEARCH)
    GWideSearch = Allowed && HasWideVectors();
#else
    (void)Allowed;
#endif
}
