#include "host/platformlibs/PlatformLibraries.h"

#include "foundation/debuglog/DebugLog.h"
#include "foundation/host/DebugServices.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

namespace outputlog {

// The log viewer's channels, through the output the program-wide log keeps:
// without the log viewer nothing is written and every answer is the
// failing one.
tarnvm::CHLLValue* OutputLogDispatch(tarnvm::CHLLValue* result, unsigned function,
                                     std::vector<tarnvm::CHLLArg>* arguments)
{
    if (function > 5) {
        result->SetInvalid();
        return result;
    }
    const tarnvm::CHLLArgs a(arguments);
    IOutputLog* log = debuglog::GetOutputLog();
    const int channel = a[0].GetInt();
    switch (function) {
    case 0: result->SetInt(log ? log->AddChannel(a[0].GetString().c_str()) : -1); break;
    case 1:
        if (log)
            log->Write(channel, a[1].GetString().c_str());
        result->SetVoid();
        break;
    case 2:
        if (log)
            log->ClearText(channel);
        result->SetVoid();
        break;
    case 3: result->SetInt(log && log->SaveToFile(channel, a[1].GetString().c_str()) ? 1 : 0); break;
    case 4: result->SetBool(log && log->AppendSaveName(channel, a[1].GetString().c_str())); break;
    default: result->SetBool(log && log->ClearSaveName(channel)); break;
    }
    return result;
}

} // namespace outputlog
