#pragma once

#include "engine3d/scene/InstanceEffectView.h"
#include "foundation/common/CountedRef.h"
#include "foundation/common/InterfacePtr.h"
#include "foundation/thread/WorkerThread.h"

#include <array>
#include <atomic>
#include <cstdint>
#include <memory>
#include <string>

namespace thread {
class CWorkerThreadManager;
}

namespace sealengine {

class CBillboard;
class CGameTextureCache;
class CInstance;
class CLineListView;
class CModelObject;
class CMotionObject;
class CMotionObjectShadowSphere;
class CPolyData;
class CPolyObject;
class CSphereVolumeList;
class CSurfaceTextureCache;
class DrawList;

// What every view of one renderer shares; borrowed from the renderer.
struct SInstanceViewContext {
    thread::CWorkerThreadManager* worker = nullptr;
    CModelResourceManager* resources = nullptr;
    CGameTextureCache* textureCache = nullptr;
    CSurfaceTextureCache* surfaceTextures = nullptr;
    const EffectViewFactory* effectViews = nullptr;
};

// What the renderer draws of one instance: the model object, billboard,
// effect view or line list of the instance's type, with the bounding ball
// of the debug display. Each is made in two halves: the CPU half runs as a
// job on the worker while thread loading is on (else at once), the GPU half
// on the main thread at the next build after the job ended. A loading flag
// per half-built thing stands between the two threads: while it is set
// only the job touches that thing. A job that fails leaves the view
// showing nothing for that resource, without trying it again until the
// instance's resource changes or the view is cleared.
class CInstanceView {
public:
    CInstanceView(const SInstanceViewContext& context, bool threadLoading);
    virtual ~CInstanceView();
    CInstanceView(const CInstanceView&) = delete;
    CInstanceView& operator=(const CInstanceView&) = delete;

    // Follows the instance's type and resource; false for a type no view
    // shows and when a GPU half cannot be made.
    bool Build(const std::shared_ptr<CInstance>& instance, int instanceNumber, bool showNormals,
               IGraphEngine& engine);
    // The frame's placement, colours and pose of what the view shows.
    bool Update(CInstance& instance, const SViewFrame& frame, const SDisplaySettings& display,
                IGraphEngine& engine);
    bool BuildEffectCamera(CInstance& instance, SCameraOrientation& camera);
    bool EarlyBuild(CInstance& instance);
    void Collect(DrawList& list);
    void CollectCasterBounds(CSphereVolumeList& casters);
    // Drops everything, waiting for its jobs; kind 0, not visible.
    void Clear();
    // Shows what the instance holds now, or failed to show it.
    bool Matches(CInstance& instance, bool showNormals) const;
    bool IsLoading() const;
    void SetThreadLoading(bool on) { m_threadLoading = on; }

    std::int32_t GetKind() const { return m_kind; }
    bool IsVisible() const { return m_visible; }
    // What the view shows; read them only while it is not loading.
    CPolyObject* GetPolyObject() const { return m_polyObject.get(); }
    CMotionObject* GetMotionObject() const { return m_motionObject.get(); }
    CBillboard* GetBillboard() const { return m_billboard.get(); }
    IInstanceEffectView* GetEffectView() const { return m_effectView.get(); }
    CLineListView* GetLineList() const { return m_lineList.get(); }
    CMotionObjectShadowSphere* GetShadowSphere() const { return m_shadowSphere.get(); }

private:
    enum Slot { kPolySlot, kMotionSlot, kBillboardSlot, kEffectSlot, kSlots };
    using Job = bool (CInstanceView::*)();

    // Sets the flag and queues the job, answering false; or runs it at once
    // (always without queueing) and answers true.
    bool RunOrQueue(Slot slot, Job job, bool queueing = true);
    // Withdraws a queued job or waits for a running one; clears the flag.
    void Withdraw(Slot slot);
    bool Loading(Slot slot) const { return m_loading[slot].load(std::memory_order_acquire); }
    void EndJob(Slot slot) { m_loading[slot].store(false, std::memory_order_release); }

    bool BuildModel(CInstance& instance, bool skinned, bool showNormals, IGraphEngine& engine);
    bool FinishModelJob(bool skinned, IGraphEngine& engine);
    bool BuildBillboard(CInstance& instance, IGraphEngine& engine);
    bool FinishBillboardJob(IGraphEngine& engine);
    bool BuildEffect(const std::shared_ptr<CInstance>& instance, int instanceNumber, IGraphEngine& engine);
    bool FinishEffectJob(IGraphEngine& engine);
    // The jobs (worker thread or inline).
    bool MakePolyObject();
    bool MakeMotionObject();
    bool MakeBillboard();
    bool MakeEffectView();

    void DeleteModel(bool skinned);
    void DeleteBillboard();
    void DeleteEffectView();
    void PurgeTextures();
    CModelObject* ShownModel() const;

    bool UpdatePolyObject(CInstance& instance, const SViewFrame& frame);
    bool UpdateMotionObject(CInstance& instance, const SViewFrame& frame, const SDisplaySettings& display,
                            IGraphEngine& engine);
    bool UpdateBillboard(CInstance& instance, const SViewFrame& frame);
    bool UpdateLineList(CInstance& instance, IGraphEngine& engine);
    bool UpdateShadowSphere(const SDisplaySettings& display, IGraphEngine& engine);
    // The object whose bounds the view's ball shows and whose shadow it
    // casts, when it exists and is not loading.
    CDrawInstance* BoundedObject() const;

    SInstanceViewContext m_context;
    bool m_threadLoading;
    std::int32_t m_kind = 0;
    bool m_visible = false;

    std::array<std::atomic<bool>, kSlots> m_loading{};
    std::array<common::CInterfacePtr<IWorkerThread>, kSlots> m_jobs;

    std::unique_ptr<CPolyObject> m_polyObject;
    std::unique_ptr<CMotionObject> m_motionObject;
    // The model handed to a model job, emptied once its GPU half has run.
    common::CCountedRef<CPolyData> m_jobInput;
    bool m_showNormals = false;
    std::unique_ptr<CMotionObjectShadowSphere> m_shadowSphere;

    std::unique_ptr<CBillboard> m_billboard;
    std::string m_billboardName;
    std::atomic<std::int32_t> m_billboardFrames{0};

    std::unique_ptr<IInstanceEffectView> m_effectView;
    // Handed to the effect job, dropped once its GPU half has run; the
    // effect shown stays for matching.
    std::shared_ptr<CParticleEffect> m_effect;
    std::shared_ptr<CInstance> m_instanceCopy;
    std::shared_ptr<CParticleEffect> m_shownEffect;
    // The change count of the effect handed to the last effect job: an
    // edit of the effect shown (or failed) makes its view again.
    int m_effectChanges = -1;
    int m_effectInstanceNumber = -1;

    std::unique_ptr<CLineListView> m_lineList;

    // What failed to show, so that it is not tried again every frame.
    common::CCountedRef<CPolyData> m_failedModel;
    bool m_failedShowNormals = false;
    std::string m_failedBillboard;
    std::int32_t m_failedBillboardFrames = -1;
    std::shared_ptr<CParticleEffect> m_failedEffect;
};

} // namespace sealengine
