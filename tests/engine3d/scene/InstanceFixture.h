/*
 * Builds a small game archive on disk and, over it, what instance tests need: a gated archive, a
 * resource manager that reads through it, a running worker and an instance table that uses both.
 * SetUp fills the archive with generated models, motions, pictures and effects, some of them
 * damaged or incomplete. A test gets instances from Make and can close the gate, wait until a read
 * is stopped there, look at the state and open it again. TearDown opens the gate before it takes
 * anything down, because a stopped read would hold up the worker.
 */
#pragma once

#include "data/obkfactory/OBKFile.h"
#include "engine3d/core/BONFile.h"
#include "engine3d/core/ModelFormats.h"
#include "engine3d/core/PolyData.h"
#include "engine3d/particles/ParticleEffect.h"
#include "engine3d/scene/2DDetection.h"
#include "engine3d/scene/Instance.h"
#include "engine3d/scene/InstanceTable.h"
#include "foundation/common/RefCounter.h"
#include "foundation/thread/WorkerThreadManager.h"
#include "tests/engine3d/core/ResourceFixture.h"
#include "tools/model/ModelWriter.h"
#include "tools/model/MotionFiles.h"
#include "tools/model/POLSamples.h"

#include <condition_variable>
#include <mutex>

namespace instancetest {

using engine3dtest::Bytes;
using sealengine::CInstance;

// The game's archive behind a gate: while it is closed every read waits at
// it, so a job on the worker can be caught queued or running.
class CGatedArchive final : public common::SuicideRefCounter<IOBKFile> {
public:
    // m_inner must hold a reference of its own, as SetUp releases the archive right after handing
    // it over.
    explicit CGatedArchive(IOBKFile* inner) : m_inner(inner) {}

    IMemory* Load(const char* name, int size) override
    {
        Pass();
        return m_inner.Get()->Load(name, size);
    }
    IMemory* LoadAll(const char* name) override
    {
        Pass();
        return m_inner.Get()->LoadAll(name);
    }
    // This and the other look-ups skip the gate, so a thread can ask for names and counts while it
    // is closed without being stopped.
    bool Exists(const char* name) override { return m_inner.Get()->Exists(name); }
    int GetCount() override { return m_inner.Get()->GetCount(); }
    void GetName(IString* out, int index) override { m_inner.Get()->GetName(out, index); }
    int FindContaining(const char* pattern) override { return m_inner.Get()->FindContaining(pattern); }
    int FindPrefix(const char* pattern) override { return m_inner.Get()->FindPrefix(pattern); }
    int FindSuffix(const char* pattern) override { return m_inner.Get()->FindSuffix(pattern); }
    int GetFoundCount() override { return m_inner.Get()->GetFoundCount(); }
    void GetFoundName(IString* out, int index) override { m_inner.Get()->GetFoundName(out, index); }

    void Close()
    {
        // Stops reads that arrive from now on. A read that has already passed goes on.
        std::lock_guard lock(m_mutex);
        m_open = false;
    }
    void Open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        // Stopped readers and WaitForReader wait on the same condition variable, so all are woken
        // and each tests its own condition.
        m_changed.notify_all();
    }
    // Until a reader waits at the closed gate.
    void WaitForReader()
    {
        // A reader that finds the gate open raises and lowers m_waiting under one hold of the
        // lock, so it is not seen here. Close the gate first: if no read is stopped there, this
        // blocks without a time limit.
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_waiting > 0; });
    }
    // Counts the reads let through. A read is counted before the inner archive is asked, so it may
    // still be running.
    int GetPassed()
    {
        std::lock_guard lock(m_mutex);
        return m_passed;
    }

private:
    void Pass()
    {
        // The reader announces itself before it waits, or WaitForReader would not notice it.
        // Waiting gives up the mutex, without which Open could not get in. The lock ends with this
        // method, so the inner read runs outside it.
        std::unique_lock lock(m_mutex);
        ++m_waiting;
        m_changed.notify_all();
        m_changed.wait(lock, [this] { return m_open; });
        --m_waiting;
        ++m_passed;
    }

    common::CInterfacePtr<IOBKFile> m_inner;
    // Guards m_open, m_waiting and m_passed.
    std::mutex m_mutex;
    std::condition_variable m_changed;
    // Open from the start, so that reads pass until a test closes it.
    bool m_open = true;
    int m_waiting = 0;
    int m_passed = 0;
};

