// Matching a line of text against the words a user typed: every word must
// occur in the line at the start of a word, ignoring letter case.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

// Position of the first occurrence of Word in Text at or after From that
// begins at a word start (position 0, or after a byte that is not a letter or
// digit of the code page); npos when there is none. Both texts upper-cased.
size_t FindWordStartFrom(std::string_view Word, std::string_view Text, size_t From);

// True when Word occurs in Text at a word start. Both texts upper-cased; an
// empty Text gives false.
bool FindAtWordStart(std::string_view Word, std::string_view Text);

// The filter of the Select RFC dialog: a list of upper-cased words that must
// all be found at word starts of a line.
class TWordsFilter final {
public:
    TWordsFilter() = default;

    // Splits Text into upper-cased words at bytes 0 to 32; does nothing when
    // Text equals the last text given, byte for byte.
    void SetFilterText(std::string_view Text);
    // True when every word occurs at a word start of Line; a filter without
    // words accepts every line, the empty one included.
    bool Accepts(std::string_view Line) const;
    // The same for a line that is already upper-cased.
    bool AcceptsUpper(std::string_view UpperLine) const;

    // The words in the order of the filter text, duplicates kept.
    const std::vector<std::string>& Words() const { return FWords; }
    // The text last given to SetFilterText, as given.
    const std::string& LastText() const { return FLastText; }

private:
    std::vector<std::string> FWords;
    std::string FLastText;
};
