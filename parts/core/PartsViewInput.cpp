/*
 * Answers the input worker's questions on behalf of a view, passing most of them on to the view or
 * to its part. The part is asked for anew on each call, so a view without one still gets an
 * answer: a spare model, number 0, null or false.
 */
#include "parts/core/PartsViewInput.h"

#include "parts/core/GUIComponent.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/LLParts.h"
#include "parts/core/PartsSound.h"

namespace partsengine {

// The worker is handed this object while it is still being built; m_worker is declared last, so
// the other members are ready by then.
CPartsViewInput::CPartsViewInput(CGUIPartsView& view)
    : m_view(view),
      m_worker(std::allocate_shared<CPartsInputWorker>(common::TRecycledAllocator<CPartsInputWorker>(), *this))
{
}

CPartsViewInput::~CPartsViewInput()
{
    // The sounds are raw pointers whose references are held here, so they must be released by
    // hand.
    for (CSound* sound : m_sounds) {
        if (sound)
            sound->Release();
    }
}

const CGUIModel& CPartsViewInput::GetInputModel()
{
    if (const CGUIComponent* part = m_view.GetPart())
        return part->GetModel();
    return EditInputModel();
}

CGUIModel& CPartsViewInput::EditInputModel()
{
    if (CGUIComponent* part = m_view.GetPart())
        return part->EditModel();
    // Made on first need and kept, so later calls without a part see the same model.
    if (!m_spareModel)
        m_spareModel = std::make_unique<CGUIModel>();
    return *m_spareModel;
}

int CPartsViewInput::GetReportedPartNumber()
{
    CGUIComponent* part = m_view.GetPart();
    return part ? part->GetTopOwnerNumber() : 0;
}

void CPartsViewInput::ShowLook(int look)
{
    m_view.SetVisualState(look);
}

void CPartsViewInput::PlayLookSound(int look)
{
    if (look != 2 && look != 3)
        return;
    const std::string name = m_view.GetLLParts().GetStateSoundName(look);
    // Looks 2 and 3 use slots 0 and 1.
    CSound*& sound = m_sounds[look - 2];
    if (name != m_soundNames[look - 2]) {
        if (sound)
            sound->Release();
        sound = name.empty() ? nullptr : CreatePartsSound(name);
        // The name is kept even when no sound came of it, so creation is tried again only once the
        // name changes.
        m_soundNames[look - 2] = name;
    }
    if (sound)
        sound->Play();
}

bool CPartsViewInput::IsHitForInput(int x, int y)
{
    CGUIComponent* part = m_view.GetPart();
    if (!part)
        return false;
    const CPartsModelBlender& blender = part->GetBlender();
    // The hit test runs last, only for a part that is shown and not fully transparent.
    return blender.shown && blender.alpha > 0 && m_view.HitTest(x, y, 1);
}

CGUIComponent* CPartsViewInput::KeepHitShape(SKeptHitShape& shape)
{
    return m_view.KeepHitShape(shape) ? m_view.GetPart() : nullptr;
}

bool CPartsViewInput::ReportsClicks()
{
    return m_view.GetClickRecord();
}

bool CPartsViewInput::AcceptsWheel()
{
    CGUIComponent* part = m_view.GetPart();
    return part && part->IsWheelEnabled();
}

} // namespace partsengine
