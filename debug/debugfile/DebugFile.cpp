#include "debug/debugfile/DebugFile.h"

#include "foundation/debuglog/DebugLog.h"
#include "foundation/filesystem/Directory.h"

#include <string>

namespace debugfile {

bool CDebugFile::Load(std::string_view path)
{
    m_debugMode = false;
    if (filesystem::GetEntryKind(path) == filesystem::EEntryKind::File)
        WriteDebugLogLine("debug information " + std::string(path) + " is not read: debug mode stays off");
    return true;
}

} // namespace debugfile
