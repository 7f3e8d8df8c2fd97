#pragma once

#include "engine3d/particles/ParticleColourList.h"
#include "foundation/math3d/Matrix.h"
#include "foundation/math3d/Vector.h"

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

class IGraphEngine;

namespace sealengine {

class CDrawInstance;
class CInstance;
class CParticleBillboard;
class CParticleBillboardList;
class CParticleEffect;
class CParticleEmitterView;

using EmitterViewList = std::vector<std::unique_ptr<CParticleEmitterView>>;

// What the particles of one emitter view share in an update pass, worked
// out once for all of them and kept by the view until the next pass: a
// particle is placed from it when its place is first asked for.
struct SParticleUpdateFrame {
    // The passes so far; 0 before the first.
    std::uint64_t pass = 0;
    // The particles' own frame (the view's, or the frame of the target
    // the object follows).
    float frame = 0.0f;
    CInstance* instance = nullptr;
    const CParticleEffect* effect = nullptr;
    // The emitter's position and turn at the frame, and the matrix from its
    // space to the world.
    math3d::S3D emitter;
    math3d::SFloat4 rotation{0.0f, 0.0f, 0.0f, 1.0f};
    math3d::SMatrix emitterMatrix;
    math3d::S3D basePoint;
    // Whether the particles keep their flight direction; then the emitter
    // one frame on and the instance's world matrix.
    bool flight = false;
    math3d::S3D nextEmitter;
    math3d::SFloat4 nextRotation;
    math3d::SMatrix instanceWorld;
};

// One billboard of the frame as the build pass hands it to the drawing
// side: the quad's world matrix and the values its vertices take.
struct SParticleBillboardDraw {
    CParticleBillboard* billboard = nullptr;
    math3d::SMatrix world;
    math3d::S3D cameraVector;
    math3d::SFloat4 multiply;
    math3d::SFloat4 add;
    float alpha = 1.0f;
    bool softFogEdge = false;
    float depthKey = 0.0f;
    float age = 0.0f;
};

// What a build pass fills: the billboards in build order, and the models
// of polygon-object particles (owned by their particles).
struct SParticleDrawLists {
    std::vector<SParticleBillboardDraw> billboards;
    std::vector<CDrawInstance*> elements;
};

// The inputs every emitter view and particle of one build pass share.
struct SParticleDrawContext {
    CInstance* instance = nullptr;
    const CParticleEffect* effect = nullptr;
    // The view's top-level emitter views, where targets are found.
    const EmitterViewList* topLevel = nullptr;
    math3d::S3D cameraPosition;
    math3d::S3D cameraUp;
    math3d::S3D cameraRight;
    // Points from the scene towards the camera.
    math3d::S3D cameraVector;
    SParticleDrawLists* lists = nullptr;
    // The view's billboard list: when set, billboards go straight into it
    // (with their vertices) instead of as records into lists.
    CParticleBillboardList* billboards = nullptr;
    // What polygon-object particles build their models with; without an
    // engine they are not built.
    math3d::SMatrix view;
    float elapsed = 0.0f;
    bool showSkeleton = false;
    IGraphEngine* engine = nullptr;
};

// The values a parent hands to the emitter views below it.
struct SParticleParent {
    math3d::S3D scale{1.0f, 1.0f, 1.0f};
    math3d::SFloat4 multiply{1.0f, 1.0f, 1.0f, 1.0f};
    math3d::SFloat4 add;
    float alpha = 1.0f;
};

// Which easing curves of an object are straight lines (all four control
// values 0), tested once when its emitter view is set up rather than for
// every particle each frame.
struct SParticleCurves {
    // The turns about X, Y and Z.
    bool straightTurn[3] = {true, true, true};
    bool straightMove = true;
};

// What the billboards of one emitter view share in a build pass, worked
// out once before its particles: their frame, the parent's values, the
// depth the list sorts by, the particle colour lists and the frame they
// count the age from, the instance's scale, and the attitude when it does
// not depend on the particle. The view keeps it after the pass, so that
// its particles' appearances can be worked out when asked for.
struct SParticleBillboardPass {
    // Only while the pass runs.
    const SParticleDrawContext* context = nullptr;
    SParticleParent emitter;
    float frame = 0.0f;
    float depthKey = 0.0f;
    float firstKey = 0.0f;
    CParticleColourList multiply;
    CParticleColourList add;
    std::uint64_t buildPass = 0;
    math3d::S3D instanceScale;
    math3d::SMatrix attitude;
    // 0 times each row of the attitude: the terms of a quad matrix's
    // product with it that an unturned quad's zeros give.
    math3d::SMatrix zeroTerms;
};

// A particle's life [birth, end).
struct SParticleLife {
    float birth;
    float end;
};

// A particle's last showing, kept by its emitter view beside those of the
// view's other particles: the build pass that showed it (0: none) and its
// place then.
struct SParticleShown {
    std::uint64_t pass = 0;
    math3d::S3D at;
};

// What an emitter view keeps for each of its particles beside those of its
// other particles: the record of its showings and, for a billboard object,
// its billboard.
struct SParticleSlot {
    SParticleShown* shown = nullptr;
    CParticleBillboard* billboard = nullptr;
};

// What a billboard pass reads of a particle's birth, packed in particle
// order by its emitter view, so that the pass reads its particles' values
// one after the other and not the particles themselves.
struct SBillboardBirth {
    float birthFrame = 0.0f;
    float endFrame = 0.0f;
    float speed = 0.0f;
    float acceleration = 0.0f;
    float moveDistance = 0.0f;
    float moveCurve = 0.0f;
    math3d::S3D direction;
    math3d::S3D spawnPoint;
    math3d::S3D spawnOffset;
    float startSize = 0.0f;
    float endSize = 0.0f;
    float startSizeX = 0.0f;
    float endSizeX = 0.0f;
    float startSizeY = 0.0f;
    float endSizeY = 0.0f;
    float offsetX = 0.0f;
    float offsetY = 0.0f;
    float fadeIn = 0.0f;
    float fadeOut = 0.0f;
    std::int32_t life = 0;
    CParticleBillboard* billboard = nullptr;
};

// How a particle looks at a frame, but for its turn and its quad.
struct SParticleLook {
    float age = 0.0f;
    math3d::S3D size;
    // Degrees about X, Y and Z.
    math3d::S3D angles;
    float alpha = 1.0f;
    math3d::SFloat4 multiply;
    math3d::SFloat4 add;
};

// How a particle looks at the frame of the last build pass that showed it.
struct SParticleAppearance : SParticleLook {
    // Rows are the particle's X, Y and Z axes.
    math3d::SMatrix attitude;
    // A billboard's quad corner (+-1, +-1, 0) to the world.
    math3d::SMatrix world;
};

} // namespace sealengine
