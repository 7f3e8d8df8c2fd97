#pragma once

#include "graphics/textsurface/TextSurfaceProperty.h"

#include <string>

class IEXTreeReader;

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
} // namespace fileimage

namespace partsengine {

// The properties of a check box: the size of its plain box, whether it is
// enabled and checked, the base colour of the plain look, the label with its
// font, place and spacings, button mode, and the base names of its CG and
// Flat pictures with their overrides. Setters mark the model changed only
// when the value differs.
class CGUICheckBoxModel {
public:
    // The pictures of the states normal, cursor on, pressed, and disabled;
    // each comes checked and unchecked.
    enum EPicture { kNormal = 0, kOnCursor = 1, kDown = 2, kDisabled = 3, kPictureCount = 4 };

    CGUICheckBoxModel();

    void SetSize(int width, int height);
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    void SetEnabled(bool enabled);
    bool IsEnabled() const { return m_enabled; }
    // The check state itself changes through the view, which tells the
    // observers; loads and EX reads store it directly.
    void SetChecked(bool checked);
    bool IsChecked() const { return m_checked; }
    void SetButtonColor(int red, int green, int blue);
    int GetButtonColorR() const { return m_red; }
    int GetButtonColorG() const { return m_green; }
    int GetButtonColorB() const { return m_blue; }
    void SetTextProperty(const textsurface::CTextSurfaceProperty& property);
    const textsurface::CTextSurfaceProperty& GetTextProperty() const { return m_textProperty; }
    void SetCGName(const std::string& name);
    const std::string& GetCGName() const { return m_cgName; }
    void SetOverrideCGName(const std::string& name);
    const std::string& GetOverrideCGName() const { return m_overrideCGName; }
    void SetOverrideCheckedCGName(const std::string& name);
    const std::string& GetOverrideCheckedCGName() const { return m_overrideCheckedCGName; }
    void SetFlatName(const std::string& name);
    const std::string& GetFlatName() const { return m_flatName; }
    void SetOverrideFlatName(const std::string& name);
    const std::string& GetOverrideFlatName() const { return m_overrideFlatName; }
    void SetOverrideCheckedFlatName(const std::string& name);
    const std::string& GetOverrideCheckedFlatName() const { return m_overrideCheckedFlatName; }
    void SetText(const std::string& text);
    const std::string& GetText() const { return m_text; }
    void SetTextPosition(int position);
    int GetTextPosition() const { return m_textPosition; }
    void SetButtonMode(bool on);
    bool IsButtonMode() const { return m_buttonMode; }
    void SetCharSpacing(int spacing);
    int GetCharSpacing() const { return m_charSpacing; }
    void SetLineSpacing(int spacing);
    int GetLineSpacing() const { return m_lineSpacing; }

    // A picture's name: its base (the override when set) and the state's
    // suffix; empty while the CG (Flat) name is empty.
    std::string GetCGPictureName(EPicture picture) const;
    std::string GetCheckedCGPictureName(EPicture picture) const;
    std::string GetFlatPictureName(EPicture picture) const;
    std::string GetCheckedFlatPictureName(EPicture picture) const;

    bool IsChanged() const { return m_changed; }
    void SetChanged() { m_changed = true; }
    void ClearChanged() { m_changed = false; }

    // Always true; every field, whatever the version.
    bool Save(fileimage::CFileImageMaker& maker) const;
    // False as soon as the record ends early. Records below version 16 have
    // no enabled byte, below 37 no overrides, below 2 no Flat name.
    bool Load(int version, fileimage::CFileImageAnalyser& reader);
    bool WriteEX(const std::string& indent, std::string& out) const;
    // A missing key reads as its default: an enabled, unchecked 16 x 16
    // box with white text at position 4.
    void ReadEX(IEXTreeReader* node);

private:
    template <typename T>
    void Set(T& field, const T& value)
    {
        if (field != value) {
            field = value;
            m_changed = true;
        }
    }

    int m_width = 16;
    int m_height = 16;
    bool m_enabled = true;
    bool m_checked = false;
    int m_red = 200;
    int m_green = 200;
    int m_blue = 200;
    textsurface::CTextSurfaceProperty m_textProperty;
    std::string m_cgName;
    std::string m_overrideCGName;
    std::string m_overrideCheckedCGName;
    std::string m_flatName;
    std::string m_overrideFlatName;
    std::string m_overrideCheckedFlatName;
    std::string m_text;
    int m_textPosition = 4;
    bool m_buttonMode = false;
    int m_charSpacing = 0;
    int m_lineSpacing = 0;
    bool m_changed = true;
};

} // namespace partsengine
