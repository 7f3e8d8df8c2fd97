#pragma once

#include "foundation/win32only/GetDLL.h"
#include "vm/tarnvm/AinFile.h"
#include "vm/tarnvm/HLLWordEntry.h"

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace hllbinder {

// One declared library while it is being bound: its name, and the shared
// object that serves it once looked up.
class CHLLBinder {
public:
    explicit CHLLBinder(std::string name) : m_name(std::move(name)) {}
    virtual ~CHLLBinder() = default;
    CHLLBinder(const CHLLBinder&) = delete;
    CHLLBinder& operator=(const CHLLBinder&) = delete;

    const std::string& GetName() const { return m_name; }
    // Looks the library's module up among those already loaded; nothing is
    // loaded here.
    bool FindModule();
    // An export of the module found; null before FindModule succeeded.
    void* GetProcAddress(const char* name) const;

private:
    std::string m_name;
    std::optional<win32only::CGetDLL> m_module;
};

// How many libraries are built into the engine, and their names in the
// order a declared name is compared with them.
inline constexpr int kBuiltInLibraryCount = 35;
std::string_view GetBuiltInLibraryName(int index);

// The entry function for the binder's library when its name is one of the
// built-in names (same bytes, same length), else null. A built-in library
// whose subsystem has not registered its entry yet answers every function
// number as an unknown one.
tarnvm::HLLEntryFunc GetHLLDispatcher(const CHLLBinder& binder);

// Connects every declared library to a built-in entry function or to the
// exports of its loaded shared object. Every failure is collected and shown
// in one box; false when there was any.
bool BindHLLLibraries(tarnvm::CAinFile& program);

// Whether a script's declaration of a built-in library's function (by its
// position in the declaration) is one its entry can serve.
using HLLDeclarationCheck = bool (*)(std::size_t number, const tarnvm::SLibraryFunction& declared);

// Each subsystem registers the entry function of its built-in library here
// when it starts (e.g. RegisterHLLLibrary("ZureSoundEngine",
// SoundEngineDispatch)); null takes the entry away again. Scripts loaded
// afterwards bind to it; with a check, every declared function the check
// refuses is a binding failure. False for a name that is not built in. Main
// thread, before the machine loads its script.
bool RegisterHLLLibrary(std::string_view name, tarnvm::HLLEntryFunc entry, HLLDeclarationCheck check = nullptr);

// A built-in library's word entries beside its registered entry: the
// lookup names the one for each declared function it serves (null takes
// them away; registering another entry does too). False for a name that is
// not built in.
bool RegisterHLLWordEntries(std::string_view name, tarnvm::HLLWordLookup lookup);

// The word entry of the built-in library bound to `entry` for the
// declaration of function `number`; none when there is none.
tarnvm::SHLLWordCall FindHLLWordEntry(tarnvm::HLLEntryFunc entry, std::size_t number,
                                      const tarnvm::SLibraryFunction& declared);

// A subsystem's libraries registered together; every one is tried, and the
// result is false when any name was refused.
struct SHLLLibrary {
    const char* name;
    tarnvm::HLLEntryFunc entry;
};
bool RegisterHLLLibraries(std::span<const SHLLLibrary> libraries);

} // namespace hllbinder
