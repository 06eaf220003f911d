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

// Appends the entries stored in the cache file CachePath to Catalogue: the
// "file" children of the document element, whatever its name, each giving its
// "name" attribute and its text split into lines at CR LF, LF or CR. Throws
// the XML library's errors (unreadable file, bad document, missing "name"),
// ERFCDirCacheError "Cache file \"%s\" has no document element".
void ReadRFCDirCache(const std::string& CachePath, TRFCDirCatalogue& Catalogue);

// Writes Catalogue to CachePath as binary XML with root "RFCCache", each head
// line followed by CR LF; the old file is replaced only by a complete new one.
// Throws the XML library's error when the file cannot be written.
void WriteRFCDirCache(const std::string& CachePath, const TRFCDirCatalogue& Catalogue);
