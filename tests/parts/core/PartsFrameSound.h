#pragma once

#include "data/mainexfile/MainEXFile.h"
#include "foundation/common/EXReaderInterface.h"
#include "foundation/common/InterfaceIds.h"
#include "parts/core/PartsSound.h"
#include "sound/ChannelDebugInfo.h"
#include "sound/SoundSystem.h"
#include "sound/ZureSoundEngine.h"
#include "tests/support/PartsFrameFixture.h"
#include "tests/support/SaveFolder.h"
#include "tests/sound/engine/SoundEngineFixture.h"
#include "tests/support/SoundClock.h"
#include "tools/pack/OBKWriter.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace partstest {

// The sound engine of a parts frame, started on a virtual device as the
// main system starts it, with the sounds in the game's sound archive. Its
// end is the end of a run: the run objects go, then the engine.
class CPartsFrameSound {
public:
    using Sounds = std::vector<obkpack::SPackEntry>;

    CPartsFrameSound(testsupport::CPartsFrameFixture& frame, const Sounds& sounds) : m_frame(frame)
    {
        frame.Folder().MakeHostFolder("save");
        m_save = std::make_unique<testsupport::CSaveFolder>(frame.Folder().Engine() + "\\save");
        std::vector<std::uint8_t> archive;
        std::string error;
        if (!obkpack::BuildOBKImage(sounds, {}, archive, error))
            return;
        frame.Folder().WriteHostFile("codeSound.obk", std::string(archive.begin(), archive.end()));
        IEXReaderList* ex = GetMainEXFile()->GetMainList();
        ex->AddRef(); // the engine takes over the reference the main system adds
        frame.MainSystem().provided.push_back({IID_IEXReaderList, ex});
        // The device wants a main window.
        frame.MainSystem().mainWindowHandle = reinterpret_cast<platform::WindowHandle>(&frame.MainSystem());
        m_clock = std::make_unique<testsupport::CSoundClock>(frame.MainSystem());
        CreateZureSoundEngine();
        // What the parts engine's set-up does first.
        m_started = InitSoundEngine() && partsengine::CSoundManager::SetChannelSetOptions();
    }
    ~CPartsFrameSound()
    {
        m_frame.RunObjects().ReleaseAll();
        DestroyZureSoundEngine();
    }
    CPartsFrameSound(const CPartsFrameSound&) = delete;
    CPartsFrameSound& operator=(const CPartsFrameSound&) = delete;

    bool IsStarted() const { return m_started; }
    testsupport::CSoundClock& Clock() { return *m_clock; }

    // The peak of the Flat sounds the last step started, in thousands, so
    // that sounds made at levels of their own tell which played. A play
    // makes its channel of sound number 2 playing at once, so their count
    // is known before the device hears them; the 60 ms heard then end
    // sounds of 10 ms and let the same sound start again.
    int HeardFlatSounds()
    {
        std::vector<zure::SChannelDebugInfo> channels;
        zure::GetSoundSystem()->GetHighLevelList().CollectDebugInfo(channels);
        const auto started = std::count_if(channels.begin(), channels.end(), [](const auto& channel) {
            return channel.number == partsengine::kFlatSoundNumber && channel.playing;
        });
        EXPECT_TRUE(m_clock->WaitForPlaying(1 + int(started)));
        return int(std::lround(soundtest::Peak(m_clock->Advance(2646)) / 1000.0));
    }

private:
    testsupport::CPartsFrameFixture& m_frame;
    std::unique_ptr<testsupport::CSaveFolder> m_save;
    std::unique_ptr<testsupport::CSoundClock> m_clock;
    bool m_started = false;
};

} // namespace partstest
