// The Flat sprite and its view: loading at once and on the worker, the
// playback clock on a clock the test walks by hand, seeks, the replay after
// a load, the records and the EX text.
#include "tests/parts/flat/FlatPartsFixture.h"

#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/thread/WorkerThread.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/flat/FlatData.h"
#include "parts/flat/FlatLayerView.h"

#include <atomic>
#include <chrono>
#include <cmath>
#include <limits>
#include <thread>

namespace {

using flattest::Bytes;
using flattest::CFlatPartsTest;
using flattest::MarkedLayer;
using flattest::ScriptLayer;
using flattest::SolidFlat;
using flattest::STimeLine;
using flattool::MakeScriptKey;
using partsengine::CFlatSprite;

// A Flat of `frames` frames at the rate, one marked graphic layer and the
// script keys.
Bytes MarkedFlat(int frames, int framesPerSecond, std::vector<flattool::SScriptKey> keys = {},
                 float viewWidthInMetres = 16.0f, float cameraDistance = 10.0f)
{
    flattool::SHeader header;
    header.framesPerSecond = framesPerSecond;
    header.viewWidthInMetres = viewWidthInMetres;
    header.cameraDistance = cameraDistance;
    header.partWidth = 8;
    header.partHeight = 8;
    flattool::CFlatWriter writer;
    writer.Header(header);
    writer.Library({flattool::TextureEntry("p", flattest::PngOf(8, 8))});
    STimeLine main;
    main.layers.push_back(MarkedLayer("L", "p", 0, frames));
    if (!keys.empty())
        main.layers.push_back(ScriptLayer("S", std::move(keys), frames));
    writer.MainTimeLine(main);
    return writer.GetBytes();
}

// One game frame of the sprite as its part runs it: the time step, the
// draw state, the playback step.
void Frame(CFlatSprite* sprite, int elapsed)
{
    sprite->Update(elapsed);
    partsengine::CPartsModelBlender blender;
    sprite->ApplyBlender(blender);
    sprite->ClearChanged();
}

int Shown(CFlatSprite* sprite)
{
    return sprite->GetView().GetRoot()->GetCurrentFrame();
}

// Holds the Flat worker until released, so that a test orders what the
// worker and the main thread do.
class CHoldJob final : public common::SuicideRefCounter<IWorkerThread> {
public:
    explicit CHoldJob(std::atomic<bool>& released) : m_released(released) {}
    void Run() override
    {
        while (!m_released.load())
            std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }

private:
    std::atomic<bool>& m_released;
};

class FlatSprite : public CFlatPartsTest {
protected:
    void SetUp() override
    {
        CFlatPartsTest::SetUp();
        if (IsSkipped())
            return;
        WriteArchive({{"a", MarkedFlat(100, 30)},
                      {"b", MarkedFlat(100, 60)},
                      {"stop", MarkedFlat(100, 30, {MakeScriptKey(40, -1, true), MakeScriptKey(70, -1, false, "key")})},
                      {"angle", MarkedFlat(10, 30, {}, 2.0f, 1.0f)},
                      {"bare", [] {
                           flattool::CFlatWriter writer;
                           writer.Header(flattool::SHeader());
                           return writer.GetBytes();
                       }()}});
    }
    void Hold()
    {
        m_released = false;
        ASSERT_TRUE(Flats().GetWorker().IsRunning() || Flats().GetWorker().Start());
        Flats().GetWorker().Add(new CHoldJob(m_released));
    }
    void Free()
    {
        m_released = true;
        Flats().GetWorker().WaitAll();
    }
    std::atomic<bool> m_released{true};
};

TEST_F(FlatSprite, TheClockTurnsIntoStepsAtTheFlatsRate)
{
    struct SCase {
        const char* name;
        float speed;
        std::vector<int> elapsed;  // game frames after the first
        int frame;                 // the frame shown at the end
    };
    const SCase cases[] = {
        {"a", 1.0f, {100}, 3},                 // 30 fps, 100 ms: target 3
        {"b", 1.0f, {50, 50}, 6},              // 60 fps: three steps a game frame
        {"a", 1.0f, std::vector<int>(99, 33), 98},  // 33 ms at 30 fps: one step, now and then none
        {"a", 0.5f, std::vector<int>(10, 33), 4},   // 16 ms a frame: 160 ms
        {"a", 0.0f, {1000}, 0},
        {"a", std::nanf(""), {1000}, 0},       // not a number stands the clock still
        {"a", 1e30f, {1000}, 99},              // saturates, at its end
    };
    for (const SCase& c : cases) {
        CFlatSprite* sprite = Sprite(1000);
        ASSERT_TRUE(sprite->LoadFlat(c.name));
        sprite->SetPlaySpeed(c.speed);
        Frame(sprite, 0);
        EXPECT_EQ(Shown(sprite), 0) << c.name;
        for (int elapsed : c.elapsed)
            Frame(sprite, elapsed);
        EXPECT_EQ(Shown(sprite), c.frame) << c.name << " at " << c.speed;
        EXPECT_TRUE(sprite->LoadFlat(""));
    }
}

TEST_F(FlatSprite, PausedTheClockRunsOnAndPlayResumesWhereItStood)
{
    CFlatSprite* sprite = Sprite(1000);
    ASSERT_TRUE(sprite->LoadFlat("a"));
    Frame(sprite, 0);
    Frame(sprite, 100);
    sprite->SetPaused(true);
    Frame(sprite, 1000);
    EXPECT_EQ(Shown(sprite), 3);
    sprite->SetPaused(false);
    Frame(sprite, 34);
    EXPECT_EQ(Shown(sprite), 4);
}

TEST_F(FlatSprite, SeeksStepForwardAtTheNextUpdateAndJumpBackAtOnce)
{
    struct SCase {
        int from;
        int to;
        int reported;  // the frame answered before the update
        int shown;     // after it
    };
    const SCase cases[] = {
        {20, 30, 30, 30}, {20, 20, 20, 20}, {20, 5, 5, 5},
        // Far past the end: one update, standing on the end.
        {20, std::numeric_limits<int>::max(), std::numeric_limits<int>::max(), 99},
    };
    for (const SCase& c : cases) {
        CFlatSprite* sprite = Sprite(1000);
        ASSERT_TRUE(sprite->LoadFlat("a"));
        Frame(sprite, 0);
        for (int i = 0; i < c.from; ++i)
            Frame(sprite, 34);
        ASSERT_EQ(Shown(sprite), c.from);
        ASSERT_TRUE(sprite->SeekFrame(c.to));
        EXPECT_EQ(sprite->GetCurrentFrame(), c.reported) << c.to;
        Frame(sprite, 0);
        EXPECT_EQ(Shown(sprite), c.shown) << c.to;
        EXPECT_TRUE(sprite->LoadFlat(""));
    }
}

TEST_F(FlatSprite, TheStartSeekOfAFreshFlatEndsOneShortAndTheReplayRestsBeforeTheEnd)
{
    CFlatSprite* sprite = Sprite(1000);
    ASSERT_TRUE(sprite->LoadFlat("a"));
    ASSERT_TRUE(sprite->SeekFrame(30));
    Frame(sprite, 0);
    EXPECT_EQ(Shown(sprite), 29);

    // The save's replay: a fresh Flat comes to rest before its end, one
    // with a stop key on it.
    for (const auto& [name, rest] : {std::pair<std::string, int>{"a", 98}, {"stop", 40}}) {
        fileimage::CFileImageMaker maker;
        CFlatSprite* saved = Sprite(1001);
        ASSERT_TRUE(saved->LoadFlat(name));
        ASSERT_TRUE(saved->Save(maker));
        CFlatSprite* loaded = Sprite(1002);
        fileimage::CFileImageAnalyser reader(maker.GetData(), maker.GetData() + maker.GetSize());
        ASSERT_TRUE(loaded->Load(40, reader, false));
        EXPECT_EQ(Shown(loaded), rest) << name;
        EXPECT_TRUE(loaded->LoadFlat(""));
    }
}

TEST_F(FlatSprite, LoadsAtOnceKeepTheShownFlatWhenTheyFail)
{
    CFlatSprite* sprite = Sprite(1000);
    // Without a Flat.
    EXPECT_EQ(sprite->GetWidth(), 0);
    EXPECT_EQ(sprite->GetHeight(), 0);
    EXPECT_FALSE(sprite->HasSprite());
    EXPECT_EQ(sprite->GetEndFrame(), -1);
    EXPECT_TRUE(sprite->IsAtEnd());
    Frame(sprite, 100);
    ASSERT_TRUE(sprite->LoadFlat("a"));
    EXPECT_EQ(sprite->GetWidth(), 8);
    Frame(sprite, 0);
    Frame(sprite, 100);
    // The name shown again: nothing changes, the clock runs on.
    EXPECT_TRUE(sprite->LoadFlat("a"));
    EXPECT_EQ(sprite->GetView().GetClock(), 100);
    testing::internal::CaptureStdout();
    testing::internal::CaptureStderr();
    EXPECT_FALSE(sprite->LoadFlat("missing"));
    const std::string log = testing::internal::GetCapturedStdout() + testing::internal::GetCapturedStderr();
    EXPECT_NE(log.find("【missing】フラットファイルが読み込めませんでした"), std::string::npos) << log;
    EXPECT_EQ(sprite->GetFlatName(), "a");
    EXPECT_EQ(Shown(sprite), 3);
    // A Flat without a time line stands at its end.
    ASSERT_TRUE(sprite->LoadFlat("bare"));
    EXPECT_TRUE(sprite->IsAtEnd());
    EXPECT_EQ(sprite->GetEndFrame(), -1);
    // The camera sees the view width in metres at the distance.
    ASSERT_TRUE(sprite->LoadFlat("angle"));
    EXPECT_NEAR(sprite->GetView().GetCamera().GetFieldOfView(), 90.0f, 1e-4f);
    sprite->SetSurfaceArea(common::CRect(0, 0, -1, 10));
    EXPECT_EQ(sprite->GetSurfaceArea(), common::CRect());
    sprite->SetSurfaceArea(common::CRect(1, 2, 3, 4));
    EXPECT_EQ(sprite->GetSurfaceArea(), common::CRect(1, 2, 3, 4));
}

TEST_F(FlatSprite, AnAsynchronousLoadShowsAtTheFirstTimeStepAfterDelivery)
{
    CFlatSprite* sprite = Sprite(1000);
    ASSERT_TRUE(sprite->LoadFlat("a"));
    Hold();
    ASSERT_TRUE(sprite->LoadFlatAsync("b"));
    EXPECT_TRUE(View(1000)->IsPictureLoading(1));
    EXPECT_TRUE(Engine().IsPartsEngineBusy());
    Free();
    EXPECT_EQ(sprite->GetFlatName(), "a");
    EXPECT_EQ(sprite->GetFramesPerSecond(), 30);
    EXPECT_TRUE(sprite->IsLoading());
    sprite->Update(0);
    EXPECT_EQ(sprite->GetFlatName(), "b");
    EXPECT_EQ(sprite->GetFramesPerSecond(), 60);
    EXPECT_FALSE(View(1000)->IsPictureLoading(1));
    EXPECT_FALSE(Engine().IsPartsEngineBusy());
}

TEST_F(FlatSprite, TheLatestRequestWins)
{
    struct SCase {
        const char* name;
        std::function<void(CFlatSprite*)> after;  // what follows the request for "b"
        const char* shown;
        bool loading;  // before the time step
    };
    const SCase cases[] = {
        {"a later request", [](CFlatSprite* s) { s->LoadFlatAsync("stop"); }, "stop", true},
        {"a load at once", [](CFlatSprite* s) { s->LoadFlat("angle"); }, "angle", false},
        {"the name shown", [](CFlatSprite* s) { s->LoadFlatAsync("a"); }, "a", false},
        {"the empty name", [](CFlatSprite* s) { s->LoadFlatAsync(""); }, "", false},
        {"a missing Flat", [](CFlatSprite* s) { s->LoadFlatAsync("missing"); }, "a", true},
    };
    for (const SCase& c : cases) {
        CFlatSprite* sprite = Sprite(1000);
        ASSERT_TRUE(sprite->LoadFlat("a"));
        ASSERT_TRUE(sprite->LoadFlatAsync("b"));
        // "b" is delivered before the next request comes.
        Flats().GetWorker().WaitAll();
        c.after(sprite);
        Flats().GetWorker().WaitAll();
        EXPECT_EQ(sprite->IsLoading(), c.loading) << c.name;
        sprite->Update(0);
        EXPECT_FALSE(sprite->IsLoading()) << c.name;
        EXPECT_EQ(sprite->GetFlatName(), c.shown) << c.name;
        // The stale "b" was let go of: only what is shown stays cached.
        partsengine::CFlatData* probe = Flats().GetFlatData("a");
        probe->Release();
        EXPECT_EQ(Flats().GetCacheCount(), std::string(c.shown).empty() || std::string(c.shown) == "a" ? 1u : 2u)
            << c.name;
        EXPECT_TRUE(sprite->LoadFlat(""));
    }
}

TEST_F(FlatSprite, APartDeletedWhileItsJobWaitsIsDestroyedOnTheMainThread)
{
    ASSERT_TRUE(Sprite(1000)->LoadFlatAsync("a"));
    Hold();
    ASSERT_TRUE(Sprite(1001)->LoadFlatAsync("b"));
    Engine().GetMainScene().GetStack().GetList().DeleteComponent(1001);
    EXPECT_TRUE(Engine().IsPartsEngineBusy());
    Free();
    // The job's reference was the last: the sprite waits for the main
    // thread, which the next call here is.
    EXPECT_GE(Flats().GetPendingReleaseCount(), 1u);
    EXPECT_FALSE(Engine().IsPartsEngineBusy());
    EXPECT_EQ(Flats().GetPendingReleaseCount(), 0u);
}

TEST_F(FlatSprite, RecordsAndEXLinesKeepTheFlatItsAreaAndReplacements)
{
    CFlatSprite* sprite = Sprite(1000);
    ASSERT_TRUE(sprite->LoadFlat("a"));
    sprite->SetSurfaceArea(common::CRect(1, 2, 3, 4));
    sprite->SetStartSeek(7);
    sprite->SetCGProxy("p", "q\"x");
    sprite->SetPlaySpeed(0.5f);
    std::vector<std::string> lines;
    sprite->DumpEX(lines);
    const std::vector<std::string> expected = {
        T("フラット名 = \"a\""), T("サーフェイスエリア = [1, 2, 3, 4]"), T("開始時シーク量 = 7"),
        T("ＣＧ名ペアリスト"), T("*\tペア0 = [\"p\", \"q\\\"x\"]"), T("サウンド名ペアリスト"), "FPS = 0.500000"};
    EXPECT_EQ(lines, expected);

    fileimage::CFileImageMaker maker;
    ASSERT_TRUE(sprite->Save(maker));
    const std::vector<std::uint8_t> record(maker.GetData(), maker.GetData() + maker.GetSize());
    const std::vector<std::uint8_t> head = {'a', 0, 1, 0, 0, 0, 2, 0, 0, 0, 3, 0, 0, 0, 4, 0, 0, 0};
    ASSERT_GE(record.size(), head.size());
    EXPECT_EQ(std::vector<std::uint8_t>(record.begin(), record.begin() + head.size()), head);
    // Cut anywhere, the record fails to load.
    for (std::size_t size = 0; size < record.size(); ++size) {
        fileimage::CFileImageAnalyser reader(record.data(), record.data() + size);
        EXPECT_FALSE(Sprite(1001)->Load(40, reader, false)) << size;
    }
}

} // namespace
