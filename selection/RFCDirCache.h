// The title cache file of an RFC directory: an XML document (written in the
// binary form) with one "file" element per catalogue entry.
#pragma once

#include <string>

#include "platform/Exceptions.h"

class TRFCDirCatalogue;

// A cache file that is an XML document without a document element.
class ERFCDirCacheError : public Exception {
public:
    using Exception::Exception;
};

// Appends the entries stored in the cache file CachePath (opened without
// blocking; a file that is not a regular one is not read) to Catalogue: the
// "file" children of the document element, whatever its name, each giving its
// "name" attribute and its text split into lines at CR LF, LF or CR. Throws
// the XML library's errors (unreadable file, bad document, missing "name"),
// ERFCDirCacheError "Cache file \"%s\" has no document element".
void ReadRFCDirCache(const std::string& CachePath, TRFCDirCatalogue& Catalogue);

// The title cache file of Directory in the directory itself.
std::string FolderRFCDirCachePath(const std::string& Directory);

// The file in the user's cache directory ("$XDG_CACHE_HOME/lextant/", by
// default "~/.cache/lextant/") that holds the title cache of Directory when
// the directory cannot take it. Its name is the directory's absolute path
// with every byte other than a letter, a digit, '.', '_' and '-' written as
// %XX (so two directories never share one), followed by "." and the cache's
// file name; a path too long for one file name keeps its first part readable
// and ends with a hash of the whole path. Empty when Directory does not
// exist or no cache directory is known.
std::string UserRFCDirCachePath(const std::string& Directory);

// True when the directory's own cache place holds a symbolic link: it is
// neither read nor written (a link in a shared folder may lead to another
// user's file).
bool IsRFCDirCacheLink(const std::string& Directory);

// The cache file to read for Directory: of the directory's own (unless it
// is a link) and the user's cache file, the one that is a regular file
// (after following links), the newer one when both are; empty when neither is.
std::string FindRFCDirCacheToRead(const std::string& Directory);

// Writes Catalogue as the title cache of Directory: into the directory, or,
// when that fails in any way (permission, read-only file system, a
// directory standing at the file's place), to UserRFCDirCachePath; straight
// there when UseFolder is false, when the place holds a link, or a file that
// is no cache (an XML document without a document element, never
// replaced). Returns the file written. Throws the
// error of the write into the directory (of the user's file when the
// directory's place was passed over) when neither can be written.
std::string SaveRFCDirCache(const std::string& Directory, const TRFCDirCatalogue& Catalogue, bool UseFolder = true);

// Writes Catalogue to CachePath as binary XML with root "RFCCache", each head
// line followed by CR LF; the old file is replaced only by a complete new one.
// Throws the XML library's error when the file cannot be written.
void WriteRFCDirCache(const std::string& CachePath, const TRFCDirCatalogue& Catalogue);

// The same file saved from a whole document built of Catalogue, the way the
// cache was first written (for tests: WriteRFCDirCache gives the same bytes).
void WriteRFCDirCacheAsDocument(const std::string& CachePath, const TRFCDirCatalogue& Catalogue);
