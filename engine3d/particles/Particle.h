#pragma once

#include "engine3d/particles/ParticleEffectObject.h"
#include "engine3d/particles/ParticleFrame.h"
#include "engine3d/particles/ParticleSetup.h"
#include "foundation/common/CountedRef.h"
#include "foundation/math/GFSRRand.h"

#include <algorithm>
#include <memory>
#include <vector>

namespace sealengine {

class CMotionObject;
class CMotionRef;
class CPolyData;
class CSkeleton;
struct SCameraOrientation;

// The values a particle draws at birth, in the order it draws them.
struct SParticleBirth {
    float birthFrame = 0.0f;
    float endFrame = 0.0f;
    std::int32_t life = 0;
    float startSize = 0.0f;
    float endSize = 0.0f;
    float startSizeX = 0.0f;
    float endSizeX = 0.0f;
    float startSizeY = 0.0f;
    float endSizeY = 0.0f;
    float startSizeZ = 0.0f;
    float endSizeZ = 0.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float offsetZ = 0.0f;
    math3d::S3D spawnOffset;
    // The emitter's position at birth plus the spawn offset.
    math3d::S3D spawnPoint;
    math3d::S3D pathTangent;
    math3d::S3D startDirection;
    float speed = 0.0f;
    float acceleration = 0.0f;
    float moveDistance = 0.0f;
    float moveCurve = 0.0f;
    float startRotationX = 0.0f;
    float endRotationX = 0.0f;
    float startRotationY = 0.0f;
    float endRotationY = 0.0f;
    float startRotationZ = 0.0f;
    float endRotationZ = 0.0f;
    float fadeIn = 0.0f;
    float fadeOut = 0.0f;
};

// One particle of an emitter view. Everything random about it is drawn at
// set-up; where it is and how it looks are functions of the frame, so any
// frame shows at once, forward or backward. Its place in the last update
// pass is worked out when first asked for (by the build pass, a goal, the
// edit lines), from what its emitter view kept of that pass: a frame's
// particles outside their life cost nothing.
class CParticle {
public:
    CParticle();
    ~CParticle();
    CParticle(const CParticle&) = delete;
    CParticle& operator=(const CParticle&) = delete;

    // Particle index of count of the emitter view owner, drawing from the
    // view's generator; object is the view's copy of its definition, slot
    // what the view keeps for it (a billboard object's particle needs its
    // billboard there).
    bool Setup(const CParticleEmitterView& owner, int objectIndex, int index, int count, math::CGFSRRand& random,
               const std::shared_ptr<const CParticleEffectObject>& object, const SParticleSlot& slot,
               SParticleSetup& setup);
    void Reset();

    // The frame the particle lives by: the given one, or the frame of the
    // instance's target that the object follows.
    float GetFrame(float frame, CInstance& instance) const;
    // (f - birth) / (end - birth) within [0, 1]; 0 for an empty life.
    float GetProgress(float frame) const { return Progress(m_birth.birthFrame, m_birth.endFrame, frame); }
    static float Progress(float birth, float end, float frame)
    {
        if (!(end > birth))
            return 0.0f;
        const float p = (frame - birth) / (end - birth);
        // A NaN frame counts as the start.
        if (!(p > 0.0f))
            return 0.0f;
        return p < 1.0f ? p : 1.0f;
    }
    math3d::S3D GetDisplacement(float frame, float progress) const;
    // Where the particle is at f in the space the emitter matrix maps from.
    math3d::S3D GetLocalPosition(float frame, const math3d::S3D& emitter, const math3d::SFloat4& rotation,
                                 const math3d::S3D& basePoint) const;
    float GetAlphaFactor(float age) const;
    // The alpha factor of a particle of these fade frames and life at age.
    static float AlphaFactor(float age, float fadeIn, float fadeOut, std::int32_t life)
    {
        float factor = 1.0f;
        if (fadeIn != 0.0f && age < fadeIn)
            factor = age / fadeIn;
        else if (fadeOut != 0.0f && age >= static_cast<float>(life) - fadeOut)
            factor = (static_cast<float>(life) - age) / fadeOut;
        if (!(factor > 0.0f))
            return 0.0f;
        return std::min(factor, 1.0f);
    }

