// The queries and small operations on a part: geometry, lookups along the
// tree and the links, focus and events, and walks over its subtree.
#include "parts/core/GUIComponent.h"

#include "parts/core/GUIComponentList.h"
#include "parts/core/GUIController.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/LLParts.h"
#include "parts/core/PartsDebugMode.h"
#include "parts/core/PartsMatrix.h"
#include "parts/core/PartsTypeId.h"
#include "parts/core/ViewMetrics.h"
#include "parts/core/ZSortData.h"
#include "parts/sprites/Sprite.h"
#include "parts/sprites/SpriteSurface.h"

#include <algorithm>
#include <unordered_set>

namespace partsengine {

// --- Geometry ---

void CGUIComponent::SetPos(float x, float y)
{
    // In rate mode the model keeps the position as a share of the view size: x = 320 in a view
    // 1280 wide is stored as 0.25. GetPosX and GetPosY multiply it back.
    if (m_model.positionsAreRates) {
        // Without a window the size is 0: the rates are kept as given.
        const SViewSize view = GetViewSize();
        if (view.width > 0)
            x /= float(view.width);
        if (view.height > 0)
            y /= float(view.height);
    }
    WriteValueIfChanged(m_model.x, x);
    WriteValueIfChanged(m_model.y, y);
}

float CGUIComponent::GetPosX() const
{
    return m_model.positionsAreRates ? m_model.x * float(GetViewSize().width) : m_model.x;
}

float CGUIComponent::GetPosY() const
{
    return m_model.positionsAreRates ? m_model.y * float(GetViewSize().height) : m_model.y;
}

// Only the drawn position moves with a linked scroll bar: x = 100 with an offset of 30 draws at
// 70, while GetPosX still answers 100. CollectTransformChain builds on this value.
float CGUIComponent::GetDrawPosX() const
{
    return GetPosX() - float(m_scrollXLinkOffset);
}

float CGUIComponent::GetDrawPosY() const
{
    return GetPosY() - float(m_scrollYLinkOffset);
}

// Takes a point in the part's own coordinates, where 0,0 is its origin. The matrix, centre and
// projection come from the blender, so the answer is only as fresh as the transform last stored
// there.
void CGUIComponent::ScreenPoint(float localX, float localY, float& x, float& y) const
{
    // The transform works in place, so the outputs are seeded with the local point first.
    x = localX;
    y = localY;
    TransformPointToScreen(x, y, m_blender.transform.centreX, m_blender.transform.centreY, m_blender.transform.matrix,
                           m_blender.GetProjection());
    x = WindowToViewFloat(x);
    y = WindowToViewFloat(y);
}

// Answers a screen position, that of the top left corner of the given state's picture, and not a
// distance from the origin.
void CGUIComponent::GetOriginOffset(float& x, float& y, int state) const
{
    int width = 0;
    int height = 0;
    m_view->GetSize(width, height, state);
    const int mode = m_model.originMode;
    // Modes 1 to 9 run row by row over a 3 by 3 grid of anchors, and any other mode acts as top
    // left. A picture of 101 by 50 gives -50, -25 in mode 5 (the half is cut to a whole number)
    // and -101, -50 in mode 9.
    const int ox = (mode == 2 || mode == 5 || mode == 8) ? -(width / 2) : (mode == 3 || mode == 6 || mode == 9) ? -width : 0;
    const int oy = (mode >= 4 && mode <= 6) ? -(height / 2) : (mode >= 7 && mode <= 9) ? -height : 0;
    ScreenPoint(float(ox), float(oy), x, y);
}

void CGUIComponent::GetScreenPos(float& x, float& y) const
{
    ScreenPoint(0.0f, 0.0f, x, y);
}

float CGUIComponent::GetScreenX() const
{
    float x = 0.0f;
    float y = 0.0f;
    GetScreenPos(x, y);
    return x;
}

float CGUIComponent::GetScreenY() const
{
    float x = 0.0f;
    float y = 0.0f;
    GetScreenPos(x, y);
    return y;
}

// The corners come as x, y pairs in the order top left, top right, bottom left, bottom right. That
// is row by row, not around the outline: a caller drawing the outline must swap the last two.
void CGUIComponent::GetScreenCorners(float (&corners)[8], int state) const
{
    int width = 0;
    int height = 0;
    m_view->GetSize(width, height, state);
    const float left = float(OriginOffsetX(m_model.originMode, width));
    const float top = float(OriginOffsetY(m_model.originMode, height));
    SScreenPoint points[4] = {{left, top}, {left + float(width), top}, {left, top + float(height)},
                              {left + float(width), top + float(height)}};
    TransformQuadToScreen(points, m_blender.transform.centreX, m_blender.transform.centreY, m_blender.transform.matrix,
                          m_blender.GetProjection());
    for (int i = 0; i < 4; ++i) {
        corners[i * 2] = WindowToViewFloat(points[i].x);
        corners[i * 2 + 1] = WindowToViewFloat(points[i].y);
    }
}

void CGUIComponent::SetClipArea(int x, int y, int width, int height)
{
    const SPartsRect clip{x, y, width, height};
    // An equal rectangle changes nothing, clipEnabled included; only a different one switches
    // clipping on.
    if (clip == m_model.clip)
        return;
    m_model.clip = clip;
    m_model.clipEnabled = true;
}

// The part's own Z plus that of each parent. The sum is kept in 64 bits and clamped at the end:
// 2,000,000,000 under a parent of 1,000,000,000 answers 2,147,483,647 instead of wrapping to a
// negative Z.
int CGUIComponent::GetAbsoluteZ() const
{
    // Iterative, and bounded by a visited count, so a damaged chain cannot
    // recurse without end.
    std::int64_t z = m_model.GetZ();
    int steps = 0;
    for (const CGUIComponent* p = GetParent(); p && steps < 100000; p = p->GetParent(), ++steps)
        z += p->GetModel().GetZ();
    return int(std::clamp<std::int64_t>(z, INT32_MIN, INT32_MAX));
}

// The highest absolute Z in the subtree, this part included. Each descendant walks up its parents
// again, so the cost grows with depth as well as with the number of parts. Child numbers without a
// part are skipped.
int CGUIComponent::GetMaxAbsoluteZ() const
{
    int best = GetAbsoluteZ();
    for (int number : m_model.GetChildNumbers()) {
        if (const CGUIComponent* child = m_list ? m_list->FindComponent(number) : nullptr)
            best = std::max(best, child->GetMaxAbsoluteZ());
    }
    return best;
}

// Steps are appended from this part outwards, innermost first. The vector is not cleared, and what
// it already holds counts towards the limit that ends a looping chain.
void CGUIComponent::CollectTransformChain(std::vector<SPartsTransformStep>& steps) const
{
    // An owner goes before a parent: an owned part takes its place from its owner, and the parent
    // link is followed only where there is none.
    for (const CGUIComponent* p = this; p; p = p->GetOwner() ? p->GetOwner() : p->GetParent()) {
        const CGUIModel& m = p->GetModel();
        SPartsTransformStep step;
        step.verticalFlip = m.verticalFlip;
        step.horizontalFlip = m.horizontalFlip;
        step.originX = m.originX;
        step.originY = m.originY;
        // Both pairs of extra offsets add to the drawn position: 70 with pairs of 5 and -2 gives
        // 73. They never enter the model, so GetPosX does not show them.
        step.x = p->GetDrawPosX() + p->m_extraOffsets[0][0] + p->m_extraOffsets[1][0];
        step.y = p->GetDrawPosY() + p->m_extraOffsets[0][1] + p->m_extraOffsets[1][1];
        step.scaleX = m.scaleX;
        step.scaleY = m.scaleY;
        step.rotationX = m.rotationX;
        step.rotationY = m.rotationY;
        step.rotationZ = m.rotationZ;
        steps.push_back(step);
        if (steps.size() > 100000)
            break;
    }
}

void CGUIComponent::SetExtraOffset(int pair, float x, float y)
{
    if (pair == 0 || pair == 1) {
        WriteValueIfChanged(m_extraOffsets[pair][0], x);
        WriteValueIfChanged(m_extraOffsets[pair][1], y);
    }
}

// --- Tree and lookup ---

CGUIComponent* CGUIComponent::FindLayerRoot()
{
    // The part that has a controller is the root of its layer, so it answers itself before any
    // link is followed.
    if (m_controller)
        return this;
    // An owned part belongs to the layer of its owner, whatever its own parent link says.
    if (m_owner)
        return m_owner->FindLayerRoot();
    // No tree hangs a part deeper than kMaxTreeDepth below its root, so the
    // walk stops there: the parent numbers of an image being refused were
    // never checked, and may loop or run through thousands of parts while
    // the parts are deleted one by one.
    int depth = 1;
    for (CGUIComponent* p = GetParent(); p && depth <= CGUIComponentTreeUnit::kMaxTreeDepth;
         p = p->GetParent(), ++depth) {
        if (p->GetController())
            return p;
    }
    // Null for a part that hangs in no layer; callers such as DropFocusBeforeMove must check for
    // it.
    return nullptr;
}

int CGUIComponent::IndexOfChild(int number) const
{
    const auto& children = m_model.GetChildNumbers();
    const auto it = std::find(children.begin(), children.end(), number);
    return it == children.end() ? -1 : int(it - children.begin());
}

// Follows owners only, not parents; a part without an owner answers its own number.
int CGUIComponent::GetTopOwnerNumber() const
{
    const CGUIComponent* p = this;
    while (p->GetOwner())
        p = p->GetOwner();
    return p->GetNumber();
}

CGUIComponent* CGUIComponent::GetAlphaClipperPart() const
{
    CGUIComponent* part = m_model.alphaClipperPart > 0 && m_list ? m_list->FindComponent(m_model.alphaClipperPart)
                                                                   : nullptr;
    // A clipper whose shownInEditor is off counts as none, just like a missing part.
    return part && part->GetModel().shownInEditor ? part : nullptr;
}

// True when this part or one below it is registered as an alpha clipper. The search goes depth
// first and stops at the first hit.
bool CGUIComponent::IsAlphaClipperInTree() const
{
    if (m_list && m_list->GetAlphaClippers().Contains(m_number))
        return true;
    for (int number : m_model.GetChildNumbers()) {
        if (const CGUIComponent* child = m_list ? m_list->FindComponent(number) : nullptr) {
            if (child->IsAlphaClipperInTree())
                return true;
        }
    }
    return false;
}

namespace {

// The position and rate of the scroll bar numbered; false for 0, a missing
// part or one that is no scroll bar.
bool FindScrollLink(const CGUIComponentList* list, int number, int& position, float& rate)
{
    CGUIComponent* part = number != 0 && list ? list->FindComponent(number) : nullptr;
    return part && part->GetView()->GetScrollLink(position, rate);
}

} // namespace

// 0 when nothing usable is linked, so that subtracting the offset leaves the part where it is.
int CGUIComponent::GetScrollLinkOffset(int number) const
{
    int position = 0;
    float rate = 1.0f;
    return FindScrollLink(m_list, number, position, rate) ? position : 0;
}

// Falls back to 1.0 where GetScrollLinkOffset falls back to 0.
float CGUIComponent::GetScrollAlphaLinkRate(int number) const
{
    int position = 0;
    float rate = 1.0f;
    return FindScrollLink(m_list, number, position, rate) ? rate : 1.0f;
}

// Hides only for a linked check box that exists and is unchecked. No link, a missing part or a
// part of another kind all answer visible.
bool CGUIComponent::GetCheckBoxLinkVisible() const
{
    if (m_model.checkBoxShowLink == 0 || !m_list)
        return true;
    const CGUIComponent* box = m_list->FindComponent(m_model.checkBoxShowLink);
    if (!box)
        return true;
    CGUIView* view = box->GetViewOfKind(kPartsCheckBox);
    return !view || view->IsChecked();
}

bool CGUIComponent::IsWheelEnabled() const
{
    // Three kinds take the wheel at all times, four more only while focused. The rest depend on
    // the owner first and then on the model's flag, so an enabled owner outweighs a flag that is
    // off.
    const int kind = GetKind(1);
    if (kind == 5 || kind == 7 || kind == 13)
        return true;
    if (m_view && m_view->IsFocused() && (kind == 2 || kind == 3 || kind == 6 || kind == 11))
        return true;
    if (m_owner && m_owner->IsWheelEnabled())
        return true;
    return m_model.wheelEnabled;
}

// Suspending an owner suspends whatever it owns, at any depth.
bool CGUIComponent::IsTextureSuspended() const
{
    return (m_owner && m_owner->IsTextureSuspended()) || m_model.textureSuspend;
}

// A slot out of range answers an empty name instead of reading past the array.
std::string CGUIComponent::GetEffectSoundName(int slot) const
{
    return slot >= 0 && slot < CGUIModel::kSoundSlotCount ? m_model.GetSoundNames()[std::size_t(slot)] : std::string();
}

void CGUIComponent::AttachCheckBoxes()
{
    if (CGUIView* box = GetViewOfKind(kPartsRadioButtonBox))
        box->AttachCheckBoxes();
}

void CGUIComponent::SetComment(const std::string& text)
{
    m_model.SetComment(text);
}

// --- Focus, visual state and events ---

int CGUIComponent::GetVisualState() const
{
    return GetVisualStateUnder(GetParent());
}

// Under a parent of a kind above kPartsUserComponent the part shows the parent's state, not its
// own. The parent is passed in, so a caller that already has it saves the lookup.
int CGUIComponent::GetVisualStateUnder(const CGUIComponent* parent) const
{
    if (parent && parent->GetKind(1) > kPartsUserComponent)
        return parent->GetView()->GetVisualState();
    return m_view->GetVisualState();
}

// Unlike GetVisualStateUnder this asks a parent of any kind; without one the state is 1.
int CGUIComponent::GetParentVisualState() const
{
    const CGUIComponent* parent = GetParent();
    return parent ? parent->GetView()->GetVisualState() : 1;
}

void CGUIComponent::UnfocusTree()
{
    // Each part once, in the order of a walk down the child lists: a layer
    // stacked while a state image loads is unfocused before its trees are
    // linked, when a list may still name a child twice at every level.
    std::vector<CGUIComponent*> pending{this};
    // A part is marked when it is pushed, not when it is visited, so a number named twice is
    // queued once and a loop in the lists ends.
    std::unordered_set<const CGUIComponent*> seen{this};
    while (!pending.empty()) {
        CGUIComponent* part = pending.back();
        pending.pop_back();
        part->m_view->SetFocused(false);
        if (!part->m_list)
            continue;
        const std::vector<std::int32_t>& children = part->m_model.GetChildNumbers();
        // Pushed backwards because the stack pops the last one first: children 5, 6 are pushed as
        // 6, 5 and visited as 5, 6.
        for (auto number = children.rbegin(); number != children.rend(); ++number) {
            CGUIComponent* child = part->m_list->FindComponent(*number);
            if (child && seen.insert(child).second)
                pending.push_back(child);
        }
    }
}

// Depth first, the part itself before its children, and the first focused part wins.
CGUIComponent* CGUIComponent::FindFocusedPart()
{
    if (m_view->IsFocused())
        return this;
    if (!m_list)
        return nullptr;
    m_children.Refresh(*m_list, m_model.GetChildNumbers());
    for (std::size_t i = 0; i < m_model.GetChildNumbers().size(); ++i) {
        if (CGUIComponent* child = m_children.At(*m_list, m_model.GetChildNumbers(), i)) {
            if (CGUIComponent* found = child->FindFocusedPart())
                return found;
        }
    }
    return nullptr;
}

// The part's own observers hear first, then its view, then the views of its parents from the
// nearest up. RaiseLostFocus keeps the same order.
void CGUIComponent::RaiseFocus()
{
    const SFocusEventArgs args;
    m_subject.Notify(args, this);
    m_view->OnFocus();
    if (CGUIComponent* parent = GetParent())
        BubbleEvent(parent, this, this, args);
}

void CGUIComponent::RaiseLostFocus()
{
    const SLostFocusEventArgs args;
    m_subject.Notify(args, this);
    m_view->OnLostFocus();
    if (CGUIComponent* parent = GetParent())
        BubbleEvent(parent, this, this, args);
}

// An event that reaches this part is passed on with this part as the sender; the sender it came
// with is dropped.
void CGUIComponent::OnEvent(IEventSender* sender, const IEventArgs& args)
{
    (void)sender;
    m_subject.Notify(args, this);
    if (CGUIComponent* parent = GetParent())
        BubbleEvent(parent, this, this, args);
}

void CGUIComponent::BubbleEvent(CGUIComponent* part, CGUIComponent* from, IEventSender* sender,
                                const IEventArgs& args)
{
    int steps = 0;
    while (part && steps++ < 100000) {
        // The sender stays the same on the way up while from is the part one level below. With 3
        // in 2 in 1, the view of 2 gets from 3 and the view of 1 gets from 2, both with sender 3.
        part->GetView()->OnBubbledEvent(from, sender, args);
        from = part;
        part = part->GetParent();
    }
}

void CGUIComponent::RemoveObserver(IEventObserver* observer)
{
    if (observer)
        m_subject.RemoveObserver(observer);
}

// Must run while the part still hangs in its old place: the lost focus travels up the present
// parents, and the controller to be told is found through them.
void CGUIComponent::DropFocusBeforeMove()
{
    if (m_view->IsFocused()) {
        // The focus is cleared before the event is raised, so handlers already find the part
        // unfocused.
        UnfocusTree();
        RaiseLostFocus();
    }
    if (CGUIComponent* root = FindLayerRoot()) {
        if (CGUIController* controller = root->GetController())
            controller->ForgetFocusedPart(this);
    }
}

// --- Collections ---

void CGUIComponent::CollectZSortData(std::vector<CZSortData*>& records)
{
    // The part's own record is brought up to date but not added to the list; only its descendants
    // are.
    const int z = GetAbsoluteZ();
    m_zsort.UpdateFrom(z, m_blender);
    CollectChildrenZSortData(records, z);
}

void CGUIComponent::CollectChildrenZSortData(std::vector<CZSortData*>& records, int absoluteZ)
{
    if (!m_list || m_model.GetChildNumbers().empty())
        return;
    // The window's factor asked once for all the children, not twice for
    // each: it is a query of the main system.
    const float scale = GetWindowScale();
    // The cached child pointers are matched to the present list and child numbers before At reads
    // them by index.
    m_children.Refresh(*m_list, m_model.GetChildNumbers());
    for (std::size_t i = 0; i < m_model.GetChildNumbers().size(); ++i) {
        if (CGUIComponent* child = m_children.At(*m_list, m_model.GetChildNumbers(), i)) {
            // The parent's absolute Z carried down, not looked up again.
            const int z = int(std::clamp<std::int64_t>(std::int64_t(absoluteZ) + child->m_model.GetZ(), INT32_MIN, INT32_MAX));
            child->m_zsort.UpdateFrom(z, child->m_blender, scale);
            // The list holds pointers into the parts themselves, so it must not outlive them. A
            // parent's record comes before those of its children.
            records.push_back(&child->m_zsort);
            child->CollectChildrenZSortData(records, z);
        }
    }
}

// The values of all descendants, each part followed by its own subtree. This part's own value is
// left out.
void CGUIComponent::CollectUserValues(std::vector<int>& values) const
{
    for (int number : m_model.GetChildNumbers()) {
        if (const CGUIComponent* child = m_list ? m_list->FindComponent(number) : nullptr) {
            values.push_back(child->GetModel().userValue);
            child->CollectUserValues(values);
        }
    }
}

// The same walk as CollectUserValues, with part numbers; this part's own number is left out too.
void CGUIComponent::CollectPartNumbers(std::vector<int>& numbers) const
{
    for (int number : m_model.GetChildNumbers()) {
        if (const CGUIComponent* child = m_list ? m_list->FindComponent(number) : nullptr) {
            numbers.push_back(child->GetNumber());
            child->CollectPartNumbers(numbers);
        }
    }
}

void CGUIComponent::CollectSprites(std::vector<CSpriteSurface*>& sprites, int state)
{
    // A plain part gives the sprites of the asked state only.
    if (CGUIPartsView* view = GetPartsView()) {
        if (CSprite* sprite = view->GetLLParts().GetSprite(state))
            sprite->CollectSprites(sprites);
        return;
    }
    std::vector<CLLParts*> parts;
    // For other views the state asked for plays no role: each entry the view puts into the draw
    // list gives its sprites of states 1 to 3.
    m_view->PutIntoDrawList(parts, true);
    for (CLLParts* llparts : parts) {
        for (int s = 1; s <= 3; ++s) {
            if (CSprite* sprite = llparts->GetSprite(s))
                sprite->CollectSprites(sprites);
        }
    }
}

} // namespace partsengine
