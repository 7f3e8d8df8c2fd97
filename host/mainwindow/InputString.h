#pragma once

#include "foundation/host/WindowServices.h"
#include "platform/WindowHandle.h"

#include <string>
#include <vector>

namespace mainwindow {

// The text the player types into the main window, and the input method
// there. The window feeds it typed characters, the composing state and,
// every 200 ms, where the view lies in the client area; the input method
// draws its composition at the position the game gives, scaled and moved
// with the view.
//
// The desktop's input method offers no open state, font or candidate list
// to a program: the open state is kept here, the font is kept for the
// height of the composition area, and there are never candidates.
class CInputString : public IInputString {
public:
    // The font as the input method would be given it: the height negated
    // and scaled to the display, the face cut to 31 bytes.
    struct SCompositionFont {
        int height = 0;
        std::string face;
        int weight = 0;
        bool operator==(const SCompositionFont&) const = default;
    };

    void SetWindow(platform::WindowHandle window) { m_window = window; }
    void SetComposing(bool composing) { m_composing = composing; }
    // The stored font and position again, each when set; for when another
    // dialog had the input method.
    void Reapply();
    const SCompositionFont& GetCompositionFont() const { return m_applied; }

    void AppendText(const char* text) override;
    void SetViewTransform(int offsetX, int offsetY, float scaleX, float scaleY) override;
    void SetCompositionFont(int height, const char* face, int weight) override;
    void SetCompositionPos(int x, int y) override;
    void Begin() override;
    void End() override { m_accepting = false; }
    void OpenIME() override { m_open = true; }
    void CloseIME() override;
    bool IsIMEOpen() override { return m_open; }
    const char* GetText() override { return m_text.c_str(); }
    void ClearText() override { m_text.clear(); }
    bool IsComposing() override { return m_composing; }
    bool HasCandidates() override;

private:
    void ApplyFont();
    void PlaceCompositionArea();

    std::string m_text;
    std::vector<std::string> m_candidates;
    bool m_accepting = false;
    bool m_composing = false;
    bool m_open = false;
    int m_offsetX = 0;
    int m_offsetY = 0;
    float m_scaleX = 1.0f;
    float m_scaleY = 1.0f;
    bool m_fontSet = false;
    int m_fontHeight = 0;
    std::string m_fontFace;
    int m_fontWeight = 0;
    bool m_positionSet = false;
    int m_positionX = 0;
    int m_positionY = 0;
    SCompositionFont m_applied;
    platform::WindowHandle m_window = nullptr;
};

} // namespace mainwindow
