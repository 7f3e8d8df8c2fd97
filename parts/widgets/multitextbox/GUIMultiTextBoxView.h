#pragma once

#include "parts/widgets/GUIWidgetView.h"
#include "parts/widgets/multitextbox/GUIMultiTextBoxModel.h"
#include "parts/widgets/textedit/TextEditCore.h"

namespace partsengine {

class CGUIScrollbarModel;

// The multi-line text box (kind 7): a background, the text, a caret and a
// vertical and a horizontal scroll bar whose positions are pixel offsets
// into the laid-out text. Line feeds separate lines and Enter inserts one;
// the caret moves by characters and by lines (keeping the byte column),
// the wheel scrolls three cells a notch, and the bars' ranges follow the
// text's extent. Changed follows every edit; there is no Fixed.
class CGUIMultiTextBoxView final : public CGUIWidgetView, public CTextEditCore {
public:
    static constexpr int kKind = 7;
    static constexpr int kDefaultBarThickness = 16;

    CGUIMultiTextBoxView(const CLLPartsFactory* factory, CGUIComponentList* list, CGUIComponent* part);

    int GetViewKind() override { return kKind; }
    void Update(int elapsed, const CPartsModelBlender& state, int dx, int dy) override;
    void GetSize(int& width, int& height, int state) override;
    int GetWidth(int state) override;
    int GetHeight(int state) override;
    void OnFocus() override { BeginInput(true); }
    void OnLostFocus() override { EndInput(); }
    bool Save(fileimage::CFileImageMaker& maker) override;
    bool WriteEX(const std::string& indent, std::string& out, const CGUIModel::NumberToName& nameOf) override;
    bool Load(int version, fileimage::CFileImageAnalyser& reader) override;
    bool ReadEX(int context, int version, IEXTreeReader* node, const CGUIModel::NameToNumber& numberOf) override;
    void OnEvent(IEventSender* sender, const IEventArgs& args) override;

    CGUIMultiTextBoxModel& GetModel() { return m_model; }
    CGUIComponent* GetBackground() const { return m_background; }
    CGUIComponent* GetTextPart() const { return m_text; }
    CGUIComponent* GetCaret() const { return m_caret; }
    CGUIComponent* GetVerticalBar() const { return m_verticalBar; }
    CGUIComponent* GetHorizontalBar() const { return m_horizontalBar; }
    // Null until the part is a bar of its kind.
    CGUIScrollbarModel* VerticalBarModel() const;
    CGUIScrollbarModel* HorizontalBarModel() const;
    int GetCellHeight() const { return CellHeight(m_model.GetTextProperty()); }
    int GetLineHeight() const;
    // The text area's size (the box less insets and shown bars).
    int GetTextAreaWidth();
    int GetTextAreaHeight();
    // The text's extent as the bars' ranges count it.
    void MeasureTextExtent(const std::string& text, int& width, int& height) const;

    void MoveCaretLineUp();
    void MoveCaretLineDown();
    void MoveCaretLineStart();
    void MoveCaretLineEnd();
    void SetCaretFromPoint(std::string text, int x, int y);

protected:
    CGUIComponent* GetMainChild() const override { return m_background; }
    void OnTextInserted() override { m_caretMoved = true; }

private:
    ~CGUIMultiTextBoxView() override = default;

    void RebuildPictures();
    void SetUpBars();
    void UpdateLayout(const CPartsModelBlender& state);
    // The caret cell's top-left in the part's coordinates.
    void GetCaretCell(int& x, int& y);
    void PlaceCaret();
    bool IsCaretVisible();
    void EnsureCaretVisible();
    void PlaceInputMethod();
    void GetMousePoint(int& x, int& y);
    void SplitAtByte(std::string full, std::size_t at);
    void ScrollBar(CGUIScrollbarModel* bar, std::int64_t by);
    bool IsBar(IEventSender* sender) const;
    void OnKeyTrigger(IEventSender* sender, int key);
    void OnKeyDown(IEventSender* sender, int key);
    // The caret follows the pointer; the anchor stays, so a drag selects.
    void FollowDrag();
    void OnKeyPress(IEventSender* sender, int key);
    void OnKeyUp(IEventSender* sender, int key);
    void OnMouseWheel(int forward, int backward);

    CGUIComponent* m_background;
    CGUIComponent* m_text;
    CGUIComponent* m_caret;
    CGUIComponent* m_verticalBar;
    CGUIComponent* m_horizontalBar;
    bool m_caretMoved = false;
    CGUIMultiTextBoxModel m_model;
};

} // namespace partsengine
