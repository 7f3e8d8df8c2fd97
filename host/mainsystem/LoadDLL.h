#pragma once

#include "platform/SharedLibrary.h"

#include <memory>
#include <string>
#include <vector>

class IComponentSupplier;

namespace mainsystem {

// The plug-ins the start ini names ("X.dll" is the shared object "X.so"):
// each is looked for in the plug-in folder of the command line, then in the
// game's DLL folder, then where the system looks, and handed the component
// supplier through its export "SetComponentSupplier".
class CLoadDLL {
public:
    ~CLoadDLL() { Free(); }

    // False after the failing entry's message; the entries before it stay
    // loaded until Free.
    bool Load(const std::vector<std::string>& entries, const std::string& pluginFolder, const std::string& dllFolder,
              IComponentSupplier* supplier);
    // Last loaded first.
    void Free();

    std::size_t GetLoadedCount() const;

private:
    std::vector<std::unique_ptr<platform::CSharedLibrary>> m_libraries;
};

} // namespace mainsystem
