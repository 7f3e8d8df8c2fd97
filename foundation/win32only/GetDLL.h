#pragma once

#include "platform/SharedLibrary.h"

#include <string_view>

namespace win32only {

// Procedures of a module that is already loaded in the process, found by
// its file name ("X.dll" stands for the shared object "X.so"). Nothing is
// loaded through this class: a module that is not loaded yields no
// procedure.
class CGetDLL {
public:
    explicit CGetDLL(std::string_view moduleName) { m_module.Attach(moduleName); }

    bool IsLoaded() const { return m_module.IsLoaded(); }
    // The procedure's address, or null.
    void* GetProcAddress(const char* name) const { return m_module.GetSymbol(name); }

private:
    platform::CSharedLibrary m_module;
};

} // namespace win32only
