#pragma once

#include <cstdint>
#include <string>
#include <vector>

class IString;

namespace tarnvm {

class CHLLArg;
class CHLLValue;

// The built-in library "TarnVM", through which a script looks at the
// machine itself: its function names, the number and size of its pages.
CHLLValue* TarnVMDispatch(CHLLValue* result, unsigned function, std::vector<CHLLArg>* arguments);

// The running machine's globals by name, for native code that runs script
// functions named in its data. Without a machine every lookup fails. A name
// that no global has is reported once by the global view, as any index
// outside it is (FindGlobalIndex alone reports nothing).
int FindGlobalIndex(const char* name);
int GetGlobalType(const char* name);
// The value of a global of type int, float, bool or string; false, with
// *out untouched, for a global of any other type.
bool GetVMGlobalInt(const char* name, int* out);
bool GetVMGlobalFloat(const char* name, float* out);
bool GetVMGlobalBool(const char* name, bool* out);
bool GetVMGlobalString(const char* name, IString* out);

// The declared arguments of the running program's function of that name:
// their type codes appended to types (a slot reference counts once), and
// the declared default value of argument n when it has one of that type.
// False, with the outputs untouched, otherwise.
bool GetFunctionArgumentTypes(const char* name, std::vector<std::int32_t>& types);
bool GetFunctionArgumentDefaultInt(int* out, const char* name, int n);
bool GetFunctionArgumentDefaultFloat(float* out, const char* name, int n);
bool GetFunctionArgumentDefaultBool(bool* out, const char* name, int n);
bool GetFunctionArgumentDefaultString(std::string* out, const char* name, int n);

} // namespace tarnvm
