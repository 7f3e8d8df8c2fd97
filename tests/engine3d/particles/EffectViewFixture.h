#pragma once

#include "engine3d/core/ModelFormats.h"
#include "engine3d/core/POLWriter.h"
#include "engine3d/particles/ParticleEffect.h"
#include "engine3d/particles/ParticleEffectView.h"
#include "engine3d/scene/Instance.h"
#include "engine3d/scene/InstanceTable.h"
#include "tests/engine3d/particles/RecordingEffectSound.h"
#include "tests/engine3d/scene/ModelObjectFixture.h"
#include "tools/model/MotionFiles.h"

#include <cmath>
#include <tuple>

#include <memory>
#include <string>
#include <vector>

namespace effecttest {

// An effect written beside its pictures and models as loose files of
// "fx\test", loaded by an instance of type 8 as a layer would, and shown
// through views on the graph engine of the base fixture.
template <class Base>
class CEffectViewFixtureOn : public Base {
protected:
    void SetUp() override
    {
        Base::SetUp();
        if (this->IsSkipped() || this->HasFatalFailure())
            return;
        this->MakeTexturedManager({});
        m_table = std::make_unique<sealengine::CInstanceTable>(this->m_manager.get(), nullptr);
        m_instance = m_table->Get(m_table->Create(nullptr));
        m_instance->SetType(sealengine::CInstance::kParticleEffect);
    }
    void TearDown() override
    {
        m_views.clear();
        m_instance.reset();
        m_table.reset();
        Base::TearDown();
    }

    // A new object of all defaults at the end: alive for ever, one
    // particle, as the kind.
    sealengine::CParticleEffectObject& Add(const std::string& name, std::int32_t kind)
    {
        m_definition.InsertNewObject(m_definition.GetObjectCount());
        sealengine::CParticleEffectObject& object = *m_definition.GetObject(m_definition.GetObjectCount() - 1);
        object.name = name;
        object.kind = kind;
        object.life.value = 0;
        object.count = 1;
        return object;
    }

    // The pictures fx\test\name.png, name_01.png, ... of one colour.
    void Pictures(const std::string& name, int count, bool alpha)
    {
        for (int k = 0; k < count; ++k) {
            const std::string file = k == 0 ? name : name + "_0" + std::to_string(k);
            this->WriteLoose("fx/test/" + file + ".png",
                             this->SolidPng(4, 4, 200, 100, std::uint8_t(k), alpha ? 192 : 255, alpha ? 6 : 2));
        }
    }

    // The model fx\test\name, with its definitions when given.
    void Model(const std::string& name, const sealengine::SPOLFile& file, const std::string& definitions = {})
    {
        this->WriteLoose("fx/test/" + name + "/" + name + ".pol",
                   sealengine::WritePOLFile(file, sealengine::formats::kMetresToInches));
        if (!definitions.empty())
            this->m_manager->ReapplyPolyDataEX("fx\\test\\" + name, definitions);
    }

    // The motion "bend" of the bar model: four frames in which the arm bone
    // (20, under the root 10) turns about z by `halfTurnPerFrame` x frame x 2.
    void WriteBendMotion(float halfTurnPerFrame)
    {
        modeltool::SMOTFile motion;
        motion.frameCount = 4;
        for (const auto& [name, id, parent] : {std::tuple{"(Root)", 10, -1}, std::tuple{"arm", 20, 10}}) {
            modeltool::SMOTBone bone{name, id, parent, {}};
            for (int frame = 0; frame < motion.frameCount; ++frame) {
                sealengine::SMotionKey key;
                const float half = id == 20 ? halfTurnPerFrame * float(frame) : 0.0f;
                key.rotation = {0.0f, 0.0f, std::sin(half), std::cos(half)};
                bone.keys.push_back(key);
            }
            motion.bones.push_back(bone);
        }
        this->WriteLoose("fx/test/bar/bend.mot", modeltool::WriteMOTFile(motion, 1.0f));
    }

    // The definition written out and loaded by the instance, with a sound
    // file beside it when asked; the instance's effect.
    std::shared_ptr<sealengine::CParticleEffect> Load(bool sound = false)
    {
        std::vector<std::uint8_t> text;
        EXPECT_TRUE(m_definition.WriteText(text));
        this->WriteLoose("fx/test/test.3de", text);
        if (sound)
            this->WriteLoose("fx/test/test.wav", engine3dtest::BytesOf("RIFF...."));
        m_instance->Clear();
        EXPECT_TRUE(m_instance->SetName("fx\\test"));
        return m_instance->GetParticleEffect();
    }

    // A view of the instance's effect set up, its sound recorded.
    sealengine::CParticleEffectView& View()
    {
        m_views.push_back(std::make_unique<sealengine::CParticleEffectView>(this->m_manager.get(), &this->m_textures));
        sealengine::CParticleEffectView& view = *m_views.back();
        view.SetSound(m_sound);
        const auto effect = m_instance->GetParticleEffect();
        EXPECT_TRUE(effect && view.Setup(*effect, 0));
        return view;
    }

    // A build at the frame, seen from (0, 0, -10) looking along +z.
    bool Build(sealengine::CParticleEffectView& view, float frame, std::int32_t mode = 1)
    {
        return view.Build(*m_instance, mode, {0, 0, -10}, {0, 1, 0}, {1, 0, 0}, ViewMatrix(), 16.0f, false,
                          *this->m_scene, frame);
    }

    static math3d::SMatrix ViewMatrix()
    {
        math3d::SMatrix view;
        math3d::MatrixTranslation(view, {0, 0, 10});
        return view;
    }

    sealengine::CParticleEffect m_definition{"fx\\test", "fx\\test.3de"};
    std::unique_ptr<sealengine::CInstanceTable> m_table;
    std::shared_ptr<sealengine::CInstance> m_instance;
    std::vector<std::unique_ptr<sealengine::CParticleEffectView>> m_views;
    CRecordingSound m_sound;
};

using CEffectViewFixture = CEffectViewFixtureOn<scenetest::CModelObjectFixture>;

} // namespace effecttest
