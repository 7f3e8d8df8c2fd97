#include "parts/core/GUIInputController.h"

#include "parts/core/GUIComponent.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/GUIView.h"
#include "parts/core/PartsInputWorker.h"
#include "parts/core/PartsViewInput.h"
#include "parts/core/ViewMetrics.h"
#include "parts/core/ZSortData.h"
#include "parts/sprites/RectangleDetectionSprite.h"
#include "parts/sprites/Sprite.h"

namespace partsengine {

namespace {

// The auxiliary part's first state: an invisible rectangle over the whole
// view, so that a press on no other part lands on it.
void FitToScreen(CGUIComponent& auxiliary)
{
    CGUIPartsView* view = auxiliary.GetPartsView();
    if (!view)
        return;
    CSprite* sprite = view->EnsureSprite(kSpriteRectangleDetection, 1);
    if (!sprite)
        return;
    const SViewSize size = GetViewSize();
    static_cast<CRectangleDetectionSprite*>(sprite)->SetRectangle(static_cast<float>(size.width),
                                                                   static_cast<float>(size.height));
}

// A layer made without an auxiliary part still needs a default worker: one
// that is never hit and reports nothing.
class CDetachedInputView final : public IPartsInputView {
public:
    const CGUIModel& GetInputModel() override { return m_model; }
    CGUIModel& EditInputModel() override { return m_model; }
    int GetReportedPartNumber() override { return 0; }
    void ShowLook(int) override {}
    void PlayLookSound(int) override {}
    bool IsHitForInput(int, int) override { return false; }
    bool ReportsClicks() override { return false; }
    bool AcceptsWheel() override { return false; }

private:
    CGUIModel m_model;
};

std::shared_ptr<CPartsInputWorker> AttachAuxiliaryPart(CGUIComponent* auxiliary)
{
    if (!auxiliary) {
        static CDetachedInputView detached;
        return std::make_shared<CPartsInputWorker>(detached);
    }
    CGUIPartsView* view = auxiliary->EnsurePartsView();
    CGUIModel& model = auxiliary->EditModel();
    model.SetZ(0);
    model.clickAllowed = true;
    // A click on no part never becomes the layer's clicked part.
    view->SetClickRecord(false);
    FitToScreen(*auxiliary);
    CPartsModelBlender blender;
    auxiliary->Update(0, 0, blender, 0, 0);
    return view->GetInput().GetSharedWorker();
}

} // namespace

CGUIInputController::CGUIInputController(CGUIComponent* auxiliary)
    : CGUIInputController(AttachAuxiliaryPart(auxiliary), [auxiliary] {
          if (auxiliary)
              FitToScreen(*auxiliary);
      })
{
    m_auxiliary = auxiliary;
}

void CGUIInputController::Update(int elapsed, const std::vector<CZSortData*>& parts)
{
    if (!m_active)
        return;
    if (!m_keptParts.Holds(parts)) {
        m_partWorkers.clear();
        m_deferredWorkers.clear();
        for (const CZSortData* record : parts) {
            CGUIComponent* part = record ? record->GetPart() : nullptr;
            if (part && part->GetModel().inputEnabled)
                part->GetView()->CollectInputTargets(m_partWorkers, m_deferredWorkers, false);
        }
        // What a widget defers (an open drop-down list) comes last in input
        // order: it is hit before everything else of the layer.
        m_partWorkers.insert(m_partWorkers.end(), m_deferredWorkers.begin(), m_deferredWorkers.end());
        m_keptParts.Keep(parts);
    }
    UpdateWorkers(elapsed, m_partWorkers);
}

} // namespace partsengine
