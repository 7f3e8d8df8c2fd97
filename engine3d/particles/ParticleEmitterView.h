#pragma once

#include "engine3d/particles/ParticleEffectObject.h"
#include "engine3d/particles/ParticleFrame.h"
#include "engine3d/particles/ParticleSetup.h"

#include <functional>
#include <memory>
#include <vector>

namespace sealengine {

class CParticle;
class CParticleBillboard;

// The running search for the camera particle that drives the camera.
struct SCameraSearch {
    const CParticle* particle = nullptr;
    std::int32_t first = 0;
    std::int32_t last = 0;
    // A particle whose last key is still ahead ends the search.
    bool settled = false;
};

// The particles of one effect object (or of one loop copy of it), made
// once at set-up. Its particles share one copy of the object's definition
// taken then, so an edit of the effect reaches the view only when it is
// set up again.
class CParticleEmitterView {
public:
    CParticleEmitterView();
    ~CParticleEmitterView();
    CParticleEmitterView(const CParticleEmitterView&) = delete;
    CParticleEmitterView& operator=(const CParticleEmitterView&) = delete;

    // The view and its loop copies.
    bool Setup(int objectIndex, SParticleSetup& setup);
    // The particles of this view alone, all drawn from one generator seeded
    // with the object's seed.
    bool SetupParticles(int objectIndex, SParticleSetup& setup);
    void Reset();

    // A loop copy shows frames of its range shifted by its offset, wrapped
    // back into the range.
    float MapFrame(float frame) const;
    void Update(float frame, CInstance& instance, const CParticleEffect& effect, const math3d::S3D& basePoint);
    // Pulls the particles with a goal towards their goal's top-level view.
    void ApplyGoals(const EmitterViewList& topLevel);
    bool BuildDraw(bool visible, const SParticleDrawContext& context, float frame, const SParticleParent& parent);
    void FindCamera(float frame, SCameraSearch& search) const;
    // Every particle of the view, of its emitter references' views and of
    // its loop copies, until the visit answers false; false then.
    bool ForEachParticle(const std::function<bool(CParticle&)>& visit) const;

    int GetObjectIndex() const { return m_objectIndex; }
    const CParticleEffectObject* GetObject() const { return m_object.get(); }
    const std::vector<std::unique_ptr<CParticle>>& GetParticles() const { return m_particles; }
    const EmitterViewList& GetLoopCopies() const { return m_loopCopies; }
    float GetLoopOffset() const { return m_loopOffset; }
    std::int32_t GetLoopFirst() const { return m_loopFirst; }
    std::int32_t GetLoopLast() const { return m_loopLast; }
    const math3d::S3D& GetPosition() const { return m_position; }
    const math3d::S3D& GetWorldPosition() const { return m_worldPosition; }
    const SParticleCurves& GetCurves() const { return m_curves; }
    // What the last update pass worked out for the particles.
    const SParticleUpdateFrame& GetUpdateFrame() const { return m_update; }
    // The build passes so far.
    std::uint64_t GetBuildPass() const { return m_buildPass; }
    // What the last shared-attitude billboard pass worked out for the
    // particles (its build pass 0 before the first).
    const SParticleBillboardPass& GetBillboardPass() const { return m_billboardPass; }

private:
    void StretchBone(CInstance& instance, float frame) const;
    math3d::SMatrix GetEmitterMatrix(CInstance& instance) const;

    std::vector<std::unique_ptr<CParticle>> m_particles;
    int m_objectIndex = -1;
    std::shared_ptr<const CParticleEffectObject> m_object;
    SParticleCurves m_curves;
    float m_loopOffset = 0.0f;
    std::int32_t m_loopFirst = -1;
    std::int32_t m_loopLast = -1;
    EmitterViewList m_loopCopies;
    math3d::S3D m_position;
    math3d::S3D m_worldPosition;
    SParticleUpdateFrame m_update;
    std::uint64_t m_buildPass = 0;
    SParticleBillboardPass m_billboardPass;
    // Each particle's life [birth, end), in particle order: the build pass
    // passes over the others without reaching them.
    std::vector<SParticleLife> m_lives;
    // Each particle's showings, sized once at set-up (its particles keep
    // their record's address); for a billboard object, what its billboard
    // passes read of each particle's birth, and whether none of its
    // particles' quads is ever turned.
    std::vector<SParticleShown> m_shown;
    // A billboard object's particles' billboards, one after the other as
    // the billboard pass reaches them.
    std::vector<CParticleBillboard> m_billboards;
    std::vector<SBillboardBirth> m_billboardBirths;
    bool m_unturned = false;
    // Whether a particle has work in the update pass (the independence
    // latch, child emitter views), and whether one has a goal or children
    // to pull.
    bool m_updateParticles = false;
    bool m_pullParticles = false;
};

} // namespace sealengine
