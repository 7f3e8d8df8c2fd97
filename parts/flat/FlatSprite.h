#pragma once

#include "foundation/common/RefCounter.h"
#include "foundation/common/ValueRecords.h"
#include "foundation/thread/CriticalSection.h"
#include "parts/flat/FlatProxyData.h"
#include "parts/flat/FlatView.h"
#include "parts/sprites/FlatSpriteInterface.h"

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace partsengine {

class CFlatData;
class CFlatEngine;
class CLLParts;

// The sprite of type 26: a plain part's state showing a Flat, loaded at
// once or on the Flat engine's worker, played by its view at the Flat's
// frame rate times the play speed. An asynchronous load is a request: the
// latest one wins (the name shown asked again, a synchronous load and the
// empty name cancel it), the data of a stale one is let go of, and a
// failed one ends at the next time step with the old Flat still shown.
// Destroyed on the main thread only.
class CFlatSprite final : public common::SuicideRefCounter<IFlatSprite> {
public:
    CFlatSprite(CLLParts* owner, CSoundManager* soundManager, CFlatEngine* engine);
    // The creator the Flat library registers for type 26: the part's
    // sound manager and Flat engine come from its factory.
    static CSprite* Create(CLLParts* owner);

    int GetType() const override { return kSpriteFlat; }
    bool IsChanged() const override { return m_changed; }
    // The frame's playback step; then the changed flag is cleared.
    void ClearChanged() override;
    void AddToDrawList() override;
    // The surface area into the blender's area, then the view's draw state.
    void ApplyBlender(CPartsModelBlender& blender) override;
    bool HasSprite() const override;
    bool HitTest(float x, float y, const CPartsModelBlender& blender, bool alphaTest) override;
    // The Flat's part size; 0 without a Flat.
    int GetWidth() const override;
    int GetHeight() const override;
    void SuspendTexture() override;
    void ResumeTexture() override;
    // The time step: a delivered Flat is shown first, then the clock runs
    // by the elapsed time times the play speed (unless a restart waits).
    void Update(int elapsed) override;
    void Restart() override;
    bool Save(fileimage::CFileImageMaker& maker) const override;
    bool Load(int version, fileimage::CFileImageAnalyser& reader, bool textureSuspended) override;
    void DumpEX(std::vector<std::string>& lines) const override;
    bool ReadEX(int version, IEXTreeReader* node, bool textureSuspended) override;
    void CollectSprites(std::vector<CSpriteSurface*>& list) override;

    std::string GetFlatName() const override { return m_name; }
    bool IsAtEnd() const override;
    bool SeekToEnd() override;
    bool SeekFrame(int frame) override { return m_view.SeekFrame(frame); }
    std::string GetSoundProxy(const std::string& name) const override { return m_proxy.GetSoundProxy(name); }
    std::string GetFlatInformation() override { return m_view.GetInformation(); }
    bool IsLoading() const override;

    // False without the Flat engine, or (logged) when the Flat is found
    // nowhere; the Flat shown stays. The name shown gives true at once.
    bool LoadFlat(const std::string& name);
    // Queues the load; false without the engine or its worker.
    bool LoadFlatAsync(const std::string& name);
    // The worker's half: the pending name's Flat delivered for the main
    // thread's next time step.
    bool RunLoadJob();
    // The main thread's half: shows delivered data.
    void CommitPendingFlat();

    // Stored only when none is negative.
    void SetSurfaceArea(const common::CRect& area);
    const common::CRect& GetSurfaceArea() const { return m_area; }

    void SetPaused(bool paused) { m_view.paused = paused; }
    bool IsPaused() const { return m_view.paused; }
    // The root's frame plus the frames a forward seek still has to step;
    // 0 without a Flat.
    int GetCurrentFrame() const;
    // -1 without a Flat or a time line.
    int GetEndFrame() const;
    void SetStartSeek(int frame) { m_startSeek = frame; }
    int GetStartSeek() const { return m_startSeek; }
    // The frame of the first script key with the text (-1 for none); 0
    // without a Flat.
    int FindScriptKeyFrame(const std::string& text) const;
    void SeekToScriptKey(const std::string& text);
    void SetLayerEnabled(const std::string& name, bool on);
    bool IsLayerEnabled(const std::string& name) const;

    int GetCGCount() const;
    // "" for an index outside the list.
    std::string GetCGName(int index) const;
    int GetSoundCount() const;
    std::string GetSoundName(int index) const;
    int GetFramesPerSecond() const;
    int GetViewWidth() const;
    int GetViewHeight() const;

    // Each change of a replacement looks the name up again in the Flat.
    void SetCGProxy(const std::string& name, const std::string& replacement);
    std::string GetCGProxy(const std::string& name) const { return m_proxy.GetCGProxy(name); }
    void RemoveCGProxy(const std::string& name);
    void ClearCGProxies();
    void SetSoundProxy(const std::string& name, const std::string& replacement);
    void RemoveSoundProxy(const std::string& name);
    void ClearSoundProxies();
    void SetPlaySpeed(float speed) { m_proxy.playSpeed = speed; }
    float GetPlaySpeed() const { return m_proxy.playSpeed; }

    CFlatView& GetView() { return m_view; }
    CFlatEngine* GetEngine() const { return m_engine; }

private:
    ~CFlatSprite() override;
    // The last release on another thread waits for the main thread.
    void OnReferenceCountChanged(int count) override;
    // Drops a request in flight and any data delivered for it.
    void CancelPending();
    // The shown Flat's root looks the name (or every name of the list) up
    // again.
    void Refresh(void (CFlatLayerView::*refresh)(std::string_view), std::string_view name);
    void RefreshAll(void (CFlatData::*list)(std::vector<std::string>&) const,
                    void (CFlatLayerView::*refresh)(std::string_view));
    // After a record or EX text replaced the replacements: a Flat that
    // stays shown (the same name, a failed or skipped load) looks every
    // CG and sound name up again, as clearing them would.
    void ShowReadProxies(bool newFlat);
    CFlatLayerView* ShownRoot() const { return m_view.IsShowing() ? m_view.GetRoot() : nullptr; }

    std::string m_name;
    bool m_changed = true;
    common::CRect m_area;
    CFlatProxyData m_proxy;
    CFlatEngine* m_engine;
    CFlatView m_view;
    std::int32_t m_startSeek = 0;

    // The request in flight, shared with the worker.
    mutable thread::CCriticalSection m_requestLock;
    bool m_pending = false;
    std::string m_pendingName;
    std::uint64_t m_request = 0;
    bool m_delivered = false;
    CFlatData* m_deliveredData = nullptr;
};

} // namespace partsengine
