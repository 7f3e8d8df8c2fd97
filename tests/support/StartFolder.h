#pragma once

#include "foundation/host/ProcessGlobals.h"

#include <string>

namespace testsupport {

// Sets the process's start folder for one test and puts the old one back.
class CStartFolder {
public:
    explicit CStartFolder(std::string folder) : m_saved(host::GetStartFolder())
    {
        host::SetStartFolder(std::move(folder));
    }
    ~CStartFolder() { host::SetStartFolder(m_saved); }
    CStartFolder(const CStartFolder&) = delete;
    CStartFolder& operator=(const CStartFolder&) = delete;

private:
    std::string m_saved;
};

} // namespace testsupport
