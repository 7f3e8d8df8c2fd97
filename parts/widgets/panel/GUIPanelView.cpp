#include "parts/widgets/panel/GUIPanelView.h"

#include "foundation/graphics/SurfaceLimit.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIPartsView.h"
#include "parts/sprites/construction/ConstructionSprite.h"
#include "parts/widgets/WidgetSprites.h"

#include <algorithm>

namespace partsengine {

namespace {

constexpr int kPlainPart = 16;

// Sets the alpha of a rectangle of the picture to opaque, so that the fade
// drawn over it next gives its alpha as it stands: the program's fades
// multiply the alpha they find.
CConstructionProcess OpaqueAlpha(int x, int y, int width, int height)
{
    CConstructionProcess process;
    process.command = kCommandFillAlpha;
    process.destination.x = x;
    process.destination.y = y;
    process.destination.width = width;
    process.destination.height = height;
    process.color1.alpha = 255;
    return process;
}

} // namespace

CGUIPanelView::CGUIPanelView(const CLLPartsFactory* factory, CGUIComponentList* list, CGUIComponent* part)
    : CGUIWidgetView(factory, list, part)
{
    for (int type : {kEventScroll, kEventChanged, kEventChangedFlg, kEventSelected})
        m_subject.SetBlocked(type, true);
    m_children.CreateChild();
}

ISurface* CGUIPanelView::GetPictureSurface()
{
    CGUIComponent* picture = GetPicturePart();
    CGUIPartsView* view = picture ? picture->GetPartsView() : nullptr;
    return view ? view->GetPictureSurface() : nullptr;
}

ririduri::CSprite* CGUIPanelView::GetAlphaClipperSprite()
{
    CGUIComponent* picture = GetPicturePart();
    CGUIPartsView* view = picture ? picture->GetPartsView() : nullptr;
    return view ? view->GetPictureSprite() : nullptr;
}

void CGUIPanelView::Update(int elapsed, const CPartsModelBlender& blender, int dx, int dy)
{
    m_model.Grow(dx, dy);
    m_children.UpdateCursorEvents();
    if (m_model.IsChanged())
        Rebuild();
    CGUIComponent* picture = GetPicturePart();
    if (!picture)
        return;
    if (blender.shown && m_part) {
        int x = 0, y = 0;
        GetOriginOffset(x, y);
        picture->SetPos(float(x), float(y));
        // The picture is what the cursor meets: it clicks, sounds and drags
        // as the panel's part says.
        const CGUIModel& own = m_part->GetModel();
        CGUIModel& m = picture->EditModel();
        m.SetSoundName(2, own.GetSoundNames()[2]);
        m.SetSoundName(3, own.GetSoundNames()[3]);
        m.pixelHitTest = own.pixelHitTest;
        m.onCursorTransparent = own.onCursorTransparent;
        m.drag = own.drag;
        m.clickAllowed = own.clickAllowed;
    }
    UpdateChild(*picture, elapsed, blender, dx, dy);
    SendCreated();
}

void CGUIPanelView::Rebuild()
{
    m_model.SetChanged(false);
    CGUIComponent* picture = GetPicturePart();
    if (!picture)
        return;
    picture->SetType(kPlainPart, 1);
    picture->EnsurePartsView()->SetClickRecord(false);
    const int w = m_model.GetWidth();
    const int h = m_model.GetHeight();
    // A stretch by the parent can take the size past the surface limits:
    // the old picture stays, as for an empty size.
    if (w < 1 || h < 1 || !graphics::IsWithinSurfaceLimit(w, h))
        return;
    auto* sprite = ChildSpriteOf<CConstructionSprite>(*picture, kSpriteConstruction);
    if (!sprite)
        return;
    const int a = m_model.GetAlpha();
    sprite->ClearProcesses();
    sprite->CreateSurface(w, h);
    sprite->AddFillWithAlpha(0, 0, w, h, m_model.GetRed(), m_model.GetGreen(), m_model.GetBlue(), a);
    // Each fade sets the alpha of its rows or columns from 0 to the panel's
    // (or back), so where two cross the later one wins: the sides.
    const int top = std::min(m_model.GetAlphaGradation(CGUIPanelModel::kTop), h);
    const int bottom = std::min(m_model.GetAlphaGradation(CGUIPanelModel::kBottom), h);
    const int left = std::min(m_model.GetAlphaGradation(CGUIPanelModel::kLeft), w);
    const int right = std::min(m_model.GetAlphaGradation(CGUIPanelModel::kRight), w);
    if (top != 0) {
        sprite->AddProcess(OpaqueAlpha(0, 0, w, top));
        sprite->AddAlphaMapGradation(0, 0, w, top, 0, a);
    }
    if (bottom != 0) {
        sprite->AddProcess(OpaqueAlpha(0, h - bottom, w, bottom));
        sprite->AddAlphaMapGradation(0, h - bottom, w, bottom, a, 0);
    }
    if (left != 0) {
        sprite->AddProcess(OpaqueAlpha(0, 0, left, h));
        sprite->AddAlphaMapGradation2(0, 0, left, h, 0, a);
    }
    if (right != 0) {
        sprite->AddProcess(OpaqueAlpha(w - right, 0, right, h));
        sprite->AddAlphaMapGradation2(w - right, 0, right, h, a, 0);
    }
    sprite->Build();
}

void CGUIPanelView::GetSize(int& width, int& height, int state)
{
    (void)state;
    width = m_model.GetWidth();
    height = m_model.GetHeight();
}

bool CGUIPanelView::Save(fileimage::CFileImageMaker& maker)
{
    return m_model.Save(maker);
}

bool CGUIPanelView::WriteEX(const std::string& indent, std::string& out, const CGUIModel::NumberToName& nameOf)
{
    (void)nameOf;
    return m_model.WriteEX(indent, out);
}

bool CGUIPanelView::Load(int version, fileimage::CFileImageAnalyser& reader)
{
    (void)version;
    MarkCreatedSent();
    return m_model.Load(reader);
}

bool CGUIPanelView::ReadEX(int context, int version, IEXTreeReader* node, const CGUIModel::NameToNumber& numberOf)
{
    (void)context, (void)version, (void)numberOf;
    MarkCreatedSent();
    return m_model.ReadEX(node);
}

} // namespace partsengine
