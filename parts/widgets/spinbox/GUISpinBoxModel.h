#pragma once

#include "graphics/textsurface/TextSurfaceProperty.h"
#include "parts/widgets/textedit/TextFieldModel.h"

#include <string>

class IEXTreeReader;

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
} // namespace fileimage

namespace partsengine {

// The spin box's properties: a float value kept between a minimum and a
// maximum (the minimum wins), the default a blank entry takes, the step,
// the decimals shown, and what its text box and buttons look like. A NaN
// is never taken: it would pass every bound and differ from itself at each
// comparison.
class CGUISpinBoxModel {
public:
    CGUISpinBoxModel();
    virtual ~CGUISpinBoxModel() = default;

    // The minimum first, then the maximum; a minimum above the maximum is
    // every value's.
    float Clamp(float value) const;
    // The precision the text is written with: the decimals held to 1,000.
    int GetShownDecimals() const;

    // A size whose pictures (the text box's and the buttons', in all their
    // states) would together pass one picture's budget is refused with a
    // log line; so is one from EX text, and a record holding one is damaged.
    void SetSize(int width, int height);
    // The parent's stretch; a size beyond the budget is not taken.
    void Grow(int dx, int dy);
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    void SetTextProperty(const textsurface::CTextSurfaceProperty& font);
    const textsurface::CTextSurfaceProperty& GetTextProperty() const { return m_font; }
    void SetReadOnly(bool readOnly) { Set(m_readOnly, readOnly); }
    bool IsReadOnly() const { return m_readOnly; }
    // Stored as given (the script's setter clamps first).
    void SetValue(float value);
    float GetValue() const { return m_value; }
    void SetDefaultValue(float value);
    float GetDefaultValue() const { return m_default; }
    // Each clamps the value with the new bound.
    void SetMaximum(float value);
    float GetMaximum() const { return m_maximum; }
    void SetMinimum(float value);
    float GetMinimum() const { return m_minimum; }
    void SetIncrement(float value);
    float GetIncrement() const { return m_increment; }
    void SetDecimals(int decimals) { Set(m_decimals, decimals); }
    int GetDecimals() const { return m_decimals; }
    void SetBackgroundColor(int r, int g, int b) { Set(m_colors.background, {r, g, b}); }
    void SetReadOnlyBackgroundColor(int r, int g, int b) { Set(m_colors.readOnlyBackground, {r, g, b}); }
    void SetFrameColor(int r, int g, int b) { Set(m_colors.frame, {r, g, b}); }
    void SetSelectionColor(int r, int g, int b) { Set(m_colors.selection, {r, g, b}); }
    const STextFieldColors& GetColors() const { return m_colors; }
    void SetCGName(const std::string& name) { Set(m_cgName, name); }
    const std::string& GetCGName() const { return m_cgName; }
    // "／背景", "／上ボタン", "／下ボタン" after the CG name; empty without one.
    std::string GetBackgroundCGName() const;
    std::string GetUpButtonCGName() const;
    std::string GetDownButtonCGName() const;
    void SetCharSpacing(int spacing) { Set(m_charSpacing, spacing); }
    int GetCharSpacing() const { return m_charSpacing; }

    bool IsChanged() const { return m_changed; }
    void SetChanged() { m_changed = true; }
    void ClearChanged() { m_changed = false; }

    bool Save(fileimage::CFileImageMaker& maker) const;
    bool Load(int version, fileimage::CFileImageAnalyser& reader);
    bool WriteEX(const std::string& indent, std::string& out) const;
    bool ReadEX(IEXTreeReader* node);

private:
    template <typename T>
    void Set(T& field, const T& value)
    {
        SetChangedField(field, value, m_changed);
    }
    std::string Suffixed(const char* suffix) const;

    int m_width = 200;
    int m_height = 30;
    textsurface::CTextSurfaceProperty m_font;
    bool m_readOnly = false;
    float m_value = 0.0f;
    float m_default = 0.0f;
    float m_maximum;
    float m_minimum;
    float m_increment = 1.0f;
    int m_decimals = 0;
    STextFieldColors m_colors;
    std::string m_cgName;
    int m_charSpacing = 0;
    bool m_changed = true;
};

// "%f" read of a text without the locale: leading blanks skipped, a sign,
// a number at the front; false when none converts or it is not a number.
bool ReadSpinBoxNumber(const std::string& text, float& value);

} // namespace partsengine
