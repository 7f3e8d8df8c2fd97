#pragma once

#include "foundation/common/CountedRef.h"
#include "foundation/math3d/Vector.h"
#include "images/decodecg/DecodeCGInterface.h"
#include "parts/core/PartsDrawState.h"
#include "parts/flat/FlatData.h"
#include "parts/sprites/BezierPath.h"
#include "parts/sprites/RandManager.h"

#include <cstdint>
#include <deque>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace math {
class CGFSRRand;
}

namespace partsengine {

class CFlatLayerGraphicView;
class CFlatLayerViewBudget;
class CFlatProxyData;
class CFlatSpriteView;
class CPartsModelBlender;
class CSpriteSurface;

// The particles of one graphic layer whose item is an emitter. Nothing of a
// particle is kept from one frame to the next: every drawn update works
// out each live particle from its birth frame and age alone, drawing its
// random numbers from a sequence seeded for its birth frame, so a Flat
// sought to a frame shows what playing through to it shows. Only the
// emitter's placement history (the draw states of the last updates)
// depends on the updates made. One picture view per particle slot, made
// when first needed and kept.
class CFlatEmitterView {
public:
    // Particles beyond this many in one update are neither worked out nor
    // drawn: a small file may ask for billions. The emitters of one Flat
    // share a budget of picture holders (its layer views' budget).
    static constexpr int kMaxParticleSlots = 65536;

    // The owner is the graphic layer view whose item the emitter is; the
    // proxy data may be null (no replacements).
    CFlatEmitterView(const CFlatLayerGraphicView* owner, const CFlatProxyData* proxy);
    ~CFlatEmitterView();
    CFlatEmitterView(const CFlatEmitterView&) = delete;
    CFlatEmitterView& operator=(const CFlatEmitterView&) = delete;

    // Starts over with the emitter; nothing when either is null.
    void SetData(CFlatData* data, CFlatEmitterData* emitter);
    // The history, schedule, particle views and data gone.
    void Clear();
    // The placements recorded so far gone: the next update's is the only
    // one, and particles older than it hang from it.
    void ForgetHistory();

    // The layer's folded draw state at the frame: recorded, and with draw
    // set every live particle worked out and shown. A hidden state hides
    // the particles and records nothing.
    void Update(std::int32_t frame, const CPartsModelBlender& state, bool draw);
    void HideParticles();

    void PutIntoDrawList();
    void RefreshCG(std::string_view name);
    void SuspendTextures();
    void ResumeTextures();
    bool HitTest(float x, float y, bool alphaTest) const;
    bool HasPictures() const;
    void CollectSurfaces(std::vector<CSpriteSurface*>& surfaces) const;

    // How many of total particles each frame of a window of frames emits,
    // spread as evenly as single precision allows; empty for a window below
    // 1 frame, all zeros for a total below 1.
    static std::vector<std::int32_t> BuildSchedule(std::int32_t total, std::int32_t frames);

    // Slots made so far; those beyond the last update's count are hidden.
    int GetParticleViewCount() const { return static_cast<int>(m_particleViews.size()); }
    CFlatSpriteView& GetParticleView(int slot) const { return *m_particleViews[static_cast<std::size_t>(slot)]; }
    // The slots the last drawn update showed.
    int GetShownParticleCount() const { return m_shownCount; }
    std::size_t GetHistorySize() const { return m_history.size(); }
    const CRandManager& GetRandomPools() const { return m_randomPools; }
    std::int32_t GetLastFrame() const { return m_lastFrame; }

private:
    // A value that goes from start to end over the particle's life.
    struct SRange {
        float start = 0.0f;
        float end = 0.0f;
        float At(float u) const { return start + (end - start) * u; }
    };
    // What the random numbers of its birth give one particle; its age
    // gives the rest. Worked out once and kept while its birth frame has
    // live particles: the legacy cone and the mask may take thousands of
    // draws a particle.
    struct SBornParticle {
        SRange scale;
        SRange scaleX;
        SRange scaleY;
        SRange rotationX;
        SRange rotationY;
        SRange rotationZ;
        math3d::S3D offset;
        math3d::S3D direction;
        // The turn towards the direction, in degrees, when it turns.
        float heading = 0.0f;
        bool turns = false;
        float speedFactor = 1.0f;
        // The curve's end before the emitter's position moves it.
        math3d::S3D target;
        // Where the particle stands on its curve, so that each update
        // walks on from there instead of along the whole curve again.
        mutable CBezierWalk curve;
    };
    // The particles worked out for one birth frame, in order.
    struct SBirthParticles {
        std::vector<SBornParticle> particles;
        bool used = false;
    };
    // What every particle of one birth frame shares at an update.
    struct SBirth {
        std::int64_t frame = 0;
        std::int32_t age = 0;
        math3d::S3D anchor;
        std::int32_t alpha = 255;
    };

