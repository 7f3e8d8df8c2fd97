// The part object: its life, its kind and its per-frame update.
#include "parts/core/GUIComponent.h"

#include "foundation/common/EXReader.h"
#include "foundation/common/FloatToInt.h"
#include "foundation/common/PrefetchLines.h"
#include "parts/core/GUIComponentList.h"
#include "parts/core/GUIController.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/KeptInputParts.h"
#include "parts/core/LLParts.h"
#include "parts/core/PartsTypeId.h"
#include "parts/core/ViewCreators.h"
#include "parts/core/ViewMetrics.h"
#include "parts/core/ZSortData.h"

#include <algorithm>
#include <cstdlib>

namespace partsengine {

CGUIComponent::CGUIComponent(int number, CGUIComponentList* list, const CLLPartsFactory* factory,
                             CGUIComponent* owner)
    : m_list(list), m_tree(this, list, &m_model), m_zsort(this), m_subject(this), m_number(number),
      m_owner(owner), m_factory(factory)
{
    EnsurePartsView();
}

CGUIComponent::~CGUIComponent()
{
    LeaveList();
    ReleaseView();
}

void CGUIComponent::LeaveList()
{
    if (m_leftList)
        return;
    m_leftList = true;
    if (CGUIComponent* root = FindLayerRoot()) {
        if (CGUIController* controller = root->GetController()) {
            if (m_view && m_view->IsFocused()) {
                UnfocusTree();
                RaiseLostFocus();
            }
            // Whatever the view says: no later frame may meet this part as
            // the layer's focused one.
            controller->ForgetFocusedPart(this);
        }
    }
    if (m_list && m_model.alphaClipperPart > 0 && m_list->GetAlphaClippers().Contains(m_model.alphaClipperPart))
        m_list->ReleaseAlphaClipper(m_model.alphaClipperPart);
    // A part out of its list is drawn no more: it lets go of its clipper
    // and of the clipper pictures its sprites were masked with, so that
    // parts clipping each other do not keep each other alive.
    m_blender.ClearClipAndAlphaClipper();
    ++m_blenderStamp;
    if (CGUIPartsView* view = GetPartsView())
        view->GetLLParts().ReleaseMasks();
    m_tree.DetachAll();
    m_tree.ForgetList();
    m_list = nullptr;
}

void CGUIComponent::AskForReleaseLines(int step) const
{
    if (step == kReleaseSteps) {
        common::PrefetchLines<sizeof(CGUIComponent)>(this);
    } else if (step == 2) {
        // Without asking the view its kind, whose answer is not in yet: a
        // widget's view may be smaller, and lines asked for past its end
        // cost nothing.
        if (m_view)
            common::PrefetchLines<sizeof(CGUIPartsView)>(m_view);
    } else if (step == 1) {
        if (const CGUIPartsView* view = GetPartsView())
            common::PrefetchLines<sizeof(CLLParts)>(&view->GetLLParts());
    }
}

// --- Kind ---

void CGUIComponent::ReleaseView()
{
    if (CGUIView* view = m_view) {
        m_view = nullptr;
        m_zsort.SetView(nullptr);
        view->Release();
    }
}

void CGUIComponent::ReplaceView(int kind)
{
    ViewCreator creator = FindViewCreator(kind);
    CGUIView* view = creator ? creator(m_factory, m_list, this) : nullptr;
    if (!view)
        view = new CGUIPartsView(m_factory, m_list, this);
    ReleaseView();
    m_view = view;
    m_zsort.SetView(view);
    CKeptInputParts::NoteStructureChanged();
}

void CGUIComponent::SetType(int kind, int state)
{
    if (m_view) {
        if (kind > kPartsLowLevel && m_view->GetKind(state) == kind)
            return;
        if (kind <= kPartsLowLevel && m_view->GetViewKind() == kind)
            return;
        if (kind > kPartsUserComponent && m_view->GetViewKind() > kPartsUserComponent) {
            GetPartsView()->GetLLParts().SetSpriteType(kind, state);
            return;
        }
    }
    // A negative kind names no view: the part stays (or becomes) plain.
    if (kind < 0) {
        if (!GetPartsView())
            ReplaceView(kPartsLowLevel);
        return;
    }
    // A widget kind that is not built leaves the part as it is.
    if (kind < kPartsLowLevel && !FindViewCreator(kind))
        return;
    ReplaceView(kind);
    if (kind > kPartsLowLevel && kind <= kPartsMovie)
        GetPartsView()->GetLLParts().SetSpriteType(kind, state);
    RememberViewSize();
}

CGUIView* CGUIComponent::EnsureView(int kind)
{
    if (m_view && m_view->GetViewKind() == kind)
        return m_view;
    if (kind < kPartsLowLevel && !FindViewCreator(kind))
        return nullptr;
    ReplaceView(kind);
    RememberViewSize();
    return m_view;
}

CGUIPartsView* CGUIComponent::EnsurePartsView()
{
    SetType(kPartsLowLevel, 1);
    return GetPartsView();
}

CGUIView* CGUIComponent::GetViewOfKind(int kind) const
{
    return m_view && m_view->GetViewKind() == kind ? m_view : nullptr;
}

CGUIPartsView* CGUIComponent::GetPartsView() const
{
    return m_view && m_view->GetViewKind() == kPartsLowLevel ? static_cast<CGUIPartsView*>(m_view) : nullptr;
}

int CGUIComponent::GetKind(int state) const
{
    return m_view ? m_view->GetKind(state) : -1;
}

int CGUIComponent::GetViewKind() const
{
    return m_view ? m_view->GetViewKind() : -1;
}

void CGUIComponent::RememberViewSize()
{
    const int kind = GetViewKind();
    if (kind == kPartsPanel || kind == kPartsForm) {
        m_viewWidth = m_view->GetWidth(1);
        m_viewHeight = m_view->GetHeight(1);
    }
}

bool CGUIComponent::IsInputKind() const
{
    if (!m_view)
        return false;
    const int kind = m_view->GetKind(1);
    return (kind >= 0 && kind <= 7) || (kind >= 11 && kind <= 13) || kind == 23;
}

ISurface* CGUIComponent::GetAlphaClipperSurface()
{
    return m_view ? m_view->GetAlphaClipperSurface() : nullptr;
}

ririduri::CSprite* CGUIComponent::GetAlphaClipperSprite()
{
    return m_view ? m_view->GetAlphaClipperSprite() : nullptr;
}

// --- Per frame ---

void CGUIComponent::UpdateOnCursorShowRate(int elapsed)
{
    const CGUIComponent* link =
        m_model.onCursorShowLink > 0 && m_list ? m_list->FindComponent(m_model.onCursorShowLink) : nullptr;
    if (!link) {
        WriteValueIfChanged(m_model.onCursorFade, 1.0f);
        return;
    }
    const float step = m_onCursorFadeTime > 0 ? float(elapsed) / float(m_onCursorFadeTime) : 1.0f;
    const float rate = link->GetView()->IsOnCursor() ? m_model.onCursorFade + step : m_model.onCursorFade - step;
    WriteValueIfChanged(m_model.onCursorFade, std::clamp(rate, 0.0f, 1.0f));
}

void CGUIComponent::UpdateLinks()
{
    // Every part, every frame, and most link nothing: number 0 is answered
    // without a lookup.
    const CGUIModel& m = m_model;
    WriteValueIfChanged(m_scrollXLinkOffset, m.scrollXLink != 0 ? GetScrollLinkOffset(m.scrollXLink) : 0);
    WriteValueIfChanged(m_scrollYLinkOffset, m.scrollYLink != 0 ? GetScrollLinkOffset(m.scrollYLink) : 0);
    WriteValueIfChanged(m_scrollAlphaLinkRate, m.scrollAlphaLink != 0 ? GetScrollAlphaLinkRate(m.scrollAlphaLink) : 1.0f);
    WriteValueIfChanged(m_checkBoxLinkVisible, m.checkBoxShowLink != 0 ? GetCheckBoxLinkVisible() : true);
}

SPartsModelValues CGUIComponent::BlendValues() const
{
    SPartsModelValues v;
    v.x = GetDrawPosX() + m_extraOffsets[0][0] + m_extraOffsets[1][0];
    v.y = GetDrawPosY() + m_extraOffsets[0][1] + m_extraOffsets[1][1];
    v.scaleX = m_model.scaleX;
    v.scaleY = m_model.scaleY;
    v.rotationX = m_model.rotationX;
    v.rotationY = m_model.rotationY;
    v.rotationZ = m_model.rotationZ;
    v.originX = m_model.originX;
    v.originY = m_model.originY;
    v.originMode = m_model.originMode;
    v.horizontalFlip = m_model.horizontalFlip;
    v.verticalFlip = m_model.verticalFlip;
    v.addColor = m_model.addColor;
    const float colorRate = m_model.messageWindowEffectLink ? m_messageWindowEffect1 : 1.0f;
    const auto rated = [colorRate](int c) { return colorRate == 1.0f ? c : TruncateFloatToInt(float(c) * colorRate); };
    v.multiplyColor = {rated(m_model.multiplyColor.r), rated(m_model.multiplyColor.g), rated(m_model.multiplyColor.b)};
    const float alphaRate = m_model.onCursorFade * m_scrollAlphaLinkRate *
                            (m_model.messageWindowEffectLink ? m_messageWindowEffect2 : 1.0f);
    v.alpha = alphaRate == 1.0f ? m_model.alpha : TruncateFloatToInt(float(m_model.alpha) * alphaRate);
    v.shown = m_model.shown && m_model.shownInEditor &&
              (!m_model.messageWindowShowLink || m_messageWindowShown) && m_checkBoxLinkVisible;
    v.drawFilter = m_model.drawFilter;
    v.textureFiltering = m_model.textureFiltering;
    v.textureAddressing = m_model.textureAddressing;
    v.displayArea = m_model.displayArea;
    v.alphaClipper = GetAlphaClipperPart();
    return v;
}

bool CGUIComponent::IsFoldKept(const CPartsModelBlender& parent) const
{
    // The screen place (gaze, clip) and an alpha clipper's picture are
    // asked afresh every frame: such parts fold anew, and their blender
    // keeps its stamp only when it comes out the same. (The part's own
    // alpha clipper is the caller's test: its values name it.)
    return m_blender.GetStamp() != 0 && parent.GetStamp() != 0 && parent.GetStamp() == m_keptParentStamp &&
           m_clipInheritance == m_keptClipInheritance && !m_model.gazeUpdate && !m_model.clipEnabled &&
           !parent.GetAlphaClipper();
}

bool CGUIComponent::AreValuesKept() const
{
    return m_keptValuesEpoch == m_valuesEpoch && !m_valuesReadOutside;
}

void CGUIComponent::RefreshBlender(const CPartsModelBlender& parent, const SPartsModelValues& values)
{
    // A move leaves the stamp behind.
    const std::uint64_t lastStamp = m_blender.GetStamp();
    CPartsModelBlender last = std::move(m_blender);
    m_blender = parent;
    m_blender.ApplyModel(values, &m_keptStep);
    if (!m_clipInheritance)
        m_blender.ClearClipAndAlphaClipper();
    float sx = 0.0f;
    float sy = 0.0f;
    if (m_model.gazeUpdate || m_model.clipEnabled)
        GetScreenPos(sx, sy);
    if (m_model.gazeUpdate) {
        m_blender.transform.centreX = sx;
        m_blender.transform.centreY = sy;
    }
    if (m_model.clipEnabled) {
        const float f = GetWindowScale();
        const SPartsRect& c = m_model.clip;
        m_blender.IntersectClip({TruncateFloatToInt((float(c.x) * m_model.scaleX + sx) * f),
                                 TruncateFloatToInt((float(c.y) * m_model.scaleY + sy) * f),
                                 TruncateFloatToInt(float(c.width) * m_model.scaleX * f),
                                 TruncateFloatToInt(float(c.height) * m_model.scaleY * f)});
    }
    m_blender.SetStamp(lastStamp != 0 && m_blender.IsSameAs(last) ? lastStamp : CPartsModelBlender::NewStamp());
    m_keptParentStamp = parent.GetStamp();
    m_keptValues = values;
    m_keptClipInheritance = m_clipInheritance;
    ++m_blenderStamp;
}

void CGUIComponent::Update(int t0, int t1, const CPartsModelBlender& parent, int dx, int dy)
{
    UpdateTree(t0, t1, parent, dx, dy, nullptr, 0);
}

void CGUIComponent::UpdateAndCollect(int t0, int t1, const CPartsModelBlender& parent, float windowScale,
                                     std::vector<CZSortData*>& records)
{
    SKeyWalk keys{records, this, windowScale};
    UpdateTree(t0, t1, parent, 0, 0, &keys, 0);
}

int CGUIComponent::TakeKey(SKeyWalk& keys, int parentZ)
{
    if (this == keys.top) {
        const int z = GetAbsoluteZ();
        m_zsort.UpdateFrom(z, m_blender, keys.windowScale);
        return z;
    }
    const int z = int(std::clamp<std::int64_t>(std::int64_t(parentZ) + m_model.GetZ(), INT32_MIN, INT32_MAX));
    m_zsort.UpdateFrom(z, m_blender, keys.windowScale);
    keys.records.push_back(&m_zsort);
    return z;
}

void CGUIComponent::UpdateTree(int t0, int t1, const CPartsModelBlender& parent, int dx, int dy, SKeyWalk* keys,
                               int parentZ)
{
    if (m_model.updateLock == 1) {
        m_model.updateLock = 2;
    } else if (m_model.updateLock != 0) {
        // Held as it is, and its keys listed as they stand.
        if (keys)
            CollectChildrenZSortData(keys->records, TakeKey(*keys, parentZ));
        return;
    }
    const int elapsed = m_model.speedUpEnabled ? t1 : t0;
    // A part that links nothing and was not written to since its values
    // were last asked would find its link results as they stand.
    if (!AreValuesKept()) {
        UpdateOnCursorShowRate(elapsed);
        if (m_model.messageWindowShowLink)
            WriteValueIfChanged(m_messageWindowShown, parent.messageWindowShown);
        if (m_model.messageWindowEffectLink) {
            WriteValueIfChanged(m_messageWindowEffect1, parent.messageWindowColorRate);
            WriteValueIfChanged(m_messageWindowEffect2, parent.messageWindowAlphaRate);
        }
        UpdateLinks();
    }

    // Anchors: the first two govern y, the last two x. Only a change of
    // the parent's size moves or stretches anything: most frames of most
    // parts have none to hand on.
    bool passesOn = false;
    int viewDx = 0;
    int viewDy = 0;
    if (dx != 0 || dy != 0) {
        passesOn = m_view->PassesSizeChangesOn();
        const auto& a = m_model.anchors;
        const bool moveX = !passesOn && dx != 0 && !a[2] && a[3];
        const bool moveY = !passesOn && dy != 0 && !a[0] && a[1];
        if (moveX || moveY)
            SetPos(GetPosX() + (moveX ? float(dx) : 0.0f), GetPosY() + (moveY ? float(dy) : 0.0f));
        viewDx = passesOn || (a[3] && !moveX) ? dx : 0;
        viewDy = passesOn || (a[1] && !moveY) ? dy : 0;
    }

    // A resting part folds nothing and, unless something was written to
    // it (the anchors above may have moved it), asks none of its values
    // again.
    if (!AreValuesKept()) {
        const SPartsModelValues values = BlendValues();
        if (values.alphaClipper || !IsSameValues(values, m_keptValues) || !IsFoldKept(parent))
            RefreshBlender(parent, values);
        m_keptValuesEpoch = m_valuesEpoch;
        const CGUIModel& m = m_model;
        m_valuesReadOutside = m.positionsAreRates || m.alphaClipperPart > 0 || m.onCursorShowLink > 0 ||
                              m.scrollXLink != 0 || m.scrollYLink != 0 || m.scrollAlphaLink != 0 ||
                              m.checkBoxShowLink != 0 || m.messageWindowShowLink || m.messageWindowEffectLink;
    } else if (!IsFoldKept(parent)) {
        RefreshBlender(parent, SPartsModelValues(m_keptValues));
    }
    m_view->Update(elapsed, m_blender, viewDx, viewDy);

    int childDx = passesOn ? viewDx : 0;
    int childDy = passesOn ? viewDy : 0;
    const int kind = m_view->GetViewKind();
    if (kind == kPartsPanel || kind == kPartsForm) {
        const int width = m_view->GetWidth(1);
        const int height = m_view->GetHeight(1);
        childDx = width - m_viewWidth;
        childDy = height - m_viewHeight;
        m_viewWidth = width;
        m_viewHeight = height;
    }
    // The key once the part's own update is done (its view may set its
    // Z), and before its children's.
    const int z = keys ? TakeKey(*keys, parentZ) : 0;
    // By index: an update may change the child list, and the list is read
    // afresh at every step. Most parts have no children: their kept ones
    // are not looked at (the next walk with children refreshes them).
    if (m_list && !m_model.GetChildNumbers().empty())
        m_children.Refresh(*m_list, m_model.GetChildNumbers());
    for (std::size_t i = 0; m_list && i < m_model.GetChildNumbers().size(); ++i) {
        if (CGUIComponent* child = m_children.At(*m_list, m_model.GetChildNumbers(), i))
            child->UpdateTree(t0, t1, m_blender, childDx, childDy, keys, z);
    }
}

// --- EX ---

bool CGUIComponent::WriteEXText(const std::string& prefix, std::string& out,
                                const CGUIModel::NumberToName& linkName) const
{
    const CGUIModel::NumberToName numbers = [](int number) {
        return number > 0 ? std::to_string(number) : std::string();
    };
    const CGUIModel::NumberToName& nameOf = linkName ? linkName : numbers;
    if (!m_model.WriteEXText(prefix, out, nameOf))
        return false;
    // "種類別情報", "パーツタイプ"
    out += prefix + "\x8E\xED\x97\xDE\x95\xCA\x8F\xEE\x95\xF1\r\n";
    out += prefix + "*\t\x83p\x81[\x83" "c\x83^\x83" "C\x83v = \"" + GetPartsTypeName(GetViewKind()) + "\"\r\n";
    return m_view->WriteEX(prefix + "*\t", out, nameOf);
}

bool CGUIComponent::ReadEX(int context, int version, IEXTreeReader* node, const CGUIModel::NameToNumber& linkNumber)
{
    // Whatever happens below, the part keeps a view.
    ReplaceView(kPartsLowLevel);
    const CGUIModel::NameToNumber numbers = [](const std::string& name) { return std::atoi(name.c_str()); };
    const CGUIModel::NameToNumber& numberOf = linkNumber ? linkNumber : numbers;
    ++m_valuesEpoch;
    if (!m_model.ReadEX(node, numberOf))
        return false;
    if (m_model.alphaClipperPart > 0 && m_list)
        m_list->GetAlphaClippers().AddUse(m_model.alphaClipperPart);
    const common::CEXTreeReader tree(node);
    // "種類別情報"
    IEXTreeReader* kindNode = tree.GetTree("\x8E\xED\x97\xDE\x95\xCA\x8F\xEE\x95\xF1");
    // "パーツタイプ"
    const int kind = ReadPartsType(version, kindNode ? kindNode : nullptr, "\x83p\x81[\x83" "c\x83^\x83" "C\x83v");
    if (kind < 0 || kind > kPartsLowLevel || (kind < kPartsLowLevel && !FindViewCreator(kind)))
        return false;
    SetType(kind, 1);
    if (!m_view->ReadEX(context, version, kindNode, numberOf)) {
        if (!GetPartsView())
            ReplaceView(kPartsLowLevel);
        return false;
    }
    RememberViewSize();
    return true;
}

} // namespace partsengine
