/*
 * Builds a scroll bar out of four child parts, a track, two buttons and a thumb, and turns mouse
 * events on them into scroll positions. Update drives it: Rebuild remakes pictures when the model
 * changed, UpdateScrollState fetches linked amounts, places the children and reports a new
 * position, and then the children are updated. Events from the children arrive at OnEvent, whose
 * handlers change the model alone; the thumb moves and the scroll event goes out at a later
 * UpdateScrollState. Lengths are measured along the bar and widths across it, and m_vertical
 * decides which of the two is x.
 */
#include "parts/widgets/scrollbar/GUIScrollbarView.h"

#include "foundation/common/FloatToInt.h"
#include "images/cgmanager/CGManager.h"
#include "parts/core/EventArgs.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIComponentList.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/InputState.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/sprites/Sprite.h"
#include "parts/sprites/construction/ConstructionSprite.h"
#include "parts/widgets/StatePicture.h"
#include "parts/widgets/WidgetKeys.h"
#include "parts/widgets/button/GUIButtonView.h"
#include "parts/widgets/scrollbar/ScrollbarKeys.h"

#include <algorithm>
#include <climits>

namespace partsengine {

namespace {

constexpr int kLeftButton = 1;

// Null when the state's sprite is missing or of another type; the type is checked before the cast.
CConstructionSprite* ConstructionOf(CGUIPartsView& view, int state)
{
    CSprite* sprite = view.EnsureSprite(kSpriteConstruction, state);
    return sprite && sprite->GetType() == kSpriteConstruction ? static_cast<CConstructionSprite*>(sprite) : nullptr;
}

// The key code of a key event (all four carry just the code).
int KeyOf(const IEventArgs& args)
{
    std::vector<CGUIMessageVariable> values;
    args.BuildValues(values);
    return values.empty() ? 0 : values[0].GetInt();
}

// The order is relied on: normal, on cursor, pressed and disabled, first for the previous button
// and then for the next one. SetUpButton takes four in a row, starting at 0 or 4.
constexpr CGUIPlainCG::PainterFunction kVerticalArrows[8] = {
    &CGUIPlainCG::PaintUpArrowNormal,     &CGUIPlainCG::PaintUpArrowOnCursor,
    &CGUIPlainCG::PaintUpArrowPressed,    &CGUIPlainCG::PaintUpArrowDisabled,
    &CGUIPlainCG::PaintDownArrowNormal,   &CGUIPlainCG::PaintDownArrowOnCursor,
    &CGUIPlainCG::PaintDownArrowPressed,  &CGUIPlainCG::PaintDownArrowDisabled};
constexpr CGUIPlainCG::PainterFunction kHorizontalArrows[8] = {
    &CGUIPlainCG::PaintLeftArrowNormal,   &CGUIPlainCG::PaintLeftArrowOnCursor,
    &CGUIPlainCG::PaintLeftArrowPressed,  &CGUIPlainCG::PaintLeftArrowDisabled,
    &CGUIPlainCG::PaintRightArrowNormal,  &CGUIPlainCG::PaintRightArrowOnCursor,
    &CGUIPlainCG::PaintRightArrowPressed, &CGUIPlainCG::PaintRightArrowDisabled};
// Indexed by visual state minus one, like the suffixes below: state 1 is normal, 2 on cursor and 3
// pressed.
constexpr CGUIPlainCG::PainterFunction kThumbPainters[3] = {
    &CGUIPlainCG::PaintButtonNormal, &CGUIPlainCG::PaintButtonOnCursor, &CGUIPlainCG::PaintButtonPressed};
const char* const kThumbSuffixes[3] = {kSuffixNormal, kSuffixOnCursor, kSuffixDown};

} // namespace

CGUIScrollbarView::CGUIScrollbarView(const CLLPartsFactory* factory, CGUIComponentList* list, CGUIComponent* part)
    : CGUIWidgetView(factory, list, part),
      m_track(m_children.CreateChild()),
      m_prev(m_children.CreateChild()),
      m_next(m_children.CreateChild()),
      m_thumb(m_children.CreateChild())
{
    // The buttons' own changes and selections are no business of whoever
    // watches the bar; its scroll events are.
    for (int type : {kEventChanged, kEventChangedFlg, kEventSelected})
        m_subject.SetBlocked(type, true);
    // Gives the arrows their painters and the model its button names, so both are set before the
    // first Update builds anything.
    SetVertical();
}

// The painters are switched in place and the new button names mark the model changed, which makes
// the next Update rebuild. m_arrowsChanged then carries Rebuild and SetUpButton past their tests
// for an unchanged setup. Length and width are not swapped, so a bar that is turned keeps its
// length along the new direction.
void CGUIScrollbarView::SetVertical()
{
    m_vertical = true;
    m_arrowsChanged = true;
    for (int i = 0; i < 8; ++i)
        m_arrows[i].SetPainter(kVerticalArrows[i]);
    m_model.SetPrevButtonName(scrollbarkeys::kUpButton);
    m_model.SetNextButtonName(scrollbarkeys::kDownButton);
}

void CGUIScrollbarView::SetHorizontal()
{
    m_vertical = false;
    m_arrowsChanged = true;
    for (int i = 0; i < 8; ++i)
        m_arrows[i].SetPainter(kHorizontalArrows[i]);
    m_model.SetPrevButtonName(scrollbarkeys::kLeftButton);
    m_model.SetNextButtonName(scrollbarkeys::kRightButton);
}

// Reads the direction to tell length from width, so the direction has to be set first: 24 by 256
// gives a length of 256 on a vertical bar but 24 on a horizontal one.
void CGUIScrollbarView::SetScreenSize(int width, int height)
{
    m_model.width = m_vertical ? width : height;
    m_model.length = m_vertical ? height : width;
    m_model.SetChanged();
}

void CGUIScrollbarView::Update(int elapsed, const CPartsModelBlender& state, int dx, int dy)
{
    // Anchors stretch the bar with its parent: along the axis by the delta
    // of that direction.
    const int alongDelta = m_vertical ? dy : dx;
    const int acrossDelta = m_vertical ? dx : dy;
    if (alongDelta != 0) {
        // Added in 64 bits and held to the int range: a length of 256 and a delta of 40 give 296,
        // and a huge delta cannot wrap around.
        m_model.length = SaturateToInt(std::int64_t(m_model.length) + alongDelta);
        m_model.SetChanged();
    }
    if (acrossDelta != 0) {
        m_model.width = SaturateToInt(std::int64_t(m_model.width) + acrossDelta);
        m_model.SetChanged();
    }
    m_children.UpdateCursorEvents();
    // The owning widgets and the script set the amounts directly: a thumb
    // sized for other amounts would make drags travel the wrong length.
    if (m_model.IsChanged() || m_model.total != m_builtTotal || m_model.visible != m_builtVisible)
        Rebuild();
    // Comes after Rebuild, since placing the thumb needs its new length, and before the children's
    // own update, so that they already work with the places written here.
    UpdateScrollState(state);
    m_children.ForEachChild([&](CGUIComponent& child) { UpdateChild(child, elapsed, state, dx, dy); });
    SendCreated();
}

void CGUIScrollbarView::GetSize(int& width, int& height, int state)
{
    (void)state;
    width = m_vertical ? m_model.width : m_model.length;
    height = m_vertical ? m_model.length : m_model.width;
}

bool CGUIScrollbarView::Save(fileimage::CFileImageMaker& maker)
{
    return m_model.Save(maker);
}

bool CGUIScrollbarView::WriteEX(const std::string& indent, std::string& out, const CGUIModel::NumberToName& nameOf)
{
    return m_model.WriteEX(indent, out, nameOf);
}

bool CGUIScrollbarView::Load(int version, fileimage::CFileImageAnalyser& reader)
{
    MarkCreatedSent();
    if (!m_model.Load(version, reader))
        return false;
    // What was saved was reported before the save: a load reports nothing.
    m_lastPosition = m_model.GetScrollPosition();
    m_lastRate = m_model.GetScrollRate();
    return true;
}

bool CGUIScrollbarView::ReadEX(int context, int version, IEXTreeReader* node, const CGUIModel::NameToNumber& numberOf)
{
    (void)context, (void)version;
    MarkCreatedSent();
    m_model.ReadEX(node, numberOf);
    // As in Load, the values read count as reported, so the next update sends no scroll event for
    // them.
    m_lastPosition = m_model.GetScrollPosition();
    m_lastRate = m_model.GetScrollRate();
    return true;
}

bool CGUIScrollbarView::GetScrollLink(int& position, float& rate)
{
    position = m_model.GetScrollPosition();
    rate = m_model.GetScrollRate();
    return true;
}

// Gives the linked part's present size along the bar's direction, its height for a vertical bar. A
// link of 0, a part that is not found or a bar without a list falls back to the stored amount.
int CGUIScrollbarView::GetLinkedLength(int number, int stored)
{
    CGUIComponentList* list = m_part ? m_part->GetList() : nullptr;
    CGUIComponent* linked = number != 0 && list ? list->FindComponent(number) : nullptr;
    if (!linked)
        return stored;
    CGUIView* view = linked->GetView();
    const int state = view->GetVisualState();
    return m_vertical ? view->GetHeight(state) : view->GetWidth(state);
}

// The length between the two buttons, 256 - 24 - 24 = 208 with the default sizes. It is negative
// when the buttons are longer than the bar, so callers limit it where that matters.
std::int64_t CGUIScrollbarView::FreeLength() const
{
    return std::int64_t(m_model.length) - m_model.nextSize - m_model.prevSize;
}

void CGUIScrollbarView::Rebuild()
{
    // Cleared before the work, so that a change marked while building stays marked for the next
    // update.
    m_model.ClearChanged();
    m_builtTotal = m_model.total;
    m_builtVisible = m_model.visible;
    // A plain bar built again from the same sizes and amounts would build
    // just what it has: the thumb's place, which every update sets, is all
    // a new position changes.
    const bool plain = m_model.GetCGName().empty() && m_model.GetFlatName().empty();
    const SPlainBuild build{m_vertical,       m_model.length, m_model.width,  m_model.prevSize,
                            m_model.nextSize, m_model.total,  m_model.visible};
    // This shortcut is for plain bars alone: with a base name set, m_plainBuilt is empty and each
    // rebuild goes on to look at the pictures again.
    if (plain && !m_arrowsChanged && m_plainBuilt == build)
        return;
    m_plainBuilt = plain ? std::optional(build) : std::nullopt;
    // Must come before SetUpThumb and SetUpBackground's siblings are placed: the plain thumb is
    // drawn at this length, and drags and PlaceChildren subtract it from the free length.
    m_thumbLength = ComputeThumbSize();
    SetUpButton(*m_prev, m_model.prevSize, m_model.GetPrevButtonCGName(), m_model.GetPrevButtonFlatName(), 0,
                m_prevBuilt);
    SetUpButton(*m_next, m_model.nextSize, m_model.GetNextButtonCGName(), m_model.GetNextButtonFlatName(), 4,
                m_nextBuilt);
    m_arrowsChanged = false;
    SetUpThumb();
    SetUpBackground();
}

// The plain thumb takes the share of the track that is visible: a free length of 208, a total of
// 128 and 32 visible give 208 / 128 * 32 = 52. Below kMinimumThumbLength the minimum is used
// instead. A range of 0 gives 0, as there is nothing to drag.
int CGUIScrollbarView::ComputeThumbSize()
{
    if (m_model.GetRange() < 1)
        return 0;
    const std::string flatName = m_model.GetBarFlatName();
    const std::string cgName = m_model.GetBarCGName();
    // The suffix is added to a real name only; an empty one would otherwise turn into a bare
    // suffix and no longer read as no picture.
    const std::string flatNormal = flatName.empty() ? flatName : flatName + kSuffixNormal;
    const std::string cgNormal = cgName.empty() ? cgName : cgName + kSuffixNormal;
    if (ChoosePictureSource(m_factory, flatNormal, cgNormal) != EPictureSource::kPlain) {
        // A picture's own size; 0 when it cannot be read.
        int width = 0, height = 0;
        GetPictureSourceSize(m_factory, flatNormal, cgNormal, 0, 0, width, height);
        return m_vertical ? height : width;
    }
    // A total of 0 (with a negative visible amount) divides by zero, and
    // a total below 0 or a track shorter than the buttons give a quotient
    // of any size: the conversion saturates instead of overflowing, and the
    // thumb is never longer than the track it runs in (a bar narrower than
    // its buttons gets the shortest thumb).
    const float quotient = float(FreeLength()) / float(m_model.total) * float(m_model.visible);
    const std::int64_t track = std::max<std::int64_t>(FreeLength(), 0);
    return std::max(int(std::min<std::int64_t>(TruncateFloatToInt(quotient), track)), kMinimumThumbLength);
}

void CGUIScrollbarView::SetUpButton(CGUIComponent& child, int size, const std::string& cgName,
                                    const std::string& flatName, int painterBase, SButtonSetup& built)
{
    // Holds what the button's look depends on. Of the range just zero or not counts, so a total
    // going from 100 to 200 leaves the buttons alone, while a range that falls to 0 sets them up
    // again as disabled.
    const SButtonSetup setup{m_vertical, m_model.width, size, m_model.GetRange() != 0, cgName, flatName};
    // On the first call the child has no button view yet, so it is built whatever the comparison
    // says.
    const bool made = child.GetViewOfKind(CGUIButtonView::kKind) != nullptr;
    if (made && !m_arrowsChanged && setup == built)
        return;
    built = setup;
    child.SetType(CGUIButtonView::kKind, 1);
    CGUIView* view = child.GetViewOfKind(CGUIButtonView::kKind);
    if (!view)
        return;
    CGUIButtonModel& button = static_cast<CGUIButtonView*>(view)->GetModel();
    // A size of 0 is not passed on; UpdateScrollState hides that button instead.
    if (size != 0) {
        if (m_vertical)
            button.SetSize(m_model.width, size);
        else
            button.SetSize(size, m_model.width);
    }
    button.SetEnabled(m_model.GetRange() != 0);
    button.SetCGName(cgName);
    button.SetFlatName(flatName);
    button.SetPainters(&m_arrows[painterBase], &m_arrows[painterBase + 1], &m_arrows[painterBase + 2],
                       &m_arrows[painterBase + 3]);
}

void CGUIScrollbarView::SetUpThumb()
{
    CGUIPartsView* view = m_thumb->EnsurePartsView();
    view->SetClickRecord(false);
    // With no length there is nothing to draw, so the pictures of the three states are left as
    // they are.
    if (m_thumbLength <= 0) {
        m_thumb->WriteModelIfChanged(&CGUIModel::shown, false);
        return;
    }
    for (int state = 1; state <= 3; ++state)
        SetThumbStatePicture(*view, state);
}

void CGUIScrollbarView::SetThumbStatePicture(CGUIPartsView& view, int state)
{
    const std::string flatBase = m_model.GetBarFlatName();
    const std::string cgBase = m_model.GetBarCGName();
    const std::string flatName = flatBase.empty() ? flatBase : flatBase + kThumbSuffixes[state - 1];
    const std::string cgName = cgBase.empty() ? cgBase : cgBase + kThumbSuffixes[state - 1];
    CPlainPictureKeeper& kept = m_thumbPictures[std::size_t(state - 1)];
    switch (ChoosePictureSource(m_factory, flatName, cgName)) {
    case EPictureSource::kFlat:
        // The state no longer shows the plain picture. If the keeper still remembered it, a later
        // return to a plain thumb of the same size could be taken for already drawn.
        kept.Forget();
        ShowFlatPicture(view, state, flatName);
        return;
    case EPictureSource::kCG:
        kept.Forget();
        view.SetCG(cgName, 0, state);
        return;
    case EPictureSource::kPlain: break;
    }
    const int width = m_vertical ? m_model.width : m_thumbLength;
    const int height = m_vertical ? m_thumbLength : m_model.width;
    CConstructionSprite* sprite = ConstructionOf(view, state);
    if (!kept.Needs(sprite, width, height))
        return;
    sprite->ClearProcesses();
    // Without an area no surface is made and nothing is painted, but the sprite is still built
    // with its processes cleared, so no earlier picture stays behind. The outcome is given to the
    // keeper too.
    const bool made = width > 0 && height > 0 && sprite->CreatePixelOnlySurface(width, height);
    if (made) {
        CGUIPlainCG plain(kThumbPainters[state - 1], 150, 150, 150);
        view.AddPainterProcesses(&plain, width, height, state);
    }
    sprite->Build();
    kept.Drawn(sprite, width, height, made);
}

void CGUIScrollbarView::SetUpBackground()
{
    CGUIPartsView* view = m_track->EnsurePartsView();
    view->SetClickRecord(false);
    const std::string flatName = m_model.GetBackgroundFlatName();
    const std::string cgName = m_model.GetBackgroundCGName();
    switch (ChoosePictureSource(m_factory, flatName, cgName)) {
    case EPictureSource::kFlat:
        m_trackPicture.Forget();
        ShowFlatPicture(*view, 1, flatName);
        break;
    case EPictureSource::kCG:
        m_trackPicture.Forget();
        view->SetCG(cgName, 0, 1);
        break;
    case EPictureSource::kPlain: {
        // The plain track covers just the stretch between the buttons; a free length of 0 or less
        // leaves it without a surface.
        const int free = SaturateToInt(FreeLength());
        const int width = m_vertical ? m_model.width : free;
        const int height = m_vertical ? free : m_model.width;
        CConstructionSprite* sprite = ConstructionOf(*view, 1);
        if (!m_trackPicture.Needs(sprite, width, height))
            break;
        sprite->ClearProcesses();
        const bool made = width > 0 && height > 0 && sprite->CreatePixelOnlySurface(width, height);
        if (made)
            sprite->AddBlendFill(0, 0, width, height, 200, 200, 200, 255);
        sprite->Build();
        m_trackPicture.Drawn(sprite, width, height, made);
        break;
    }
    }
    // The track has to take clicks, since a press on it makes the thumb jump in OnKeyTrigger.
    m_track->WriteModelIfChanged(&CGUIModel::clickAllowed, true);
}

void CGUIScrollbarView::UpdateScrollState(const CPartsModelBlender& state)
{
    const int total = GetLinkedLength(m_model.totalLink, m_model.total);
    if (total != m_model.total) {
        m_model.total = total;
        // Setting the same position again limits it to the new range and derives the rate anew. At
        // position 80, a total that falls from 100 to 50 with 10 visible leaves a range of 40, so
        // the position becomes 40 and the rate 1.0.
        m_model.SetScrollPosition(m_model.GetScrollPosition());
        // Marked even if position and rate came out the same: the thumb's length depends on the
        // total, and Rebuild has already had its turn in this update, so the next one resizes it.
        m_model.SetChanged();
    }
    const int visible = GetLinkedLength(m_model.visibleLink, m_model.visible);
    if (visible != m_model.visible) {
        m_model.visible = visible;
        m_model.SetScrollPosition(m_model.GetScrollPosition());
        m_model.SetChanged();
    }
    const int range = m_model.GetRange();
    // The children's values are written only where they differ, so that
    // a resting child keeps its values and folds nothing.
    m_prev->WriteModelIfChanged(&CGUIModel::shown, m_model.prevSize != 0);
    m_next->WriteModelIfChanged(&CGUIModel::shown, m_model.nextSize != 0);
    m_thumb->WriteModelIfChanged(&CGUIModel::shown, range != 0);
    // A hidden bar keeps its news until it is shown again.
    if (!state.shown)
        return;
    PlaceChildren();
    CopyOwnerSettings();
    // The rate is compared as well, so a drag too short to reach the next position is still
    // reported, with the same position as before.
    if (m_model.GetScrollPosition() == m_lastPosition && m_model.GetScrollRate() == m_lastRate)
        return;
    m_subject.Notify(SScrollEventArgs(m_model.GetScrollPosition(), range), this);
    m_lastPosition = m_model.GetScrollPosition();
    m_lastRate = m_model.GetScrollRate();
}

// The thumb moves over the free length less its own: with 208 free, a thumb of 52 and a rate of
// 0.5 the offset is 78, which puts it at 24 + 78 = 102 behind a previous button of 24. The offset
// never goes below 0, so a thumb longer than the track starts at the track's start.
void CGUIScrollbarView::PlaceChildren()
{
    const float travel = float(FreeLength()) - float(m_thumbLength);
    const int offset = std::max(TruncateFloatToInt(travel * m_model.GetScrollRate()), 0);
    int x0 = 0, y0 = 0;
    // The children's places start from the bar's origin offset, so one built around another origin
    // moves as a whole.
    GetOriginOffset(x0, y0);
    const auto place = [](CGUIComponent& child, std::int64_t x, std::int64_t y) {
        child.WriteModelIfChanged(&CGUIModel::x, float(SaturateToInt(x)));
        child.WriteModelIfChanged(&CGUIModel::y, float(SaturateToInt(y)));
    };
    const std::int64_t nextAt = std::int64_t(m_model.length) - m_model.nextSize;
    const std::int64_t thumbAt = std::int64_t(m_model.prevSize) + offset;
    if (m_vertical) {
        place(*m_prev, x0, y0);
        place(*m_next, x0, y0 + nextAt);
        place(*m_thumb, x0, y0 + thumbAt);
        place(*m_track, x0, y0 + std::int64_t(m_model.prevSize));
    } else {
        place(*m_prev, x0, y0);
        place(*m_next, x0 + nextAt, y0);
        place(*m_thumb, x0 + thumbAt, y0);
        place(*m_track, x0 + std::int64_t(m_model.prevSize), y0);
    }
}

// Called at each update of a shown bar, so a setting changed on the owner reaches the children
// without a rebuild. Sound 2 goes to all the children, sound 3 to the two buttons alone.
void CGUIScrollbarView::CopyOwnerSettings()
{
    const CGUIModel& own = m_part->GetModel();
    m_children.ForEachChild([&](CGUIComponent& child) {
        child.WriteModelIfChanged(&CGUIModel::mipmap, own.mipmap);
        child.WriteSoundNameIfChanged(2, own.GetSoundNames()[2]);
        child.WriteModelIfChanged(&CGUIModel::onCursorTransparent, own.onCursorTransparent);
        child.WriteModelIfChanged(&CGUIModel::swipe, own.swipe);
    });
    for (CGUIComponent* button : {m_prev, m_next})
        button->WriteSoundNameIfChanged(3, own.GetSoundNames()[3]);
}

int CGUIScrollbarView::MouseCoordinate() const
{
    const SCursorState cursor = ReadCursorState(FindInputEngine());
    return m_vertical ? cursor.viewY : cursor.viewX;
}

// Compares the sender base of the child, as the events carry that pointer and its address may
// differ from the component's own.
bool CGUIScrollbarView::IsSender(IEventSender* sender, const CGUIComponent* child) const
{
    return sender == static_cast<const IEventSender*>(child);
}

void CGUIScrollbarView::OnEvent(IEventSender* sender, const IEventArgs& args)
{
    // Observers hear the event before the bar answers it, so they still find the old position in
    // the model.
    m_subject.Notify(args, sender);
    switch (args.GetType()) {
    case kEventKeyTrigger: OnKeyTrigger(sender, KeyOf(args)); break;
    case kEventKeyDown: OnKeyDown(sender, KeyOf(args)); break;
    case kEventKeyPress: OnKeyPress(sender, KeyOf(args)); break;
    case kEventKeyUp: OnKeyUp(sender, KeyOf(args)); break;
    default: break;
    }
}

void CGUIScrollbarView::OnKeyTrigger(IEventSender* sender, int key)
{
    if (key != kLeftButton || m_model.GetRange() <= 0)
        return;
    // A press on the track starts a drag just as one on the thumb does; FollowDrag accepts both
    // senders, so the thumb goes on following the cursor after its jump.
    const bool onTrack = IsSender(sender, m_track);
    if (!onTrack && !IsSender(sender, m_thumb))
        return;
    m_thumb->GetView()->SetVisualState(3);
    // The thumb keeps its pressed look while it is dragged.
    m_thumb->EditModel().lookHeld = true;
    m_dragStart = MouseCoordinate();
    if (onTrack) {
        // The thumb jumps to centre under the cursor.
        const float trackStart = m_vertical ? m_track->GetScreenY() : m_track->GetScreenX();
        const float travel = float(FreeLength() - m_thumbLength);
        // Half the thumb's length is taken off so that its middle lands under the cursor. With the
        // track starting at 24, a thumb of 52 and a travel of 156, a press at 128 gives (128 - 24
        // - 26) / 156 = 0.5. A press near either end is limited to 0 or 1 by SetScrollRate.
        m_model.SetScrollRate((float(m_dragStart) - trackStart - float(m_thumbLength / 2)) / travel);
    }
    // Read back after the jump and its limits, so the drag goes on from where the thumb now is.
    m_dragStartRate = m_model.GetScrollRate();
}

void CGUIScrollbarView::OnKeyDown(IEventSender* sender, int key)
{
    if (key == kLeftButton)
        FollowDrag(sender);
}

void CGUIScrollbarView::FollowDrag(IEventSender* sender)
{
    if (m_model.GetRange() <= 0 || (!IsSender(sender, m_track) && !IsSender(sender, m_thumb)))
        return;
    // The rate is worked out from the press and not from the last step, so rounding does not add
    // up, and a cursor that overshot the end finds the thumb again at the same spot. A move of 39
    // over a travel of 156 adds 0.25 to the starting rate.
    const float travel = float(FreeLength() - m_thumbLength);
    const float moved = float(std::int64_t(MouseCoordinate()) - m_dragStart);
    m_model.SetScrollRate(moved / travel + m_dragStartRate);
}

void CGUIScrollbarView::OnKeyPress(IEventSender* sender, int key)
{
    if (key != kLeftButton)
        return;
    // Stepped in 64 bits and then limited twice, to an int and to the range: at 95 of 99 a click
    // amount of 10 ends at 99.
    const std::int64_t position = m_model.GetScrollPosition();
    if (IsSender(sender, m_prev))
        m_model.SetScrollPosition(SaturateToInt(position - m_model.clickAmount));
    else if (IsSender(sender, m_next))
        m_model.SetScrollPosition(SaturateToInt(position + m_model.clickAmount));
}

void CGUIScrollbarView::OnKeyUp(IEventSender* sender, int key)
{
    if (key != kLeftButton)
        return;
    // The frame that takes the release also takes the moves made since the
    // last frame (a move ends no pump): the thumb ends where the button was
    // let go, however few frames the drag spanned. A window that lost the
    // keyboard reads its buttons as let go at no place.
    if (IsReleaseAtPointer(FindInputEngine()))
        FollowDrag(sender);
    // Stands apart from FollowDrag, so the thumb gives up its pressed look even when the release
    // had no place or the range fell to 0 during the drag.
    if (IsSender(sender, m_track) || IsSender(sender, m_thumb))
        m_thumb->EditModel().lookHeld = false;
}

} // namespace partsengine
