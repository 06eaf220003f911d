// Finding a document's file in the folders where the reader keeps RFCs.
#pragma once

#include <string>
#include <vector>

// The path of the file named Name in Folder: the exact name, or else the
// first entry (in directory order) whose name differs from it only in the
// case of ASCII letters; empty when there is none, when Folder is empty or
// cannot be read. Only regular files (or links to them) count.
std::string FindFileInFolder(const std::string& Folder, const std::string& Name);

// The first of Folders (empty ones skipped) holding a file Name, by
// FindFileInFolder; empty when none does.
std::string FindFileInFolders(const std::vector<std::string>& Folders, const std::string& Name);

// The folder part of Path ("." for a bare name).
std::string FolderOf(const std::string& Path);
