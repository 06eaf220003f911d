// The scanner of an RFC directory: which of its entries the catalogue
// lists, in which order, and the head lines of one file.
#pragma once

#include <cstddef>
#include <functional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class TRFCDirCatalogue;

// Natural order of file names: runs of digits compare as the numbers they
// spell (so "rfc2.txt" comes before "rfc10.txt"), other bytes as unsigned
// bytes; names equal that way (such as "rfc01" and "rfc1") are ordered by
// their bytes.
bool NaturalNameLess(std::string_view A, std::string_view B);

// The names of Directory's "*.txt" entries that the catalogue reads: regular
// files after following links, and entries whose kind cannot be found out
// (a dangling link, a link loop), which then fail to be read. Directories,
// FIFOs, devices and sockets are left out. In natural order; a directory that
// cannot be listed lists nothing. Reads no file.
std::vector<std::string> ListRFCDirNames(const std::string& Directory);
// The same; OnListed gets the names as they are listed, before they are
// sorted, CListedStep at a time (fewer the last time), each name once (in
// the directory's own order; the names are valid during the call).
inline constexpr size_t CListedStep = 256;
using TListedFunc = std::function<void(std::span<const std::string> Names)>;
std::vector<std::string> ListRFCDirNames(const std::string& Directory, const TListedFunc& OnListed);

// How many bytes of a file the head lines are looked for in: far more than
// the head lines of any RFC take, and a bound on the time a file without
// line feeds costs.
inline constexpr size_t CMaxHeadBytes = size_t(64) << 10;

// Reads the head lines of one file into the last entry of Catalogue: lines end
// at LF (a CR is dropped), byte 26 ends the text, a UTF-8 byte-order mark at
// the start is not text, and no byte after the first CMaxHeadBytes is read
// (a line cut there ends there). The file is opened without blocking and read
// only when it is a regular file: returns 0 when it was read, -1 (nothing
// added) when it is no regular file, else the errno of the failed open or
// read (the lines added so far stay).
int TryReadHeadLines(const std::string& FileName, TRFCDirCatalogue& Catalogue);

// TryReadHeadLines for a file that must be read: throws EFOpenError "Cannot
// open file \"%s\". %s" when it cannot be opened, is no regular file or
// cannot be read.
void ReadHeadLines(const std::string& FileName, TRFCDirCatalogue& Catalogue);
