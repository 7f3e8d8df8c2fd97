#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace filesystem {

// What an engine path names; links are followed.
enum class EEntryKind {
    Missing,
    File, // anything that is not a folder
    Folder,
};
EEntryKind GetEntryKind(std::string_view name);

} // namespace filesystem

// Folders. Names are engine paths, compared and sorted as plain byte
// strings; a path inside a folder is the folder, one '\' (unless it already
// ends in one) and the name. A folder that cannot be listed lists as empty.

// Names of the regular files in the folder, hidden ones (a leading '.')
// left out, sorted by bytes.
std::vector<std::string> ListFiles(std::string_view folder);

// Names of the folders in the folder, hidden ones included, sorted by bytes.
// Links to folders are not followed: a walk through them could loop or
// reach far outside the tree.
std::vector<std::string> ListFolders(std::string_view folder);

// Paths of every folder below the folder, each followed at once by those
// below it, in ListFolders order.
std::vector<std::string> ListFoldersRecursive(std::string_view folder);

// Paths of the files of every folder of ListFoldersRecursive in that order,
// then those of the folder itself, each folder's in ListFiles order.
std::vector<std::string> ListFilesRecursive(std::string_view folder);

// Creates the folder and every missing parent; true when it exists at the
// end.
bool CreateDirectoryTree(std::string_view path);

// Deletes the folder's files and folders and then the folder itself; true
// at once when it is not a folder. Stops with false at the first failure;
// hidden files are not deleted, so a folder holding one stays. A link to
// a folder is refused rather than emptied; links inside the tree are
// removed themselves, never followed.
bool DeleteDirectoryTree(std::string_view path);

// Copies the source folder's tree into the destination (created when
// missing), replacing files of the same names; false at the first failure,
// when the source is not a folder, or when the destination is the source or
// lies inside it (the copy would never end).
bool CopyDirectoryTree(std::string_view destination, std::string_view source);
