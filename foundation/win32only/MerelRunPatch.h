#pragma once

#include <string>

namespace win32only {

// The optional patch hook: a shared object "MerelRunPatch.dll" (that is,
// MerelRunPatch.so) in the start folder that may take over the start of the
// program. Its export is
//     extern "C" int RunPatch(void* instance, void* previousInstance,
//                             const char* commandLine, int showCommand,
//                             const char* token);
using RunPatchFunction = int (*)(void*, void*, const char*, int, const char*);

class CMerelRunPatch {
public:
    // Takes the path from the start folder as it is now.
    CMerelRunPatch();

    // Loads the hook, calls RunPatch with the five values and frees it
    // again. 0 when the hook is missing or lacks the export, else what
    // RunPatch returned.
    int Run(void* instance, void* previousInstance, const char* commandLine, int showCommand,
            const std::string& token) const;

    const std::string& GetPath() const { return m_path; }

private:
    std::string m_path;
};

} // namespace win32only
