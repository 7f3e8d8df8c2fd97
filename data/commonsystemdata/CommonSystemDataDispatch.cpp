/*
 * Maps the numbered functions a script can call onto the program-wide shared values.
 * CommonSystemDataDispatch wraps the raw argument list and passes Call as a callback to the
 * general bool dispatcher. Call loads the file for 0, sets a value for 1 to 4, and for 5 to 8
 * fetches one into a reference the script passed as its second argument.
 */
#include "data/DataLibraries.h"
#include "data/LibraryCall.h"
#include "data/commonsystemdata/CommonSystemData.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

namespace commonsystemdata {

namespace {

constexpr unsigned kFunctionCount = 9;

// Functions 1 to 8 take the value's name first.
bool Call(unsigned function, const tarnvm::CHLLArgs& a)
{
    // Loading has no arguments, so it is answered before a[0] is touched.
    if (function == 0)
        return LoadCommonSystemData();
    const std::string name = a[0].GetString();
    switch (function) {
    case 1:
        return SetCommonInt(name.c_str(), a[1].GetInt());
    case 2:
        return SetCommonFloat(name.c_str(), a[1].GetFloat());
    case 3:
        return SetCommonString(name.c_str(), a[1].GetString().c_str());
    case 4:
        return SetCommonBool(name.c_str(), a[1].GetBool());
    case 5:
        return data::ReadIntoReference<std::int32_t>(
            a[1].GetRefInt(), [&](std::int32_t& value) { return GetCommonInt(name.c_str(), value); });
    case 6:
        return data::ReadIntoReference<float>(a[1].GetRefFloat(),
                                              [&](float& value) { return GetCommonFloat(name.c_str(), value); });
    case 7:
        return data::ReadIntoReference<std::string>(
            a[1].GetStringPage(), [&](std::string& value) { return GetCommonString(name.c_str(), value); });
    // This branch takes whatever number is left, which is 8 only while numbers stay below
    // kFunctionCount. A new function needs its own case as well as a higher count.
    default:
        return data::ReadIntoReference<bool>(a[1].GetRefBool(),
                                             [&](bool& value) { return GetCommonBool(name.c_str(), value); });
    }
}

} // namespace

tarnvm::CHLLValue* CommonSystemDataDispatch(tarnvm::CHLLValue* result, unsigned function,
                                            std::vector<tarnvm::CHLLArg>* arguments)
{
    const tarnvm::CHLLArgs a(arguments);
    return data::DispatchBool(result, function, kFunctionCount, [&](unsigned number) { return Call(number, a); });
}

} // namespace commonsystemdata
