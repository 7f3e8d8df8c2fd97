/*
 * Hands the script binder a table that pairs library names with their dispatch functions, and
 * returns the binder's verdict. A library added to this group needs a row here.
 */
#include "host/platformlibs/PlatformLibraries.h"

#include "vm/hllbinder/HLLBinder.h"

namespace platformlibs {

bool RegisterHLLLibraries()
{
    // Static storage keeps the rows alive after the call returns.
    static constexpr hllbinder::SHLLLibrary kLibraries[] = {
        {"Clipboard", clipboard::ClipboardDispatch},
        {"FileDialog", filedialog::FileDialogDispatch},
        {"FileOperation", fileoperation::FileOperationDispatch},
        {"InstallInfo", installinfo::InstallInfoDispatch},
        {"OutputLog", outputlog::OutputLogDispatch},
        {"InputString", inputstring::InputStringDispatch},
    };
    return hllbinder::RegisterHLLLibraries(kLibraries);
}

} // namespace platformlibs
