/*
 * Turns the button's model into pictures for three states of one child part and keeps that child
 * in step with the button. Each update applies any growth, rebuilds the pictures if the model
 * changed, copies the properties the child takes over, and then updates the child. A rebuild also
 * stores the size it chose, and size queries are answered from that until the model changes again.
 * Events pass through a filter that stops clicks while the button is disabled.
 */
#include "parts/widgets/button/GUIButtonView.h"

#include "foundation/common/FloatToInt.h"
#include "images/cgmanager/CGManager.h"
#include "parts/core/EventArgs.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/LLParts.h"
#include "parts/core/OriginMode.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/sprites/Sprite.h"
#include "parts/sprites/construction/ConstructionSprite.h"
#include "parts/widgets/GUIPlainCG.h"
#include "parts/widgets/PlainPicture.h"
#include "parts/widgets/StatePicture.h"

#include <algorithm>
#include <climits>

namespace partsengine {

namespace {

// The plain look's painter function of each picture.
constexpr CGUIPlainCG::PainterFunction kPlainPainters[CGUIButtonModel::kPictureCount] = {
    &CGUIPlainCG::PaintButtonNormal, &CGUIPlainCG::PaintButtonOnCursor, &CGUIPlainCG::PaintButtonPressed,
    &CGUIPlainCG::PaintButtonDisabled};

// The sprite is cast only after its type was checked; callers get null when the state has no
// construction sprite and then have to leave the state alone.
CConstructionSprite* ConstructionOf(CGUIPartsView& view, int state)
{
    CSprite* sprite = view.EnsureSprite(kSpriteConstruction, state);
    return sprite && sprite->GetType() == kSpriteConstruction ? static_cast<CConstructionSprite*>(sprite) : nullptr;
}

} // namespace

// The base class and its child set are complete before m_main is initialised, so the child can
// already come from the set here.
CGUIButtonView::CGUIButtonView(const CLLPartsFactory* factory, CGUIComponentList* list, CGUIComponent* part)
    : CGUIWidgetView(factory, list, part), m_main(m_children.CreateChild())
{
    // What a scroll bar, a value or a selection reports has no meaning for
    // a button.
    for (int type : {kEventScroll, kEventChanged, kEventChangedFlg, kEventSelected})
        m_subject.SetBlocked(type, true);
}

void CGUIButtonView::Update(int elapsed, const CPartsModelBlender& state, int dx, int dy)
{
    // Growth goes before the change check, so a size it marks as changed is rebuilt in this same
    // call.
    if (dx != 0 || dy != 0)
        m_model.Grow(dx, dy);
    m_children.UpdateCursorEvents();
    if (m_model.IsChanged())
        ApplyModel();
    // Follows the rebuild because the origin offset may need the new size, and precedes the
    // child's update so that the child works with this frame's values.
    UpdateChildProperties(state);
    UpdateChild(*m_main, elapsed, state, dx, dy);
    SendCreated();
}

// Shared by GetSize and ApplyModel so that the size given before a rebuild and the one stored by
// it come from the same picture. The cursor-on and pressed pictures have no say in the size.
CGUIButtonModel::EPicture CGUIButtonView::SizePicture() const
{
    return m_model.IsEnabled() ? CGUIButtonModel::kNormal : CGUIButtonModel::kDisabled;
}

void CGUIButtonView::GetSize(int& width, int& height, int state)
{
    (void)state;
    // The stored size holds only while the model is unchanged. A plain button narrowed from 200 to
    // 100 answers 100 at once, before its pictures are rebuilt.
    if (!m_model.IsChanged()) {
        width = m_shownWidth;
        height = m_shownHeight;
        return;
    }
    // Not rebuilt yet: what the next rebuild will choose.
    const CGUIButtonModel::EPicture picture = SizePicture();
    GetPictureSourceSize(m_factory, m_model.GetFlatPictureName(picture), m_model.GetCGPictureName(picture),
                         m_model.GetWidth(), m_model.GetHeight(), width, height);
}

void CGUIButtonView::PutIntoDrawList(std::vector<CLLParts*>& deferredParts, bool deferred)
{
    // The set's first child is m_main for the button's life.
    if (m_children.GetChildCount() == 1)
        CComponentSet::DrawChild(*m_main, deferredParts, deferred);
    else
        CGUIWidgetView::PutIntoDrawList(deferredParts, deferred);
}

bool CGUIButtonView::Save(fileimage::CFileImageMaker& maker)
{
    // The pictures and the child are not saved; the change mark set by loading makes the next
    // update build them again.
    return m_model.Save(maker);
}

bool CGUIButtonView::WriteEX(const std::string& indent, std::string& out, const CGUIModel::NumberToName& nameOf)
{
    (void)nameOf;
    return m_model.WriteEX(indent, out);
}

bool CGUIButtonView::Load(int version, fileimage::CFileImageAnalyser& reader)
{
    // A restored button must not announce itself as newly created. The mark is set before reading,
    // so it holds even if the record ends early.
    MarkCreatedSent();
    return m_model.Load(version, reader);
}

bool CGUIButtonView::ReadEX(int context, int version, IEXTreeReader* node, const CGUIModel::NameToNumber& numberOf)
{
    (void)context, (void)version, (void)numberOf;
    // As in Load, a button read from EX text sends no created event.
    MarkCreatedSent();
    m_model.ReadEX(node);
    return true;
}

void CGUIButtonView::OnEvent(IEventSender* sender, const IEventArgs& args)
{
    // Disabling only swaps the pictures. The child still has clickAllowed set to true, so its
    // clicks keep arriving and have to be stopped here.
    if (args.GetType() == kEventMouseClick && !m_model.IsEnabled())
        return;
    m_subject.Notify(args, sender);
}

void CGUIButtonView::ApplyModel()
{
    // Cleared before the build, so a change marked while building is kept for the next update.
    m_model.ClearChanged();
    CGUIPartsView* view = m_main->EnsurePartsView();
    // A click on a button is reported by the button's own events, never as
    // the layer's last clicked part.
    view->SetClickRecord(false);
    if (m_model.IsEnabled()) {
        BuildPicture(*view, 1, CGUIButtonModel::kNormal, true);
        BuildPicture(*view, 2, CGUIButtonModel::kOnCursor, true);
        BuildPicture(*view, 3, CGUIButtonModel::kDown, true);
    } else {
        // With one picture in all three states, hovering and pressing change nothing to see. The
        // shift is off so that the text does not move in state 3 either.
        for (int state = 1; state <= CGUIButtonModel::kStatePictures; ++state)
            BuildPicture(*view, state, CGUIButtonModel::kDisabled, false);
    }
    // The same choice GetSize makes for a changed model, so the reported size does not jump when
    // the rebuild is done.
    const CGUIButtonModel::EPicture picture = SizePicture();
    GetPictureSourceSize(m_factory, m_model.GetFlatPictureName(picture), m_model.GetCGPictureName(picture),
                         m_model.GetWidth(), m_model.GetHeight(), m_shownWidth, m_shownHeight);
}

void CGUIButtonView::BuildPicture(CGUIPartsView& view, int state, CGUIButtonModel::EPicture picture, bool shift)
{
    const std::string& flatName = m_model.GetFlatPictureName(picture);
    const std::string& cgName = m_model.GetCGPictureName(picture);
    // The source is chosen for each picture on its own, so one state may show a Flat while another
    // falls back to the plain look.
    switch (ChoosePictureSource(m_factory, flatName, cgName)) {
    case EPictureSource::kFlat: ShowFlatPicture(view, state, flatName); break;
    case EPictureSource::kCG: BuildCGPicture(view, state, cgName); break;
    case EPictureSource::kPlain: BuildPlainStatePicture(view, state, picture, shift); break;
    }
}

void CGUIButtonView::BuildPlainStatePicture(CGUIPartsView& view, int state, CGUIButtonModel::EPicture picture,
                                       bool shift)
{
    const int width = m_model.GetWidth();
    const int height = m_model.GetHeight();
    // There is nothing to paint on below 1 x 1; the state is left as it was.
    if (width < 1 || height < 1)
        return;
    int x = 0, y = 0;
    GetTextPosition(width, height, x, y);
    // Pressed text moves one pixel right and down, from (3, 3) to (4, 4) for example. The sum is
    // made in 64 bits and saturated because the position may already be INT_MAX.
    if (state == 3 && shift) {
        x = SaturateToInt(std::int64_t(x) + 1);
        y = SaturateToInt(std::int64_t(y) + 1);
    }
    // The picture description below only points at this painter, the text and the font, so all of
    // them have to stay alive until BuildPlainPicture returns.
    CGUIPlainCG plain(kPlainPainters[picture], m_model.GetButtonColorR(), m_model.GetButtonColorG(),
                      m_model.GetButtonColorB());
    IAddConstructionPartsProcess* painter = m_model.GetPainter(picture);
    SPlainPicture plainPicture;
    plainPicture.width = width;
    plainPicture.height = height;
    // Decided per picture, so an owning widget can replace the painter of one state and leave null
    // for the rest.
    plainPicture.painter = painter ? painter : &plain;
    plainPicture.textX = x;
    plainPicture.textY = y;
    plainPicture.text = &m_model.GetText();
    plainPicture.font = &m_model.GetTextProperty();
    plainPicture.charSpacing = m_model.GetCharSpacing();
    plainPicture.lineSpacing = m_model.GetLineSpacing();
    BuildPlainPicture(view, state, plainPicture);
}

void CGUIButtonView::BuildCGPicture(CGUIPartsView& view, int state, const std::string& name)
{
    int width = 0, height = 0;
    // The text is placed within the CG's own size; the model's width and height play no part.
    // Unlike the plain look, the pressed state gets no one-pixel shift.
    GetCGPictureSize(name, width, height);
    int x = 0, y = 0;
    GetTextPosition(width, height, x, y);
    CConstructionSprite* sprite = ConstructionOf(view, state);
    // The text goes on top of the CG, so the surface comes first, and without it no text is added.
    if (!sprite || !sprite->CreateCGSurface(name))
        return;
    view.AddConstructionText(x, y, m_model.GetText(), m_model.GetTextProperty(), m_model.GetCharSpacing(),
                             m_model.GetLineSpacing(), state);
    // Comes last, once both the CG and the text have been added.
    sprite->Build();
}

void CGUIButtonView::UpdateChildProperties(const CPartsModelBlender& state)
{
    // A hidden button leaves its child untouched. The child catches up on the first shown frame,
    // because each value below is compared again then.
    if (!state.shown)
        return;
    // The child sits at the button's origin offset; a top-left origin, the
    // usual one, needs no size.
    const CGUIModel& own = m_part->GetModel();
    const int mode = own.originMode;
    int width = 0, height = 0;
    // Other modes skip the size query and work out their offsets with 0 x 0.
    if (mode > 1 && mode <= 9)
        GetSize(width, height, 1);
    // Written only where they differ, so that a resting child keeps its
    // values and folds nothing.
    CGUIComponent& child = *m_main;
    child.WriteModelIfChanged(&CGUIModel::x, float(OriginOffsetX(mode, width)));
    child.WriteModelIfChanged(&CGUIModel::y, float(OriginOffsetY(mode, height)));
    // The names are compared only after one side's names changed.
    if (own.GetSoundNamesTag() != m_copiedSoundNamesTag ||
        child.GetModel().GetSoundNamesTag() != m_childSoundNamesTag) {
        CGUIModel& names = child.EditModel();
        // Only slots 2 and 3 are taken over; the child's other slots are left alone.
        for (int slot : {2, 3})
            names.SetSoundName(slot, own.GetSoundNames()[std::size_t(slot)]);
        m_copiedSoundNamesTag = own.GetSoundNamesTag();
        // Read after the copy, since setting the names may itself change the child's tag; an older
        // tag would cause another copy on the next frame. Watching this tag also means that names
        // set on the child directly are overwritten.
        m_childSoundNamesTag = names.GetSoundNamesTag();
    }
    // Written as true whatever the button's own model says, unlike the three properties below,
    // which follow the button.
    child.WriteModelIfChanged(&CGUIModel::clickAllowed, true);
    child.WriteModelIfChanged(&CGUIModel::pixelHitTest, own.pixelHitTest);
    child.WriteModelIfChanged(&CGUIModel::onCursorTransparent, own.onCursorTransparent);
    child.WriteModelIfChanged(&CGUIModel::swipe, own.swipe);
}

} // namespace partsengine
