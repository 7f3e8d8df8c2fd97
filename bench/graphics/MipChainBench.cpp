// A 1920 x 1080 texture with its mipmaps, made from a surface and uploaded:
// our chain (levels while both sides are even, each the 2 x 2 sum >> 2,
// built on the CPU and uploaded level by level) against glTexImage2D of the
// same pixels followed by glGenerateMipmap, on the same GL context.
#include "bench/graphics/BenchSurface.h"
#include "foundation/graphics/Surface.h"
#include "graphics/graphengined3d11/GraphEngine.h"
#include "platform/GlFunctions.h"
#include "platform/Window.h"

#include <benchmark/benchmark.h>


#include <cstdlib>
#include <vector>

namespace {

constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

class CSettings final : public IDXOption {
public:
    int GetOption(int) override { return 0; }
};

// One engine on a hidden window for the whole run.
struct SBench {
    SBench()
    {
        platform::RegisterWindowClass("MerelBench", platform::DefaultWindowProc);
        platform::SWindowCreate create;
        create.className = "MerelBench";
        create.width = 64;
        create.height = 64;
        create.openGl = true;
        window = platform::CreateHostWindow(create);
        engine = graphengined3d11::CreateGraphEngine({64, 64}, {64, 64}, window, nullptr, &settings, false);
        if (!engine->CreateIfNeeded() || !gl.Load())
            std::abort();
    }
    CSettings settings;
    platform::WindowHandle window = nullptr;
    IGraphEngine* engine = nullptr;
    platform::gl::SFunctions gl;
    benchsupport::CBenchSurface surface{kWidth, kHeight, [](std::size_t i) { return std::uint8_t(i * 2654435761u >> 24); }};
};

SBench& Bench()
{
    static SBench bench;
    return bench;
}

void MipChain_merel(benchmark::State& state)
{
    SBench& bench = Bench();
    for (auto _ : state) {
        ITexture* texture = bench.engine->CreateTexture();
        if (!texture->Create(&bench.surface, true))
            state.SkipWithError("texture creation failed");
        bench.gl.Finish();
        texture->Release();
        bench.engine->CollectUnusedResources();
    }
}

void MipChain_reference(benchmark::State& state)
{
    SBench& bench = Bench();
    for (auto _ : state) {
        GLuint texture = 0;
        bench.gl.GenTextures(1, &texture);
        bench.gl.BindTexture(GL_TEXTURE_2D, texture);
        bench.gl.TexImage2D(GL_TEXTURE_2D, 0, GL_RGBA8, kWidth, kHeight, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                            bench.surface.GetPixelAddress(0, 0));
        bench.gl.GenerateMipmap(GL_TEXTURE_2D);
        bench.gl.Finish();
        bench.gl.DeleteTextures(1, &texture);
    }
}

} // namespace

BENCHMARK(MipChain_merel)->Name("MipChain1920x1080/merel")->Unit(benchmark::kMillisecond);
BENCHMARK(MipChain_reference)->Name("MipChain1920x1080/reference")->Unit(benchmark::kMillisecond);
