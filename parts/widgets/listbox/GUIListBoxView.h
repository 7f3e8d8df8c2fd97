#pragma once

#include "parts/widgets/GUIWidgetView.h"
#include "parts/widgets/PlainPictureKeeper.h"
#include "parts/widgets/listbox/GUIListBoxModel.h"

#include <vector>

namespace partsengine {

class CGUIScrollbarView;
class CTextSprite;

// The list box (kind 5): a frame, the selection and cursor highlights, a
// vertical scroll bar on the right edge and one text part per line that
// fits. Scrolling does not move the lines; it changes which items they
// show. A click on a line selects it (Selected with its index), the wheel
// scrolls three items a notch, and the bar's own Scroll stays inside.
class CGUIListBoxView final : public CGUIWidgetView {
public:
    static constexpr int kKind = 5;
    static constexpr int kScrollbarWidth = 16;

    CGUIListBoxView(const CLLPartsFactory* factory, CGUIComponentList* list, CGUIComponent* part);

    int GetViewKind() override { return kKind; }
    void Update(int elapsed, const CPartsModelBlender& state, int dx, int dy) override;
    void GetSize(int& width, int& height, int state) override;
    bool Save(fileimage::CFileImageMaker& maker) override;
    bool WriteEX(const std::string& indent, std::string& out, const CGUIModel::NumberToName& nameOf) override;
    bool Load(int version, fileimage::CFileImageAnalyser& reader) override;
    bool ReadEX(int context, int version, IEXTreeReader* node, const CGUIModel::NameToNumber& numberOf) override;
    void OnEvent(IEventSender* sender, const IEventArgs& args) override;

    // The keys' cursor: on, limited to the items, scrolled into view.
    void MoveCursor(int index);
    // A selection by program: scrolled into view at the next update, and
    // Selected sent at once with the index the model keeps.
    void SelectWithEvent(int index);
    // The script's scroll position: the bar is limited, the model keeps the
    // value as given.
    void SetScrollPosition(int position);
    int GetCursorIndex() const { return m_cursor; }

    CGUIListBoxModel& GetModel() { return m_model; }
    // Null only while the bar's kind is not registered.
    CGUIScrollbarView* GetScrollbar() const;
    CGUIComponent* GetFrame() const { return m_frame; }
    CGUIComponent* GetSelectionHighlight() const { return m_selectionHighlight; }
    CGUIComponent* GetCursorHighlight() const { return m_cursorHighlight; }
    // The line parts, top to bottom; line i shows item first + i.
    const std::vector<CGUIComponent*>& GetLines() const { return m_lines; }

    // The font of the lines: the model's with its size fitted to the line
    // height inside the vertical margin.
    static int LineFontSize(const textsurface::CTextSurfaceProperty& font, int lineHeight, int marginY);

protected:
    CGUIComponent* GetMainChild() const override { return m_frame; }

private:
    ~CGUIListBoxView() override = default;

    void Rebuild();
    void BuildHighlight(CGUIComponent& part, CPlainPictureKeeper& kept, int red, int green, int blue);
    void BuildFrame(int boxHeight);
    // The bar's amounts for the lines that fit and the items.
    void ApplyScrollAmounts(int lineCount);
    void UpdateListState(const CPartsModelBlender& state);
    void CopyOwnerSettings(bool selectionShown, bool cursorShown);
    // The box's top-left corner on screen, view pixels.
    void GetBoxCorner(float& x, float& y);
    void OnWheel(const IEventArgs& args);
    void OnClick(IEventSender* sender, const IEventArgs& args);
    int FirstItem() const;
    // Hands the lines' laid-out texts (m_lineTexts) along after a scroll
    // from the first item the texts were last set for: a line whose item
    // another line showed takes that line's text, which then only moves,
    // instead of laying the item out again.
    void PassTextsAlong(int first);

    int m_cursor = -1;
    int m_lastSeenSelection = -1;
    // The first item when the line texts were last set.
    int m_textsFirst = 0;
    CGUIComponent* m_frame;
    CGUIComponent* m_selectionHighlight;
    CGUIComponent* m_cursorHighlight;
    CGUIComponent* m_scrollbar;
    std::vector<CGUIComponent*> m_lines;
    // The lines' text sprites, taken afresh by each state update.
    std::vector<CTextSprite*> m_lineTexts;
    // The highlights' and the plain frame's pictures: a box rebuilt for a
    // new scroll position keeps them as they are.
    CPlainPictureKeeper m_selectionPicture;
    CPlainPictureKeeper m_cursorPicture;
    CPlainPictureKeeper m_framePicture;
    CGUIListBoxModel m_model;
    bool m_selectionByProgram = false;
    bool m_keyboardCursor = false;
};

} // namespace partsengine
