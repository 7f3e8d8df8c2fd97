/*
 * Runs one layer frame by frame, tying its root's part tree to input, focus, update and drawing.
 * Update hands the sorted keys of the last frame to the input, settles which part has the focus,
 * walks the tree, sorts again and enqueues the sprites in that order. Input and drawing share
 * m_sorted, so it is rebuilt whenever the state it was gathered under no longer matches. The
 * constructor takes a reference on each of the two layer parts, and the destructor deletes the
 * tree before giving them back.
 */
#include "parts/core/GUIController.h"

#include "graphics/ririduri/SpriteEngine.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIComponentList.h"
#include "parts/core/GUIView.h"
#include "parts/core/LLParts.h"
#include "parts/core/PartsDebugMode.h"
#include "parts/core/PartsInputWorker.h"
#include "parts/core/PartsList.h"
#include "parts/core/PartsTexts.h"
#include "parts/core/Projection.h"
#include "parts/core/ViewMetrics.h"
#include "parts/core/ZSortData.h"

#include <algorithm>
#include <bit>
#include <cstdint>

namespace partsengine {

CGUIController::CGUIController(CGUIComponent* auxiliary, CGUIComponent* root, CGUIComponentList* list,
                               IEventObserver* observer)
    : m_root(root), m_list(list), m_auxiliary(auxiliary), m_input(auxiliary)
{
    if (observer)
        m_input.GetSubject().AddObserver(observer);
    for (CGUIComponent* part : {m_root, m_auxiliary}) {
        if (!part)
            continue;
        part->AddRef();
        part->SetSystemPart(true);
        part->SetController(this);
    }
}

CGUIController::~CGUIController()
{
    // The keys are borrowed pointers that lead to parts, so they go before any part is deleted.
    m_sorted.clear();
    m_focused = nullptr;
    if (m_root) {
        // Numbers are collected up front because deleting parts relinks the tree that would
        // otherwise be walked.
        std::vector<int> numbers;
        m_root->CollectPartNumbers(numbers);
        m_list->DeleteNumbers(numbers);
    }
    // The constructor's references keep both parts usable after the list deletes them, so the
    // controller can still be cleared here; Release has to come last.
    for (CGUIComponent* part : {m_root, m_auxiliary}) {
        if (!part)
            continue;
        m_list->DeleteComponent(part->GetNumber());
        part->SetController(nullptr);
    }
    m_focused = nullptr;
    if (m_root)
        m_root->Release();
    if (m_auxiliary)
        m_auxiliary->Release();
}

int CGUIController::GetRootNumber() const
{
    return m_root ? m_root->GetNumber() : 0;
}

void CGUIController::NameLayerParts()
{
    const bool debug = IsPartsDebugMode();
    if (m_root)
        m_root->SetComment(debug ? texts::kLayerRootComment : "");
    if (m_auxiliary)
        m_auxiliary->SetComment(debug ? texts::kLayerAuxiliaryComment : "");
}

void CGUIController::ForgetFocusedPart(const CGUIComponent* part)
{
    // Only the address is compared; the part itself is not touched.
    if (m_focused == part)
        m_focused = nullptr;
}

// Both snapshots of one Update get the same windowScale, so a difference between them never comes
// from the scale. Without a root, rootZ is 0.
CGUIController::SKeysInputs CGUIController::TakeKeysInputs(float windowScale) const
{
    SKeysInputs inputs;
    inputs.keysEpoch = CZSortData::GetKeysEpoch();
    inputs.lastBlenderStamp = CPartsModelBlender::GetLastStamp();
    inputs.generation = m_list->GetGeneration();
    inputs.cameraSerial = GetDefaultProjectionSerial();
    inputs.windowScale = windowScale;
    inputs.rootZ = m_root ? m_root->GetAbsoluteZ() : 0;
    return inputs;
}

void CGUIController::SortParts()
{
    m_sorted.clear();
    if (!m_root)
        return;
    m_root->CollectZSortData(m_sorted);
    m_order.Sort(m_sorted);
}

void CGUIController::Update(int t0, int t1, bool messageWindowShown, float effect1, float effect2, bool isCurrent,
                            const std::string& stackText)
{
    // The window's scale changes between frames only: asked once.
    const float windowScale = GetWindowScale();
    // Only the current layer's input needs the order before the update:
    // the one the last update left, unless something the keys follow
    // changed since.
    if (isCurrent) {
        // The first update always sorts, as m_sortedKnown is still false. Later, a part created
        // between two frames changes the generation, for example, and forces a new sort before
        // input sees the list.
        if (!m_sortedKnown || TakeKeysInputs(windowScale) != m_sortedUnder)
            SortParts();
        if (m_auxiliary)
            m_auxiliary->WriteSoundNameIfChanged(3, stackText);
        m_input.Update(t0, m_sorted);
    }
    // Every focus is held by an input worker: while none holds one, the
    // tree has no focused part to find.
    CGUIComponent* focused =
        m_root && CPartsInputWorker::IsAnyFocused() ? m_root->FindFocusedPart() : nullptr;
    if (focused != m_focused) {
        // The old part is forgotten before it is told and the new one remembered only after
        // RaiseFocus, so during either call GetFocusedPart gives null.
        if (CGUIComponent* old = m_focused) {
            m_focused = nullptr;
            old->RaiseLostFocus();
        }
        if (focused)
            focused->RaiseFocus();
        m_focused = focused;
    }
    // The update walk gathers the keys the tree has after it, unless it
    // made or deleted parts: then they are collected again from the tree
    // as it is now, before anything is drawn.
    const SKeysInputs inputs = TakeKeysInputs(windowScale);
    m_gathered.clear();
    UpdateTree(t0, t1, messageWindowShown, effect1, effect2, windowScale, &m_gathered);
    // The generation is compared with its value from before the walk. Swapping keeps the storage
    // of both vectors for the next frame; without a root, SortParts just leaves m_sorted empty.
    if (m_root && m_list->GetGeneration() == inputs.generation) {
        m_sorted.swap(m_gathered);
        m_order.Sort(m_sorted);
    } else {
        SortParts();
    }
    // This is the snapshot from before the walk, so a blender stamp handed out during the walk
    // makes the next current update collect the keys again.
    m_sortedUnder = inputs;
    m_sortedKnown = true;
    EnqueueSprites(m_sorted);
}

void CGUIController::UpdateParts(int t0, int t1, bool messageWindowShown, float effect1, float effect2)
{
    // Null keys mean nothing is gathered, and m_sorted stays as the last sort left it.
    UpdateTree(t0, t1, messageWindowShown, effect1, effect2, GetWindowScale(), nullptr);
}

void CGUIController::UpdateTree(int t0, int t1, bool messageWindowShown, float effect1, float effect2,
                                float windowScale, std::vector<CZSortData*>* keys)
{
    if (!m_root)
        return;
    const CPartsModelBlender& blender = TakeRootParent(messageWindowShown, effect1, effect2);
    m_root->WriteModelIfChanged(&CGUIModel::scaleX, windowScale);
    m_root->WriteModelIfChanged(&CGUIModel::scaleY, windowScale);
    if (keys)
        m_root->UpdateAndCollect(t0, t1, blender, windowScale, *keys);
    else
        m_root->Update(t0, t1, blender, 0, 0);
}

const CPartsModelBlender& CGUIController::TakeRootParent(bool messageWindowShown, float effect1, float effect2)
{
    // The stamp and camera are read before SetProjection, and the other fields compared before
    // they are overwritten; otherwise the new values would be compared with themselves.
    CPartsModelBlender& blender = m_rootParent;
    const std::uint64_t stamp = blender.GetStamp();
    const CProjection* camera = blender.GetProjectionHolder().get();
    // Keeps the camera it holds when the root's is the same one.
    blender.SetProjection(m_root->GetModel().projection.Get());
    // Rates by their bits, as blenders compare.
    const auto sameRate = [](float a, float b) {
        // By bits, 0.0 and -0.0 differ, while a NaN equals an identical NaN and does not force a
        // new stamp every frame.
        return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
    };
    // A stamp of 0 counts as not yet given. With effect1 going from 0.5 to 0.5 the stamp stays;
    // from 0.5 to 0.6 a new one is taken.
    const bool same = stamp != 0 && blender.GetProjectionHolder().get() == camera &&
                      blender.messageWindowShown == messageWindowShown &&
                      sameRate(blender.messageWindowColorRate, effect1) &&
                      sameRate(blender.messageWindowAlphaRate, effect2);
    blender.messageWindowShown = messageWindowShown;
    blender.messageWindowColorRate = effect1;
    blender.messageWindowAlphaRate = effect2;
    blender.SetStamp(same ? stamp : CPartsModelBlender::NewStamp());
    return blender;
}

void CGUIController::EnqueueSprites(const std::vector<CZSortData*>& sorted)
{
    m_drawn.clear();
    for (const CZSortData* record : sorted) {
        const CGUIModel& model = record->GetPart()->GetModel();
        // Skipped parts remain in the sorted list, so this test affects drawing only, not what
        // input receives.
        if (model.shown && model.shownInEditor && model.alpha != 0)
            record->GetView()->PutIntoDrawList(m_drawn, false);
    }
    // What a widget defers (an open drop-down list) is drawn over the rest
    // of the layer.
    for (CLLParts* llparts : m_drawn)
        llparts->AddToDrawList();
    m_drawn.clear();
}

} // namespace partsengine
