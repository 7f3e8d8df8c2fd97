// Where Flats are found and how the engine caches them: the archive, and
// in debug mode the two debug folders around it; sound effects; the worker.
#include "tests/parts/flat/FlatPartsFixture.h"

#include "foundation/thread/WorkerThread.h"
#include "parts/flat/FlatData.h"

namespace {

using flattest::Bytes;
using flattest::CFlatPartsDebugTest;
using flattest::CFlatPartsTest;
using flattest::FlatRef;
using flattest::SolidFlat;

// The Flat's frames per second tells which file it was read from.
int SourceOf(partsengine::CFlatEngine& engine, const std::string& name)
{
    auto data = FlatRef::Attach(engine.GetFlatData(name));
    return data ? data->GetFramesPerSecond() : -1;
}

class FlatEngineDebug : public CFlatPartsDebugTest {
protected:
    void SetUp() override
    {
        CFlatPartsDebugTest::SetUp();
        if (IsSkipped())
            return;
        WriteArchive({{"both", SolidFlat(0xff0000ff, 2, 10)},
                      {"packed", SolidFlat(0xff0000ff, 2, 11)},
                      {"late", SolidFlat(0xff0000ff, 2, 12)},
                      {"damaged", Bytes{1, 2, 3}},
                      {T("packed／効果音"), Bytes{'R', 'I', 'F', 'F'}},
                      {"silent", SolidFlat(0xff0000ff, 2, 11)},
                      {T("silent／効果音"), Bytes{}}});
        WriteGameFile("DebugData/01_First/Flat/both.flat", SolidFlat(0xff0000ff, 2, 20));
        WriteGameFile("DebugData/01_First/Flat/damaged.flat", Bytes{4, 5});
        WriteGameFile("DebugData/02_Last/Flat/late.flat", SolidFlat(0xff0000ff, 2, 30));
        WriteGameFile("DebugData/02_Last/Flat/last.flat", SolidFlat(0xff0000ff, 2, 31));
        WriteGameFile("DebugData/02_Last/Flat/damaged.flat", SolidFlat(0xff0000ff, 2, 32));
        WriteGameFile("outside.flat", SolidFlat(0xff0000ff, 2, 40));
    }
};

TEST_F(FlatEngineDebug, TheFirstFolderComesBeforeTheArchiveAndTheLastFolderAfterIt)
{
    struct SCase {
        const char* name;
        int source;  // frames per second of the file found, -1 for none
        bool exists;
    };
    const SCase cases[] = {
        {"both", 20, true},       {"both.flat", 20, true},   {"packed", 11, true},  {"late", 12, true},
        {"last", 31, true},       {"last.flat", 31, true},
        // Damaged in the first folder and the archive: the search goes on,
        // while the existence test reads nothing.
        {"damaged", 32, true},
        // Names leading out of the debug folders find no loose file.
        {"..\\..\\..\\outside", -1, false}, {"\\outside", -1, false}, {"C:outside", -1, false},
        {"missing", -1, false},
    };
    for (const SCase& c : cases) {
        EXPECT_EQ(SourceOf(Flats(), c.name), c.source) << c.name;
        EXPECT_EQ(Flats().ExistsFlat(c.name), c.exists) << c.name;
    }
}

TEST_F(FlatEngineDebug, ANameWithAndWithoutItsExtensionIsOneCachedFlat)
{
    auto plain = FlatRef::Attach(Flats().GetFlatData("packed"));
    auto dotted = FlatRef::Attach(Flats().GetFlatData("packed.flat"));
    ASSERT_TRUE(plain);
    EXPECT_EQ(plain.Get(), dotted.Get());
    EXPECT_EQ(Flats().GetCacheCount(), 1u);
}

TEST_F(FlatEngineDebug, AFlatNobodyHoldsIsDroppedAtTheNextRequestEvenForItself)
{
    EXPECT_EQ(SourceOf(Flats(), "both"), 20);
    EXPECT_EQ(Flats().GetCacheCount(), 1u);
    // The file changes: the cache held nothing for anybody, so the next
    // request reads the new one.
    WriteGameFile("DebugData/01_First/Flat/both.flat", SolidFlat(0xff0000ff, 2, 21));
    EXPECT_EQ(SourceOf(Flats(), "both"), 21);
    // Held by somebody, it stays cached and is not read again.
    auto held = FlatRef::Attach(Flats().GetFlatData("both"));
    WriteGameFile("DebugData/01_First/Flat/both.flat", SolidFlat(0xff0000ff, 2, 22));
    EXPECT_EQ(SourceOf(Flats(), "both"), 21);
    EXPECT_EQ(Flats().GetCacheCount(), 1u);
}

TEST_F(FlatEngineDebug, SoundEffectsComeFromTheSamePlacesAndAnEmptyOneFailsTheFlat)
{
    WriteGameFile("DebugData/01_First/Flat/first.flat", SolidFlat(0xff0000ff, 2, 20));
    WriteGameFile("DebugData/01_First/Flat/first.ogg", Bytes{'O', 'g', 'g'});
    WriteGameFile("DebugData/02_Last/Flat/first.wav", Bytes{'W'});
    struct SCase {
        const char* name;
        const char* sound;  // "" for none, nullptr for no Flat
    };
    const SCase cases[] = {{"packed", "RIFF"}, {"first", "Ogg"}, {"silent", nullptr}};
    for (const SCase& c : cases) {
        auto data = FlatRef::Attach(Flats().GetFlatData(c.name));
        if (!c.sound) {
            EXPECT_FALSE(data) << c.name;
            continue;
        }
        ASSERT_TRUE(data) << c.name;
        IMemory* sound = data->GetSound("");
        ASSERT_NE(sound, nullptr) << c.name;
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(sound->GetBuffer()), sound->GetSize()), c.sound);
    }
}

TEST_F(CFlatPartsTest, InReleaseModeOnlyTheArchiveIsRead)
{
    WriteArchive({{"packed", SolidFlat(0xff0000ff, 2, 11)}});
    WriteGameFile("DebugData/01_First/Flat/packed.flat", SolidFlat(0xff0000ff, 2, 20));
    WriteGameFile("DebugData/02_Last/Flat/last.flat", SolidFlat(0xff0000ff, 2, 31));
    EXPECT_FALSE(Flats().IsLooseFiles());
    EXPECT_EQ(SourceOf(Flats(), "packed"), 11);
    EXPECT_EQ(SourceOf(Flats(), "last"), -1);
    EXPECT_FALSE(Flats().ExistsFlat("last"));
}

TEST_F(CFlatPartsTest, TheFirstQueuedLoadStartsTheWorkerAndLaterOnesReuseIt)
{
    WriteArchive({{"a", SolidFlat(0xff0000ff, 2)}});
    partsengine::CFlatSprite* sprite = Sprite(1000);
    EXPECT_FALSE(Flats().GetWorker().IsRunning());
    EXPECT_FALSE(Flats().IsBusy());
    ASSERT_TRUE(sprite->LoadFlatAsync("a"));
    EXPECT_TRUE(Flats().GetWorker().IsRunning());
    Flats().GetWorker().WaitAll();
    ASSERT_TRUE(Sprite(1001)->LoadFlatAsync("a"));
    EXPECT_TRUE(Flats().GetWorker().IsRunning());
    Flats().GetWorker().WaitAll();
    EXPECT_FALSE(Flats().IsBusy());
}

} // namespace
