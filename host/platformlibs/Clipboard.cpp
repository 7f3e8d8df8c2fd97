/*
 * Serves script calls that put text on the clipboard and read it back, through one program-wide
 * object. CreateClipboard has to run first: until then, and again after DestroyClipboard, a text
 * to store is dropped and reading gives an empty text.
 */
#include "host/platformlibs/PlatformLibraries.h"

#include "foundation/win32only/Clipboard.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

#include <memory>

namespace clipboard {

namespace {

std::unique_ptr<win32only::CClipboard> g_clipboard;

} // namespace

tarnvm::CHLLValue* ClipboardDispatch(tarnvm::CHLLValue* result, unsigned function,
                                     std::vector<tarnvm::CHLLArg>* arguments)
{
    const tarnvm::CHLLArgs a(arguments);
    switch (function) {
    case 0:
        if (g_clipboard)
            g_clipboard->SetText(a[0].GetString());
        result->SetVoid();
        break;
    case 1:
        // Invalid when no string page could be made for the text.
        *result = tarnvm::CHLLValue(g_clipboard ? g_clipboard->GetText() : std::string());
        break;
    default: result->SetInvalid(); break;
    }
    return result;
}

bool CreateClipboard()
{
    // A repeated call replaces the object; the new one is built before the old one goes.
    g_clipboard = std::make_unique<win32only::CClipboard>();
    return true;
}

void DestroyClipboard()
{
    g_clipboard.reset();
}

} // namespace clipboard
