/*
 * Maps the function numbers of a script library call to the read-mark functions, taking the
 * arguments by position and writing the outcome into the caller's result object. Queries answer 1
 * or 0, setters give void, and an unknown number marks the result invalid.
 */
#include "data/DataLibraries.h"
#include "data/msgskip/MsgSkip.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

namespace msgskip {

tarnvm::CHLLValue* MsgSkipDispatch(tarnvm::CHLLValue* result, unsigned function, std::vector<tarnvm::CHLLArg>* arguments)
{
    const tarnvm::CHLLArgs a(arguments);
    switch (function) {
    case 0:
        SetMessageRead(a[0].GetInt());
        result->SetVoid();
        break;
    case 1:
        result->SetInt(IsMessageRead(a[0].GetInt()) ? 1 : 0);
        break;
    case 2:
        MarkNamedMessageRead(a[0].GetString().c_str(), a[1].GetInt(), a[2].GetInt());
        result->SetVoid();
        break;
    case 3:
        result->SetInt(IsNamedMessageRead(a[0].GetString().c_str(), a[1].GetInt(), a[2].GetInt()) ? 1 : 0);
        break;
    default:
        result->SetInvalid();
        break;
    }
    return result;
}

} // namespace msgskip