// A layer's instance table over a game archive with models, motions, a
// light block and an effect, read through a gate, and a running worker.
class CInstanceFixture : public engine3dtest::CResourceFixture {
protected:
    // With swinging bones and collision shapes, and a ground.
    static constexpr const char* kHero = "chara\\hero";
    // The same chain with neither.
    static constexpr const char* kPlain = "chara\\plain";

    // The steps build on each other: the archive is written, then opened behind the gate, then
    // given to the manager. The table comes last because it is given both the manager and the
    // worker.
    void SetUp() override
    {
        CResourceFixture::SetUp();
        // Throws away reports left from before, so that a test sees only its own boxes.
        sealengine::ShowPendingErrors();
        TakeBoxes();
        sealengine::SBONFile damaged;
        damaged.tag = "BAD";
        sealengine::SBONFile hero;
        hero.bones.resize(3);
        for (auto& bone : hero.bones)
            bone.enabled = true;
        hero.bones[0].enabled = false;
        hero.shapes.push_back({0, {0, 0, 0}, {}, 0.5f, 2, {}});
        hero.shapes.push_back({1, {0, 0, 0}, {0, 1, 0}, 0.25f, 1, {}});
        hero.shapes.push_back({0, {1, 0, 0}, {}, 0.5f, 0, {}});
        hero.shapes.push_back({0, {0, 0, 0}, {}, 0.5f, 7, {}});
        sealengine::CParticleEffect effect("e", "e.3de");
        effect.InsertNewObject(0);
        effect.SetLoopStartFrame(2);
        effect.SetLoopEndFrame(5);
        Bytes effectText;
        EXPECT_TRUE(effect.WriteText(effectText));
        // Some entries are odd and should stay so: wave.mot is a chain motion of 2 where its
        // models have 3 bones, bb\broken is three bytes that are no picture, and fx\torn names a
        // model that has no entry. bb\three has the numbers 1, 2 and 4 but no 3, and bb\headless
        // has a number 1 without a picture that has none.
        WriteArchive({
            Entry("chara\\hero\\hero.pol", Model(3, true)),
            Entry("chara\\hero\\hero.bone", sealengine::WriteBONFile(hero)),
            Entry("chara\\hero\\walk.mot", modeltool::WriteMOTFile(modeltool::MakeChainMotion(3, 10), 1.0f)),
            Entry("chara\\hero\\jump.mot", modeltool::WriteMOTFile(modeltool::MakeChainMotion(3, 4), 1.0f)),
            Entry("chara\\hero\\wave.mot", modeltool::WriteMOTFile(modeltool::MakeChainMotion(2, 4), 1.0f)),
            Entry("chara\\plain\\plain.pol", Model(3, false)),
            Entry("chara\\plain\\walk.mot", modeltool::WriteMOTFile(modeltool::MakeChainMotion(3, 10), 1.0f)),
            Entry("chara\\plain\\jump.mot", modeltool::WriteMOTFile(modeltool::MakeChainMotion(3, 4), 1.0f)),
            Entry("chara\\plain\\wave.mot", modeltool::WriteMOTFile(modeltool::MakeChainMotion(2, 4), 1.0f)),
            Entry("chara\\bad\\bad.pol", Model(2, false)),
            Entry("chara\\hollow\\hollow.pol", HollowModel()),
            Picture("bb\\broken\\broken.png", Bytes{1, 2, 3}),
            Entry("chara\\bad\\bad.bone", sealengine::WriteBONFile(damaged)),
            Entry("light\\day.litp", modeltool::WriteLitpBlock({{3, 0.5f}})),
            Entry("fx\\fire\\fire.3de", effectText),
            Entry("fx\\spark\\spark.3de", EffectText({"rod"}, "glow")),
            Picture("fx\\spark\\glow.png", SolidPng(2, 2, 200, 100, 0, 255)),
            Entry("fx\\spark\\rod\\rod.pol", Model(2, false)),
            Entry("fx\\spark\\spark.wav", Bytes{'R', 'I', 'F', 'F'}),
            Entry("fx\\glow\\glow.3de", EffectText({}, "glow", GlowBillboard)),
            Picture("fx\\glow\\glow.png", SolidPng(2, 2, 200, 100, 0, 255)),
            Entry("fx\\flare\\flare.3de", EffectText({}, "glow", AddedGlowBillboard)),
            Picture("fx\\flare\\glow.png", SolidPng(2, 2, 200, 100, 0, 255)),
            Entry("fx\\multiply\\multiply.3de", EffectText({}, "glow", GlowBillboardOfType<2>)),
            Picture("fx\\multiply\\glow.png", SolidPng(2, 2, 200, 100, 0, 255)),
            Entry("fx\\screen\\screen.3de", EffectText({}, "glow", GlowBillboardOfType<3>)),
            Picture("fx\\screen\\glow.png", SolidPng(2, 2, 200, 100, 0, 255)),
            Entry("fx\\screenalpha\\screenalpha.3de", EffectText({}, "glow", GlowBillboardOfType<4>)),
            Picture("fx\\screenalpha\\glow.png", SolidPng(2, 2, 200, 100, 0, 255)),
            Entry("fx\\solid\\solid.3de", EffectText({}, "glow", GlowBillboard)),
            Entry("fx\\soft\\soft.3de", EffectText({}, "glow", SoftGlowBillboard)),
            Picture("fx\\soft\\glow.png", SolidPng(2, 2, 200, 100, 0, 255)),
            Picture("fx\\solid\\glow.png", SolidPng(2, 2, 200, 100, 0, 255, 2)),
            Entry("fx\\torn\\torn.3de", EffectText({"missing"})),
            Picture("bb\\three\\three.png", SolidPng(2, 2, 1, 2, 3, 255)),
            Picture("bb\\three\\three[1].png", SolidPng(2, 2, 1, 2, 3, 255)),
            Picture("bb\\three\\three[2].png", SolidPng(2, 2, 1, 2, 3, 255)),
            Picture("bb\\three\\three[4].png", SolidPng(2, 2, 1, 2, 3, 255)),
            Entry("bb\\headless\\headless[1].png", SolidPng(2, 2, 1, 2, 3, 255)),
        });
        auto* file = new obkfactory::COBKFile;
        EXPECT_TRUE(file->AddArchive("3D.obk"));
        m_gate = new CGatedArchive(file);
        file->Release();
        ISurfaceFactory* factory = GetSurfaceFactory();
        // The manager is given the gate and not the file behind it, so that closing the gate stops
        // its loads.
        m_manager = std::make_unique<sealengine::CModelResourceManager>(m_gate, factory, graph::GetGraph(),
                                                                        GetDecodeCG(), false);
        factory->Release();
        // From here on the manager's reference keeps the gate alive, and m_gate is a borrowed
        // pointer.
        m_gate->Release();
        // A failure here ends SetUp and the test's body is skipped, but TearDown still runs, with
        // m_table empty.
        ASSERT_TRUE(m_manager->Initialize(m_temp.EnginePath("3D")));
        ASSERT_TRUE(m_worker.Start());
        m_table = std::make_unique<sealengine::CInstanceTable>(m_manager.get(), &m_worker);
    }
    void TearDown() override
    {
        // Comes first: a worker stopped at a closed gate could not finish its job, and the steps
        // below might wait for it for ever.
        m_gate->Open();
        // The table goes while the manager and the worker it was given pointers to are still
        // there.
        m_table.reset();
        m_worker.Clear();
        // Shows what the last jobs reported, so that it does not turn up in the next test.
        sealengine::ShowPendingErrors();
        CResourceFixture::TearDown();
    }

