#pragma once

#include "foundation/common/RecycledBlocks.h"
#include "parts/core/PartsInputWorker.h"

#include <array>
#include <memory>
#include <string>

namespace partsengine {

class CGUIPartsView;
class CSound;

// The input side of a plain part's view: its input worker, and what the
// worker asks of the view (the part's model, looks, hit tests, state
// sounds). The view owns one and observes the worker's subject.
class CPartsViewInput final : public IPartsInputView {
public:
    explicit CPartsViewInput(CGUIPartsView& view);
    // Made and let go of by the thousand on every parts-state load.
    static void* operator new(std::size_t size) { return common::TRecycledBlocks<CPartsViewInput>::Take(size); }
    static void operator delete(void* block, std::size_t size)
    {
        common::TRecycledBlocks<CPartsViewInput>::Give(block, size);
    }
    ~CPartsViewInput();
    CPartsViewInput(const CPartsViewInput&) = delete;
    CPartsViewInput& operator=(const CPartsViewInput&) = delete;

    CPartsInputWorker& GetWorker() const { return *m_worker; }
    const std::shared_ptr<CPartsInputWorker>& GetSharedWorker() const { return m_worker; }

    const CGUIModel& GetInputModel() override;
    CGUIModel& EditInputModel() override;
    int GetReportedPartNumber() override;
    void ShowLook(int look) override;
    void PlayLookSound(int look) override;
    bool IsHitForInput(int x, int y) override;
    bool ReportsClicks() override;
    bool AcceptsWheel() override;
    CGUIComponent* KeepHitShape(SKeptHitShape& shape) override;

private:
    CGUIPartsView& m_view;
    // A view without a part answers with a model of its own.
    std::unique_ptr<CGUIModel> m_spareModel;
    // The sounds of looks 2 and 3, made again when the part names another.
    std::array<std::string, 2> m_soundNames;
    std::array<CSound*, 2> m_sounds{};
    std::shared_ptr<CPartsInputWorker> m_worker;
};

} // namespace partsengine
