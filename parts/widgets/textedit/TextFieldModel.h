#pragma once

#include "graphics/textsurface/TextSurfaceProperty.h"
#include "parts/widgets/ChangedField.h"

#include <string>

namespace common {
class CEXTreeReader;
}
namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
} // namespace fileimage

namespace partsengine {

class CEXLineWriter;

// Three colour values, red first.
struct STextFieldColor {
    int r = 0;
    int g = 0;
    int b = 0;
    bool operator==(const STextFieldColor&) const = default;
};

// The four colours of a text field's plain look, with their record and EX
// lines: background, read-only background, frame, selection.
struct STextFieldColors {
    STextFieldColor background{255, 255, 255};
    STextFieldColor readOnlyBackground{150, 150, 150};
    STextFieldColor frame{100, 100, 100};
    STextFieldColor selection{200, 200, 200};
    bool operator==(const STextFieldColors&) const = default;

    void Save(fileimage::CFileImageMaker& maker) const;
    bool Load(fileimage::CFileImageAnalyser& reader);
    void WriteEX(CEXLineWriter& w) const;
    // A missing element reads as the default.
    void ReadEX(const common::CEXTreeReader& tree);
};

// What the one-line and the multi-line text box both hold: size, font,
// read-only flag, text cut to a maximum number of characters, the four
// colours of the plain look, a CG name and the character spacing. Setters
// mark the model changed only when the value differs.
class CTextFieldModel {
public:
    // A size beyond one picture's budget is refused with a log line.
    void SetSize(int width, int height);
    // The parent's stretch; a size beyond the budget is not taken.
    void Grow(int dx, int dy);
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    void SetTextProperty(const textsurface::CTextSurfaceProperty& font);
    const textsurface::CTextSurfaceProperty& GetTextProperty() const { return m_font; }
    void SetReadOnly(bool readOnly) { Set(m_readOnly, readOnly); }
    bool IsReadOnly() const { return m_readOnly; }
    // Stored when it differs, then cut to the maximum characters.
    void SetText(const std::string& text);
    const std::string& GetText() const { return m_text; }
    // Cuts the stored text too.
    void SetMaxChars(int count);
    int GetMaxChars() const { return m_maxChars; }
    void SetBackgroundColor(int r, int g, int b) { Set(m_colors.background, {r, g, b}); }
    const STextFieldColor& GetBackgroundColor() const { return m_colors.background; }
    void SetReadOnlyBackgroundColor(int r, int g, int b) { Set(m_colors.readOnlyBackground, {r, g, b}); }
    const STextFieldColor& GetReadOnlyBackgroundColor() const { return m_colors.readOnlyBackground; }
    void SetFrameColor(int r, int g, int b) { Set(m_colors.frame, {r, g, b}); }
    const STextFieldColor& GetFrameColor() const { return m_colors.frame; }
    void SetSelectionColor(int r, int g, int b) { Set(m_colors.selection, {r, g, b}); }
    const STextFieldColor& GetSelectionColor() const { return m_colors.selection; }
    const STextFieldColors& GetColors() const { return m_colors; }
    const std::string& GetCGName() const { return m_cgName; }
    void SetCharSpacing(int spacing) { Set(m_charSpacing, spacing); }
    int GetCharSpacing() const { return m_charSpacing; }

    bool IsChanged() const { return m_changed; }
    void SetChanged() { m_changed = true; }
    void ClearChanged() { m_changed = false; }

protected:
    CTextFieldModel(int width, int height, int fontSize);
    ~CTextFieldModel() = default;

    template <typename T>
    void Set(T& field, const T& value)
    {
        SetChangedField(field, value, m_changed);
    }

    // Size, font, read only and text, as both kinds save them first.
    void SaveHead(fileimage::CFileImageMaker& maker) const;
    bool LoadHead(fileimage::CFileImageAnalyser& reader);
    // The lines from the size to the selection colour.
    void WriteEXHead(CEXLineWriter& w) const;
    // The same keys; a missing font size reads as the given one, or as the
    // height read less 6 for kFontSizeFromHeight.
    static constexpr int kFontSizeFromHeight = -0x7fffffff;
    void ReadEXHead(const common::CEXTreeReader& tree, int defaultWidth, int defaultHeight, int missingFontSize,
                    bool truncate);

    int m_width;
    int m_height;
    textsurface::CTextSurfaceProperty m_font;
    bool m_readOnly = false;
    std::string m_text;
    int m_maxChars = 2000;
    STextFieldColors m_colors;
    std::string m_cgName;
    int m_charSpacing = 0;
    bool m_changed = true;
};

} // namespace partsengine
