/*
 * Shows a message window through three child components: the window picture, the text and the
 * key-wait mark. Setters only change the model. The next Update sees the changed flag and rebuilds
 * all three children, then sets tint and positions for a shown window before the children
 * themselves are updated. Loading and EX reading take a shorter path: they rebuild at once and
 * finish the text display, so no character-by-character run follows. The children use sprite state
 * 1 throughout.
 */
#include "parts/widgets/messagewindow/GUIMessageWindowView.h"

#include "data/mainexfile/MainEXFile.h"
#include "foundation/common/EXReader.h"
#include "foundation/common/FloatToInt.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/LLParts.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/flat/FlatSprite.h"
#include "parts/sprites/LoopCGSprite.h"
#include "parts/sprites/Sprite.h"
#include "parts/sprites/text/TextSprite.h"
#include "parts/widgets/GUIPlainCG.h"
#include "parts/widgets/PlainPicture.h"
#include "parts/widgets/StatePicture.h"
#include "parts/widgets/WidgetKeys.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/MessageFunctions.h"

#include <algorithm>
#include <cmath>

namespace partsengine {

namespace {

constexpr int kDefaultWidth = 1024;
constexpr int kDefaultHeight = 256;

// The column of a text position 1 to 9 (0, 1, 2 from the left).
int Column(int position)
{
    // Position 6 gives 5 % 3 = 2, the right column. Callers test for 1 to 9 first, since 0 would
    // give -1.
    return (position - 1) % 3;
}

// The row of a text position, 0 to 2 from the top: position 6 gives 5 / 3 = 1, the middle row. The
// same range of 1 to 9 is required.
int Row(int position)
{
    return (position - 1) / 3;
}

} // namespace

CGUIMessageWindowView::CGUIMessageWindowView(const CLLPartsFactory* factory, CGUIComponentList* list,
                                             CGUIComponent* part)
    : CGUIWidgetView(factory, list, part), m_picture(m_children.CreateChild()),
      m_textPart(m_children.CreateChild()), m_mark(m_children.CreateChild())
{
    for (int type : {kEventScroll, kEventChangedFlg, kEventSelected})
        m_subject.SetBlocked(type, true);
    // The tint the picture takes as the parts tree dims the window.
    const common::CEXArrayReader brightness(common::CEXTreeReader(FindMainEXReader(0)).GetArray(kKeyBrightness));
    // An entry absent from the array counts as 0.
    for (int i = 0; i < 3; ++i)
        m_brightness[i] = brightness.GetInt(i, 0);
    // The text sprite is made here so that tag processing is on before any message reaches it. The
    // type is tested before the cast because the returned sprite may be null or of another type.
    if (CGUIPartsView* view = m_textPart->EnsurePartsView()) {
        CSprite* sprite = view->GetLLParts().SetSpriteType(kSpriteText, 1);
        if (sprite && sprite->GetType() == kSpriteText)
            static_cast<CTextSprite*>(sprite)->SetTagProcessing(true);
    }
}

void CGUIMessageWindowView::Update(int elapsed, const CPartsModelBlender& state, int dx, int dy)
{
    // Several model changes between two frames cost one rebuild.
    if (m_model.IsChanged())
        ApplyModel();
    // Tint, alpha and positions are written into the child models before the children are updated
    // below, so they count in this same frame.
    ApplyVisualEffect(state);
    for (CGUIComponent* child : {m_picture, m_textPart, m_mark})
        UpdateChild(*child, elapsed, state, dx, dy);
    m_children.UpdateCursorEvents();
    SendCreated();
}

void CGUIMessageWindowView::GetSize(int& width, int& height, int state)
{
    (void)state;
    // The size is worked out from the names in the model, not from the built picture child, so a
    // new name counts even before the next rebuild.
    GetPictureSourceSize(m_factory, m_model.GetFlatName(), m_model.GetCGName(), kDefaultWidth, kDefaultHeight,
                         width, height);
}

bool CGUIMessageWindowView::Save(fileimage::CFileImageMaker& maker)
{
    return m_model.Save(maker);
}

bool CGUIMessageWindowView::WriteEX(const std::string& indent, std::string& out,
                                    const CGUIModel::NumberToName& nameOf)
{
    (void)nameOf;
    return m_model.WriteEX(indent, out);
}

bool CGUIMessageWindowView::Load(int version, fileimage::CFileImageAnalyser& reader)
{
    (void)version;
    MarkCreatedSent();
    if (!m_model.Load(reader))
        return false;
    FinishTextDisplay();
    return true;
}

bool CGUIMessageWindowView::ReadEX(int context, int version, IEXTreeReader* node,
                                   const CGUIModel::NameToNumber& numberOf)
{
    (void)context, (void)version, (void)numberOf;
    MarkCreatedSent();
    m_model.ReadEX(node);
    FinishTextDisplay();
    return true;
}

// Gives the text child's state-1 text sprite, creating it when needed. Null when there is no parts
// view or the sprite has another type, so each caller tests the result.
CTextSprite* CGUIMessageWindowView::TextSprite()
{
    CGUIPartsView* view = m_textPart->EnsurePartsView();
    CSprite* sprite = view ? view->EnsureSprite(kSpriteText, 1) : nullptr;
    return sprite && sprite->GetType() == kSpriteText ? static_cast<CTextSprite*>(sprite) : nullptr;
}

void CGUIMessageWindowView::SetMessage(const std::string& text, int number, const std::string& name, int id,
                                       int position)
{
    // Only the text and the number are compared: a call that differs just in name, id or position
    // is dropped whole.
    if (text == m_model.GetText() && number == m_model.GetMessageNumber())
        return;
    m_model.SetMessage(text, number, name, id, position);
    // The old message goes at once; the new one is shown from its first
    // character after the next update.
    if (CTextSprite* sprite = TextSprite()) {
        sprite->Restart();
        sprite->SetText("");
    }
}

void CGUIMessageWindowView::FinishTextDisplay()
{
    // The rebuild comes first because the sprite may still hold the previous text, or the empty
    // one SetMessage left. Finishing that would not finish the model's text.
    ApplyModel();
    if (CGUIPartsView* view = m_textPart->EnsurePartsView())
        view->FinishTextDisplay(1);
}

bool CGUIMessageWindowView::IsTextDisplayFinished()
{
    // With a change pending, the sprite's own answer would be about the old or emptied text and
    // could pass for the end of the new message.
    if (m_model.IsChanged())
        return false;
    CGUIPartsView* view = m_textPart->EnsurePartsView();
    return view && view->IsTextDisplayFinished(1);
}

void CGUIMessageWindowView::SetTextColor(int red, int green, int blue)
{
    // The colour goes into the model's font, not into the sprite; BuildText carries it over at a
    // rebuild.
    textsurface::CTextSurfaceProperty font = m_model.GetTextProperty();
    font.color.SetRGB(red, green, blue);
    m_model.SetTextProperty(font);
}

CFlatSprite* CGUIMessageWindowView::PictureFlat() const
{
    CGUIPartsView* view = m_picture->GetPartsView();
    CSprite* sprite = view ? view->GetLLParts().GetSprite(1) : nullptr;
    return sprite && sprite->GetType() == kSpriteFlat ? static_cast<CFlatSprite*>(sprite) : nullptr;
}

bool CGUIMessageWindowView::HasFlatReachedFrame()
{
    const CFlatSprite* flat = PictureFlat();
    // Without a Flat the frame counts as 0, so a wait frame of 0 is reached at once, while a wait
    // frame of 1 stays unreached until a Flat plays.
    return (flat ? flat->GetCurrentFrame() : 0) >= m_model.GetFlatWaitFrame();
}

bool CGUIMessageWindowView::RestartFlat()
{
    if (CFlatSprite* flat = PictureFlat())
        flat->Restart();
    return true;
}

bool CGUIMessageWindowView::SkipFlatToEnd()
{
    CFlatSprite* flat = PictureFlat();
    return flat && flat->SeekToEnd();
}

void CGUIMessageWindowView::ApplyModel()
{
    // Cleared before the builders run, so that a change made during the build would still be seen
    // by the next Update.
    m_model.ClearChanged();
    BuildWindowPicture();
    BuildText();
    BuildKeyWaitMark();
}

void CGUIMessageWindowView::BuildWindowPicture()
{
    CGUIPartsView* view = m_picture->EnsurePartsView();
    if (!view)
        return;
    switch (ChoosePictureSource(m_factory, m_model.GetFlatName(), m_model.GetCGName())) {
    case EPictureSource::kFlat: ShowFlatPicture(*view, 1, m_model.GetFlatName()); break;
    case EPictureSource::kCG: view->SetCG(m_model.GetCGName(), 0, 1); break;
    case EPictureSource::kPlain: {
        // The painter lives on the stack to the end of this case, so the pointer in the picture
        // description holds for the BuildPlainPicture call alone.
        CGUIPlainCG plain(&CGUIPlainCG::PaintButtonNormal, 200, 200, 200);
        SPlainPicture picture;
        picture.width = kDefaultWidth;
        picture.height = kDefaultHeight;
        picture.painter = &plain;
        BuildPlainPicture(*view, 1, picture);
        break;
    }
    }
}

void CGUIMessageWindowView::BuildText()
{
    CTextSprite* sprite = TextSprite();
    if (!sprite)
        return;
    tarnvm::CHLLArg result;
    // The rate scales the model's text speed: a speed of 40 at a rate of 0.5 gives a character
    // time of 20. The argument is released once the float is read out, and is used again below for
    // the colour.
    const float rate = tarnvm::GetMessageSpeedRate(result).GetFloat();
    result.Release();
    // A rate that is not a number, or far out of range, must not become an
    // undefined conversion.
    const int characterTime = TruncateFloatToInt(float(m_model.GetTextSpeed()) * rate);
    if (characterTime != sprite->GetCharacterTime())
        sprite->SetCharacterTime(characterTime);
    const int position = m_model.GetTextPosition();
    // The part's origin mode takes the same number that LayoutChildren uses to pick a point of the
    // text area.
    m_textPart->EditModel().originMode = position;
    // Only the column matters to the sprite: positions 1, 4 and 7 all give 7, position 5 gives 8.
    // Outside 1 to 9 the sprite keeps its earlier setting.
    if (position >= 1 && position <= 9)
        sprite->SetTextPosition(7 + Column(position));
    sprite->SetTracking(m_model.GetCharSpacing());
    sprite->SetLeading(m_model.GetLineSpacing());
    textsurface::CTextSurfaceProperty font = m_model.GetTextProperty();
    if (m_model.IsRead()) {
        // The three values start as the font's own colour, so a component the call leaves alone
        // keeps it. Only the local copy of the font is changed; the model keeps the colour for
        // unread text.
        int red = font.color.r, green = font.color.g, blue = font.color.b;
        tarnvm::GetReadMessageTextColor(result, &red, &green, &blue);
        result.Release();
        font.color.SetRGB(red, green, blue);
    }
    sprite->SetFontProperty(font);
    sprite->SetText(m_model.GetText());
}

void CGUIMessageWindowView::BuildKeyWaitMark()
{
    CGUIPartsView* view = m_mark->EnsurePartsView();
    if (!view)
        return;
    const SKeyWaitMark& mark = m_model.GetKeyWaitMark();
    // The order decides when several are set: a Flat wins, then a loop if one of its three numbers
    // is not 0, then a single CG, and last a mark drawn as text.
    if (ChoosePictureSource(m_factory, mark.flatName, "") == EPictureSource::kFlat) {
        ShowFlatPicture(*view, 1, mark.flatName);
    } else if (mark.loopFirst != 0 || mark.loopCount != 0 || mark.loopTime != 0) {
        CSprite* sprite = view->EnsureSprite(kSpriteLoopCG, 1);
        if (sprite && sprite->GetType() == kSpriteLoopCG)
            static_cast<CLoopCGSprite*>(sprite)->SetCGSequence(mark.cgName, mark.loopFirst, mark.loopCount,
                                                                mark.loopTime);
    } else if (ChoosePictureSource(m_factory, "", mark.cgName) == EPictureSource::kCG) {
        view->SetCG(mark.cgName, 0, 1);
    } else {
        CSprite* sprite = view->EnsureSprite(kSpriteText, 1);
        if (sprite && sprite->GetType() == kSpriteText)
            static_cast<CTextSprite*>(sprite)->SetText(kMark);
        view->SetFontSize(24, 1);
        view->SetFontEdgeWeight(1.0f, 1);
    }
    CGUIModel& model = m_mark->EditModel();
    // Only depth and visibility are set here. The place depends on the window's origin offset, so
    // LayoutChildren writes it in each shown frame.
    model.SetZ(mark.z);
    model.shown = mark.shown;
}

void CGUIMessageWindowView::ApplyVisualEffect(const CPartsModelBlender& state)
{
    // A hidden window keeps its last tint and positions.
    if (!state.shown)
        return;
    const bool active = m_model.IsActive();
    const int base[3] = {active ? 255 : m_model.GetInactiveColorR(), active ? 255 : m_model.GetInactiveColorG(),
                         active ? 255 : m_model.GetInactiveColorB()};
    // A rate of 1 gives the base colour, a rate of 0 the full brightness tint. With a base of 255,
    // a brightness of 55 and a rate of 0.75, t is 0.25 and the colour is -200 * 0.25 + 255 = 205.
    const float t = 1.0f - state.messageWindowColorRate;
    int colour[3];
    for (int i = 0; i < 3; ++i)
        colour[i] = TruncateFloatToInt(float(m_brightness[i] - base[i]) * t + float(base[i]));
    CGUIModel& picture = m_picture->EditModel();
    picture.SetMultiplyColor(colour[0], colour[1], colour[2]);
    // A rate of 0.5 gives 127; rates below 0 or above 1 are held to the ends of the range.
    picture.alpha = std::clamp(TruncateFloatToInt(state.messageWindowAlphaRate * 255.0f), 0, 255);
    LayoutChildren();
}

void CGUIMessageWindowView::LayoutChildren()
{
    int dx = 0, dy = 0;
    GetOriginOffset(dx, dy);
    CGUIModel& picture = m_picture->EditModel();
    picture.x = float(dx);
    picture.y = float(dy);
    const common::CRect& area = m_model.GetTextArea();
    const int position = m_model.GetTextPosition();
    if (position >= 1 && position <= 9) {
        // Each column is half the area's width further right: at a width of 401, position 5 adds
        // 200.5 and position 6 adds 401. The floor below keeps the text on whole pixels.
        const float cx = float(area.size.cx) * 0.5f * float(Column(position));
        const float cy = float(area.size.cy) * 0.5f * float(Row(position));
        CGUIModel& text = m_textPart->EditModel();
        text.x = std::floor(float(area.pos.x) + float(dx) + cx);
        text.y = std::floor(float(area.pos.y) + float(dy) + cy);
    }
    const SKeyWaitMark& mark = m_model.GetKeyWaitMark();
    CGUIModel& markModel = m_mark->EditModel();
    // The mark is placed from the window's origin, not from the text area.
    markModel.x = float(mark.x) + float(dx);
    markModel.y = float(mark.y) + float(dy);
}

} // namespace partsengine
