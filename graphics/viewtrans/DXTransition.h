#pragma once

#include "foundation/common/RefCounter.h"
#include "graphics/viewtrans/DXTransitionType.h"
#include "graphics/viewtrans/ViewTransition.h"

#include <memory>

namespace viewtrans {

// The sprite engine's one transition object: two render targets of the
// view's size and the running effect.
class CDXTransition final : public common::SuicideRefCounter<IViewTransition> {
public:
    CDXTransition() = default;

    bool Prepare(IGraphEngine* engine, int width, int height, int option) override;
    bool Begin(int type) override;
    bool End() override;
    bool BeginFirstTarget(IGraphEngine* engine) override;
    bool EndFirstTarget() override;
    bool BeginSecondTarget(IGraphEngine* engine) override;
    bool EndSecondTarget() override;
    bool Draw(IGraphEngine* engine) override;
    bool IsRunning() override { return m_running; }
    void SetProgress(float progress) override { m_progress = progress; }

    IRenderTexture* GetFirstTarget() const { return m_first; }
    IRenderTexture* GetSecondTarget() const { return m_second; }
    CDXTransitionType* GetEffect() const { return m_effect.get(); }

private:
    ~CDXTransition() override;

    bool BeginTarget(IGraphEngine* engine, IRenderTexture* target);
    bool EndTarget(IRenderTexture* target);
    // A new render texture into target; false (and null) when it cannot be
    // made.
    bool MakeTarget(IRenderTexture*& target, int width, int height);
    void ReleaseTargets();

    bool m_prepared = false;
    int m_option = 0;
    IRenderTexture* m_first = nullptr;
    IRenderTexture* m_second = nullptr;
    bool m_running = false;
    std::unique_ptr<CDXTransitionType> m_effect;
    float m_progress = 0.0f;
    int m_width = 0;
    int m_height = 0;
    // The engine of the first Prepare, kept for the object's life.
    IGraphEngine* m_engine = nullptr;
};

} // namespace viewtrans
