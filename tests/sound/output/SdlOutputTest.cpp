// The real output path: SDL's disk driver writes what the mixer gives it to
// a file, which is measured as a listener's meter would.
#include "sound/output/DirectSound.h"

#include "tests/sound/output/SoundOutputFixture.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <iterator>

namespace {

TEST(SdlSoundOutput, DiskDriverCapturesAToneAtItsPitchAndLevel)
{
    testsupport::CTempFolder folder;
    const std::string capture = folder.HostPath("capture.raw");
    const char* driver = std::getenv("SDL_AUDIODRIVER");
    const std::string savedDriver = driver ? driver : "";
    // SDL reads these variables when its audio starts, so they must be set before the factory is
    // created.
    setenv("SDL_AUDIODRIVER", "disk", 1);
    setenv("SDL_DISKAUDIOFILE", capture.c_str(), 1);

    testsupport::CFakeMainSystem system;
    system.mainWindowHandle = reinterpret_cast<platform::WindowHandle>(&system);
    zure::CDirectSound* factory = zure::CreateSoundBufferFactory();
    ASSERT_NE(factory, nullptr);
    ASSERT_NE(factory->GetDevice(), nullptr);
    zure::ISoundBuffer* buffer = factory->CreateBuffer(false);
    // 22050 frames at 44100 Hz: half a second of 440 Hz at half of full scale.
    zure::CSoundDataWav* data = soundtest::OpenWav(audio::MakeWav(audio::MakeTone(440.0, 0.5, 22050, 44100, 2, 16)));
    auto* format = new zure::CWaveFormat;
    ASSERT_TRUE(data->GetWaveFormat(format));
    ASSERT_TRUE(buffer->Load(data, format));
    ASSERT_TRUE(buffer->Play());
    EXPECT_TRUE(soundtest::WaitUntil([&] { return !buffer->IsPlaying(); }));
    buffer->Release();
    format->Release();
    data->Release();
    factory->Release(); // closes the device and its file
    setenv("SDL_AUDIODRIVER", savedDriver.c_str(), 1);
    unsetenv("SDL_DISKAUDIOFILE");

    std::ifstream in(capture, std::ios::binary);
    const std::vector<char> bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::vector<std::int16_t> left;
    // Takes the left sample of each 4-byte stereo frame. The low byte is made unsigned first; as a
    // signed char, a value such as 0xF0 would extend its sign over the high byte.
    for (std::size_t i = 0; i + 3 < bytes.size(); i += 4)
        left.push_back(static_cast<std::int16_t>(static_cast<std::uint8_t>(bytes[i]) | (bytes[i + 1] << 8)));
    // The tone is the run between the first and the last sample that is not
    // silence.
    std::size_t first = 0;
    while (first < left.size() && left[first] == 0)
        ++first;
    std::size_t last = left.size();
    while (last > first && left[last - 1] == 0)
        --last;
    // The tone has 22050 frames. The lower bound allows for some loss at the ends, and the upper
    // one catches a tone that was stretched or repeated.
    ASSERT_GT(last - first, 20000u) << "captured " << left.size() << " frames";
    EXPECT_LT(last - first, 22100u);
    int peak = 0;
    int rises = 0;
    for (std::size_t i = first + 1; i < last; ++i) {
        peak = std::max(peak, std::abs(static_cast<int>(left[i])));
        // Counts steps from negative to non-negative, one per period. Half a second of 440 Hz has
        // about 220; missing one at an edge shifts the result by some 2 Hz, within the tolerance
        // of 5.
        rises += left[i - 1] < 0 && left[i] >= 0 ? 1 : 0;
    }
    const double seconds = static_cast<double>(last - first) / 44100.0;
    EXPECT_NEAR(rises / seconds, 440.0, 5.0);
    // Half of full scale, 32768 / 2. The margin absorbs rounding and peaks that fall between
    // samples.
    EXPECT_NEAR(peak, 16384, 100);
}

} // namespace
