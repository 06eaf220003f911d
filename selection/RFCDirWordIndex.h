// An index of the words that begin in a catalogue's head lines, so that a
// filter's words are looked up instead of searched for through every entry's
// text. A word here is a run of the code page's letters and digits (after
// upper-casing) at a word start; its key is its first four bytes upper-cased,
// a shorter word's bytes followed by zero bytes. Keys compare as the texts
// they stand for, so the keys of every word that begins with a given text of
// up to four bytes lie in one range.
#pragma once

#include <atomic>
#include <cstddef>
#include <cstdint>
#include <string_view>
#include <thread>
#include <vector>

#include "selection/RFCDirCatalogue.h"

class TRFCDirWordIndex final {
public:
    // An entry and the first of its head lines (counted within the entry)
    // that holds a word of the keys asked for.
    struct TEntryLine {
        uint32_t Entry;
        uint32_t Line;
    };

    // Builds the index of a catalogue's text: Text holds every head line
    // followed by LF, line L spans LineStarts[L] to LineStarts[L + 1] - 1, and
    // entry E has lines EntryFirstLine[E] to EntryFirstLine[E + 1] - 1.
    // Runs in Parts parts at the same time (own threads besides the calling
    // one). Returns false, leaving the index empty, when Cancel was set on
    // the way.
    bool Build(std::string_view Text, const size_t* LineStarts, const size_t* EntryFirstLine, size_t Entries,
               size_t Parts, const std::atomic<bool>& Cancel);

    // Every entry with a word whose key lies in Low to High, by ascending
    // entry, each with its first line holding one; appended to Found.
    void FindKeys(uint32_t Low, uint32_t High, std::vector<TEntryLine>& Found) const;
    // The bytes of postings for keys Low to High: how much work FindKeys
    // of them is.
    size_t PostingBytes(uint32_t Low, uint32_t High) const;

    // The memory the index holds.
    size_t MemoryBytes() const;
    size_t KeyCount() const { return FKeys.size(); }

    // The key of the word that begins at Text[0] (a letter or digit), whose
    // end is the first byte that is no letter or digit.
    static uint32_t KeyAt(const char* Text);
    // Whether Byte, upper-cased, is a letter or digit of the code page.
    static bool IsWordByte(unsigned char Byte);

private:
    size_t FEntries = 0;
    unsigned FLineBits = 1;
    std::vector<uint32_t> FKeys;
    // Per key the start of its postings in FPostings; one more at the end.
    std::vector<size_t> FStarts;
    // Per key its entries by ascending number, each as one number in 7-bit
    // groups (low groups first, the high bit of a byte marks one more):
    // (entry - previous entry - 1) << FLineBits | first line.
    std::vector<uint8_t, TCatalogueAllocator<uint8_t>> FPostings;
};

// A catalogue's word index and the thread that builds it.
struct TRFCDirCatalogue::TWordIndexWork {
    std::thread Thread;
    std::atomic<bool> Cancel{false};
    // Set once Index is complete.
    std::atomic<bool> Ready{false};
    // Set when the thread has ended its work, with or without the index.
    std::atomic<bool> Finished{false};
    TRFCDirWordIndex Index;

    TWordIndexWork() = default;
    TWordIndexWork(const TWordIndexWork&) = delete;
    TWordIndexWork& operator=(const TWordIndexWork&) = delete;
    ~TWordIndexWork()
    {
        Cancel.store(true, std::memory_order_relaxed);
        if (Thread.joinable())
            Thread.join();
    }
};
