#pragma once

#include "engine3d/particles/Particle.h"
#include "engine3d/particles/ParticleEffect.h"
#include "engine3d/particles/ParticleEmitterView.h"
#include "engine3d/scene/Instance.h"
#include "engine3d/scene/InstanceTable.h"
#include "tests/engine3d/particles/EffectFixture.h"

#include <bit>
#include <memory>
#include <string>

namespace effecttest {

using sealengine::CParticle;
using sealengine::CParticleEffect;
using sealengine::CParticleEffectObject;
using sealengine::CParticleEmitterView;
using sealengine::EmitterViewList;

inline bool SameBits(float a, float b)
{
    return std::bit_cast<std::uint32_t>(a) == std::bit_cast<std::uint32_t>(b);
}

// Effects built in code, set up into emitter views one per object as the
// effect view does, over an instance of a table without resources.
class CParticleViewTest : public CEffectTest {
protected:
    void SetUp() override
    {
        CEffectTest::SetUp();
        m_instance = m_table.Get(m_table.Create(nullptr));
    }

    // A new object of all defaults at the end, named as given.
    CParticleEffectObject& Add(const std::string& name)
    {
        m_effect.InsertNewObject(m_effect.GetObjectCount());
        CParticleEffectObject& object = *m_effect.GetObject(m_effect.GetObjectCount() - 1);
        object.name = name;
        object.life.value = 0;
        return object;
    }

    // One top-level emitter view per object; false when one fails.
    bool SetupViews(EmitterViewList& views, sealengine::SParticleSetup* used = nullptr)
    {
        views.clear();
        sealengine::SParticleSetup setup;
        setup.effect = &m_effect;
        for (int i = 0; i < m_effect.GetObjectCount(); ++i) {
            auto view = std::make_unique<CParticleEmitterView>();
            if (!view->Setup(i, setup))
                return false;
            views.push_back(std::move(view));
        }
        if (used)
            *used = setup;
        return true;
    }

    void Update(EmitterViewList& views, float frame)
    {
        for (const auto& view : views)
            view->Update(frame, *m_instance, m_effect, {});
    }

    CParticleEffect m_effect{"fx\\test", "fx\\test.3de"};
    sealengine::CInstanceTable m_table{nullptr, nullptr};
    std::shared_ptr<sealengine::CInstance> m_instance;
};

} // namespace effecttest
