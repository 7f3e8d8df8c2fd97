#include "platform/Clipboard.h"

#include "platform/Headless.h"
#include "platform/TextCodec.h"

#include <SDL.h>

namespace platform {

bool SetClipboardText(std::string_view text)
{
    if (IsHeadless()) {
        CHeadlessUi::Instance().SetClipboardText(std::string(text));
        return true;
    }
    return SDL_SetClipboardText(Cp932ToUtf8(text).c_str()) == 0;
}

std::string GetClipboardText()
{
    if (IsHeadless())
        return CHeadlessUi::Instance().GetClipboardText();
    if (!SDL_HasClipboardText())
        return {};
    char* hostText = SDL_GetClipboardText();
    if (!hostText)
        return {};
    std::string text = Utf8ToCp932(hostText);
    // SDL's string belongs to the caller and is freed only after the conversion has read it.
    SDL_free(hostText);
    return text;
}

} // namespace platform