    // The update pass at the values the emitter view's particles share:
    // the independence latch and the child emitter views. The emitter view
    // calls it only when the object has either.
    void Update(const SParticleUpdateFrame& shared);
    // Whether a particle of the object living [birth, end) shows at the
    // frame: a drawable kind within its life, or at every frame when the
    // object's life is 0.
    static bool Shows(const CParticleEffectObject& object, float birth, float end, float frame)
    {
        const bool drawable = object.kind >= kObjectBillboard && object.kind < kObjectFolder;
        return drawable && (object.life.value == 0 || (frame >= birth && frame < end));
    }
    // The build pass at the particle's own frame (GetFrame of the emitter
    // view's); false when a child fails.
    bool BuildDraw(bool viewVisible, const SParticleDrawContext& context, float particleFrame,
                   const SParticleParent& emitter, float depthKey);
    // Whether the attitude of an object's particles is the same for all of
    // them in a pass, and that attitude; owner is the emitter view.
    static bool HasSharedAttitude(std::int32_t attitudeType);
    static math3d::SMatrix SharedAttitude(std::int32_t attitudeType, const SParticleDrawContext& context,
                                          const CParticleEmitterView* owner);
    // The frame the particle colour lists count a particle's age from.
    static float ColourKeyOrigin(const CParticleEffectObject& object)
    {
        return object.positionKeys.empty() ? 0.0f : static_cast<float>(object.positionKeys.front().frame);
    }
    // BuildDraw of a billboard particle that the pass shows, its attitude
    // shared: the same look and the same quad in the pass's list.
    void BuildBillboard(const SParticleBillboardPass& pass);
    // BuildBillboard of each particle of an emitter view that shows at the
    // pass's frame (always, or within its life), from the births the view
    // packed, when no quad of the object is turned and the places are the
    // update pass's alone (no latch, flight direction or pull): shared is
    // the view's update pass, straightMove whether the object's move curve
    // is straight, shown the view's records of the particles' showings.
    static void BuildUnturnedBillboards(std::span<const SParticleLife> lives, const SBillboardBirth* births,
                                        SParticleShown* shown, bool always, const SParticleBillboardPass& pass,
                                        const SParticleUpdateFrame& shared, const CParticleEffectObject& object,
                                        bool straightMove);
    // A polygon-object particle's model, its skeleton and the motion of its
    // model's entry; an empty model name sets up with nothing.
    bool LoadPolygonObject(const CParticleEffect& effect, SParticleSetup& setup);
    // Poses, places and colours the model at the particle's age and lists
    // it among the frame's draw elements.
    bool BuildPolygonObject(const SParticleDrawContext& context, float age);
    // The pictures or the model go to the card; false while they cannot.
    bool PrepareTextures(IGraphEngine& engine);
    bool IsShadowCaster() const;
    // Writes the camera of a camera particle at the instance's frame.
    bool BuildCamera(CInstance& instance, const EmitterViewList& topLevel, SCameraOrientation& camera) const;

    int GetObjectIndex() const { return m_objectIndex; }
    const CParticleEffectObject* GetObject() const { return m_object.get(); }
    const SParticleBirth& GetBirth() const { return m_birth; }
    int GetGoalEmitterIndex() const { return m_goalEmitterIndex; }
    int GetTargetObjectIndex() const { return m_targetObjectIndex; }
    CParticleBillboard* GetBillboard() const { return m_billboard; }
    const EmitterViewList& GetChildren() const { return m_children; }
    CMotionObject* GetModel() const { return m_model.get(); }
    const CMotionRef* GetMotion() const { return m_motion.get(); }
    CSkeleton* GetSkeleton() const { return m_skeleton.get(); }
    // The model's motion entry's first frame, where the age counts from.
    float GetMotionFirstFrame() const { return m_motionFirstFrame; }
    bool HasMotionEntry() const { return m_hasMotionEntry; }

