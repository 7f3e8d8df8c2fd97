#pragma once

#include <string>
#include <string_view>

namespace platform {

// The shared object that stands in for a DLL name: "X.dll" (any case of the
// extension) becomes "X.so"; other names stay as they are. Engine text.
std::string ToSharedObjectName(std::string_view dllName);

// One reference to a shared object (dlopen), released by Free or the
// destructor.
class CSharedLibrary {
public:
    CSharedLibrary() = default;
    ~CSharedLibrary();
    CSharedLibrary(const CSharedLibrary&) = delete;
    CSharedLibrary& operator=(const CSharedLibrary&) = delete;

    // Loads the shared object for an engine path (see ToSharedObjectName
    // and ToHostPath). Frees what was held first.
    bool Load(std::string_view enginePath);
    // Takes a reference to a shared object that is already loaded in the
    // process, found by its file name without regard to ASCII case; a name
    // without an extension means "name.so", one ending in a point the name
    // without it. Never loads anything. Frees what was held first.
    bool Attach(std::string_view moduleName);
    void Free();

    bool IsLoaded() const { return m_handle != nullptr; }
    void* GetHandle() const { return m_handle; }
    // The address of an exported symbol, or null.
    void* GetSymbol(const char* name) const;

private:
    void* m_handle = nullptr;
};

} // namespace platform
