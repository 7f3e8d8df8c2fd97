/*
 * Serves the script's calls to the log viewer. Function numbers 0 to 6 each lead to one viewer
 * method, and the answer is put into the result as a bool or as void.
 */
#include "debug/crayfish/CrayfishLogViewer.h"
#include "vm/hllbinder/HLLBinder.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

namespace crayfish {

tarnvm::CHLLValue* CrayfishLogViewerDispatch(tarnvm::CHLLValue* result, unsigned function,
                                             std::vector<tarnvm::CHLLArg>* arguments)
{
    CCrayfishLogViewer* viewer = GetCrayfishLogViewer();
    // A number above 6 marks the result invalid before the arguments are wrapped.
    if (function > 6) {
        result->SetInvalid();
        return result;
    }
    const tarnvm::CHLLArgs a(arguments);
    switch (function) {
    case 0: result->SetBool(viewer && viewer->Open()); break;
    // Without a viewer, closing, adding and clearing answer true, while opening and the test for
    // an open window answer false.
    case 1: result->SetBool(!viewer || viewer->Close()); break;
    case 2: result->SetBool(viewer && viewer->IsOpen()); break;
    case 3:
        if (viewer)
            viewer->SetTitle(a[0].GetString());
        result->SetVoid();
        break;
    case 4: result->SetBool(!viewer || viewer->AddText(a[0].GetString())); break;
    case 5: result->SetBool(!viewer || viewer->Clear()); break;
    // Number 6, since higher ones have already returned.
    default:
        if (viewer)
            viewer->SetPositionFolder(a[0].GetString());
        result->SetVoid();
        break;
    }
    return result;
}

bool RegisterHLLLibrary()
{
    return hllbinder::RegisterHLLLibrary("CrayfishLogViewer", CrayfishLogViewerDispatch);
}

} // namespace crayfish
