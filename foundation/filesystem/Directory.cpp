/*
 * Lists, creates, deletes and copies folder trees given as engine paths, turning them into host
 * paths for the system calls. One directory scan, told by a mode which kind of entry to keep,
 * feeds the listings, and the recursive walks, the copy and the delete are built on those. The
 * tree operations stop at the first failure and undo nothing, so a false result can leave a tree
 * partly made, copied or deleted.
 */
#include "foundation/filesystem/Directory.h"

#include "foundation/common/PathString.h"
#include "foundation/filesystem/WholeFile.h"
#include "platform/HostPath.h"
#include "platform/TextCodec.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstdlib>
#include <memory>

namespace {

enum class EListing { Files, Folders, Links };

std::vector<std::string> List(std::string_view folder, EListing what)
{
    std::vector<std::string> names;
    const std::string host = platform::ToHostPath(folder);
    if (host.empty())
        return names;
    // The handle closes itself on return, also when a conversion or push_back throws.
    std::unique_ptr<DIR, int (*)(DIR*)> dir(::opendir(host.c_str()), ::closedir);
    if (!dir)
        return names;
    const int fd = ::dirfd(dir.get());
    while (const dirent* entry = ::readdir(dir.get())) {
        const std::string_view name(entry->d_name);
        if (name == "." || name == "..")
            continue;
        struct stat st;
        // Flag 0 follows links, so a link to a regular file is listed as a file, while a dangling
        // link fails the call and is left out.
        if (what == EListing::Files) {
            if (name.front() == '.' || ::fstatat(fd, entry->d_name, &st, 0) != 0 || !S_ISREG(st.st_mode))
                continue;
        } else if (what == EListing::Links) {
            if (name.front() == '.' || ::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISLNK(st.st_mode))
                continue;
        } else if (::fstatat(fd, entry->d_name, &st, AT_SYMLINK_NOFOLLOW) != 0 || !S_ISDIR(st.st_mode)) {
            continue;
        }
        // Converted before sorting, so the order is that of the engine's bytes, not of the host's
        // UTF-8 names.
        names.push_back(platform::Utf8ToCp932(name));
    }
    // std::string compares as unsigned bytes, a prefix first.
    std::sort(names.begin(), names.end());
    return names;
}

std::string Join(std::string_view folder, std::string_view name)
{
    std::string path = AddBackslash(folder);
    path += name;
    return path;
}

void CollectFolders(std::string_view folder, std::vector<std::string>& out)
{
    for (const std::string& name : ListFolders(folder)) {
        out.push_back(Join(folder, name));
        // Recurses on a copy: the calls below push into the same vector, and a reallocation would
        // leave a view of out.back() dangling.
        CollectFolders(std::string(out.back()), out);
    }
}

void AppendFiles(std::string_view folder, std::vector<std::string>& out)
{
    for (const std::string& name : ListFiles(folder))
        out.push_back(Join(folder, name));
}

// Copies what the listings show, so hidden files and links to folders are left behind.
bool CopyTree(std::string_view destination, std::string_view source)
{
    if (!CreateDirectoryTree(destination))
        return false;
    for (const std::string& name : ListFolders(source))
        if (!CopyTree(Join(destination, name), Join(source, name)))
            return false;
    for (const std::string& name : ListFiles(source))
        if (!CopyFileReplacing(Join(destination, name), Join(source, name)))
            return false;
    return true;
}

std::string RealPath(std::string_view path)
{
    // Given a null buffer, realpath allocates the result, which must go back through free. The
    // path must exist; "" stands for failure.
    char* real = ::realpath(platform::ToHostPath(path).c_str(), nullptr);
    if (!real)
        return {};
    std::string result(real);
    std::free(real);
    return result;
}

} // namespace

namespace filesystem {

EEntryKind GetEntryKind(std::string_view name)
{
    const std::string host = platform::ToHostPath(name);
    struct stat st;
    // A stat that fails for another reason, such as a folder that may not be searched, also counts
    // as Missing.
    if (host.empty() || ::stat(host.c_str(), &st) != 0)
        return EEntryKind::Missing;
    return S_ISDIR(st.st_mode) ? EEntryKind::Folder : EEntryKind::File;
}

} // namespace filesystem

