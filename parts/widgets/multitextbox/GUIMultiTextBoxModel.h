#pragma once

#include "parts/widgets/textedit/TextFieldModel.h"

class IEXTreeReader;

namespace partsengine {

// The multi-line text box's properties: the text field's, the positions
// and shown flags of its two scroll bars, the pictures its CG name gives
// the bars and the background, the line spacing and the insets. The text
// is drawn at the font's own size.
class CGUIMultiTextBoxModel : public CTextFieldModel {
public:
    CGUIMultiTextBoxModel() : CTextFieldModel(256, 256, 16) {}
    virtual ~CGUIMultiTextBoxModel() = default;

    // Derives the bars' and the background's picture names.
    void SetCGName(const std::string& name);
    const std::string& GetHorizontalBarCGName() const { return m_horizontalBarName; }
    const std::string& GetVerticalBarCGName() const { return m_verticalBarName; }
    const std::string& GetBackgroundCGName() const { return m_backgroundName; }
    // Mirrors of the bars' positions, copied without marking a change.
    void StoreScrollPositions(int vertical, int horizontal)
    {
        m_verticalScroll = vertical;
        m_horizontalScroll = horizontal;
    }
    int GetVerticalScroll() const { return m_verticalScroll; }
    int GetHorizontalScroll() const { return m_horizontalScroll; }
    void SetVerticalBarShown(bool shown) { Set(m_verticalShown, shown); }
    bool IsVerticalBarShown() const { return m_verticalShown; }
    void SetHorizontalBarShown(bool shown) { Set(m_horizontalShown, shown); }
    bool IsHorizontalBarShown() const { return m_horizontalShown; }
    void SetLineSpacing(int spacing) { Set(m_lineSpacing, spacing); }
    int GetLineSpacing() const { return m_lineSpacing; }
    void SetInsets(int top, int bottom, int left, int right);
    int GetInsetTop() const { return m_insetTop; }
    int GetInsetBottom() const { return m_insetBottom; }
    int GetInsetLeft() const { return m_insetLeft; }
    int GetInsetRight() const { return m_insetRight; }

    // Always true.
    bool Save(fileimage::CFileImageMaker& maker) const;
    // Before version 13 both bars are shown, before 9 the insets are 3.
    // False at the first field missing; the text is kept as read.
    bool Load(int version, fileimage::CFileImageAnalyser& reader);
    bool WriteEX(const std::string& indent, std::string& out) const;
    void ReadEX(IEXTreeReader* node);

private:
    int m_verticalScroll = 0;
    int m_horizontalScroll = 0;
    bool m_verticalShown = true;
    bool m_horizontalShown = true;
    std::string m_horizontalBarName;
    std::string m_verticalBarName;
    std::string m_backgroundName;
    int m_lineSpacing = 0;
    int m_insetTop = 3;
    int m_insetBottom = 3;
    int m_insetLeft = 3;
    int m_insetRight = 3;
};

} // namespace partsengine
