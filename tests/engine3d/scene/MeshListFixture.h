#pragma once

#include "engine3d/core/SurfaceTextureCache.h"
#include "engine3d/scene/ConstMeshList.h"
#include "engine3d/scene/MeshPart.h"
#include "platform/GpuDevice.h"
#include "tests/engine3d/core/PolyDataFixture.h"
#include "tests/engine3d/scene/SceneEngine.h"
#include "tests/graphics/EngineFixture.h"

#include <memory>
#include <string>
#include <vector>

namespace scenetest {

// Models built from POL files (or changed in memory after their build)
// made into mesh lists, whose buffers go to a graph engine seen through the
// logging double: on the counting fake device, or (gl true) on OpenGL,
// where the test is skipped when no context can be made.
class CMeshListFixture : public engine3dtest::CPolyDataFixture {
protected:
    using ListRef = common::CCountedRef<sealengine::CConstMeshList>;

    explicit CMeshListFixture(bool gl = false) : m_gl(gl) {}

    void SetUp() override
    {
        CPolyDataFixture::SetUp();
        std::unique_ptr<platform::IGpuDevice> gpu;
        if (m_gl)
            gpu = platform::CreateGlDevice();
        else
            gpu = std::make_unique<testsupport::CFakeGpuDevice>(m_record);
        m_engine = new graphengined3d11::CGraphEngine({64, 48}, {64, 48}, m_window.Get(), nullptr, &m_settings, false,
                                                      std::move(gpu));
        if (!m_engine->CreateIfNeeded()) {
            if (m_gl)
                GTEST_SKIP() << "no OpenGL 4.5 context can be made on this machine";
            FAIL() << "the fake device refused";
        }
        m_scene = new CSceneEngine(*m_engine);
    }
    void TearDown() override
    {
        if (m_scene)
            m_scene->Release();
        if (m_engine)
            m_engine->Release();
        CPolyDataFixture::TearDown();
    }

    // A new, uncached list of the model; empty when it does not build.
    ListRef MakeList(sealengine::CPolyData& data, bool skinned)
    {
        auto* list = new sealengine::CConstMeshList(data.GetKey(), nullptr);
        const bool built = list->Build(data, skinned, &m_textures);
        ListRef result = built ? ListRef(list) : ListRef();
        list->Release();
        return result;
    }

    // Both buffers as an owner makes them on first draw.
    bool CreateBuffers(sealengine::CConstMeshList& list, const sealengine::CPolyData& data)
    {
        const bool vertices =
            list.CreateVertexBuffer(data, list.GetMaterials().HasExtraTexture(), list.IsSkinned(), *m_scene);
        const bool indices = list.CreateIndexBuffer(*m_scene);
        return vertices && indices;
    }

    // The bytes of the latest device buffer of the size.
    std::vector<std::uint8_t> LatestBuffer(std::size_t size) const
    {
        for (auto it = m_record.buffers.rbegin(); it != m_record.buffers.rend(); ++it) {
            if (it->second.size() == size)
                return it->second;
        }
        return {};
    }

    bool m_gl;
    graphtest::CTestWindow m_window{64, 48};
    graphtest::CSettings m_settings;
    testsupport::CFakeGpuDevice::SRecord m_record;
    graphengined3d11::CGraphEngine* m_engine = nullptr;
    CSceneEngine* m_scene = nullptr;
    sealengine::CSurfaceTextureCache m_textures;
};

} // namespace scenetest
