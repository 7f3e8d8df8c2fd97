/*
 * Maps the script's function numbers 0 to 3 to opening, closing, writing and reading text files,
 * with a bool as the answer. TextFileDispatch wraps the arguments and gives DispatchBool a
 * callback that runs Call.
 */
#include "data/DataLibraries.h"
#include "data/LibraryCall.h"
#include "data/textfile/TextFile.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

namespace textfile {

namespace {

constexpr unsigned kFunctionCount = 4;

bool Call(unsigned function, const tarnvm::CHLLArgs& a)
{
    switch (function) {
    case 0:
        return TextFileOpen(a[0].GetString().c_str());
    case 1:
        return TextFileClose();
    case 2:
        return TextFileWrite(a[0].GetString().c_str());
    // Number 3 lands here: argument 0 is the name and argument 1 the string that takes the text.
    default:
        return data::ReadIntoReference<std::string>(
            a[1].GetStringPage(), [&](std::string& text) { return TextFileRead(a[0].GetString().c_str(), text); });
    }
}

} // namespace

tarnvm::CHLLValue* TextFileDispatch(tarnvm::CHLLValue* result, unsigned function,
                                    std::vector<tarnvm::CHLLArg>* arguments)
{
    const tarnvm::CHLLArgs a(arguments);
    return data::DispatchBool(result, function, kFunctionCount, [&](unsigned number) { return Call(number, a); });
}

} // namespace textfile
