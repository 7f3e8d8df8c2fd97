#pragma once

#include "foundation/usernotice/UserNotice.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/LLParts.h"
#include "parts/flat/FlatEngine.h"
#include "parts/flat/FlatSprite.h"
#include "platform/TextCodec.h"
#include "tests/parts/flat/FlatPlaybackSupport.h"
#include "tests/support/PartsFrameFixture.h"
#include "tools/pack/OBKWriter.h"

#include <gtest/gtest.h>

#include <string>
#include <utility>
#include <vector>

namespace flattest {

// A started parts engine with its Flat engine, in release or debug mode,
// over a game folder the test fills with Flats: the archive
// "codeFlat.obk" and loose files.
class CFlatPartsTest : public ::testing::Test {
protected:
    explicit CFlatPartsTest(bool debugMode = false, bool gl = false, int width = 128, int height = 96)
        : frame(Options(debugMode, gl, width, height))
    {
    }
    explicit CFlatPartsTest(const testsupport::CPartsFrameFixture::SOptions& options) : frame(options) {}

    void SetUp() override
    {
        if (!frame.IsStarted())
            GTEST_SKIP() << "no parts frame (GL asked for and none to be had)";
        ASSERT_NE(partsengine::GetFlatEngine(Engine()), nullptr);
    }

    static testsupport::CPartsFrameFixture::SOptions Options(bool debugMode, bool gl, int width, int height)
    {
        testsupport::CPartsFrameFixture::SOptions options;
        options.debugMode = debugMode;
        options.gl = gl;
        options.width = width;
        options.height = height;
        return options;
    }
    static std::string T(const std::string& utf8) { return platform::Utf8ToCp932(utf8); }

    partsengine::CGUIEngine& Engine() { return frame.Engine(); }
    partsengine::CFlatEngine& Flats() { return *partsengine::GetFlatEngine(Engine()); }
    partsengine::CGUIPartsView* View(int number)
    {
        partsengine::CGUIComponent* part = Engine().GetMainScene().GetComponent(number);
        return part ? part->EnsurePartsView() : nullptr;
    }
    // The part's state made a Flat sprite.
    partsengine::CFlatSprite* Sprite(int number, int state = 1)
    {
        auto* sprite = View(number)->EnsureSprite(partsengine::kSpriteFlat, state);
        EXPECT_EQ(sprite->GetType(), partsengine::kSpriteFlat);
        return static_cast<partsengine::CFlatSprite*>(sprite);
    }

    // A file in the game folder; the path in UTF-8 with '/'.
    void WriteGameFile(const std::string& path, const Bytes& bytes)
    {
        const std::size_t slash = path.rfind('/');
        if (slash != std::string::npos)
            frame.Folder().MakeHostFolder(path.substr(0, slash));
        frame.Folder().WriteHostFile(path, std::string(bytes.begin(), bytes.end()));
    }
    // The game's Flat archive with these entries (code page 932 names),
    // opened as at the engine's set-up.
    void WriteArchive(const std::vector<std::pair<std::string, Bytes>>& entries)
    {
        std::vector<obkpack::SPackEntry> packed;
        for (const auto& [name, bytes] : entries)
            packed.push_back({name, bytes});
        std::vector<std::uint8_t> image;
        std::string error;
        obkpack::SPackOptions options;
        options.version = 3;
        ASSERT_TRUE(obkpack::BuildOBKImage(packed, options, image, error)) << error;
        WriteGameFile("codeFlat.obk", image);
        ASSERT_TRUE(Flats().Initialize());
    }

    testsupport::CPartsFrameFixture frame;
};

// A PNG of the size in one colour (0xRRGGBBAA).
inline Bytes SolidPng(std::uint32_t rgba, int width, int height)
{
    ISurface* surface = surfacefactory::CreateSurface(width, height, true, true);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = surface->GetPixelAddress(x, y);
            p[0] = std::uint8_t(rgba >> 24);
            p[1] = std::uint8_t(rgba >> 16);
            p[2] = std::uint8_t(rgba >> 8);
            p[3] = std::uint8_t(rgba);
        }
    }
    Bytes png = cgtool::WritePNG(surface, 6, 8);
    surface->Release();
    return png;
}

// A Flat of a picture "p" of the size and colour shown on one graphic
// layer for the frames (end frame frames - 1), at the frame rate; its part
// size is the picture's.
inline Bytes SolidFlat(std::uint32_t rgba, int frames, int framesPerSecond = 30, int width = 8, int height = 8)
{
    const Bytes png = SolidPng(rgba, width, height);
    flattool::SHeader header;
    header.framesPerSecond = framesPerSecond;
    header.partWidth = width;
    header.partHeight = height;
    flattool::CFlatWriter writer;
    writer.Header(header);
    writer.Library({flattool::TextureEntry("p", png)});
    STimeLine main;
    main.layers.push_back(MarkedLayer("L", "p", 0, frames));
    writer.MainTimeLine(main);
    return writer.GetBytes();
}

class CFlatPartsDebugTest : public CFlatPartsTest {
protected:
    CFlatPartsDebugTest() : CFlatPartsTest(true) {}
};

} // namespace flattest
