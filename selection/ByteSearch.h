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
