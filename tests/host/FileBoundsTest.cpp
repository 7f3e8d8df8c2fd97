// Every file the game reads whole is held to a bound its reader states: a
// file at the bound is read, one byte more is refused with one line naming
// it and its size, and a sparse gigabyte (a damaged file that costs its
// maker nothing) is refused at once, before anything is made for it. A
// compressed body is believed only up to its reader's bound and made as its
// stream yields, so a claim of a gigabyte costs the game nothing.
#include "data/commonsystemdata/CommonSystemData.h"
#include "data/msgskip/MsgSkip.h"
#include "data/passregister/PassRegister.h"
#include "debug/crayfish/LogViewerPosition.h"
#include "debug/debugfile/DebugFile.h"
#include "debug/dpanalysis/BreakPointFile.h"
#include "foundation/memory/FastMemory.h"
#include "host/ibis/MouseCursor.h"
#include "host/mainsystem/MainSystemServices.h"
#include "host/mainwindow/DebugPluginSetting.h"
#include "host/mainwindow/WindowSetting.h"
#include "host/startup/IniFile.h"
#include "sound/SoundVolumeManager.h"
#include "tests/support/FakeDisplay.h"
#include "tests/support/FakeSaveData.h"
#include "tests/support/PeakAllocation.h"
#include "tests/support/SaveFolder.h"
#include "tests/support/StartFolder.h"
#include "tests/support/TempFolder.h"
#include "tools/ainasm/DebugWriter.h"
#include "vm/tarnvm/MemoryFileCompress.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstring>
#include <functional>
#include <random>
#include <string>
#include <vector>

