#pragma once

#include "data/exfile/EXReaderCreators.h"
#include "data/obkfactory/OBKFactory.h"
#include "foundation/common/EXReaderInterface.h"
#include "foundation/common/InterfaceIds.h"
#include "foundation/host/MainSystem.h"
#include "platform/Headless.h"
#include "platform/TextCodec.h"
#include "sound/SoundSystem.h"
#include "sound/ZureSoundEngine.h"
#include "tests/sound/SoundFixtures.h"
#include "tests/support/EXDump.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/RunObjects.h"
#include "tests/support/SaveFolder.h"
#include "tests/support/SoundClock.h"
#include "tests/support/StartFolder.h"
#include "tests/support/TempFolder.h"
#include "tools/audio/AudioWriter.h"
#include "tools/pack/OBKWriter.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

namespace soundtest {

using testsupport::CRunObjects;

// A game folder (start folder, save folder "save"), the main EX data, the
// run objects and a virtual sound device, for one sound engine.
class SoundEngine : public testing::Test {
protected:
    SoundEngine()
    {
        m_folder.MakeHostFolder("save");
        m_system.mainWindowHandle = reinterpret_cast<platform::WindowHandle>(&m_system);
        m_system.provided.push_back({IID_ISetCallback, static_cast<ISetCallback*>(&runObjects)});
        CreateOBKFactory();
        SetEX("");
        platform::CHeadlessUi::Instance().Reset();
        testing::internal::CaptureStderr();
    }

    ~SoundEngine() override
    {
        DestroyZureSoundEngine();
        if (m_ex)
            m_ex->Release();
        DestroyOBKFactory();
        testing::internal::GetCapturedStderr();
    }

    // The main EX data from EX text written in UTF-8.
    void SetEX(const std::string& utf8)
    {
        if (m_ex)
            m_ex->Release();
        m_ex = CreateEXReaderList();
        const std::string text = platform::Utf8ToCp932(utf8);
        IEXReader* reader = CreateEXReaderFromText(reinterpret_cast<const unsigned char*>(text.data()),
                                                   static_cast<int>(text.size()));
        EXPECT_NE(reader, nullptr) << utf8;
        if (reader)
            m_ex->AddBack(reader);
        for (auto& [id, service] : m_system.provided) {
            if (IsSameGUID(id, IID_IEXReaderList)) {
                service = m_ex;
                return;
            }
        }
        m_system.provided.push_back({IID_IEXReaderList, m_ex});
    }

    // "codeSound.obk" with these entries.
    void WriteArchive(const std::vector<obkpack::SPackEntry>& entries, const std::string& name = "codeSound.obk")
    {
        std::vector<std::uint8_t> image;
        std::string error;
        ASSERT_TRUE(obkpack::BuildOBKImage(entries, {}, image, error)) << error;
        m_folder.WriteHostFile(name, std::string(image.begin(), image.end()));
    }

    // A new engine, started as the main system starts it.
    bool Start()
    {
        m_ex->AddRef(); // the engine takes over what the main system hands out
        CreateZureSoundEngine();
        return InitSoundEngine();
    }

    zure::CSoundSystem& System() { return *zure::GetSoundSystem(); }

    // The main system adds a reference to the EX data it hands out; the
    // fake does not, so a test adds the one the next asker will release.
    void ExpectEXQuery() { m_ex->AddRef(); }

    // The developer log since the last call.
    std::string Log()
    {
        const std::string log = testing::internal::GetCapturedStderr();
        testing::internal::CaptureStderr();
        return log;
    }

    testsupport::CTempFolder m_folder;
    testsupport::CStartFolder m_start{m_folder.Engine()};
    testsupport::CSaveFolder m_save{m_folder.Engine() + "\\save"};
    testsupport::CFakeMainSystem m_system;
    testsupport::CSoundClock m_clock{m_system};
    CRunObjects runObjects;

private:
    IEXReaderList* m_ex = nullptr;
};

// A WAV image of constant 16-bit stereo samples.
inline std::vector<std::uint8_t> LevelWav(std::int16_t level, std::uint32_t frames, int rate = 44100)
{
    audio::SPcm pcm;
    pcm.rate = rate;
    for (std::uint32_t f = 0; f < frames * 2; ++f) {
        pcm.bytes.push_back(static_cast<std::uint8_t>(level));
        pcm.bytes.push_back(static_cast<std::uint8_t>(static_cast<std::uint16_t>(level) >> 8));
    }
    return audio::MakeWav(pcm);
}

// The largest absolute sample of a mix.
inline int Peak(const std::vector<std::int16_t>& mix)
{
    int peak = 0;
    for (std::int16_t s : mix)
        peak = std::max(peak, std::abs(static_cast<int>(s)));
    return peak;
}

} // namespace soundtest
