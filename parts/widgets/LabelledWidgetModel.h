#pragma once

#include "graphics/textsurface/TextSurfaceProperty.h"

#include <string>

namespace partsengine {

// What a button and a check box both hold: the size of the drawn picture,
// whether the widget is enabled, the base colour of its plain look, and
// its text with font, place and spacings. Every setter marks the model
// changed only when the value differs; the view's rebuild clears the mark.
// Each kind saves and reads the values in its own order.
class CLabelledWidgetModel {
public:
    // A size beyond one picture's budget is refused with a log line.
    void SetSize(int width, int height);
    // The parent's stretch; a size beyond the budget is not taken.
    void Grow(int dx, int dy);
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_enabled; }
    void SetButtonColor(int red, int green, int blue);
    int GetButtonColorR() const { return m_red; }
    int GetButtonColorG() const { return m_green; }
    int GetButtonColorB() const { return m_blue; }
    void SetTextProperty(const textsurface::CTextSurfaceProperty& property);
    const textsurface::CTextSurfaceProperty& GetTextProperty() const { return m_textProperty; }
    // A line feed starts a new line.
    void SetText(const std::string& text);
    const std::string& GetText() const { return m_text; }
    // 1 to 9 as on a keypad read from the top; others place it at the
    // picture's top-left corner.
    void SetTextPosition(int position);
    int GetTextPosition() const { return m_textPosition; }
    void SetCharSpacing(int spacing);
    int GetCharSpacing() const { return m_charSpacing; }
    void SetLineSpacing(int spacing);
    int GetLineSpacing() const { return m_lineSpacing; }

    bool IsChanged() const { return m_changed; }
    void SetChanged() { m_changed = true; }
    void ClearChanged() { m_changed = false; }

protected:
    // The kind's own size, text position and text colour; the base colour
    // is 200, 200, 200.
    CLabelledWidgetModel(int width, int height, int textPosition, int textGrey);
    ~CLabelledWidgetModel() = default;

    template <typename T>
    void Set(T& field, const T& value)
    {
        if (field != value) {
            field = value;
            m_changed = true;
        }
    }

    // The size and the change mark first: a view asks for its size several
    // times a frame.
    int m_width;
    int m_height;
    bool m_enabled = true;
    bool m_changed = true;
    int m_red = 200;
    int m_green = 200;
    int m_blue = 200;
    textsurface::CTextSurfaceProperty m_textProperty;
    std::string m_text;
    int m_textPosition;
    int m_charSpacing = 0;
    int m_lineSpacing = 0;
};

} // namespace partsengine
