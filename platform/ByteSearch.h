// Fast search for a short byte string in a long text.
#pragma once

#include <array>
#include <cstddef>
#include <string_view>

// Position of the first occurrence of Needle in Text at or after From; npos
// when there is none. An empty Needle is found at From when From <= size.
size_t SearchBytes(std::string_view Needle, std::string_view Text, size_t From);

// A mapping of every byte to another, such as upper-casing, with the bytes
// that map to each byte.
class TByteFolding {
public:
    using TTable = std::array<unsigned char, 256>;
    explicit TByteFolding(const TTable& Fold);

    unsigned char operator[](unsigned char Byte) const { return FFold[Byte]; }

    // The bytes that map to Target: none, one (First == Second), two, or
    // more (Many; First and Second are then two of them).
    struct TSources {
        unsigned char First = 0;
        unsigned char Second = 0;
        int Count = 0;
    };
    const TSources& SourcesOf(unsigned char Target) const { return FSources[Target]; }

private:
    TTable FFold;
    std::array<TSources, 256> FSources;
};

// Position of the first occurrence of Needle at or after From in Text read
// through Fold (every byte of Text replaced by its folded byte); npos when
// there is none. Needle is given in the folded form. An empty Needle is
// found at From when From <= size.
size_t SearchFoldedBytes(std::string_view Needle, std::string_view Text, size_t From, const TByteFolding& Fold);

// A needle prepared for searches. The vector search tests each position of
// the text by two needle bytes first, so that few positions reach the full
// comparison: for a needle made once for many texts the pair rarest in RFC
// text (by a table of byte frequencies; two bytes side by side, as "th", or
// one byte twice, are taken to come together more often than that says),
// for a single search its first and last (nothing to choose). The needle's bytes and Fold must
// outlive the object.
class TByteNeedle final {
public:
    // Which two needle bytes the vector search tests.
    enum class TTested { tdRarest, tdEnds };

    // Needle as found by SearchBytes, or with Fold as by SearchFoldedBytes
    // (Needle given in the folded form).
    explicit TByteNeedle(std::string_view Needle, const TByteFolding* Fold = nullptr,
                         TTested Tested = TTested::tdRarest);

    // As SearchBytes / SearchFoldedBytes with this needle.
    size_t Find(std::string_view Text, size_t From) const;
    // Find that also tells, when it finds nothing, whether Text holds a NUL
    // byte at or after From (HasNul false after a hit). The test of NUL
    // bytes rides on the search's own pass over the text.
    size_t FindNotingNul(std::string_view Text, size_t From, bool& HasNul) const;

private:
    template <bool NoteNul>
    size_t Search(std::string_view Text, size_t From, bool& HasNul) const;
    bool Matches(std::string_view Text, size_t At) const;

    std::string_view FNeedle;
    const TByteFolding* FFold;
    // The positions in the needle of the two bytes the vector search tests
    // (the same one for a needle of one byte); npos when no vector search
    // is made (an empty needle, or one a folding maps too many bytes to).
    size_t FRare1 = std::string_view::npos;
    size_t FRare2 = std::string_view::npos;
    // The bytes that stand for the needle's bytes at FRare1 and FRare2
    // (twice the same byte where only one does), and whether one byte
    // stands for each of them.
    TByteFolding::TSources FTest1;
    TByteFolding::TSources FTest2;
    bool FExact = true;
    // Some needle byte is one no byte folds to: nothing is ever found.
    bool FNever = false;
};

// The vector search tests 32 positions at a time where the processor can
// (AVX2 on x86-64), else 16; false keeps it to 16 (both find the same: the
// tests compare them), true allows 32 again.
void AllowWideByteSearch(bool Allowed);