namespace {

constexpr std::uint64_t kGigabyte = 1ull << 30;
constexpr std::int64_t kMemoryBound = 64'000'000;

// The lines of the log that hold both parts.
int CountLines(const std::string& log, const std::string& first, const std::string& second)
{
    int count = 0;
    for (std::size_t start = 0; start < log.size();) {
        std::size_t end = log.find('\n', start);
        if (end == std::string::npos)
            end = log.size();
        const std::string_view line(log.data() + start, end - start);
        count += line.find(first) != std::string_view::npos && line.find(second) != std::string_view::npos ? 1 : 0;
        start = end + 1;
    }
    return count;
}

// A file of the size given: what its writer made, then filler; past what
// was written the file is a hole, which costs nothing.
void MakeFileOfSize(const std::string& hostPath, std::uint64_t size)
{
    ASSERT_EQ(::truncate(hostPath.c_str(), static_cast<off_t>(size)), 0) << hostPath;
}

// A zlib stream of a mebibyte of noise, which makes as much again.
std::vector<std::uint8_t> MebibyteStream()
{
    std::vector<std::uint8_t> noise(1u << 20);
    std::mt19937 random(158);
    for (std::uint8_t& byte : noise)
        byte = static_cast<std::uint8_t>(random());
    uLongf size = compressBound(static_cast<uLong>(noise.size()));
    std::vector<std::uint8_t> stream(size);
    EXPECT_EQ(compress2(stream.data(), &size, noise.data(), static_cast<uLong>(noise.size()), 1), Z_OK);
    stream.resize(size);
    return stream;
}

void PutWord(std::vector<std::uint8_t>& bytes, std::uint32_t word)
{
    for (int i = 0; i < 4; ++i)
        bytes.push_back(static_cast<std::uint8_t>(word >> (8 * i)));
}

// A save image of the tag's layout (tag, NUL, version 0, body size,
// compressed size, stream) whose body claims the size given.
std::vector<std::uint8_t> CompressedImage(const char* tag, std::uint32_t claimed,
                                          const std::vector<std::uint8_t>& stream)
{
    std::vector<std::uint8_t> image(tag, tag + std::strlen(tag) + 1);
    PutWord(image, 0);
    PutWord(image, claimed);
    PutWord(image, static_cast<std::uint32_t>(stream.size()));
    image.insert(image.end(), stream.begin(), stream.end());
    return image;
}

class FileRoads : public ::testing::Test {
protected:
    testsupport::CTempFolder temp;
    testsupport::CSaveFolder saveFolder{temp.Engine()};
    testsupport::CStartFolder startFolder{temp.Engine()};
    testsupport::CFakeDisplay display;
};

// Each road: where its file lies, its reader's bound, how the game writes
// a good one, and the reader, true when it took the file.
TEST_F(FileRoads, EachFileIsReadUpToItsBoundAndRefusedPastIt)
{
    const std::string breakPoints = temp.EnginePath("BreakPointFile.txt");
    struct SRoad {
        const char* name;
        std::uint32_t bound;
        std::function<void()> write;
        std::function<bool()> read;
    };
    const SRoad roads[] = {
        {"WindowSetting.sav", mainwindow::CWindowSetting::kMaxFileBytes,
         [] { mainwindow::CWindowSetting().Save(); }, [] { return mainwindow::CWindowSetting().Load(); }},
        {"MouseCursorSetting.sav", ibis::CMouseCursor::kMaxFileBytes, [] { ibis::CMouseCursor().Save(); },
         [] { return ibis::CMouseCursor().Load(); }},
        {"ShowDPSetting.sav", mainwindow::CDebugPluginSetting::kMaxFileBytes,
         [] {
             mainwindow::CDebugPluginSetting setting;
             setting.indices = {1};
             setting.Save();
         },
         [] {
             mainwindow::CDebugPluginSetting setting;
             return setting.Load() && setting.indices == std::vector<std::int32_t>{1};
         }},
        {"LogViewerWindowPos.sav", crayfish::kMaxPositionFileBytes,
         [&] { crayfish::SaveLogViewerPosition(temp.Engine(), {10, 20, 300, 200}); },
         [&] {
             crayfish::SWindowPosition position;
             return crayfish::LoadLogViewerPosition(temp.Engine(), position) && position.width == 300;
         }},
        {"Volume.sav", zure::CSoundVolumeManager::kMaxFileBytes,
         [] {
             zure::CSoundVolumeManager volumes;
             volumes.SetCount(1);
             volumes.SetVolume(0, 40);
             volumes.Save();
         },
         [] {
             zure::CSoundVolumeManager volumes;
             volumes.SetCount(1);
             return volumes.Load() && volumes.GetVolume(0) == 40;
         }},
        {"CommonSystemData.sav", commonsystemdata::CCommonSystemData::kMaxFileBytes,
         [] {
             commonsystemdata::CCommonSystemData data;
             data.SetInt("a", 5);
             data.Save();
         },
         [] {
             commonsystemdata::CCommonSystemData data;
             std::int32_t value = 0;
             return data.Load() && data.GetInt("a", value) && value == 5;
         }},
        {"MsgSkip.msk", msgskip::CMsgSkip::kMaxFileBytes,
         [] {
             msgskip::CMsgSkip skip;
             skip.Start(8, "");
             skip.SetMessageRead(3);
             skip.Save();
         },
         [] {
             msgskip::CMsgSkip skip;
             skip.Start(8, "");
             return skip.IsMessageRead(3);
         }},
        {"Passes.sav", passregister::CPassRegister::kMaxFileBytes,
         [] {
             passregister::CPassRegister passes;
             passes.SetFileName("Passes.sav");
             passes.AddInt(7);
         },
         [] {
             passregister::CPassRegister passes;
             passes.SetFileName("Passes.sav");
             return passes.HasInt(7);
         }},
        {"Version.txt", mainsystem::kMaxVersionFileBytes, [&] { temp.WriteHostFile("Version.txt", "1.58"); },
         [] { return mainsystem::MakeVersionText(100) == "1.58"; }},
        {"MerelStart.ini", startup::CIniFile::kMaxFileBytes,
         [&] { temp.WriteHostFile("MerelStart.ini", "GameName = \"Bounds\"\r\n"); },
         [] {
             startup::CIniFile ini;
             return ini.Load("MerelStart.ini") && std::string(ini.GetGameName()) == "Bounds";
         }},
        {"code.DebugA", debugfile::CDebugFile::kMaxFileBytes,
         [&] {
             const std::vector<std::uint8_t> file = ainasm::CDebugWriter::WriteFile({});
             temp.WriteHostFile("code.DebugA", std::string(file.begin(), file.end()));
         },
         [&] {
             debugfile::CDebugFile debug;
             return debug.Load(temp.EnginePath("code.DebugA")) && debug.IsDebugMode();
         }},
        {"BreakPointFile.txt", dpanalysis::CBreakPointFile::kMaxFileBytes,
         [&] { temp.WriteHostFile("BreakPointFile.txt", "a.asm\r\n3\r\n1\r\n\r\n0\r\n"); },
         [&] {
             dpanalysis::CBreakPointFile file(breakPoints);
             return file.Load() && file.GetPoints().size() == 1;
         }},
    };

    for (const SRoad& road : roads) {
        SCOPED_TRACE(road.name);
        road.write();
        const std::string path = temp.HostPath(road.name);
        const std::string good = temp.ReadHostFile(road.name);
        ASSERT_FALSE(good.empty());
        ASSERT_LE(good.size(), road.bound);
        // Filled out to the bound with what a reader leaves alone: zeros
        // after a save image, blanks after a text.
        const char filler = good.back() == '\n' ? ' ' : '\0';
        temp.WriteHostFile(road.name, good + std::string(std::min<std::size_t>(road.bound, 1u << 20) - good.size(), filler));
        MakeFileOfSize(path, road.bound);
        testing::internal::CaptureStderr();
        EXPECT_TRUE(road.read()) << "at its bound";
        std::string log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(CountLines(log, road.name, "is refused"), 0) << log;

        const std::string past = " of " + std::to_string(std::uint64_t{road.bound} + 1) + " bytes is refused";
        MakeFileOfSize(path, std::uint64_t{road.bound} + 1);
        testing::internal::CaptureStderr();
        EXPECT_FALSE(road.read()) << "one byte past";
        log = testing::internal::GetCapturedStderr();
        EXPECT_EQ(CountLines(log, road.name, past), 1) << log;
        EXPECT_EQ(CountLines(log, "", "is refused"), 1) << log;

        MakeFileOfSize(path, kGigabyte);
        testing::internal::CaptureStderr();
        bool read = true;
        const auto start = std::chrono::steady_clock::now();
        const std::int64_t peak = testsupport::PeakAllocationGrowth([&] { read = road.read(); });
        const auto took = std::chrono::steady_clock::now() - start;
        log = testing::internal::GetCapturedStderr();
        EXPECT_FALSE(read) << "a sparse gigabyte";
        EXPECT_LT(took, std::chrono::seconds(1));
        if (testsupport::CanCountAllocations()) {
            EXPECT_LT(peak, kMemoryBound) << "bytes allocated for a sparse gigabyte";
        }
        EXPECT_EQ(CountLines(log, road.name, " of 1073741824 bytes is refused"), 1) << log;
        EXPECT_EQ(CountLines(log, "", "is refused"), 1) << log;
    }
}

// Compressed saves and the debug information whose body claims a gigabyte,
// or exactly their bound, from a mebibyte of stream: the first is refused
// before anything is made, the second once the stream ends short of it,
// the memory having followed the stream; one line each. A save refused so
// is left as it was, also when the game writes its values at the end.
TEST_F(FileRoads, ACompressedBodyIsMadeAsItsStreamYieldsUpToItsBound)
{
    const std::vector<std::uint8_t> stream = MebibyteStream();
    testsupport::CFakeSaveData* saveData = new testsupport::CFakeSaveData;
    tarnvm::CMemoryFileCompress images(saveData);
    ASSERT_TRUE(images.Initialize());

    struct SRoad {
        const char* name;
        std::uint32_t bound;
        std::function<std::vector<std::uint8_t>(std::uint32_t claimed)> make;
        std::function<bool()> read;
    };
    const auto debugFile = [&](std::uint32_t claimed) {
        std::vector<std::uint8_t> file{'J', 'D', 'B', 'G'};
        PutWord(file, 7);
        PutWord(file, static_cast<std::uint32_t>(stream.size()));
        PutWord(file, claimed);
        file.insert(file.end(), stream.begin(), stream.end());
        return file;
    };
    const auto scriptImage = [&](std::uint32_t claimed) {
        std::vector<std::uint8_t> envelope{'G', 'D', 1, 1};
        PutWord(envelope, claimed);
        envelope.insert(envelope.end(), stream.begin(), stream.end());
        return envelope;
    };
    const SRoad roads[] = {
        {"CommonSystemData.sav", commonsystemdata::CCommonSystemData::kMaxBodyBytes,
         [&](std::uint32_t claimed) { return CompressedImage("CSD", claimed, stream); },
         [] { return commonsystemdata::CCommonSystemData().Load(); }},
        {"Passes.sav", passregister::CPassRegister::kMaxBodyBytes,
         [&](std::uint32_t claimed) { return CompressedImage("PSR", claimed, stream); },
         [] {
             passregister::CPassRegister passes;
             passes.SetFileName("Passes.sav");
             return passes.HasInt(7);
         }},
        {"code.DebugA", debugfile::CDebugFile::kMaxBodyBytes, debugFile,
         [&] { return debugfile::CDebugFile().Load(temp.EnginePath("code.DebugA")); }},
        {"resume.asd", tarnvm::CMemoryFileCompress::kMaxExpandedSize, scriptImage,
         [&] {
             // The machine's images go through its save-data service.
             const std::string bytes = temp.ReadHostFile("resume.asd");
             saveData->files["resume.asd"] = std::vector<std::uint8_t>(bytes.begin(), bytes.end());
             memory::CFastMemory buffer;
             return images.LoadFile("resume.asd", buffer);
         }},
    };
    for (const SRoad& road : roads) {
        for (const std::uint32_t claimed : {static_cast<std::uint32_t>(kGigabyte), road.bound}) {
            SCOPED_TRACE(std::string(road.name) + " claiming " + std::to_string(claimed));
            const std::vector<std::uint8_t> file = road.make(claimed);
            temp.WriteHostFile(road.name, std::string(file.begin(), file.end()));
            testing::internal::CaptureStderr();
            bool read = true;
            const std::int64_t peak = testsupport::PeakAllocationGrowth([&] { read = road.read(); });
            const std::string log = testing::internal::GetCapturedStderr();
            EXPECT_FALSE(read);
            if (testsupport::CanCountAllocations()) {
                EXPECT_LT(peak, kMemoryBound) << "bytes allocated";
            }
            const std::string told = claimed > road.bound ? " claims " + std::to_string(claimed) + " bytes and is refused"
                                                          : " of the " + std::to_string(claimed) +
                                                                " bytes it claims and is refused";
            EXPECT_EQ(CountLines(log, "nutria: ", told), 1) << log;
            EXPECT_EQ(CountLines(log, "", "is refused"), 1) << log;
        }
    }

    // A common store refused so is not replaced by this run's values.
    const std::vector<std::uint8_t> refused = CompressedImage("CSD", static_cast<std::uint32_t>(kGigabyte), stream);
    temp.WriteHostFile("CommonSystemData.sav", std::string(refused.begin(), refused.end()));
    commonsystemdata::CCommonSystemData data;
    EXPECT_FALSE(data.Load());
    data.SetInt("b", 1);
    EXPECT_FALSE(data.Save());
    EXPECT_EQ(temp.ReadHostFile("CommonSystemData.sav"), std::string(refused.begin(), refused.end()));
}

} // namespace
