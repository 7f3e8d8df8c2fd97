#pragma once

#include "engine3d/core/ErrorReport.h"
#include "engine3d/particles/ParticleEffect.h"
#include "platform/Headless.h"
#include "platform/TextCodec.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace effecttest {

// Engine text (code page 932) of a UTF-8 literal.
inline std::string Sj(const std::string& utf8)
{
    return platform::Utf8ToCp932(utf8);
}

inline std::string Utf8(const std::string& cp932)
{
    return platform::Cp932ToUtf8(cp932);
}

inline std::vector<std::uint8_t> Bytes(const std::string& text)
{
    return std::vector<std::uint8_t>(text.begin(), text.end());
}

// The effect tests run on the engine's main thread with errors shown at
// once, so each report is a box of its own.
class CEffectTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        sealengine::ShowPendingErrors();
        platform::CHeadlessUi::Instance().Reset();
        sealengine::SetMainThreadToCurrent();
        sealengine::SetImmediateErrorDisplay(true);
    }

    // The reports shown so far, in UTF-8, and forgets them.
    static std::vector<std::string> TakeReports()
    {
        std::vector<std::string> texts;
        for (const auto& box : platform::CHeadlessUi::Instance().GetMessageBoxes())
            texts.push_back(Utf8(box.text));
        platform::CHeadlessUi::Instance().Reset();
        return texts;
    }

    // Reads a UTF-8 text through the code page.
    bool Read(sealengine::CParticleEffect& effect, const std::string& utf8)
    {
        const std::string text = Sj(utf8);
        return effect.ReadText(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    }

    static std::string Write(const sealengine::CParticleEffect& effect)
    {
        std::vector<std::uint8_t> out;
        EXPECT_TRUE(effect.WriteText(out));
        return std::string(out.begin(), out.end());
    }
};

} // namespace effecttest
