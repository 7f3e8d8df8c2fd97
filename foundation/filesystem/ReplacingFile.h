#pragma once

#include <string>
#include <string_view>

namespace filesystem {

// Writes a file so that it is replaced whole or not at all: the bytes go to
// a hidden temporary file in the target's folder, which is flushed to disk
// and then renamed over the target. A crash, a full disk or a failed write
// leaves the old file as it was. Nothing committed is thrown away on
// destruction. A commit also removes the temporaries of the same target
// that processes no longer running left behind.
class CReplacingFile {
public:
    CReplacingFile() = default;
    ~CReplacingFile();
    CReplacingFile(const CReplacingFile&) = delete;
    CReplacingFile& operator=(const CReplacingFile&) = delete;

    // Starts replacing the file of an engine path (created when missing).
    bool Open(std::string_view name);
    bool Write(const void* buffer, std::size_t n);
    // Flushes, closes and renames over the target; false (target untouched)
    // when any step fails.
    bool Commit();
    // Drops the temporary file.
    void Discard();

private:
    int m_handle = -1;
    std::string m_target;
    std::string m_temporary;
};

// Removes, in the folder (an engine path) and its sub-folders, the
// temporaries of any file whose writers no longer run, as a save of that
// file would: a file that is never saved again would keep them for ever.
// Symbolic links are not followed.
void RemoveDeadTemporariesBelow(std::string_view folder);

} // namespace filesystem
