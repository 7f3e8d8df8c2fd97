#pragma once

#include "engine3d/scene/ModelObject.h"

namespace sealengine {

class DrawList;

// A model shown without skinning. It does not draw in the frame's lists
// itself: it hands them its meshes, so that equal opaque meshes of many
// objects can be drawn as one instanced batch.
class CPolyObject final : public CModelObject {
public:
    using CModelObject::CModelObject;
    ~CPolyObject() override { Release(); }

    // CPU half (may run on the worker): the model's unskinned mesh list,
    // the meshes with their centres, and the model's scale and offset in
    // the placement. False, holding nothing, when the list or the meshes
    // cannot be had.
    bool Create(const common::CCountedRef<CPolyData>& data);
    // Main thread: the list's buffers when nobody made them yet.
    bool CreateDevice(IGraphEngine& engine);
    void Release();

    // UV scroll, world matrix, depth key, mesh depths and bounding sphere;
    // nothing while not ready.
    void Update(float margin, const math3d::SMatrix& view, float milliseconds);
    // Translucent meshes to the singles, the others to the batching
    // candidates; nothing until the object, its textures and the list's
    // buffers are ready.
    void Collect(DrawList& singles, DrawList& candidates);

    // Passes 0 to 5. The blended passes first lay the depth of what the
    // translucent depth pass draws, with colour writes off.
    bool Draw(int pass, SSceneRenderParam& render, IGraphEngine& engine) override;
};

} // namespace sealengine
