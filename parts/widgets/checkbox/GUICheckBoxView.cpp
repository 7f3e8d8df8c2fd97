/*
 * Drives a check box made of two child parts, a box and a label, from one model. Update rebuilds
 * the children's sprites while the model is marked changed, then places and updates them. Input
 * arrives in OnEvent, which sets the children's visual state and toggles the check state on a
 * left-button release. SetCheckState changes the model, not the pictures, and tells the check
 * observers before the part. Saving and loading go straight to the model.
 */
#include "parts/widgets/checkbox/GUICheckBoxView.h"

#include "foundation/common/FloatToInt.h"
#include "parts/core/EventArgs.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/sprites/Sprite.h"
#include "parts/sprites/text/TextSprite.h"
#include "parts/widgets/GUIPlainCG.h"
#include "parts/widgets/PlainPicture.h"
#include "parts/widgets/StatePicture.h"
#include "parts/widgets/button/GUIButtonView.h"

#include <algorithm>
#include <climits>

namespace partsengine {

namespace {

// The value OnEvent compares with the first int of key-down and key-up events: mouse buttons
// arrive as keys.
constexpr int kLeftButton = 1;

// The plain look's painters: unchecked, checked, and checked in button
// mode, where a checked box is a pressed button.
constexpr CGUIPlainCG::PainterFunction kUncheckedPainters[CGUICheckBoxModel::kPictureCount] = {
    &CGUIPlainCG::PaintButtonNormal, &CGUIPlainCG::PaintButtonOnCursor, &CGUIPlainCG::PaintButtonPressed,
    &CGUIPlainCG::PaintButtonDisabled};
// These tables are indexed with EPicture, so their entries must stay in the order of that enum.
constexpr CGUIPlainCG::PainterFunction kCheckedPainters[CGUICheckBoxModel::kPictureCount] = {
    &CGUIPlainCG::PaintCheckNormal, &CGUIPlainCG::PaintCheckOnCursor, &CGUIPlainCG::PaintCheckPressed,
    &CGUIPlainCG::PaintCheckDisabled};
// Normal and pressed share one painter here, and the disabled painter is the unchecked table's, so
// a disabled plain button is painted alike whether checked or not.
constexpr CGUIPlainCG::PainterFunction kCheckedButtonPainters[CGUICheckBoxModel::kPictureCount] = {
    &CGUIPlainCG::PaintButtonPressed, &CGUIPlainCG::PaintButtonLightPressed, &CGUIPlainCG::PaintButtonPressed,
    &CGUIPlainCG::PaintButtonDisabled};

} // namespace

// The base class has built m_children before the member initialisers ask it for the box and then
// the label.
CGUICheckBoxView::CGUICheckBoxView(const CLLPartsFactory* factory, CGUIComponentList* list, CGUIComponent* part)
    : CGUIWidgetView(factory, list, part), m_checkObservers(this), m_box(m_children.CreateChild()),
      m_textPart(m_children.CreateChild())
{
    // The check box reports its own state changes; what scroll bars, values
    // and selections report has no meaning for it.
    for (int type : {kEventScroll, kEventChanged, kEventSelected})
        m_subject.SetBlocked(type, true);
}

// The order counts: a stretch enters the model before IsChanged is asked, the sprites are rebuilt
// before the layout measures them, and the children are updated last, at their new places.
void CGUICheckBoxView::Update(int elapsed, const CPartsModelBlender& state, int dx, int dy)
{
    if (dx != 0 || dy != 0)
        m_model.Grow(dx, dy);
    m_children.UpdateCursorEvents();
    if (m_model.IsChanged())
        ApplyModel();
    UpdateChildLayout(state);
    UpdateChild(*m_box, elapsed, state, dx, dy);
    UpdateChild(*m_textPart, elapsed, state, dx, dy);
    SendCreated();
}

// Measures the unchecked picture, normal or disabled, whatever the check state or the state asked
// for. A label beside the box adds its width and can raise the height: a 20 by 20 box with a 50 by
// 24 label gives 70 by 24. In button mode the label lies inside the box and adds nothing.
void CGUICheckBoxView::GetSize(int& width, int& height, int state)
{
    (void)state;
    const CGUICheckBoxModel::EPicture picture =
        m_model.IsEnabled() ? CGUICheckBoxModel::kNormal : CGUICheckBoxModel::kDisabled;
    GetPictureSourceSize(m_factory, m_model.GetFlatPictureName(picture), m_model.GetCGPictureName(picture),
                         m_model.GetWidth(), m_model.GetHeight(), width, height);
    if (m_model.GetText().empty() || m_model.IsButtonMode())
        return;
    // Measured in 64 bits, so the sum with the box's width cannot overflow before it is brought
    // back to an int.
    std::int64_t textWidth = 0, textHeight = 0;
    CGUIButtonView::MeasureText(m_model.GetTextProperty(), m_model.GetText(), m_model.GetCharSpacing(),
                                m_model.GetLineSpacing(), textWidth, textHeight);
    width = SaturateToInt(width + textWidth);
    height = SaturateToInt(std::max<std::int64_t>(height, textHeight));
}

bool CGUICheckBoxView::Save(fileimage::CFileImageMaker& maker)
{
    return m_model.Save(maker);
}

bool CGUICheckBoxView::WriteEX(const std::string& indent, std::string& out, const CGUIModel::NumberToName& nameOf)
{
    (void)nameOf;
    return m_model.WriteEX(indent, out);
}

bool CGUICheckBoxView::Load(int version, fileimage::CFileImageAnalyser& reader)
{
    // Set before the read, so the mark stands even when the model's Load returns false.
    MarkCreatedSent();
    return m_model.Load(version, reader);
}

bool CGUICheckBoxView::ReadEX(int context, int version, IEXTreeReader* node,
                              const CGUIModel::NameToNumber& numberOf)
{
    (void)context, (void)version, (void)numberOf;
    MarkCreatedSent();
    m_model.ReadEX(node);
    return true;
}

// Both children get the same number: 1 normal, 2 cursor on, 3 pressed, as BuildPictures numbers
// the box's pictures.
void CGUICheckBoxView::SetChildrenVisualState(int visualState)
{
    m_box->GetView()->SetVisualState(visualState);
    m_textPart->GetView()->SetVisualState(visualState);
}

// A break passes the event on to the part at the end of the method. The returns are for events
// that must not go on: a cursor event during a press, a click while disabled, and a key-up, which
// its own case has already passed on.
void CGUICheckBoxView::OnEvent(IEventSender* sender, const IEventArgs& args)
{
    switch (args.GetType()) {
    case kEventMouseEnter: SetChildrenVisualState(2); break;
    case kEventMouseLeave: SetChildrenVisualState(1); break;
    case kEventMouseOnCursor:
        // A press keeps its look until the release.
        if (m_pressed)
            return;
        SetChildrenVisualState(2);
        break;
    case kEventKeyDown:
        // A press away from the children changes no look here, but is still passed on.
        if (static_cast<const SKeyDownEventArgs&>(args).ints[0] == kLeftButton && m_children.IsCursorOnChild()) {
            SetChildrenVisualState(3);
            m_pressed = true;
        }
        break;
    case kEventKeyUp:
        // Passed on before the toggle, so listeners hear of the release first and of the new state
        // second. The old state is read after this call and so includes whatever a listener has
        // changed.
        m_subject.Notify(args, sender);
        if (static_cast<const SKeyUpEventArgs&>(args).ints[0] == kLeftButton) {
            m_pressed = false;
            // Where the button comes up decides. m_pressed just holds the look and is not asked
            // for the toggle.
            if (m_children.IsCursorOnChild()) {
                const bool before = m_model.IsChecked();
                SetCheckState(!before);
                // A click its radio-button box refused still tells the part
                // the state it keeps.
                if (m_model.IsEnabled() && m_model.IsChecked() == before)
                    m_subject.Notify(SChangedFlgEventArgs(before), nullptr);
            }
        }
        return;
    case kEventMouseClick:
        if (!m_model.IsEnabled())
            return;
        break;
    default: break;
    }
    m_subject.Notify(args, sender);
}

void CGUICheckBoxView::SetCheckState(bool checked)
{
    if (!m_model.IsEnabled() || m_model.IsChecked() == checked)
        return;
    const bool before = m_model.IsChecked();
    // Set before anyone is told, so an observer that asks IsChecked gets the new state.
    m_model.SetChecked(checked);
    // An observer (a radio-button box) that sets it back while it hears of
    // the change undoes the change: only this outer call tells the part,
    // and then only when the state still differs.
    if (m_tellingObservers)
        return;
    // For example, an unchecked box is set to true and an observer answers with
    // SetCheckState(false). That inner call puts the model back and returns at the test above,
    // without a second round of observers. The outer call then finds false, the same as before,
    // and the part hears nothing.
    m_tellingObservers = true;
    m_checkObservers.Notify(SChangedFlgEventArgs(checked), nullptr);
    m_tellingObservers = false;
    // With two possible states, one that differs from before equals the one asked for, so the
    // event carries the state that stands.
    if (m_model.IsChecked() != before)
        m_subject.Notify(SChangedFlgEventArgs(checked), nullptr);
}

void CGUICheckBoxView::AddObserver(IEventObserver* observer)
{
    if (observer)
        m_checkObservers.AddObserver(observer);
}

void CGUICheckBoxView::RemoveObserver(IEventObserver* observer)
{
    m_checkObservers.RemoveObserver(observer);
}

int CGUICheckBoxView::GetCGWidth()
{
    // Both start at 0, and a 0 left after the lookup selects the model's value. Width and height
    // fall back separately.
    int width = 0, height = 0;
    GetCGPictureSize(m_model.GetCGPictureName(CGUICheckBoxModel::kNormal), width, height);
    return width != 0 ? width : m_model.GetWidth();
}

int CGUICheckBoxView::GetCGHeight()
{
    int width = 0, height = 0;
    GetCGPictureSize(m_model.GetCGPictureName(CGUICheckBoxModel::kNormal), width, height);
    return height != 0 ? height : m_model.GetHeight();
}

void CGUICheckBoxView::ApplyModel()
{
    // Cleared before the building, because BuildPicture can change the model's size from a CG.
    // Clearing it afterwards would lose that new mark.
    m_model.ClearChanged();
    CGUIPartsView* box = m_box->EnsurePartsView();
    CGUIPartsView* text = m_textPart->EnsurePartsView();
    // A click on a check box is reported by its own events, never as the
    // layer's last clicked part.
    box->SetClickRecord(false);
    text->SetClickRecord(false);
    m_box->EditModel().clickAllowed = true;
    m_textPart->EditModel().clickAllowed = true;
    BuildPictures(*box);
    // In button mode the label is drawn into the box's picture instead, and UpdateChildLayout
    // hides the text child.
    if (!m_model.IsButtonMode())
        BuildText();
}

void CGUICheckBoxView::BuildPictures(CGUIPartsView& view)
{
    const bool checked = m_model.IsChecked();
    if (m_model.IsEnabled()) {
        BuildPicture(view, 1, CGUICheckBoxModel::kNormal, checked);
        BuildPicture(view, 2, CGUICheckBoxModel::kOnCursor, checked);
        BuildPicture(view, 3, CGUICheckBoxModel::kDown, checked);
    } else {
        // OnEvent still switches the visual state of a disabled box, so all three states get the
        // same picture and the switch does not show.
        for (int state = 1; state <= 3; ++state)
            BuildPicture(view, state, CGUICheckBoxModel::kDisabled, checked);
    }
}

void CGUICheckBoxView::BuildPicture(CGUIPartsView& view, int state, CGUICheckBoxModel::EPicture picture,
                                    bool checked)
{
    const std::string flatName =
        checked ? m_model.GetCheckedFlatPictureName(picture) : m_model.GetFlatPictureName(picture);
    const std::string cgName = checked ? m_model.GetCheckedCGPictureName(picture) : m_model.GetCGPictureName(picture);
    switch (ChoosePictureSource(m_factory, flatName, cgName)) {
    case EPictureSource::kFlat: ShowFlatPicture(view, state, flatName); break;
    case EPictureSource::kCG:
        view.SetCG(cgName, 0, state);
        // The plain size follows the unchecked box's CG; a change rebuilds
        // once more at the next update.
        if (!checked && picture == CGUICheckBoxModel::kNormal) {
            // They start from the model's size, so a lookup that leaves them untouched also leaves
            // the size as it is.
            int width = m_model.GetWidth(), height = m_model.GetHeight();
            GetCGPictureSize(cgName, width, height);
            m_model.SetSize(width, height);
        }
        break;
    case EPictureSource::kPlain: BuildPlainStatePicture(view, state, picture, checked); break;
    }
}

void CGUICheckBoxView::BuildPlainStatePicture(CGUIPartsView& view, int state, CGUICheckBoxModel::EPicture picture,
                                              bool checked)
{
    const int width = m_model.GetWidth();
    const int height = m_model.GetHeight();
    // Without at least one pixel each way nothing is drawn, and the state keeps the picture it
    // had.
    if (width < 1 || height < 1)
        return;
    // Outside button mode the text child draws the label, so the box is given this one instead. It
    // is static because the picture description below holds the text by pointer.
    static const std::string kNoText;
    const std::string& text = m_model.IsButtonMode() ? m_model.GetText() : kNoText;
    int x = 0, y = 0;
    CGUIButtonView::PlaceText(m_model.GetTextProperty(), text, m_model.GetCharSpacing(), m_model.GetLineSpacing(),
                              m_model.GetTextPosition(), width, height, x, y);
    // The label of a pressed button moves one pixel right and down, from 10, 4 to 11, 5 for
    // example. The step is taken in 64 bits, so the largest int does not overflow.
    if (state == 3) {
        x = SaturateToInt(std::int64_t(x) + 1);
        y = SaturateToInt(std::int64_t(y) + 1);
    }
    // The unchecked look is the same in both modes; button mode matters to the painter only when
    // the box is checked.
    const CGUIPlainCG::PainterFunction painter =
        !checked ? kUncheckedPainters[picture]
                 : (m_model.IsButtonMode() ? kCheckedButtonPainters[picture] : kCheckedPainters[picture]);
    CGUIPlainCG plain(painter, m_model.GetButtonColorR(), m_model.GetButtonColorG(), m_model.GetButtonColorB());
    // The description borrows the painter, text and font by pointer. All three live until after
    // the BuildPlainPicture call.
    SPlainPicture plainPicture;
    plainPicture.width = width;
    plainPicture.height = height;
    plainPicture.painter = &plain;
    plainPicture.textX = x;
    plainPicture.textY = y;
    plainPicture.text = &text;
    plainPicture.font = &m_model.GetTextProperty();
    plainPicture.charSpacing = m_model.GetCharSpacing();
    plainPicture.lineSpacing = m_model.GetLineSpacing();
    BuildPlainPicture(view, state, plainPicture);
}

void CGUICheckBoxView::BuildText()
{
    CSprite* sprite = m_textPart->EnsurePartsView()->EnsureSprite(kSpriteText, 1);
    // The cast below relies on this test: the result may be null or a sprite of another type.
    if (!sprite || sprite->GetType() != kSpriteText)
        return;
    auto* text = static_cast<CTextSprite*>(sprite);
    text->SetFontProperty(m_model.GetTextProperty());
    text->SetTracking(m_model.GetCharSpacing());
    text->SetLeading(m_model.GetLineSpacing());
    text->SetText(m_model.GetText());
}

void CGUICheckBoxView::UpdateChildLayout(const CPartsModelBlender& state)
{
    // Set before the early return below, so the label's visibility follows the model even while
    // the check box is hidden.
    m_textPart->EditModel().shown = !m_model.GetText().empty() && !m_model.IsButtonMode();
    if (!state.shown)
        return;
    // The centre line for both children. At a height of 24 with no offset, half is 12: a box 20
    // high starts at 12 - 10 = 2, a label 24 high at 12 - 12 = 0.
    const int half = GetHeight(1) / 2;
    const CGUIModel& own = m_part->GetModel();
    // Hands the check box's own settings down to a child, since the children are the parts that
    // are drawn and hit. Of the sounds, slots 2 and 3 are copied.
    const auto copy = [&own](CGUIModel& child) {
        child.mipmap = own.mipmap;
        for (int slot : {2, 3})
            child.SetSoundName(slot, own.GetSoundNames()[std::size_t(slot)]);
        child.onCursorTransparent = own.onCursorTransparent;
        child.swipe = own.swipe;
    };
    copy(m_box->EditModel());
    if (!m_model.IsButtonMode())
        copy(m_textPart->EditModel());
    int dx = 0, dy = 0;
    GetOriginOffset(dx, dy);
    const int boxWidth = m_box->GetView()->GetWidth(1);
    const int boxHeight = m_box->GetView()->GetHeight(1);
    CGUIModel& box = m_box->EditModel();
    // Given to the box alone; the copy above leaves it out for the label.
    box.pixelHitTest = own.pixelHitTest;
    box.x = float(dx);
    box.y = float(SaturateToInt(std::int64_t(half) - boxHeight / 2 + dy));
    CGUIModel& text = m_textPart->EditModel();
    const int textHeight = m_textPart->GetView()->GetHeight(1);
    // The label starts at the box's right edge, with no gap added.
    text.x = float(SaturateToInt(std::int64_t(boxWidth) + dx));
    text.y = float(SaturateToInt(std::int64_t(half) - textHeight / 2 + dy));
}

} // namespace partsengine