std::vector<std::string> ListFiles(std::string_view folder)
{
    return List(folder, EListing::Files);
}

std::vector<std::string> ListFolders(std::string_view folder)
{
    return List(folder, EListing::Folders);
}

std::vector<std::string> ListFoldersRecursive(std::string_view folder)
{
    std::vector<std::string> folders;
    CollectFolders(folder, folders);
    return folders;
}

std::vector<std::string> ListFilesRecursive(std::string_view folder)
{
    std::vector<std::string> files;
    for (const std::string& below : ListFoldersRecursive(folder))
        AppendFiles(below, files);
    AppendFiles(folder, files);
    return files;
}

bool CreateDirectoryTree(std::string_view path)
{
    // Host paths are never shorter than engine paths; a longer one cannot
    // be made, and walking it would cost for nothing.
    if (path.size() >= PATH_MAX)
        return false;
    // Up to the first folder that exists, then down again making each.
    std::vector<std::string> missing;
    // For x\y\z where only x exists, this gathers x\y\z and then x\y; the reverse loop below makes
    // x\y first, since mkdir makes one level at a time.
    for (std::string folder(path); !folder.empty() && filesystem::GetEntryKind(folder) != filesystem::EEntryKind::Folder;
         folder = GetDirectoryName(folder))
        missing.push_back(folder);
    for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
        const std::string host = platform::ToHostPath(*it);
        // A path with a trailing '\' names its parent, which exists by now.
        if (host.empty() || (::mkdir(host.c_str(), 0777) != 0 &&
                             !(errno == EEXIST && filesystem::GetEntryKind(*it) == filesystem::EEntryKind::Folder)))
            return false;
    }
    // An empty path skips both loops and would otherwise pass as created.
    return !path.empty();
}

bool DeleteDirectoryTree(std::string_view path)
{
    if (filesystem::GetEntryKind(path) != filesystem::EEntryKind::Folder)
        return true;
    // Through a link the walk would empty a folder outside the tree.
    struct stat st;
    // The check above followed links and so takes a link to a folder for a folder; lstat looks at
    // the entry itself.
    if (::lstat(platform::ToHostPath(path).c_str(), &st) != 0 || S_ISLNK(st.st_mode))
        return false;
    // Links inside go as links, whatever they point at; the files listed
    // include those to files.
    for (const std::string& name : List(path, EListing::Links))
        if (::unlink(platform::ToHostPath(Join(path, name)).c_str()) != 0)
            return false;
    for (const std::string& name : ListFiles(path))
        if (::unlink(platform::ToHostPath(Join(path, name)).c_str()) != 0)
            return false;
    for (const std::string& name : ListFolders(path))
        if (!DeleteDirectoryTree(Join(path, name)))
            return false;
    // rmdir takes only an empty folder, so an entry the listings left out makes this false after
    // the visible ones are already gone.
    return ::rmdir(platform::ToHostPath(path).c_str()) == 0;
}

bool CopyDirectoryTree(std::string_view destination, std::string_view source)
{
    // The source is checked first, so a wrong source does not leave a new destination folder
    // behind.
    if (filesystem::GetEntryKind(source) != filesystem::EEntryKind::Folder || !CreateDirectoryTree(destination))
        return false;
    // Resolved only now because realpath needs the destination to exist. Comparing real paths also
    // catches a destination that reaches into the source through a link or another spelling.
    const std::string from = RealPath(source);
    const std::string to = RealPath(destination);
    // The character after the common prefix must be a separator: from /a/b, a copy to /a/b/c is
    // refused but one to /a/bc goes ahead. The root already ends in its separator, so the rest of
    // the path cannot be tested that way.
    if (from.empty() || to.empty() || to == from ||
        (to.size() > from.size() && to.compare(0, from.size(), from) == 0 && (from == "/" || to[from.size()] == '/')))
        return false;
    return CopyTree(destination, source);
}
