#pragma once

#include <array>
#include <string>

class IEXTreeReader;

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
} // namespace fileimage

namespace partsengine {

// A panel's size, colour with alpha, and the widths over which its alpha
// fades out toward each side (top, bottom, left, right).
class CGUIPanelModel {
public:
    enum ESide { kTop = 0, kBottom = 1, kLeft = 2, kRight = 3 };

    virtual ~CGUIPanelModel() = default;

    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }
    // Stored as given, marked changed only when a value differs; a size
    // beyond the surface limit is not taken.
    void SetSize(int width, int height);
    int GetRed() const { return m_color[0]; }
    int GetGreen() const { return m_color[1]; }
    int GetBlue() const { return m_color[2]; }
    int GetAlpha() const { return m_color[3]; }
    void SetColor(int red, int green, int blue, int alpha);
    // 0 outside the four sides.
    int GetAlphaGradation(int side) const;
    // A width below 1 is stored as 0; a side outside the four is ignored.
    void SetAlphaGradation(int side, int width);
    // A stretch by the parent.
    void Grow(int dx, int dy);

    bool IsChanged() const { return m_changed; }
    void SetChanged(bool changed) { m_changed = changed; }

    bool Save(fileimage::CFileImageMaker& maker) const;
    // The same ten values for every version; false as soon as one is
    // missing, keeping those read so far. A record or EX text whose size
    // is beyond the surface limit is damaged: false.
    bool Load(fileimage::CFileImageAnalyser& reader);
    bool WriteEX(const std::string& indent, std::string& out) const;
    bool ReadEX(IEXTreeReader* node);

private:
    int m_width = 200;
    int m_height = 200;
    std::array<int, 4> m_color{220, 220, 220, 255};
    std::array<int, 4> m_gradation{};
    bool m_changed = true;
};

} // namespace partsengine
