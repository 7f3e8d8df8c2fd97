/*
 * Builds engine paths from the start folder, the user's folders or the executable's name, and
 * edits them in place. The setters drop a final '\' and Append puts one back before the name, so a
 * folder can be set and then extended without doubling it.
 */
#include "foundation/filesystem/FilePath.h"

#include "foundation/common/PathString.h"
#include "foundation/host/ProcessGlobals.h"
#include "platform/HostFolders.h"
#include "platform/HostPath.h"

namespace filesystem {

namespace {

bool IsRoot(const std::string& path)
{
    // A root must keep its '\': "\" cut to "" would get no separator in Append, and the name would
    // become a relative path.
    const bool driveRoot = path.size() == 3 && ((path[0] >= 'A' && path[0] <= 'Z') || (path[0] >= 'a' && path[0] <= 'z')) &&
                           path[1] == ':' && path[2] == '\\';
    return driveRoot || path == "\\";
}

} // namespace

void CFilePath::SetHostFolder(const std::string& hostFolder)
{
    // Only a host folder needs converting; the start folder is used as it comes.
    m_path = hostFolder.empty() ? host::GetStartFolder() : platform::ToEnginePath(hostFolder);
    RemoveBackslash();
}

void CFilePath::SetModulePath()
{
    m_path = platform::ToEnginePath(platform::GetExecutablePath());
    RemoveBackslash();
}

void CFilePath::SetDocumentsFolder()
{
    SetHostFolder(platform::GetDocumentsFolder());
}

void CFilePath::SetAppDataFolder()
{
    SetHostFolder(platform::GetAppDataFolder());
}

void CFilePath::SetDebugFolder(const char* last)
{
    m_path = host::GetStartFolder();
    RemoveBackslash();
    Append("DebugData");
    Append(last);
}

void CFilePath::SetDebugFirstFolder()
{
    SetDebugFolder("01_First");
}

void CFilePath::SetDebugLastFolder()
{
    SetDebugFolder("02_Last");
}

void CFilePath::Append(std::string_view name)
{
    AddBackslash();
    m_path += name;
}

void CFilePath::AddBackslash()
{
    // The `::` is needed, as the member's own name hides the free function.
    if (!m_path.empty())
        m_path = ::AddBackslash(m_path);
}

void CFilePath::RemoveBackslash()
{
    if (!IsRoot(m_path))
        m_path = ::RemoveBackslash(m_path);
}

std::string CFilePath::GetDirectory() const
{
    return GetDirectoryName(m_path);
}

std::string CFilePath::GetFileName() const
{
    return ::GetFileName(m_path);
}

} // namespace filesystem
