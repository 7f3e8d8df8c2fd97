#pragma once

#include "engine3d/scene/DrawInstance.h"
#include "engine3d/scene/Shader.h"
#include "graphics/sealengine/RenderParam.h"
#include "tests/engine3d/scene/MeshListFixture.h"
#include "tools/model/POLSamples.h"

#include <memory>
#include <string>
#include <vector>

namespace scenetest {

// Model objects over small models of the fixture's manager, drawn on the
// counting fake device.
class CModelObjectFixture : public CMeshListFixture {
protected:
    void TearDown() override
    {
        // The shader holds the engine's resources.
        m_shader.reset();
        CMeshListFixture::TearDown();
    }

    // One face an object named as given, on material 0 (no texture).
    Ref Model(const std::vector<std::string>& names, sealengine::SPOLFile file = sealengine::SPOLFile{})
    {
        if (file.materials.empty())
            file.materials = {sealengine::SPOLMaterial{"m", false, {}, {}}};
        float x = 0.0f;
        for (const std::string& name : names) {
            sealengine::SPOLFileObject object;
            object.name = name;
            object.uv1 = {{0.5f, 0.5f}};
            modeltool::AddFace(object, {x, 0, 0}, {x + 1, 0, 0}, {x, 0, 1});
            file.objects.push_back(object);
            x += 2.0f;
        }
        return Build(file);
    }

    sealengine::SSceneRenderParam Render()
    {
        if (!m_shader)
            m_shader = std::make_unique<sealengine::CShader>(*m_scene);
        return sealengine::SSceneRenderParam{&m_render, m_shader.get(), {3, 0}};
    }

    // The log's entries that start with one of the prefixes or name one of
    // the resource calls (".DrawIndexed", ".DrawLines", ...).
    CallLog Calls(const std::vector<std::string>& wanted) const
    {
        CallLog kept;
        for (const std::string& call : m_scene->log) {
            for (const std::string& w : wanted) {
                if (call.rfind(w, 0) == 0 || (w[0] == '.' && call.find(w) != std::string::npos)) {
                    kept.push_back(w[0] == '.' ? call.substr(call.find(w)) : call);
                    break;
                }
            }
        }
        return kept;
    }

    sealengine::CRenderParam m_render;
    std::unique_ptr<sealengine::CShader> m_shader;
};

} // namespace scenetest
