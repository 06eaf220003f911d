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
// FileName, a write or flush that fails on the disk "Cannot write file
// \"%s\". %s" with FileName and the system's reason (an error Write throws
// for any other cause passes on as it is). Only a regular file
// (or a new name) is replaced: an existing character device such as /dev/null
// is written through, any other target that is no regular file or directory
// (a FIFO, a socket, a block device) gives "Cannot save \"%s\": not a regular
// file" and is left alone. New files that an earlier save of the same target
// left behind when its process was killed are removed first.
// With Links == slRefuse a symbolic link at FileName is not followed: it is
// left alone and the save fails with "not a regular file" (for files in a
// folder that other users may write, where a link may be planted at any time).
enum class TSaveLinks { slFollow, slRefuse };
void SaveFileReplacing(const std::string& FileName, const std::function<void(TStream&)>& Write,
                       TSaveLinks Links = TSaveLinks::slFollow);
