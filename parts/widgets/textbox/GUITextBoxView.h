#pragma once

#include "parts/widgets/GUIWidgetView.h"
#include "parts/widgets/textbox/GUITextBoxModel.h"
#include "parts/widgets/textedit/TextEditCore.h"

namespace partsengine {

class CTextSprite;

// The one-line text box (kind 4): a background, the text and a caret. The
// text scrolls sideways under a fixed window so that the caret stays
// inside; typed and composed text arrives from the input method while the
// box has the focus in the current layer. Changed follows every edit,
// Fixed the release of Enter and the loss of the focus.
class CGUITextBoxView final : public CGUIWidgetView, public CTextEditCore {
public:
    static constexpr int kKind = 4;

    CGUITextBoxView(const CLLPartsFactory* factory, CGUIComponentList* list, CGUIComponent* part);

    int GetViewKind() override { return kKind; }
    void Update(int elapsed, const CPartsModelBlender& state, int dx, int dy) override;
    void GetSize(int& width, int& height, int state) override;
    void OnFocus() override;
    void OnLostFocus() override;
    bool Save(fileimage::CFileImageMaker& maker) override;
    bool WriteEX(const std::string& indent, std::string& out, const CGUIModel::NumberToName& nameOf) override;
    bool Load(int version, fileimage::CFileImageAnalyser& reader) override;
    bool ReadEX(int context, int version, IEXTreeReader* node, const CGUIModel::NameToNumber& numberOf) override;
    void OnEvent(IEventSender* sender, const IEventArgs& args) override;

    // False closes the input method at once, true opens it, focused or not.
    void SetInputState(bool open);
    // The edit discarded: the stored text back with the caret at its end and
    // all of it selected, and text typed for the focused box and not yet
    // taken dropped.
    void ResetInput();

    CGUITextBoxModel& GetModel() { return m_model; }
    // The font the text is drawn with: the size follows the height.
    textsurface::CTextSurfaceProperty GetDisplayProperty();
    int GetScrollOffset() const { return m_scroll; }
    CGUIComponent* GetBackground() const { return m_background; }
    CGUIComponent* GetTextPart() const { return m_text; }
    CGUIComponent* GetCaret() const { return m_caret; }

protected:
    CGUIComponent* GetMainChild() const override { return m_background; }
    void OnRangeDropped(const std::string& dropped) override;

private:
    ~CGUITextBoxView() override = default;

    void RebuildPictures();
    void UpdateLayout(const CPartsModelBlender& state);
    void EnsureCaretVisible(int caretX);
    void SetCaretFromX(std::string text, int x);
    int MouseX();
    void RaiseTextEvents();
    void OnKeyTrigger(int key);
    void OnKeyDown(int key);
    // The caret follows the pointer; the anchor stays, so a drag selects.
    void FollowDrag();
    void OnKeyPress(int key);
    void OnKeyUp(int key);
    void AfterCaretMove();

    CGUIComponent* m_background;
    CGUIComponent* m_text;
    CGUIComponent* m_caret;
    int m_scroll = 0;
    CGUITextBoxModel m_model;
    bool m_enterArmed = false;
    bool m_fixPending = false;
};

} // namespace partsengine