    // Shown by the last build pass of its emitter view.
    bool IsVisible() const;
    // The progress, place and flight direction at the last update pass.
    float GetCurrentProgress() const;
    const math3d::S3D& GetWorldPosition() const;
    // A goal's pull; the flight direction stays that of the unpulled place.
    void SetWorldPosition(const math3d::S3D& position);
    const math3d::S3D& GetFlightDirection() const;
    bool IsLatched() const { return m_latched; }
    // The appearance at the last build pass that showed the particle; one
    // of a shared-attitude billboard pass is worked out when first asked
    // for, from what the emitter view kept of that pass.
    const SParticleAppearance& GetAppearance() const
    {
        if (m_shown && m_lookPass != m_shown->pass)
            LookAgain();
        return m_appearance;
    }

private:
    void DrawValues(int index, int count, math::CGFSRRand& random);
    void ReleasePolygonObject();
    bool SetupReferencedEmitters(SParticleSetup& setup);
    // GetDisplacement and GetLocalPosition with the progress at frame
    // already known (ParticlePlacement.h).
    inline math3d::S3D Displacement(float frame, float progress) const;
    inline math3d::S3D LocalPosition(float frame, float progress, const math3d::S3D& emitter,
                                     const math3d::SFloat4& rotation, const math3d::S3D& basePoint) const;
    // The place at the last update pass, when not yet worked out; the
    // progress at its frame when known.
    void Place() const;
    inline void Place(float progress) const;
    // The flight direction at the place just worked out.
    void PlaceFlight() const;
    math3d::SMatrix GetAttitude(const SParticleDrawContext& context, float frame) const;
    // The look at the age and progress.
    void Look(SParticleLook& look, const CParticleEffectObject& object, float age, float progress,
              const SParticleParent& emitter, float firstKey, const CParticleColourList& multiply,
              const CParticleColourList& add) const;
    // The quad of the appearance (attitude included) to the world, and its
    // billboard listed with it.
    void ListBillboard(const SParticleDrawContext& context, float depthKey);
    // The quad's world matrix of the look turned by attitude, at the place.
    math3d::SMatrix MakeBillboardMatrix(const SParticleLook& look, const math3d::SMatrix& attitude,
                                        const math3d::S3D& instanceScale, const math3d::S3D& at) const;
    // The same in a shared-attitude pass.
    math3d::SMatrix PassBillboardMatrix(const SParticleLook& look, const SParticleBillboardPass& pass,
                                        const math3d::S3D& at) const;
    // The appearance of the shared-attitude pass that last showed the
    // particle, while its emitter view keeps that pass.
    void LookAgain() const;

    const CParticleEmitterView* m_owner = nullptr;
    int m_objectIndex = -1;
    std::shared_ptr<const CParticleEffectObject> m_object;
    SParticleBirth m_birth;
    int m_goalEmitterIndex = -1;
    int m_targetObjectIndex = -1;
    // Kept by the emitter view, beside its other particles' billboards.
    CParticleBillboard* m_billboard = nullptr;
    // The owner's record of the build pass that last showed the particle
    // and its place then; the update pass the place below was worked out
    // for.
    SParticleShown* m_shown = nullptr;
    mutable std::uint64_t m_placedPass = 0;
    mutable math3d::S3D m_worldPosition;
    mutable math3d::S3D m_flightDirection;
    bool m_latched = false;
    EmitterViewList m_children;
    common::CCountedRef<CPolyData> m_polyData;
    std::unique_ptr<CSkeleton> m_skeleton;
    std::unique_ptr<CMotionRef> m_motion;
    std::unique_ptr<CMotionObject> m_model;
    bool m_hasMotionEntry = false;
    float m_motionFirstFrame = 0.0f;
    math3d::SMatrix m_latchedMatrix;
    // The appearance and the build pass it is of.
    mutable std::uint64_t m_lookPass = 0;
    mutable SParticleAppearance m_appearance;
};

} // namespace sealengine
