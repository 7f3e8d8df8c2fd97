/*
 * Joins a part to what it shows and to its input. Drawing, sprites, sounds and saved state are
 * handed to one CLLParts, which holds a sprite per visual state, and Update passes it the model's
 * settings before moving it on. Input events arrive at OnEvent and leave through m_subject, which
 * the part observes. Hit tests combine the part's blended placement, its clip rectangle, its
 * clipping part and the sprite of the tested state. The part may be null, so the methods that read
 * it check first.
 */
#include "parts/core/GUIPartsView.h"

#include "parts/core/GUIComponent.h"
#include "parts/core/KeptHitShape.h"
#include "parts/core/LLParts.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/core/PartsViewInput.h"
#include "parts/sprites/CGSprite.h"
#include "parts/sprites/SingleSurfaceSprite.h"
#include "parts/sprites/FlatSpriteInterface.h"
#include "parts/sprites/Sprite.h"
#include "parts/sprites/SpriteSurface.h"

#include <algorithm>
#include <vector>

namespace partsengine {

namespace {

// The parts whose hit tests run on this thread, outermost first. Clippers
// are plain part numbers, so two parts may clip each other: a clipper chain
// that leads back to one of these counts as a miss rather than testing
// round the loop forever.
thread_local std::vector<const CGUIComponent*> t_partsUnderTest;

} // namespace

// Without a part the CLLParts gets number 0 and nobody observes m_subject. The view observes its
// own input subject, so events sent there take the same way through OnEvent as the input worker's.
CGUIPartsView::CGUIPartsView(const CLLPartsFactory* factory, CGUIComponentList* list, CGUIComponent* part)
    : m_part(part), m_parts(new CLLParts(part ? part->GetNumber() : 0, part, factory)), m_subject(this),
      m_list(list)
{
    m_inputSubject.AddObserver(this);
    if (part)
        m_subject.AddObserver(part);
}

CGUIPartsView::~CGUIPartsView()
{
    m_parts->Release();
}

int CGUIPartsView::GetKind(int state)
{
    return m_parts->GetSpriteType(state);
}

void CGUIPartsView::Update(int elapsed, const CPartsModelBlender& blender, int dx, int dy)
{
    if (!m_part)
        return;
    // A part that takes no clicks of its own follows its parent's look, worked out again each
    // update. A clickable part, or one without a parent, keeps the state it has.
    if (!m_part->GetModel().clickAllowed) {
        if (const CGUIComponent* parent = m_part->GetParent())
            SetVisualState(m_part->GetVisualStateUnder(parent));
    }
    // A locked visual state also switches the fallback off, so HitTestState then returns the asked
    // state even if it has no sprite. These settings come before the time step and the update, so
    // that both work with this frame's values.
    m_parts->SetFallback(!m_part->GetVisualStateLock());
    m_parts->TakeSoundNames(m_part->GetModel());
    m_parts->AdvanceTime(elapsed);
    m_parts->Update(*m_part, blender, dx, dy);
}

void CGUIPartsView::SetFocused(bool focused)
{
    // The worker holds the focus and sends its change; a worker not made
    // yet has no focus to lose.
    if (focused)
        GetInput().GetWorker().Focus();
    else if (m_input)
        m_input->GetWorker().LostFocus();
}

bool CGUIPartsView::IsFocused()
{
    // Looks at m_input directly, since GetInput would make a worker just to answer no.
    return m_input && m_input->GetWorker().HasFocus();
}

bool CGUIPartsView::IsOnCursor()
{
    return m_onCursor || (m_input && m_input->GetWorker().IsOnCursor());
}

CPartsInputWorker* CGUIPartsView::GetInputWorker()
{
    return &GetInput().GetWorker();
}

// Makes the input on first use and starts observing its worker at that moment, so the view is
// added as observer once per input. Code that only asks a question should test m_input instead.
CPartsViewInput& CGUIPartsView::GetInput()
{
    if (!m_input) {
        m_input = std::make_unique<CPartsViewInput>(*this);
        m_input->GetWorker().GetSubject().AddObserver(this);
    }
    return *m_input;
}

void CGUIPartsView::GetSize(int& width, int& height, int state)
{
    width = GetWidth(state);
    height = GetHeight(state);
}

int CGUIPartsView::GetWidth(int state)
{
    // Measures exactly the state asked for, with no fallback to another state: one without a
    // sprite to show gives 0.
    const CSprite* sprite = m_parts->FindSprite(state);
    return sprite && sprite->HasSprite() ? sprite->GetWidth() : 0;
}

int CGUIPartsView::GetHeight(int state)
{
    const CSprite* sprite = m_parts->FindSprite(state);
    return sprite && sprite->HasSprite() ? sprite->GetHeight() : 0;
}

void CGUIPartsView::SetVisualState(int state)
{
    // While the part's lock is on, requests are dropped, not stored, so unlocking does not bring
    // back a state asked for meanwhile.
    if (m_part && m_part->GetVisualStateLock())
        return;
    m_parts->SetVisualState(state);
}

int CGUIPartsView::GetVisualState()
{
    return m_parts->GetShownState();
}

// Makes the worker if there is none yet, so the entry is never null. The worker belongs to this
// view's input, and the lists must not outlive it.
void CGUIPartsView::CollectInputTargets(std::vector<CPartsInputWorker*>& targets,
                                        std::vector<CPartsInputWorker*>& deferredTargets, bool deferred)
{
    (deferred ? deferredTargets : targets).push_back(GetInputWorker());
}

void CGUIPartsView::PutIntoDrawList(std::vector<CLLParts*>& deferredParts, bool deferred)
{
    if (deferred)
        deferredParts.push_back(m_parts);
    else
        m_parts->AddToDrawList();
}

// Picks the state whose sprite stands in for the wanted one. With the fallback on and no sprite
// for state 3, the answer is 2 if that state has one, otherwise 1; any other state without a
// sprite goes straight to 1.
int CGUIPartsView::HitTestState(int state) const
{
    // State 1 is its own fallback.
    if (state == 1)
        return state;
    const CSprite* wanted = m_parts->FindSprite(state);
    if (!m_parts->GetFallback() || (wanted && wanted->HasSprite()))
        return state;
    const CSprite* second = m_parts->FindSprite(2);
    return state == 3 && second && second->HasSprite() ? 2 : 1;
}

// Runs the cheap rejections first: the clip rectangle, then the clipping part, and only then the
// sprite itself. The point has to pass all three.
bool CGUIPartsView::HitTest(int x, int y, int state)
{
    if (!m_part || !CLLParts::IsValidState(state))
        return false;
    const CPartsModelBlender& blender = m_part->GetBlender();
    if (blender.clipEnabled) {
        const SPartsRect& c = blender.clip;
        // Summed in 64 bits so that a large position plus width cannot overflow. The far edges are
        // exclusive: x 10 with width 5 accepts 10 to 14.
        const std::int64_t right = std::int64_t(c.x) + c.width;
        const std::int64_t bottom = std::int64_t(c.y) + c.height;
        if (x < c.x || y < c.y || x >= right || y >= bottom)
            return false;
    }
    CGUIComponent* clipper = m_part->GetModel().alphaClipperPart > 0 ? m_part->GetAlphaClipperPart() : nullptr;
    if (clipper && clipper != m_part) {
        // If A and B clip each other, testing A pushes A and asks B; B finds A in the list and
        // misses, so A misses too.
        if (std::find(t_partsUnderTest.begin(), t_partsUnderTest.end(), clipper) != t_partsUnderTest.end())
            return false;
        // The clipper is tested by its pixels whatever its own setting, so its model is changed
        // for the length of the call. No return may come between this and the restore below, or
        // the clipper would keep the setting and the list a stale entry.
        bool& pixelTest = clipper->EditModel().pixelHitTest;
        const bool saved = pixelTest;
        pixelTest = true;
        t_partsUnderTest.push_back(m_part);
        const bool hit = clipper->GetView()->HitTest(x, y, 1);
        t_partsUnderTest.pop_back();
        pixelTest = saved;
        if (!hit)
            return false;
    }
    CSprite* sprite = m_parts->GetSprite(HitTestState(state));
    if (!sprite)
        return false;
    const bool alphaTest = m_part->GetModel().pixelHitTest;
    int width = 0;
    int height = 0;
    // A sprite that can be tested as a plain rectangle goes through m_hitRecord, which is given
    // the blender's stamp; any other sprite does its own test.
    if (sprite->GetHitRectangle(alphaTest, width, height))
        return m_hitRecord.Contains(float(x), float(y), blender, m_part->GetBlenderStamp(), width, height);
    return sprite->HitTest(float(x), float(y), blender, alphaTest);
}

// Describes the part's state 1 hit area so that it can be tested later without calling HitTest.
// False means no shape can be kept. A part with a clipper is refused, because its hit area also
// depends on another part.
bool CGUIPartsView::KeepHitShape(SKeptHitShape& shape)
{
    if (!m_part || m_part->GetModel().alphaClipperPart > 0)
        return false;
    const CPartsModelBlender& blender = m_part->GetBlender();
    CSprite* sprite = m_parts->GetSprite(HitTestState(1));
    if (blender.GetStamp() == 0 || !sprite)
        return false;
    const bool alphaTest = m_part->GetModel().pixelHitTest;
    // A hidden or fully transparent part still gets a shape, marked as not shown, and the method
    // returns true for it.
    const bool shown = blender.shown && blender.alpha > 0;
    int width = 0;
    int height = 0;
    // Only a detection rectangle's and a text's sizes, and a built
    // picture's box, are known to stay while the hit-shape serial does:
    // each tells the serial when it changes.
    const int type = sprite->GetType();
    if ((type == kSpriteRectangleDetection || type == kSpriteText) &&
        sprite->GetHitRectangle(alphaTest, width, height)) {
        // Refresh is skipped when the part is not shown, so the quad copied next is only
        // meaningful while shape.shown is true. Refresh has to run before GetQuad.
        shape.shown = shown && m_hitRecord.Refresh(blender, m_part->GetBlenderStamp(), width, height);
        shape.KeepQuad(m_hitRecord.GetQuad());
    } else if (SQuadBox box; sprite->GetHitBox(blender, alphaTest, box)) {
        shape.KeepPictureBox(box);
        shape.shown = shown;
    } else {
        return false;
    }
    shape.blenderStamp = blender.GetStamp();
    shape.clipped = blender.clipEnabled;
    shape.clipLeft = blender.clip.x;
    shape.clipTop = blender.clip.y;
    // The same 64-bit exclusive edges as in HitTest, so that both agree on the border pixels.
    shape.clipRight = std::int64_t(blender.clip.x) + blender.clip.width;
    shape.clipBottom = std::int64_t(blender.clip.y) + blender.clip.height;
    return true;
}

void CGUIPartsView::SuspendTextures()
{
    // States count from 1, and kStateCount is one past the last.
    for (int state = 1; state < CLLParts::kStateCount; ++state)
        m_parts->GetSprite(state)->SuspendTexture();
}

void CGUIPartsView::ResumeTextures()
{
    for (int state = 1; state < CLLParts::kStateCount; ++state)
        m_parts->GetSprite(state)->ResumeTexture();
}

bool CGUIPartsView::Save(fileimage::CFileImageMaker& maker)
{
    return m_parts->Save(maker);
}

bool CGUIPartsView::WriteEX(const std::string& indent, std::string& out, const CGUIModel::NumberToName& nameOf)
{
    (void)nameOf;
    return m_parts->WriteEXText(indent, out);
}

bool CGUIPartsView::Load(int version, fileimage::CFileImageAnalyser& reader)
{
    // Without a part the textures count as not suspended.
    return m_parts->Load(version, reader, m_part && m_part->IsTextureSuspended());
}

bool CGUIPartsView::ReadEX(int context, int version, IEXTreeReader* node, const CGUIModel::NameToNumber& numberOf)
{
    (void)context, (void)numberOf;
    return m_parts->ReadEX(version, node, m_part && m_part->IsTextureSuspended());
}

// Relays events from both the input subject and the input worker to the view's observers.
void CGUIPartsView::OnEvent(IEventSender* sender, const IEventArgs& args)
{
    (void)sender;
    m_subject.Notify(args, this);
}

CSprite* CGUIPartsView::EnsureSprite(int type, int state)
{
    return m_parts->SetSpriteType(type, state);
}

bool CGUIPartsView::SetCG(const std::string& name, int deformation, int state)
{
    CSprite* sprite = EnsureSprite(kSpriteCG, state);
    return sprite && static_cast<CCGSprite*>(sprite)->SetCG(name, deformation);
}

// Not a plain read: EnsureSprite asks for a CG sprite in that state, which can change a state
// holding another type. Check GetKind first where that matters.
std::string CGUIPartsView::GetCGName(int state)
{
    CSprite* sprite = EnsureSprite(kSpriteCG, state);
    return sprite ? static_cast<CCGSprite*>(sprite)->GetCGName() : std::string();
}

bool CGUIPartsView::SetCGSurfaceArea(int x, int y, int width, int height, int state)
{
    CSprite* sprite = EnsureSprite(kSpriteCG, state);
    if (!sprite)
        return false;
    // An area with a negative part is ignored and the old one stays, yet the result is still true;
    // false means only that there was no sprite.
    if (x >= 0 && y >= 0 && width >= 0 && height >= 0)
        static_cast<CCGSprite*>(sprite)->SetArea(common::CRect(x, y, width, height));
    return true;
}

CSpriteSurface* CGUIPartsView::GetPictureSpriteSurface() const
{
    CSprite* sprite = m_parts->GetSprite(1);
    const int type = sprite->GetType();
    // Guards the cast below: only these two types are treated as single-surface sprites, and for
    // others the picture getters return null.
    if (type != kSpriteCG && type != kSpriteConstruction)
        return nullptr;
    return &static_cast<CSingleSurfaceSprite*>(sprite)->GetSpriteSurface();
}

ISurface* CGUIPartsView::GetPictureSurface()
{
    CSpriteSurface* surface = GetPictureSpriteSurface();
    return surface ? surface->GetSurface() : nullptr;
}

ririduri::CSprite* CGUIPartsView::GetPictureSprite()
{
    CSpriteSurface* surface = GetPictureSpriteSurface();
    return surface ? surface->GetSprite() : nullptr;
}

bool CGUIPartsView::IsPictureLoading(int state)
{
    CSprite* sprite = m_parts->GetSprite(state);
    if (sprite && sprite->GetType() == kSpriteFlat)
        return static_cast<IFlatSprite*>(sprite)->IsLoading();
    if (!sprite || (sprite->GetType() != kSpriteCG && sprite->GetType() != kSpriteConstruction))
        return false;
    ISurface* surface = static_cast<CSingleSurfaceSprite*>(sprite)->GetSpriteSurface().GetSurface();
    // A surface that exists but has no size yet counts as loading; no surface at all does not.
    return surface && (surface->GetWidth() <= 0 || surface->GetHeight() <= 0);
}

} // namespace partsengine
