// The text form rfcdump prints for an RFC directory's catalogue.
#pragma once

#include <string>
#include <string_view>

// Builds or reads the catalogue of Directory (writing its title cache when
// there is none) and returns one line per entry, in catalogue order: the
// file name, a TAB and the entry's first head line that FilterText accepts,
// then LF. Entries without such a line are left out; an empty FilterText
// (or one of blanks only) accepts every entry's first head line. Throws the
// catalogue's errors. Unreadable gets the catalogue's report of the files it
// could not read, and on a line of its own the note on a title cache that
// could not be used or written (empty when there is neither).
std::string DumpCatalogue(const std::string& Directory, std::string_view FilterText, std::string& Unreadable);
