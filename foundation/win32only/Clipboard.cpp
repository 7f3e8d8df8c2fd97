/*
 * Passes text straight to and from the platform clipboard, keeping no state between calls.
 */
#include "foundation/win32only/Clipboard.h"

#include "platform/Clipboard.h"

namespace win32only {

void CClipboard::SetText(const std::string& text)
{
    platform::SetClipboardText(text);
}

std::string CClipboard::GetText()
{
    return platform::GetClipboardText();
}

} // namespace win32only
