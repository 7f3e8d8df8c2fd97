/*
 * Holds a started parts frame with the 3-D engines on top of it for as long as the object lives.
 * The constructor brings the pieces up in order and records whether all of them succeeded; callers
 * check IsReady() before they touch Scene() or add boxes. The engines are made and reached through
 * free functions, not owned by members, so the destructor has to take them down explicitly.
 */
#pragma once

// The frame components, the model engine and the 3-D engine with layer 0,
// made and dropped in the component list's order, for the benchmarks of
// 3-D layers.
#include "engine3d/core/vuza/App.h"
#include "engine3d/core/vuza/LayerScene.h"
#include "engine3d/core/vuza/VuzaEngineLibrary.h"
#include "engine3d/core/zudodo/ZudodoModelEngine.h"
#include "engine3d/scene/Instance.h"
#include "host/mainsystem/ComponentSupplier.h"
#include "parts/core/GUIEngine.h"
#include "tests/engine3d/scene/LitScene.h"
#include "tests/support/PartsFrameFixture.h"

#include <memory>
#include <vector>

namespace benchlayer {

class CLayerFrame {
public:
    explicit CLayerFrame(const testsupport::CPartsFrameFixture::SOptions& options)
    {
        m_frame = std::make_unique<testsupport::CPartsFrameFixture>(options);
        m_supplier = new mainsystem::CComponentSupplier;
        // The chain stops at the first failure, leaving the later steps undone. The new layer must
        // get index 0, because Scene() looks it up by that number.
        m_ready = m_frame->IsStarted() && CreateZudodoModelEngine() && CreateVuzaEngineApp(m_supplier) &&
                  sealengine::GetApp()->CreateLayer() == 0 && sealengine::RegisterHLLLibrary() &&
                  zudodo::RegisterHLLLibrary();
    }
    ~CLayerFrame()
    {
        // Script objects are released while the engines still exist. The frame is a member and so
        // goes last, after this body has dropped the engines and the supplier.
        m_frame->RunObjects().ReleaseAll();
        DestroyPartsEngine();
        DestroyVuzaEngineApp();
        DestroyZudodoModelEngine();
        m_supplier->Release();
    }
    CLayerFrame(const CLayerFrame&) = delete;
    CLayerFrame& operator=(const CLayerFrame&) = delete;

    bool IsReady() const { return m_ready; }
    testsupport::CPartsFrameFixture& Frame() { return *m_frame; }
    static sealengine::CLayerScene& Scene() { return *sealengine::GetApp()->GetScene(0); }

    // A box from lo to hi as one grey model in the scene, two triangles a
    // face, fronts outside, receiving shadows.
    static bool AddBox(sealengine::CLayerScene& scene, scenetest::SVec3 lo, scenetest::SVec3 hi, bool castsShadow)
    {
        // Corners are written out per triangle, without an index list: the two triangles of a face
        // share the diagonal from corner 1 to corner 2, so a face takes six entries.
        std::vector<math3d::S3D> corners;
        for (const scenetest::SQuad& face : scenetest::Box(lo, hi))
            for (const int i : {0, 2, 1, 1, 2, 3}) {
                const scenetest::SVec3& p = face.corners[std::size_t(i)].position;
                corners.push_back({float(p.x), float(p.y), float(p.z)});
            }
        const auto instance = scene.GetInstances().Get(scene.GetInstances().Create(&scene.GetDetection()));
        instance->SetType(sealengine::CInstance::kPolygonModel);
        instance->castsShadow = castsShadow;
        instance->receivesShadow = true;
        const math3d::SFloat4 grey{0.6f, 0.6f, 0.6f, 1.0f};
        // The colours go in step with the corners, one for each. A false result comes from this
        // build, when the instance is already in the scene.
        return instance->BuildPolyData(corners, std::vector<math3d::SFloat4>(corners.size(), grey), false);
    }

private:
    std::unique_ptr<testsupport::CPartsFrameFixture> m_frame;
    mainsystem::CComponentSupplier* m_supplier;
    bool m_ready = false;
};

} // namespace benchlayer
