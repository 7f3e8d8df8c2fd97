#pragma once

#include "engine3d/scene/Instance.h"
#include "foundation/thread/WorkerThread.h"
#include "tests/engine3d/core/vuza/LayerAppFixture.h"
#include "tests/support/InstanceArchive.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace layertest {

namespace archive = testsupport::instancearchive;

// A job that holds the worker until the test lets it go, so that the loads
// queued behind it can be seen waiting.
class CWorkerGate final : public common::SuicideRefCounter<IWorkerThread> {
public:
    void Run() override
    {
        std::unique_lock lock(m_mutex);
        m_changed.wait(lock, [this] { return m_open; });
    }
    void Open()
    {
        std::lock_guard lock(m_mutex);
        m_open = true;
        m_changed.notify_all();
    }

private:
    std::mutex m_mutex;
    std::condition_variable m_changed;
    bool m_open = false;
};

// Layer 0 of a game whose "3D.obk" holds the instance archive, in debug
// mode, so that files written below "DebugData\01_First\3D" load too.
class InstanceLibraryTest : public LayerAppTest {
protected:
    testsupport::CPartsFrameFixture::SOptions FrameOptions() override
    {
        auto options = LayerAppTest::FrameOptions();
        options.debugMode = true;
        return options;
    }
    void SetUp() override
    {
        LayerAppTest::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        const std::vector<std::uint8_t> image = archive::MakeInstanceArchive();
        ASSERT_FALSE(image.empty());
        // The game's archives are named after its code file, "code.ain".
        m_frame->Folder().WriteHostFile("code3D.obk", std::string(image.begin(), image.end()));
        m_frame->Folder().MakeHostFolder("DebugData/01_First/3D/light");
        ASSERT_EQ(App().CreateLayer(), 0);
        ASSERT_TRUE(Notices().empty());
    }

    tarnvm::CHLLArg S(const std::string& text) { return m_caller.String(text); }
    // A new instance of the kind in layer 0, loaded with the name unless it
    // is empty; thread loading as the layer has it.
    int Make(int kind, const std::string& name = "")
    {
        const int number = Call(4, {I(0)}).value;
        EXPECT_EQ(Call(12, {I(0), I(number), I(kind)}), Result::Bool(true));
        if (!name.empty()) {
            EXPECT_EQ(Call(6, {I(0), I(number), S(name)}), Result::Bool(true)) << name;
        }
        return number;
    }
    std::shared_ptr<sealengine::CInstance> Instance(int number) { return App().GetInstance(0, number); }
    void SetThreadLoading(bool on) { ASSERT_EQ(Call(227, {I(0), B(on)}), Result::Bool(true)); }
    // Starts the layer's clock: the first model build steps by 1 ms.
    void StartClock()
    {
        m_frame->MainSystem().time = 1000;
        Scene(0).BuildModel();
    }
    // One model build of layer 0, milliseconds (at most 100) after the last.
    void Step(int milliseconds)
    {
        m_frame->MainSystem().time += static_cast<std::uint32_t>(milliseconds);
        Scene(0).BuildModel();
    }
    // Every queued load has run.
    void WaitForWorker() { App().GetWorker().WaitAll(); }
    // A closed gate at the head of the worker's queue.
    CWorkerGate* HoldWorker()
    {
        auto* gate = new CWorkerGate;
        m_gate.Assign(gate);
        App().GetWorker().Add(gate);
        return gate;
    }
    void TearDown() override
    {
        if (m_gate.IsSet())
            static_cast<CWorkerGate*>(m_gate.Get())->Open();
        LayerAppTest::TearDown();
    }

    std::string CallString(unsigned number, std::vector<tarnvm::CHLLArg> leading, Result* result = nullptr)
    {
        const std::int32_t variable = m_caller.NewString("unset");
        leading.push_back(m_caller.RefString(variable));
        const Result answer = Call(number, std::move(leading));
        if (result)
            *result = answer;
        return m_caller.TextOf(variable);
    }

    common::CInterfacePtr<IWorkerThread> m_gate;
};

} // namespace layertest