    void RecordState(const CPartsModelBlender& state, bool sameFrame);
    // The recorded state of that many updates ago, or the oldest one.
    CPartsDrawState GetStateForAge(std::int32_t age) const;
    // The state the particles of one birth frame hang from: the recorded
    // state of their age, lowered by their fall.
    CPartsModelBlender BirthState(std::int32_t age) const;
    std::int32_t FadeAlpha(std::int32_t age) const;
    float FallInMetres(std::int32_t age) const;
    // Frames outside the int range have no key.
    bool HasKeyAt(std::int64_t frame) const;
    // The layer's key position at the frame; 0 without a key.
    math3d::S3D KeyPosition(std::int64_t frame) const;
    // The direction the emitter moves in at the birth frame, of length 1
    // or 0.
    math3d::S3D EmitterMovement(std::int64_t birthFrame) const;
    // What each particle shows: a stop motion's pictures or the item.
    struct SPicture {
        std::string name;
        std::int32_t framesPerPicture = 0;
        std::int32_t playMode = 0;
    };
    bool FindParticlePicture(SPicture& picture) const;
    // The point of the particle picture that sits on the particle.
    void ComputePivot(std::int32_t& x, std::int32_t& y) const;
    // The slot's picture view, made on first use; null once the Flat has
    // no pictures left for it.
    CFlatSpriteView* ParticleView(std::size_t slot, const SPicture& picture);
    void ReleaseParticleViews();

    // The first count particles of the birth frame in the next slots.
    void ShowBirth(const SBirth& birth, const std::vector<SBornParticle>& particles, std::size_t count,
                   std::int32_t pivotX, std::int32_t pivotY);
    // The first count particles of the birth frame, worked out now when
    // fewer are kept.
    const std::vector<SBornParticle>& BirthParticles(std::int64_t birthFrame, std::size_t count);
    // The particle model, each step drawing its random numbers in order.
    SBornParticle BornParticle(const math3d::S3D& emitterMovement);
    // Start and end each with their random offset (two draws).
    SRange JitteredRange(const SFlatJitteredRange& range, bool sameJitter);
    math3d::S3D ComputeEmissionOffset();
    math3d::S3D ComputeDirection(const math3d::S3D& emitterMovement, const math3d::S3D& offset);
    math3d::S3D SpreadDirection(const math3d::S3D& direction);
    math3d::S3D SpreadDirectionLegacy(const math3d::S3D& direction);
    math3d::S3D RandomUnitVector();
    float ComputeDistance(float speedFactor, std::int32_t age) const;
    math3d::S3D ComputeMovement(const SBornParticle& particle, const math3d::S3D& anchor, std::int32_t age) const;
    // The picture whose opaque pixels give curve targets, or null.
    ICGSurface* MaskSurface() const;
    // The curve's end moved to a random opaque pixel of the mask image.
    math3d::S3D MaskTarget(math3d::S3D target, ICGSurface* mask);
    // The born particles hold while the mask they were aimed at is the one
    // the emitter would take now.
    void ForgetBornParticlesUnlessMaskIs(ICGSurface* mask);
    float NextRandom();
    std::uint32_t NextRandomWord();

    const CFlatLayerGraphicView* m_owner;
    // The Flat's budget of particle views; null without an owner.
    CFlatLayerViewBudget* m_budget;
    const CFlatProxyData* m_proxy;
    std::int32_t m_flatVersion = 0;
    common::CCountedRef<CFlatData> m_data;
    common::CCountedRef<CFlatEmitterData> m_emitter;
    std::vector<std::unique_ptr<CFlatSpriteView>> m_particleViews;
    // Taken from the budget for them.
    int m_takenPictures = 0;
    std::int32_t m_lastFrame = -1;
    std::vector<std::int32_t> m_schedule;
    // The window the schedule was built for; -1 before the first.
    std::int32_t m_scheduleFrames = -1;
    // Newest last.
    std::deque<CPartsDrawState> m_history;
    CPartsDrawState m_ownState;
    SPartsLinkFlags m_links;
    CRandManager m_randomPools;
    // By birth frame; only those of the last drawn update are kept.
    std::map<std::int64_t, SBirthParticles> m_born;
    common::CCountedRef<ICGSurface> m_bornMask;
    math::CGFSRRand* m_random = nullptr;
    int m_shownCount = 0;
    bool m_texturesSuspended = false;
};

} // namespace partsengine
