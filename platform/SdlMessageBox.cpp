#include "platform/SdlMessageBox.h"

#include "platform/ShownBox.h"
#include "platform/TextCodec.h"
#include "platform/Window.h"
#include "platform/X11Window.h"

#include <SDL.h>

#include <vector>

namespace platform {

std::optional<int> ShowSdlMessageBox(const std::string& title, const std::string& text,
                                     std::span<const SBoxButton> buttons, WindowHandle owner)
{
    const std::string hostTitle = Cp932ToUtf8(title);
    const std::string hostText = Cp932ToUtf8(text);
    std::vector<std::string> hostLabels;
    hostLabels.reserve(buttons.size());
    for (const SBoxButton& button : buttons)
        hostLabels.push_back(Cp932ToUtf8(button.text));

    std::vector<SDL_MessageBoxButtonData> sdlButtons;
    sdlButtons.reserve(buttons.size());
    for (std::size_t i = 0; i < buttons.size(); ++i) {
        Uint32 flags = 0;
        if (buttons[i].isDefault)
            flags |= SDL_MESSAGEBOX_BUTTON_RETURNKEY_DEFAULT;
        if (buttons[i].isEscape)
            flags |= SDL_MESSAGEBOX_BUTTON_ESCAPEKEY_DEFAULT;
        sdlButtons.push_back({flags, buttons[i].id, hostLabels[i].c_str()});
    }

    SDL_MessageBoxData data{};
    data.flags = SDL_MESSAGEBOX_BUTTONS_LEFT_TO_RIGHT;
    data.title = hostTitle.c_str();
    data.message = hostText.c_str();
    data.numbuttons = static_cast<int>(sdlButtons.size());
    data.buttons = sdlButtons.data();
    // SDL draws boxes on X itself, and names the owner there as the window
    // the box belongs to; other drivers would refuse an owner of theirs.
    auto* ownerWindow = static_cast<SDL_Window*>(GetNativeWindow(owner));
    if (ownerWindow && GetX11WindowId(ownerWindow) != 0)
        data.window = ownerWindow;
    // The system's request to end takes the box as closed, whether it came
    // while the box was up or before: the game is ending.
    const CShownBox shown;
    if (IsCloseRequestPending())
        return kBoxClosedForEnd;
    EndForkedChildrenOnLostX11Display();
    int chosen = -1;
    const bool failed = SDL_ShowMessageBox(&data, &chosen) != 0;
    if (shown.WasClosedForEnd())
        return kBoxClosedForEnd;
    if (failed)
        return std::nullopt;
    return chosen;
}

} // namespace platform
