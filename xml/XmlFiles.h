// Saving a file so that a failure never damages the file that was there.
#pragma once

#include <functional>
#include <string>

class TStream;

// Runs Write on a new file created beside FileName, pushes it to the disk and
// renames it over FileName (a symbolic link is followed to the file it names,
// and an existing file's permissions are kept). On any failure the new file is
// removed, FileName is left as it was and the error passes on: a file that
// cannot be created or put in place gives "Cannot create file \"%s\". %s" with
// FileName, a failed write or flush "Stream write error".
void SaveFileReplacing(const std::string& FileName, const std::function<void(TStream&)>& Write);
