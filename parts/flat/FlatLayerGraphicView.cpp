/*
 * Shows one graphic layer through a single child view, chosen by what the layer's item name stands
 * for: a picture, a stop motion, a nested time line or an emitter. SetLayer makes the child; each
 * Update looks up the frame's keys, folds them onto the state handed down and passes the result
 * on. At a frame without keys the picture view is hidden, while a nested or emitter view is
 * destroyed and made anew when keys return. The remaining calls are mostly forwarded to whichever
 * child exists.
 */
#include "parts/flat/FlatLayerGraphicView.h"

#include "parts/core/GUIComponent.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/flat/FlatEmitterView.h"
#include "parts/flat/FlatLayerView.h"
#include "parts/flat/FlatSpriteView.h"
#include "parts/flat/FlatView.h"

namespace partsengine {

namespace {

SPartsModelValues ModelValuesOf(const CFlatKeyDataGraphic& key)
{
    SPartsModelValues values;
    values.x = key.positionX;
    values.y = key.positionY;
    values.scaleX = key.scaleX;
    values.scaleY = key.scaleY;
    values.displayArea = {key.areaX, key.areaY, key.areaWidth, key.areaHeight};
    values.rotationX = key.rotationX;
    values.rotationY = key.rotationY;
    values.rotationZ = key.rotationZ;
    values.originX = key.originX;
    values.originY = key.originY;
    values.originMode = key.originMode;
    // Left-right is the horizontal flip and top-bottom the vertical one; StepOf must pair them the
    // same way.
    values.horizontalFlip = key.reverseLeftRight;
    values.verticalFlip = key.reverseTopBottom;
    values.addColor = {key.addRed, key.addGreen, key.addBlue};
    values.multiplyColor = {key.multiplyRed, key.multiplyGreen, key.multiplyBlue};
    values.drawFilter = key.drawFilter;
    values.textureFiltering = key.textureFilter;
    // Addressing 0, shown and no alpha clipper keep what is inherited.
    values.alpha = key.alpha;
    return values;
}

// Takes over only values that place the picture; colours, alpha and filters have no part in a
// transform chain.
SPartsTransformStep StepOf(const CFlatKeyDataGraphic& key)
{
    SPartsTransformStep step;
    step.horizontalFlip = key.reverseLeftRight;
    step.verticalFlip = key.reverseTopBottom;
    step.originX = key.originX;
    step.originY = key.originY;
    step.x = key.positionX;
    step.y = key.positionY;
    step.scaleX = key.scaleX;
    step.scaleY = key.scaleY;
    step.rotationX = key.rotationX;
    step.rotationY = key.rotationY;
    step.rotationZ = key.rotationZ;
    return step;
}

} // namespace

// Starts with the owner's suspension state, so that children made later begin with it too.
CFlatLayerGraphicView::CFlatLayerGraphicView(CFlatLayerView& owner, CSoundManager* soundManager,
                                             const CFlatProxyData* proxy)
    : m_owner(owner), m_soundManager(soundManager), m_proxy(proxy), m_texturesSuspended(owner.AreTexturesSuspended())
{
}

// Defined here, where the child view types are complete, as destroying them requires.
CFlatLayerGraphicView::~CFlatLayerGraphicView() = default;

void CFlatLayerGraphicView::Clear()
{
    // The children go before the layer and the data they were made from.
    m_emitterView.reset();
    m_nestedView.reset();
    m_pictureView.reset();
    m_layer.Reset();
    m_data.Reset();
    m_isPicture = m_isTimeLine = m_isEmitter = false;
    m_currentFrame = -1;
    // The remembered fold must go with the layer: its key pointer belongs to that layer's array,
    // and a later array could lie at the same address.
    m_foldedStateStamp = 0;
    m_foldedKeys = nullptr;
    m_foldedKeyCount = 0;
}

void CFlatLayerGraphicView::SetLayer(CFlatData* data, CFlatLayerData* layer)
{
    Clear();
    m_data.Reset(data);
    m_layer.Reset(layer);
    // With either one missing no child is made, and Update does nothing.
    if (!data || !layer)
        return;
    const std::string& item = layer->GetItemName();
    const auto showPictures = [&](const std::string& name, std::int32_t framesPerPicture, std::int32_t playMode) {
        m_isPicture = true;
        m_pictureView = std::make_unique<CFlatSpriteView>(m_proxy);
        // Suspended before it gets its pictures; the other two kinds of child are treated in the
        // same order.
        if (m_texturesSuspended)
            m_pictureView->SuspendTextures();
        m_pictureView->SetCG(data, name, framesPerPicture, playMode);
    };
    // The first match wins: an item name that is both a picture and a time line shows the picture.
    // A name that matches nothing leaves the layer without a child.
    if (data->ExistsCG(item)) {
        showPictures(item, 0, CFlatSpriteView::kFirstOnly);
    } else if (const CFlatStopMotionData* stopMotion = data->GetStopMotion(item)) {
        showPictures(stopMotion->GetCGName(), stopMotion->GetFramesPerPicture(), stopMotion->GetPlayMode());
    } else if (data->ExistsTimeLine(item)) {
        // Set even if no view can be made now, since Update goes by this flag when it makes the
        // view again.
        m_isTimeLine = true;
        CreateNestedView();
    } else if (data->ExistsEmitter(item)) {
        m_isEmitter = true;
        CreateEmitterView();
    }
}

// Called by SetLayer and again by Update after a gap in the keys, so it relies on m_data and
// m_layer being set.
void CFlatLayerGraphicView::CreateEmitterView()
{
    m_emitterView = std::make_unique<CFlatEmitterView>(this, m_proxy);
    if (m_texturesSuspended)
        m_emitterView->SuspendTextures();
    m_emitterView->SetData(m_data.Get(), m_data->GetEmitter(m_layer->GetItemName()));
}

void CFlatLayerGraphicView::CreateNestedView()
{
    CFlatTimeLineData* timeLine = m_data->GetTimeLine(m_layer->GetItemName());
    // When the owner refuses, the nested view stays null, and Update asks again at its next frame
    // with keys.
    if (!m_owner.CanNest(timeLine))
        return;
    m_nestedView = std::make_unique<CFlatLayerView>(nullptr, this, m_soundManager, m_proxy);
    if (m_texturesSuspended)
        m_nestedView->SuspendTextures();
    m_nestedView->SetData(m_data.Get(), timeLine);
}

std::span<const CFlatKeyDataGraphic> CFlatLayerGraphicView::GetKeysAt(std::int32_t frame) const
{
    return m_layer ? m_layer->GetGraphicKeys(frame) : std::span<const CFlatKeyDataGraphic>();
}

// Where a frame has several keys, the last is the one Fold applies last.
const CFlatKeyDataGraphic* CFlatLayerGraphicView::GetLastKeyAt(std::int32_t frame) const
{
    const auto keys = GetKeysAt(frame);
    return keys.empty() ? nullptr : &keys.back();
}

float CFlatLayerGraphicView::GetKeyPositionX(std::int32_t frame) const
{
    const CFlatKeyDataGraphic* key = GetLastKeyAt(frame);
    // This is the key's own value, without the state or the keys before it: keys at 10 and 25 give
    // 25, and a frame without keys gives 0.
    return key ? key->positionX : 0.0f;
}

float CFlatLayerGraphicView::GetKeyPositionY(std::int32_t frame) const
{
    const CFlatKeyDataGraphic* key = GetLastKeyAt(frame);
    return key ? key->positionY : 0.0f;
}

// Applies the frame's keys in order to a copy of the state, each on the result of the one before.
// The returned reference is to m_folded, which the next fold may overwrite.
const CPartsModelBlender& CFlatLayerGraphicView::Fold(std::span<const CFlatKeyDataGraphic> keys,
                                                       const CPartsModelBlender& state, std::uint64_t stateStamp)
{
    // The same state stamp and the same keys give the same result, so it is returned with its
    // stamp unchanged. Comparing the address and count of the keys is enough, as a layer's keys do
    // not change once read. A stamp of 0 names no state and so never matches.
    if (stateStamp != 0 && stateStamp == m_foldedStateStamp && keys.data() == m_foldedKeys &&
        keys.size() == m_foldedKeyCount)
        return m_folded;
    m_folded = state;
    for (const CFlatKeyDataGraphic& key : keys)
        m_folded.ApplyModel(ModelValuesOf(key));
    // A fresh stamp names the new values; without the state's, none.
    m_folded.SetStamp(stateStamp != 0 ? CPartsModelBlender::NewStamp() : 0);
    m_foldedStateStamp = stateStamp;
    m_foldedKeys = keys.data();
    m_foldedKeyCount = keys.size();
    return m_folded;
}

void CFlatLayerGraphicView::Update(std::int32_t frame, bool withSound, bool advanceNested,
                                   const CPartsModelBlender& state, std::uint64_t stateStamp, bool draw)
{
    if (!m_data || !m_layer)
        return;
    // Stored before the test for keys, so that CollectTransformChain finds no steps at a frame
    // where the layer shows nothing.
    m_currentFrame = frame;
    const auto keys = GetKeysAt(frame);
    if (keys.empty() || !enabled) {
        if (m_pictureView)
            m_pictureView->SetShown(false);
        // Dropping these views loses their progress: a nested time line or an emitter begins
        // afresh when the layer shows again.
        m_nestedView.reset();
        m_emitterView.reset();
        return;
    }
    const CPartsModelBlender& folded = Fold(keys, state, stateStamp);
    // The picture view counts from the start of the layer: frame 12 of a layer starting at 10 is
    // its 2. Without drawing it is left alone, while the emitter and an advancing time line are
    // still called and told not to draw.
    if (m_pictureView && draw)
        m_pictureView->Update(frame - m_layer->GetFirstFrame(), folded);
    if (m_isEmitter) {
        // Gone after a frame without keys or while disabled.
        if (!m_emitterView)
            CreateEmitterView();
        m_emitterView->Update(frame, folded, draw);
    }
    if (m_isTimeLine) {
        if (!m_nestedView)
            CreateNestedView();
        if (!m_nestedView)
            return;
        // Refresh hands the new state to the nested time line without calling Advance, so
        // withSound and draw matter only in the other branch.
        if (advanceNested)
            m_nestedView->Advance(withSound, folded, draw);
        else
            m_nestedView->Refresh(folded);
    }
}

void CFlatLayerGraphicView::PutIntoDrawList()
{
    // At most one of the three exists, since SetLayer picks one kind and Update makes only that
    // kind again; their order here has no effect.
    if (m_pictureView)
        m_pictureView->PutIntoDrawList();
    if (m_nestedView)
        m_nestedView->PutIntoDrawList();
    if (m_emitterView)
        m_emitterView->PutIntoDrawList();
}

void CFlatLayerGraphicView::RefreshCG(std::string_view name)
{
    if (m_pictureView)
        m_pictureView->RefreshCG(name);
    if (m_nestedView)
        m_nestedView->RefreshCG(name);
    if (m_emitterView)
        m_emitterView->RefreshCG(name);
}

void CFlatLayerGraphicView::RefreshSound(std::string_view name)
{
    // Only a nested time line is given the sound manager, so the other children have no sound to
    // refresh.
    if (m_nestedView)
        m_nestedView->RefreshSound(name);
}

void CFlatLayerGraphicView::ForgetEmitterHistories()
{
    // Passed down as well, because emitters may sit in the layers of a nested time line.
    if (m_nestedView)
        m_nestedView->ForgetEmitterHistories();
    if (m_emitterView)
        m_emitterView->ForgetHistory();
}

void CFlatLayerGraphicView::SuspendTextures()
{
    // Kept as well as passed on: Update may make a nested or emitter view later, and it must start
    // suspended.
    m_texturesSuspended = true;
    if (m_pictureView)
        m_pictureView->SuspendTextures();
    if (m_nestedView)
        m_nestedView->SuspendTextures();
    if (m_emitterView)
        m_emitterView->SuspendTextures();
}

void CFlatLayerGraphicView::ResumeTextures()
{
    m_texturesSuspended = false;
    if (m_pictureView)
        m_pictureView->ResumeTextures();
    if (m_nestedView)
        m_nestedView->ResumeTextures();
    if (m_emitterView)
        m_emitterView->ResumeTextures();
}

bool CFlatLayerGraphicView::HitTest(float x, float y, bool alphaTest) const
{
    // A nested or emitter view dropped at a frame without keys cannot be hit.
    if (m_pictureView && m_pictureView->HitTest(x, y, alphaTest))
        return true;
    if (m_nestedView && m_nestedView->HitTest(x, y, alphaTest))
        return true;
    return m_emitterView && m_emitterView->HitTest(x, y, alphaTest);
}

bool CFlatLayerGraphicView::HasPictures() const
{
    return (m_pictureView && m_pictureView->HasPictures()) || (m_nestedView && m_nestedView->HasPictures()) ||
           (m_emitterView && m_emitterView->HasPictures());
}

void CFlatLayerGraphicView::CollectSurfaces(std::vector<CSpriteSurface*>& surfaces) const
{
    if (m_pictureView)
        m_pictureView->CollectSurfaces(surfaces);
    if (m_nestedView)
        m_nestedView->CollectSurfaces(surfaces);
    if (m_emitterView)
        m_emitterView->CollectSurfaces(surfaces);
}

// Collects the steps from the innermost outwards. With keys A and B here and C in the enclosing
// view, the chain is B, A, C, followed by what the owning part adds.
void CFlatLayerGraphicView::CollectTransformChain(std::vector<SPartsTransformStep>& chain) const
{
    // The nesting depth bounds the walk.
    for (const CFlatLayerGraphicView* view = this; view;) {
        // Each view on the way up contributes the keys of the frame it was last updated to.
        const auto keys = view->GetKeysAt(view->m_currentFrame);
        for (auto key = keys.rbegin(); key != keys.rend(); ++key)
            chain.push_back(StepOf(*key));
        const CFlatLayerView& owner = view->GetOwner();
        view = owner.GetEnclosingView();
        if (view)
            continue;
        // Reached only at the outermost view; without a root view or an owning part the chain ends
        // with the keys.
        const CFlatView* root = owner.GetRootOwner();
        if (const CGUIComponent* part = root ? root->GetOwnerPart() : nullptr)
            part->CollectTransformChain(chain);
    }
}

} // namespace partsengine
