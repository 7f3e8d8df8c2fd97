/*
 * Loads a library from the start folder and runs its RunPatch procedure, passing the start
 * arguments and a token through.
 */
#include "foundation/win32only/MerelRunPatch.h"

#include "foundation/common/PathString.h"
#include "foundation/host/ProcessGlobals.h"
#include "platform/SharedLibrary.h"

namespace win32only {

CMerelRunPatch::CMerelRunPatch()
    : m_path(RemoveBackslash(host::GetStartFolder()) + "\\MerelRunPatch.dll")
{
}

int CMerelRunPatch::Run(void* instance, void* previousInstance, const char* commandLine, int showCommand,
                        const std::string& token) const
{
    platform::CSharedLibrary library;
    if (!library.Load(m_path))
        return 0;
    const auto entry = reinterpret_cast<RunPatchFunction>(library.GetSymbol("RunPatch"));
    // The procedure gets an empty string in place of a null command line. A result of 0 may also
    // mean that the library or the procedure was not found.
    return entry ? entry(instance, previousInstance, commandLine ? commandLine : "", showCommand, token.c_str()) : 0;
}

} // namespace win32only
