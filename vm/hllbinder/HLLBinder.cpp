/*
 * Connects the libraries a script program declares to the code that serves them. One table, shared
 * by the whole process, holds the built-in names, and subsystems put their entries into it by
 * registering. Binding looks a declared name up there first and searches the loaded modules only
 * for names the table lacks. It copies the entry it finds into the program, so registration has to
 * come before binding. The table has no lock.
 */
#include "vm/hllbinder/HLLBinder.h"

#include "foundation/formatter/FormatString.h"
#include "foundation/usernotice/UserNotice.h"
#include "vm/tarnvm/ArrayLibrary.h"
#include "vm/tarnvm/DelegateLibrary.h"
#include "vm/tarnvm/HLLValue.h"
#include "vm/tarnvm/IntFloatLibrary.h"
#include "vm/tarnvm/MathLibrary.h"
#include "vm/tarnvm/StringLibrary.h"
#include "vm/tarnvm/SystemLibrary.h"
#include "vm/tarnvm/TarnVMLibrary.h"

#include <array>

namespace hllbinder {

namespace {

// "以下のHLL関数アドレス取得に失敗しました\n\n%s"
constexpr const char* kBindingFailed =
    "\x88\xC8\x89\xBA\x82\xCCHLL\x8A\xD6\x90\x94\x83" "A\x83h\x83\x8C\x83X\x8E\xE6\x93\xBE\x82\xC9\x8E\xB8\x94s\x82\xB5"
    "\x82\xDC\x82\xB5\x82\xBD\n\n%s";

// Stands in for a built-in library whose subsystem is not part of this
// build yet: the call fails as one of an unknown function number does.
tarnvm::CHLLValue* UnavailableLibrary(tarnvm::CHLLValue* result, unsigned, std::vector<tarnvm::CHLLArg>*)
{
    result->SetInvalid();
    return result;
}

// One row of the table. The entry is null until a subsystem registers it; check and words are
// optional and go with that entry.
struct SBuiltIn {
    std::string_view name;
    tarnvm::HLLEntryFunc entry;
    HLLDeclarationCheck check = nullptr;
    tarnvm::HLLWordLookup words = nullptr;
};

// The order counts: a declared name binds to the first equal one.
std::array<SBuiltIn, kBuiltInLibraryCount>& BuiltIns()
{
    // The array's size is the constant in the header, so a new name needs that raised too: too
    // many rows do not compile, and too few leave rows with an empty name.
    static std::array<SBuiltIn, kBuiltInLibraryCount> table = {{
        {"system", tarnvm::SystemDispatch},
        {"Int", tarnvm::IntDispatch},
        {"Float", tarnvm::FloatDispatch},
        {"String", tarnvm::StringDispatch},
        {"Array", tarnvm::ArrayDispatch},
        {"Delegate", tarnvm::DelegateDispatch},
        {"Math", tarnvm::MathDispatch},
        {"ZudodoModelEngine", nullptr},
        {"FileOperation", nullptr},
        {"IbisInputEngine", nullptr},
        {"ZuroraraADVLogList", nullptr},
        {"VSFile", nullptr},
        {"SystemService", nullptr},
        {"PassRegister", nullptr},
        {"CommonSystemData", nullptr},
        {"InputString", nullptr},
        {"OutputLog", nullptr},
        {"MsgSkip", nullptr},
        {"ZureSoundEngine", nullptr},
        {"CrayfishLogViewer", nullptr},
        {"RiriduriSpriteEngine", nullptr},
        {"PartsEngine", nullptr},
        {"OBKFactory", nullptr},
        {"MainEXFile", nullptr},
        {"InstallInfo", nullptr},
        {"FileDialog", nullptr},
        {"VuzaEngine", nullptr},
        {"HTTPDownloader", nullptr},
        {"Clipboard", nullptr},
        {"TarnVM", tarnvm::TarnVMDispatch},
        {"TextFile", nullptr},
        {"CGManager", nullptr},
        {"ADVEngine", nullptr},
        {"TextSurfaceManager", nullptr},
        {"EXWriter", nullptr},
    }};
    return table;
}

// Returns the row itself, so the registering functions change the table through it. Names must
// match exactly, case included: "int" does not find "Int".
SBuiltIn* FindBuiltIn(std::string_view name)
{
    for (SBuiltIn& builtIn : BuiltIns()) {
        if (builtIn.name == name)
            return &builtIn;
    }
    return nullptr;
}

// Binds one library served by a shared object; what fails goes to the
// failure text.
void BindModuleLibrary(CHLLBinder& binder, tarnvm::SLibrary& library, std::string& failures)
{
    // Without a module the library gets a single line in the text and its functions are left
    // alone. With one, each missing export gets its own line, so the user sees them all at once.
    if (!binder.FindModule()) {
        failures += FormatString("%s\n", library.name.c_str());
        return;
    }
    for (tarnvm::SLibraryFunction& function : library.functions) {
        function.address = binder.GetProcAddress(function.name.c_str());
        if (!function.address)
            failures += FormatString("%s.%s()\n", library.name.c_str(), function.name.c_str());
    }
}

// A built-in library with a check: every declared function it refuses goes
// to the failure text.
void CheckBuiltInLibrary(const SBuiltIn& builtIn, const tarnvm::SLibrary& library, std::string& failures)
{
    // A row without an entry is bound to UnavailableLibrary, so there is nothing yet to check
    // declarations against.
    if (!builtIn.entry || !builtIn.check)
        return;
    for (std::size_t i = 0; i < library.functions.size(); ++i) {
        if (!builtIn.check(i, library.functions[i]))
            failures += FormatString("%s.%s()\n", library.name.c_str(), library.functions[i].name.c_str());
    }
}

} // namespace

bool CHLLBinder::FindModule()
{
    m_module.emplace(m_name);
    if (m_module->IsLoaded())
        return true;
    // Dropping an object that found no module keeps the rule that m_module is set only when its
    // module is loaded; GetProcAddress relies on it.
    m_module.reset();
    return false;
}

void* CHLLBinder::GetProcAddress(const char* name) const
{
    return m_module ? m_module->GetProcAddress(name) : nullptr;
}

std::string_view GetBuiltInLibraryName(int index)
{
    return index >= 0 && index < kBuiltInLibraryCount ? BuiltIns()[static_cast<std::size_t>(index)].name
                                                      : std::string_view();
}

tarnvm::HLLEntryFunc GetHLLDispatcher(const CHLLBinder& binder)
{
    const SBuiltIn* builtIn = FindBuiltIn(binder.GetName());
    if (!builtIn)
        return nullptr;
    // Null from this function means the name is not built in and sends the caller to the modules.
    // A built-in name without an entry must therefore still get a function.
    return builtIn->entry ? builtIn->entry : UnavailableLibrary;
}

bool BindHLLLibraries(tarnvm::CAinFile& program)
{
    std::string failures;
    for (tarnvm::SLibrary& library : program.Libraries()) {
        // The binder lasts for one library; the addresses it found stay behind in the program's
        // function records.
        CHLLBinder binder(library.name);
        library.entry = GetHLLDispatcher(binder);
        if (!library.entry)
            BindModuleLibrary(binder, library, failures);
        else if (const SBuiltIn* builtIn = FindBuiltIn(library.name))
            CheckBuiltInLibrary(*builtIn, library, failures);
    }
    if (failures.empty())
        return true;
    return usernotice::Error(FormatString(kBindingFailed, failures.c_str()));
}

bool RegisterHLLLibrary(std::string_view name, tarnvm::HLLEntryFunc entry, HLLDeclarationCheck check)
{
    SBuiltIn* builtIn = FindBuiltIn(name);
    if (!builtIn)
        return false;
    // A word entry belongs to the entry it was registered beside.
    if (builtIn->entry != entry)
        builtIn->words = nullptr;
    builtIn->entry = entry;
    // Taking the entry away drops the check with it, and registering again without a check clears
    // the earlier one.
    builtIn->check = entry ? check : nullptr;
    return true;
}

// Call this after RegisterHLLLibrary has set the entry, since a change of entry clears the lookup.
bool RegisterHLLWordEntries(std::string_view name, tarnvm::HLLWordLookup lookup)
{
    SBuiltIn* builtIn = FindBuiltIn(name);
    if (!builtIn)
        return false;
    builtIn->words = lookup;
    return true;
}

tarnvm::SHLLWordCall FindHLLWordEntry(tarnvm::HLLEntryFunc entry, std::size_t number,
                                      const tarnvm::SLibraryFunction& declared)
{
    // Rows without an entry hold null, so a null argument would match the first of them.
    if (!entry)
        return {};
    // The search goes by entry function, not by name: if two rows share one entry, the earlier
    // row's lookup answers for both.
    for (const SBuiltIn& builtIn : BuiltIns()) {
        if (builtIn.entry == entry)
            return builtIn.words ? builtIn.words(number, declared) : tarnvm::SHLLWordCall{};
    }
    return {};
}

bool RegisterHLLLibraries(std::span<const SHLLLibrary> libraries)
{
    bool registered = true;
    // The call stands left of the && so that it still runs after an earlier name was refused. No
    // check is passed, so these libraries are bound without one.
    for (const SHLLLibrary& library : libraries)
        registered = RegisterHLLLibrary(library.name, library.entry) && registered;
    return registered;
}

} // namespace hllbinder