    static obkpack::SPackEntry Entry(const std::string& name, const Bytes& bytes)
    {
        // The bytes go into a zlb container and the name gets the matching suffix. Pictures are
        // stored as they are, under a suffix of their own.
        return {name + ".zlb", modeltool::WriteZlbContainer(bytes)};
    }
    static obkpack::SPackEntry Picture(const std::string& name, const Bytes& bytes)
    {
        return {name + sealengine::formats::kImageSuffix, bytes};
    }
    // A chain of bones, with a 10 x 10 ground mesh named "collision" when
    // asked.
    static Bytes Model(int bones, bool ground)
    {
        sealengine::SPOLFile file = modeltool::MakeChainModel(bones);
        if (ground) {
            sealengine::SPOLFileObject collision;
            collision.name = "collision";
            collision.uv1 = {{0.5f, 0.5f}};
            // Corners in the file's order, which the engine reverses.
            modeltool::AddFace(collision, {0, 0, 0}, {10, 0, 0}, {0, 0, 10});
            // Completes the square: the two triangles meet along the diagonal from (10, 0, 0) to
            // (0, 0, 10).
            modeltool::AddFace(collision, {10, 0, 0}, {10, 0, 10}, {0, 0, 10});
            // Gives each ground vertex its full weight on bone 0.
            for (sealengine::SPOLVertex& vertex : collision.vertices)
                vertex.weights.push_back({0, 1.0f, -1});
            file.objects.push_back(std::move(collision));
        }
        return sealengine::WritePOLFile(file, sealengine::formats::kMetresToInches);
    }

