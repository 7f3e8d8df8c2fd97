#pragma once

#include "foundation/host/ProcessGlobals.h"

#include <string>

namespace testsupport {

// Sets the process's save folder (an engine path, given with or without its
// trailing backslash) for one test and puts the old one back.
class CSaveFolder {
public:
    explicit CSaveFolder(std::string folder) : m_saved(host::GetSaveFolderPath())
    {
        if (!folder.empty() && folder.back() != '\\')
            folder += '\\';
        host::SetSaveFolderPath(std::move(folder));
    }
    ~CSaveFolder() { host::SetSaveFolderPath(m_saved); }
    CSaveFolder(const CSaveFolder&) = delete;
    CSaveFolder& operator=(const CSaveFolder&) = delete;

private:
    std::string m_saved;
};

} // namespace testsupport
