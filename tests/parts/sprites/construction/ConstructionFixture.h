#pragma once

#include "foundation/thread/WorkerThread.h"
#include "graphics/graph/GraphImplement.h"
#include "graphics/textsurface/TextSurfaceManager.h"
#include "parts/core/Projection.h"
#include "parts/sprites/construction/ConstructionProcessList.h"
#include "parts/sprites/construction/ConstructionSurfaceMaker.h"
#include "platform/Clock.h"
#include "platform/TextCodec.h"
#include "tests/images/cgmanager/CGManagerFixture.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/TempFolder.h"

#include <atomic>
#include <functional>
#include <initializer_list>
#include <string>

namespace constructiontest {

using partsengine::CConstructionProcess;
using partsengine::CConstructionProcessList;

// What a running program has for construction: the surface factory, the
// pixel operations, the text surfaces on the system face, a CG archive
// ("cg" 40 x 30 and "bg" 256 x 256 with alpha, "rgb" 16 x 8 without), a
// save folder "Saves" below a root of its own, and a maker.
class CConstructionTest : public imagetest::CGManagerTest {
protected:
    void SetUp() override
    {
        CreateGraphImplement();
        partsengine::SetDefaultProjection(640, 480);
        m_saveRoot.MakeHostFolder("Saves");
        m_system.saveRoot = m_saveRoot.Engine() + "\\";
        m_system.saveFolder = "Saves";
        CreateTextSurfaceManager();
        ASSERT_TRUE(StartTextSurfaceManager());
        ISurface* cg = imagetest::Pattern(40, 30);
        ISurface* bg = imagetest::Pattern(256, 256, true, true, 3);
        ISurface* rgb = imagetest::Pattern(16, 8, true, false);
        Start({{"cg", cgtool::WriteQNT(cg)}, {"bg", cgtool::WriteQNT(bg)}, {"rgb", cgtool::WriteQNT(rgb)}});
        cg->Release();
        bg->Release();
        rgb->Release();
    }
    void TearDown() override
    {
        DestroyTextSurfaceManager();
        partsengine::SetDefaultProjection(0, 0);
        DestroyGraphImplement();
    }

    // What the developer log got while run ran, as UTF-8.
    static std::string Logged(const std::function<void()>& run)
    {
        testing::internal::CaptureStderr();
        run();
        return testing::internal::GetCapturedStderr();
    }
    static std::string Utf8(const std::string& cp932) { return platform::Cp932ToUtf8(cp932); }

    testsupport::CFakeMainSystem m_system;
    testsupport::CTempFolder m_saveRoot;
    partsengine::CConstructionSurfaceMaker m_maker;
};

// A job that holds the worker until it is let go or the worker stops.
class CHoldJob : public common::SuicideRefCounter<IWorkerThread> {
public:
    CHoldJob(thread::CWorkerThreadManager& worker, std::atomic<bool>& started, std::atomic<bool>& go)
        : m_worker(worker), m_started(started), m_go(go)
    {
    }
    void Run() override
    {
        m_started = true;
        while (!m_go && !m_worker.IsStopping())
            platform::SleepMilliseconds(1);
    }

private:
    thread::CWorkerThreadManager& m_worker;
    std::atomic<bool>& m_started;
    std::atomic<bool>& m_go;
};

// Starts the maker's worker and holds it with a job of the test's.
inline void HoldWorker(partsengine::CConstructionSurfaceMaker& maker, std::atomic<bool>& started, std::atomic<bool>& go)
{
    thread::CWorkerThreadManager& worker = maker.GetWorker();
    ASSERT_TRUE(worker.Start());
    worker.Add(new CHoldJob(worker, started, go));
    while (!started)
        platform::SleepMilliseconds(1);
}

inline CConstructionProcessList Program(std::initializer_list<CConstructionProcess> records)
{
    CConstructionProcessList program;
    for (const CConstructionProcess& record : records)
        program.Add(record);
    return program;
}

// A record of a command with the destination (x, y, width, height) and
// colour 1; the other fields keep their defaults.
inline CConstructionProcess Record(int command, int x = 0, int y = 0, int width = 0, int height = 0, int red = 0,
                                   int green = 0, int blue = 0, int alpha = 0)
{
    CConstructionProcess record;
    record.command = command;
    record.destination.x = x;
    record.destination.y = y;
    record.destination.width = width;
    record.destination.height = height;
    record.color1 = {red, green, blue, alpha};
    return record;
}

inline CConstructionProcess CGRecord(int command, const std::string& name, partsengine::SConstructionRect source,
                                     int x, int y, int width, int height, int interpolation = 1)
{
    CConstructionProcess record = Record(command, x, y, width, height);
    record.cgName = name;
    record.source = source;
    record.interpolation = interpolation;
    return record;
}

} // namespace constructiontest