    // An effect of one polygon-object particle per model (beside the
    // effect), then one billboard of the picture when given, shaped as the
    // caller says, each alive for ever.
    static Bytes EffectText(const std::vector<std::string>& models, const std::string& picture = {},
                            void (*shape)(sealengine::CParticleEffectObject&) = nullptr)
    {
        sealengine::CParticleEffect effect("e", "e.3de");
        // Inserting at the current count appends, so the new object is found at count - 1. The
        // callers use the reference at once and do not keep it past the next insertion.
        const auto add = [&effect](const std::string& name, std::int32_t kind) -> sealengine::CParticleEffectObject& {
            effect.InsertNewObject(effect.GetObjectCount());
            sealengine::CParticleEffectObject& object = *effect.GetObject(effect.GetObjectCount() - 1);
            object.name = name;
            object.kind = kind;
            object.life.value = 0;
            object.count = 1;
            return object;
        };
        for (const std::string& model : models)
            add(model, sealengine::kObjectPolygon).polygon = model;
        if (!picture.empty()) {
            sealengine::CParticleEffectObject& billboard = add(picture, sealengine::kObjectBillboard);
            billboard.texture = picture;
            // Runs last, so that the shape can change what add has set.
            if (shape)
                shape(billboard);
        }
        Bytes text;
        EXPECT_TRUE(effect.WriteText(text));
        return text;
    }
    // A square 1.5 wide turned to the camera at the effect's place, blended
    // over what lies behind at alpha 0.8.
    static void GlowBillboard(sealengine::CParticleEffectObject& object)
    {
        object.blendType = 0;
        object.softFogEdge = false;
        // The size is measured from the centre: 0.75 to each side makes the square 1.5 wide. With
        // the end size switched off, it does not change towards another one.
        object.startSize.value = 0.75f;
        object.endSizeEnabled = false;
        object.positionKeys = {{0, 1, 0.0f, 0.0f, 0.0f}};
        object.alphaKeys = {{0, 1, 0.8f}};
    }
    // The same square with a soft fog edge.
    static void SoftGlowBillboard(sealengine::CParticleEffectObject& object)
    {
        // The base shape comes first, because it sets softFogEdge to false and would undo the
        // change below.
        GlowBillboard(object);
        object.softFogEdge = true;
    }
    // The same square added to what lies behind at alpha 0.8.
    static void AddedGlowBillboard(sealengine::CParticleEffectObject& object)
    {
        GlowBillboard(object);
        object.blendType = 1;
    }
    // The same square of the blend type: 2 multiply, 3 screen, 4 screen
    // with the colour multiplied by alpha.
    template <std::int32_t kBlendType>
    static void GlowBillboardOfType(sealengine::CParticleEffectObject& object)
    {
        // The type is a template argument because EffectText takes a plain function pointer, which
        // cannot carry a value with it.
        GlowBillboard(object);
        object.blendType = kBlendType;
    }
    // A model that reads but whose mesh names a material it lacks, so that
    // it cannot be shown.
    static Bytes HollowModel()
    {
        sealengine::SPOLFile file = modeltool::MakeChainModel(1);
        for (sealengine::SPOLFileObject& object : file.objects)
            object.material = 7;
        return sealengine::WritePOLFile(file, sealengine::formats::kMetresToInches);
    }
    // A new instance of the type in the table, thread loading as given.
    std::shared_ptr<CInstance> Make(std::int32_t type, bool threadLoading = false)
    {
        // The setting belongs to the table and not to the instance, so it stays until the next
        // call. It is made before SetType, so that it is in force when the instance gets its type.
        m_table->SetThreadLoading(threadLoading);
        const std::shared_ptr<CInstance> instance = m_table->Get(m_table->Create(&m_detection));
        instance->SetType(type);
        return instance;
    }

    // The worker's queued reports, shown as one box and taken.
    std::vector<std::string> TakeQueuedReports()
    {
        // Reports wait in a queue until they are shown, so taking the boxes first would miss them.
        sealengine::ShowPendingErrors();
        return TakeBoxes();
    }

    CGatedArchive* m_gate = nullptr;
    thread::CWorkerThreadManager m_worker;
    sealengine::C2DDetection m_detection;
    // Declared last and so destroyed first, before the worker and the detection object whose
    // addresses it has been given.
    std::unique_ptr<sealengine::CInstanceTable> m_table;
};

} // namespace instancetest
