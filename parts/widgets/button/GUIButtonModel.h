#pragma once

#include "graphics/textsurface/TextSurfaceProperty.h"

#include <array>
#include <string>

class IEXTreeReader;

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
} // namespace fileimage

namespace partsengine {

class IAddConstructionPartsProcess;

// The properties of a button: its size, whether it is enabled, the base
// colour of its plain look, its text with font, place and spacings, and the
// names of its CG and Flat pictures. Every setter marks the model changed
// only when the value differs; the view's rebuild clears the mark. Values
// from saves, EX text and scripts are kept as they come.
class CGUIButtonModel {
public:
    // The pictures of the states normal, cursor on, pressed, and disabled.
    enum EPicture { kNormal = 0, kOnCursor = 1, kDown = 2, kDisabled = 3, kPictureCount = 4 };

    CGUIButtonModel();

    void SetSize(int width, int height);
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
    // Also derives the four picture names (all empty for an empty name).
    void SetCGName(const std::string& name);
    const std::string& GetCGName() const { return m_cgName; }
    const std::string& GetCGPictureName(EPicture picture) const { return m_cgPictures[picture]; }
    void SetFlatName(const std::string& name);
    const std::string& GetFlatName() const { return m_flatName; }
    const std::string& GetFlatPictureName(EPicture picture) const { return m_flatPictures[picture]; }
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
    // The painters of a widget that owns this button, which keeps them
    // alive; null for the plain look's own. Not saved.
    void SetPainters(IAddConstructionPartsProcess* normal, IAddConstructionPartsProcess* onCursor,
                     IAddConstructionPartsProcess* pressed, IAddConstructionPartsProcess* disabled);
    IAddConstructionPartsProcess* GetPainter(EPicture picture) const { return m_painters[picture]; }

    bool IsChanged() const { return m_changed; }
    void SetChanged() { m_changed = true; }
    void ClearChanged() { m_changed = false; }

    // Always true.
    bool Save(fileimage::CFileImageMaker& maker) const;
    // False as soon as the record ends early (the fields read so far may be
    // kept); version 1 records have no Flat name. Marks the model changed.
    bool Load(int version, fileimage::CFileImageAnalyser& reader);
    // One line per property, each starting with the indent. Always true.
    bool WriteEX(const std::string& indent, std::string& out) const;
    // A missing key reads as 0 or an empty text (so a button without its
    // enabled key is disabled). Marks the model changed.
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

    int m_width = 200;
    int m_height = 30;
    bool m_enabled = true;
    int m_red = 200;
    int m_green = 200;
    int m_blue = 200;
    textsurface::CTextSurfaceProperty m_textProperty;
    std::string m_cgName;
    std::array<std::string, kPictureCount> m_cgPictures;
    std::string m_flatName;
    std::array<std::string, kPictureCount> m_flatPictures;
    std::string m_text;
    int m_textPosition = 5;
    int m_charSpacing = 0;
    int m_lineSpacing = 0;
    std::array<IAddConstructionPartsProcess*, kPictureCount> m_painters{};
    bool m_changed = true;
};

// The four picture names of a base name: the name and each state's suffix;
// all four empty for an empty name.
std::array<std::string, 4> MakeStatePictureNames(const std::string& name);

} // namespace partsengine
