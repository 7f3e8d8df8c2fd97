#pragma once

#include "foundation/graphics/Surface.h"
#include "graphics/textsurface/TextComposer.h"
#include "graphics/textsurface/TextSurfaceManager.h"
#include "tests/support/FontPackFixture.h"
#include "tests/support/StartFolder.h"
#include "tests/support/TempFolder.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace texttest {

struct SReleaser {
    void operator()(ISurface* surface) const
    {
        if (surface)
            surface->Release();
    }
};
using SurfacePtr = std::unique_ptr<ISurface, SReleaser>;

// Byte `channel` of pixel (x, y).
inline int Byte(ISurface* surface, int x, int y, int channel)
{
    return surface->GetPixelAddress(x, y)[channel];
}

// "ＭＳ ゴシック"'s "あ" and "A" as the renderers take them.
inline constexpr const char* kFullWidth = "\x82\xA0";
inline constexpr const char* kHalfWidth = "A";

// A start folder of its own with a font pack named "codeFont.fnl", and
// the program-wide surface factory and pixel operations for renderers.
class CTextSurfaceTest : public ::testing::Test {
protected:
    CTextSurfaceTest();
    ~CTextSurfaceTest() override;

    void WritePack(const std::vector<fontpack::SFont>& fonts);
    // Hands the renderer (or the manager) the program-wide factory and
    // pixel operations.
    void Attach(textsurface::CTextComposer& renderer);
    void AttachManager(textsurface::CTextSurfaceManager& manager);

    static constexpr const char* kPackName = "codeFont.fnl";
    testsupport::CTempFolder m_temp;
    testsupport::CStartFolder m_start{m_temp.Engine()};
};

} // namespace texttest
