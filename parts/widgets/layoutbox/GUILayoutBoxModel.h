#pragma once

#include <string>

class IEXTreeReader;

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
} // namespace fileimage

namespace partsengine {

// How a layout box arranges the parts of its tree: free, in a column or in
// a row, wrapping or not, aligned to one of nine anchors of the box, with
// padding inside it.
class CGUILayoutBoxModel {
public:
    static constexpr int kFree = 0;
    static constexpr int kColumn = 1;
    static constexpr int kRow = 2;

    struct SPadding {
        int top = 0;
        int bottom = 0;
        int left = 0;
        int right = 0;
        bool operator==(const SPadding&) const = default;
    };

    virtual ~CGUILayoutBoxModel() = default;

    int GetLayoutType() const { return m_layoutType; }
    void SetLayoutType(int type);
    bool IsWrapAllowed() const { return m_wrapAllowed; }
    // The stored length: pixels, or a share of the screen while the rate
    // flag is set.
    float GetWrapLength() const { return m_wrapLength; }
    // Both stored when either differs.
    void SetWrap(bool allowed, float length);
    bool IsWrapLengthRate() const { return m_wrapLengthIsRate; }
    // The stored length is not converted: a pixel count becomes a rate as
    // it stands.
    void SetWrapLengthRate(bool rate);
    int GetAlignment() const { return m_alignment; }
    void SetAlignment(int alignment);
    const SPadding& GetPadding() const { return m_padding; }
    void SetPadding(const SPadding& padding);

    bool IsChanged() const { return m_changed; }
    void SetChanged(bool changed) { m_changed = changed; }

    bool Save(fileimage::CFileImageMaker& maker) const;
    // Records before version 4 keep the length as an integer and have no
    // rate flag. False as soon as the record ends.
    bool Load(int version, fileimage::CFileImageAnalyser& reader);
    bool WriteEX(const std::string& indent, std::string& out) const;
    // The rate flag is read only from data above version 4.
    bool ReadEX(int version, IEXTreeReader* node);

private:
    int m_layoutType = kColumn;
    bool m_wrapAllowed = false;
    float m_wrapLength = 200.0f;
    bool m_wrapLengthIsRate = false;
    int m_alignment = 1;
    SPadding m_padding;
    bool m_changed = true;
};

} // namespace partsengine
