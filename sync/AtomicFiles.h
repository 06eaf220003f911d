// Replacing a file of the collection's folder in one step: the new bytes go
// into a temporary file beside it, and only a whole, flushed file is renamed
// over the old one.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// Writes Bytes to a hidden temporary file in Folder, flushes it to the disk
// and renames it to FileName there, replacing what was; with ModifiedTime
// (seconds since 1970) the file gets that modification time. On any failure
// the temporary file goes, the old file is untouched, and ESyncError says why
// (a full disk, a read-only folder, no permission).
void ReplaceFileAtomically(const std::string& Folder, std::string_view FileName, std::string_view Bytes,
                           std::optional<int64_t> ModifiedTime = std::nullopt);

// The modification time of Path in seconds since 1970; none when there is no such file.
std::optional<int64_t> FileModifiedTime(const std::string& Path);
