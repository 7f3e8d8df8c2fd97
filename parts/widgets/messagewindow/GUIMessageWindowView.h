#pragma once

#include "parts/widgets/GUIWidgetView.h"
#include "parts/widgets/messagewindow/GUIMessageWindowModel.h"

namespace partsengine {

class CFlatSprite;
class CGUIPartsView;
class CTextSprite;

// The message window (kind 10): the story's text window. Three children:
// the window picture (a Flat, a CG or the plain default look), the text
// shown character by character at the script's speed, read messages in the
// script's colour, and the key-wait mark. Each frame the picture takes its
// tint from the active state and the parts tree's message-window effects.
class CGUIMessageWindowView final : public CGUIWidgetView {
public:
    static constexpr int kKind = 10;

    CGUIMessageWindowView(const CLLPartsFactory* factory, CGUIComponentList* list, CGUIComponent* part);

    int GetViewKind() override { return kKind; }
    void Update(int elapsed, const CPartsModelBlender& state, int dx, int dy) override;
    // The picture's: a Flat's part size, a CG's size, else the default
    // look's 1024 x 256.
    void GetSize(int& width, int& height, int state) override;
    bool Save(fileimage::CFileImageMaker& maker) override;
    bool WriteEX(const std::string& indent, std::string& out, const CGUIModel::NumberToName& nameOf) override;
    // A loaded or EX-read window shows its whole text at once.
    bool Load(int version, fileimage::CFileImageAnalyser& reader) override;
    bool ReadEX(int context, int version, IEXTreeReader* node, const CGUIModel::NameToNumber& numberOf) override;

    // The same text and number again change nothing; otherwise the old text
    // goes at once and the new one starts at the next update.
    void SetMessage(const std::string& text, int number, const std::string& name, int id, int position);
    void FinishTextDisplay();
    // False until the next update has taken a change in.
    bool IsTextDisplayFinished();
    // The font's colour (clamped, alpha 255), its other values kept.
    void SetTextColor(int red, int green, int blue);
    // The window picture's Flat, when it shows one: reached the wait frame,
    // played again from frame 0, sought to its end. Without a Flat the
    // picture stays as it is: position 0, restart true, skip false.
    bool HasFlatReachedFrame();
    bool RestartFlat();
    bool SkipFlatToEnd();
    // The rebuild from the model, at once.
    void ApplyModel();

    CGUIMessageWindowModel& GetModel() { return m_model; }
    CGUIComponent* GetPictureChild() const { return m_picture; }
    CGUIComponent* GetTextChild() const { return m_textPart; }
    CGUIComponent* GetMarkChild() const { return m_mark; }
    CGUIComponent* GetMainChild() const override { return m_picture; }

private:
    ~CGUIMessageWindowView() override = default;

    void BuildWindowPicture();
    void BuildText();
    void BuildKeyWaitMark();
    void ApplyVisualEffect(const CPartsModelBlender& state);
    void LayoutChildren();
    CTextSprite* TextSprite();
    // The picture's state-1 sprite when it is a Flat; null otherwise.
    CFlatSprite* PictureFlat() const;

    CGUIComponent* m_picture;
    CGUIComponent* m_textPart;
    CGUIComponent* m_mark;
    int m_brightness[3] = {0, 0, 0};
    CGUIMessageWindowModel m_model;
};

} // namespace partsengine
