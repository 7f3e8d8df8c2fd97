/*
 * Gives scripts file and folder operations by number: existence tests, deleting, copying, times,
 * sizes, folder creation and listings. FileOperationDispatch answers the three listings itself
 * with string lists and sends numbers 0 to 10 to CallBool, whose answer becomes the script's bool.
 * Times and sizes go out through int references among the arguments. No state is kept between
 * calls.
 */
#include "host/platformlibs/PlatformLibraries.h"

#include "foundation/common/PathString.h"
#include "foundation/filesystem/Directory.h"
#include "foundation/filesystem/FileTime.h"
#include "foundation/filesystem/WholeFile.h"
#include "platform/DesktopOpen.h"
#include "platform/HostPath.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

#include <sys/stat.h>

#include <climits>
#include <cstdlib>
#include <iterator>

namespace fileoperation {

namespace {

using filesystem::EEntryKind;
using filesystem::GetEntryKind;

// A null target is skipped, so callers can hand over GetRefInt's result untested.
void Store(std::int32_t* target, std::int32_t value)
{
    if (target)
        *target = value;
}

// Functions 3 to 5: the seven references get the time's fields, all 0 when
// it cannot be read. A reference that names no int is left alone.
bool ReadTime(bool (*read)(std::string_view, SFileTime&), const tarnvm::CHLLArgs& a)
{
    SFileTime time;
    const bool found = read(a[0].GetString(), time);
    // Must stay in the order of the script's references: argument 0 is the path, so the year goes
    // to argument 1 and the second to argument 7.
    const int fields[] = {time.year, time.month, time.day, time.dayOfWeek, time.hour, time.minute, time.second};
    for (std::size_t i = 0; i < std::size(fields); ++i)
        Store(a[i + 1].GetRefInt(), fields[i]);
    return found;
}

// A file's size; a size beyond what the script's int holds reads as the
// largest it does.
bool GetSize(const std::string& path, std::int32_t* size)
{
    // Cleared first, so that a failing return below leaves 0 in the script's variable.
    Store(size, 0);
    struct stat st;
    if (::stat(platform::ToHostPath(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return false;
    // A file of 3000000000 bytes stores 2147483647 and still answers true.
    Store(size, st.st_size > INT_MAX ? INT_MAX : static_cast<std::int32_t>(st.st_size));
    return true;
}

bool DeleteFile(const std::string& path)
{
    // The kind is tested first, so a folder or a missing path gives false without a delete being
    // tried.
    return GetEntryKind(path) == EEntryKind::File && DeleteFileByName(path);
}

// The desktop's file manager on the folder, given as an absolute path.
bool OpenFolder(const std::string& path)
{
    if (GetEntryKind(path) != EEntryKind::Folder)
        return false;
    // Given a null buffer, realpath allocates the result itself, hence the free once the desktop
    // call has returned.
    char* absolute = ::realpath(platform::ToHostPath(path).c_str(), nullptr);
    if (!absolute)
        return false;
    const bool opened = platform::OpenWithDesktop(absolute);
    std::free(absolute);
    return opened;
}

bool CallBool(unsigned function, const tarnvm::CHLLArgs& a)
{
    const std::string path = a[0].GetString();
    switch (function) {
    case 0: return GetEntryKind(path) == EEntryKind::File;
    case 1: return DeleteFile(path);
    case 2: return CopyFileReplacing(path, a[1].GetString());
    case 3: return ReadTime(GetFileCreationTime, a);
    case 4: return ReadTime(GetFileLastAccessTime, a);
    case 5: return ReadTime(GetFileLastWriteTime, a);
    case 6: return GetSize(path, a[1].GetRefInt());
    case 7: return GetEntryKind(path) == EEntryKind::Folder;
    case 8: return CreateDirectoryTree(RemoveBackslash(path));
    case 9: return DeleteDirectoryTree(path);
    // Number 10, as the dispatch lets nothing higher through.
    default: return OpenFolder(path);
    }
}

} // namespace

tarnvm::CHLLValue* FileOperationDispatch(tarnvm::CHLLValue* result, unsigned function,
                                         std::vector<tarnvm::CHLLArg>* arguments)
{
    const tarnvm::CHLLArgs a(arguments);
    switch (function) {
    case 11: *result = tarnvm::CHLLValue::FromStringList(ListFiles(a[0].GetString())); break;
    case 12: *result = tarnvm::CHLLValue::FromStringList(ListFilesRecursive(a[0].GetString())); break;
    case 13: *result = tarnvm::CHLLValue::FromStringList(ListFolders(a[0].GetString())); break;
    default:
        if (function <= 10)
            result->SetBool(CallBool(function, a));
        else
            result->SetInvalid();
        break;
    }
    return result;
}

} // namespace fileoperation
