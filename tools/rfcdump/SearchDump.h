// The rfcdump form that searches the text of every RFC of a directory.
#pragma once

#include <span>
#include <string>

// Runs `--search DIR [--match-case] [--whole-word] [--file-lines] TEXT`
// (Args: what follows --search): prints FILE:LINE:TEXT for each hit line in
// catalogue order (LINE from 1: the line of the text as the viewer shows it,
// or with --file-lines the line of the file itself), then "hits N in M files"; a file that cannot be read is
// one line "rfcdump: ..." on standard error and the search goes on.
// Returns the exit status: 0, or 1 after an unreadable file. Throws an
// Exception with the usage for wrong arguments, and the catalogue's errors.
int RunSearchDump(std::span<const std::string> Args);
