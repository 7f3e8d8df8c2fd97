// A construction program of 40 commands building a 512 x 512 picture,
// against the same pixel work done directly through the pixel operations;
// and the lookup of a program whose picture is cached.

#include "graphics/graph/GraphImplement.h"
#include "graphics/surfacefactory/Surface.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "parts/sprites/construction/ConstructionSurfaceMaker.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <vector>

namespace {

using partsengine::CConstructionProcess;
using partsengine::CConstructionProcessList;

// Times one fixed list of 39 drawing steps as a command program run by CConstructionSurfaceMaker
// and as direct IGraph calls, and then times running the program again on a maker that has already
// run it. Steps makes the list, MakeProgram turns it into commands behind a create command, which
// makes 40, and DrawDirectly walks the same list on one surface. The two translations have to
// change together, since nothing here compares their pixels.
constexpr int kSide = 512;

// The commands the program cycles through, each drawn on its own rectangle.
enum class EStep { kFill, kBlendFill, kFillAlpha, kFillWithAlpha, kGradation, kRectangle, kAdd, kMultiply, kBlurX,
                   // kCount is the number of kinds, ten, and Steps cycles by it. A new kind goes
                   // before it and needs a case in both switches, where the default branch stands
                   // for kBlurY.
                   kBlurY, kCount };

// One step in neutral form: the rectangle in pixels, the colour channels and the alpha, each
// within 0..255.
struct SStep {
    EStep kind;
    int x, y, w, h;
    int r, g, b, a;
};

std::vector<SStep> Steps()
{
    std::vector<SStep> steps;
    for (int i = 0; i < 39; ++i) {
        // The remainders keep every rectangle inside the picture: x + w is at most 199 + 309 = 508
        // and y + h at most 239 + 269 = 508, below 512. Step 9, a kBlurY, gets x 133, y 237, w
        // 163, h 231 and alpha 127.
        const int x = (i * 37) % 200;
        const int y = (i * 53) % 240;
        steps.push_back({EStep(i % int(EStep::kCount)), x, y, 160 + (i * 17) % 150, 120 + (i * 29) % 150,
                         (i * 40) % 256, (i * 90) % 256, (i * 150) % 256, 64 + (i * 7) % 190});
    }
    return steps;
}

CConstructionProcessList MakeProgram(const std::vector<SStep>& steps)
{
    CConstructionProcessList program;
    CConstructionProcess create;
    // The create command comes first, so that the steps after it have a picture to draw on.
    create.command = partsengine::kCommandCreate;
    create.destination.width = kSide;
    create.destination.height = kSide;
    program.Add(create);
    for (const SStep& s : steps) {
        CConstructionProcess p;
        p.destination = {s.x, s.y, 0, 0, s.w, s.h};
        p.color1 = {s.r, s.g, s.b, s.a};
        // The second colour is the first with its channels rotated. The gradation in DrawDirectly
        // runs towards the same b, r, g, so the two must stay in step.
        p.color2 = {s.b, s.r, s.g, 255 - s.a};
        // Set for every command; it matches the 2 passed to BlurX and BlurY in DrawDirectly.
        p.blur = 2;
        switch (s.kind) {
        case EStep::kFill: p.command = partsengine::kCommandFill; break;
        case EStep::kBlendFill: p.command = partsengine::kCommandBlendFill; break;
        case EStep::kFillAlpha: p.command = partsengine::kCommandFillAlpha; break;
        case EStep::kFillWithAlpha: p.command = partsengine::kCommandFillWithAlpha; break;
        case EStep::kGradation: p.command = partsengine::kCommandGradation; break;
        case EStep::kRectangle: p.command = partsengine::kCommandRectangle; break;
        case EStep::kAdd: p.command = partsengine::kCommandAddColor; break;
        case EStep::kMultiply: p.command = partsengine::kCommandMultiplyColor; break;
        case EStep::kBlurX: p.command = partsengine::kCommandBlurX; break;
        default: p.command = partsengine::kCommandBlurY; break;
        }
        program.Add(p);
    }
    return program;
}

// The same pixels drawn straight onto one surface.
ISurface* DrawDirectly(IGraph* g, const std::vector<SStep>& steps)
{
    // The caller owns the returned surface and releases it.
    ISurface* s = surfacefactory::CreateSurface(kSide, kSide, true, true);
    g->FillColorAlpha(s, 0, 0, kSide, kSide, 0, 0, 0, 255);
    for (const SStep& st : steps) {
        // The rectangle inside the picture, as the commands clip it.
        const int w = std::min(st.w, kSide - st.x);
        // With the rectangles from Steps neither limit takes effect; they matter once a step
        // reaches over the right or bottom edge.
        const int h = std::min(st.h, kSide - st.y);
        switch (st.kind) {
        case EStep::kFill: g->FillColor(s, st.x, st.y, w, h, st.r, st.g, st.b); break;
        case EStep::kBlendFill: g->BlendColorByRate(s, st.x, st.y, w, h, st.r, st.g, st.b, st.a); break;
        case EStep::kFillAlpha: g->FillAlpha(s, st.x, st.y, w, h, st.a); break;
        case EStep::kFillWithAlpha: g->FillColorAlpha(s, st.x, st.y, w, h, st.r, st.g, st.b, st.a); break;
        case EStep::kGradation:
            // One fill per row, with integer steps over the full height. Step 4 is 236 rows high
            // and goes from red 160 to 88, so row 118 gets 160 - 72 * 118 / 236 = 124. The last
            // row stops just short of the end colour, as i never reaches st.h.
            for (int i = 0; i < st.h && st.y + i < kSide; ++i)
                g->FillColor(s, st.x, st.y + i, w, 1, st.r + (st.b - st.r) * i / st.h,
                             st.g + (st.r - st.g) * i / st.h, st.b + (st.g - st.b) * i / st.h);
            break;
        case EStep::kRectangle:
            // Four fills one pixel thick: top, bottom, left and right. The far edges are placed by
            // the unclipped size, which equals the clipped one for these steps.
            g->FillColor(s, st.x, st.y, w, 1, st.r, st.g, st.b);
            g->FillColor(s, st.x, st.y + st.h - 1, w, 1, st.r, st.g, st.b);
            g->FillColor(s, st.x, st.y, 1, h, st.r, st.g, st.b);
            g->FillColor(s, st.x + st.w - 1, st.y, 1, h, st.r, st.g, st.b);
            break;
        case EStep::kAdd:
        case EStep::kMultiply: {
            // AddColor and Multiply take a second surface as their source, so the flat colour is
            // first painted onto a temporary one. Its creation and release count towards the
            // reference time.
            ISurface* colour = surfacefactory::CreateSurface(w, h, true, false);
            g->FillColor(colour, 0, 0, w, h, st.r, st.g, st.b);
            if (st.kind == EStep::kAdd)
                g->AddColor(s, st.x, st.y, colour, 0, 0, w, h);
            else
                g->Multiply(s, st.x, st.y, colour, 0, 0, w, h);
            colour->Release();
            break;
        }
        default: {
            // The blur reads from a copy, because blurring in place would feed already blurred
            // pixels into their neighbours. The whole picture is copied, so source and target
            // share the same coordinates.
            ISurface* copy = surfacefactory::CreateSurface(kSide, kSide, true, true);
            g->CopyWithAlpha(copy, 0, 0, s, 0, 0, kSide, kSide);
            if (st.kind == EStep::kBlurX)
                g->BlurX(s, st.x, st.y, copy, st.x, st.y, w, h, 2);
            else
                g->BlurY(s, st.x, st.y, copy, st.x, st.y, w, h, 2);
            copy->Release();
            break;
        }
        }
    }
    return s;
}

// Holds the surface factory and the graph for the length of one benchmark. It is declared first
// there, so it is destroyed last, after the makers and programs.
struct SComponents {
    SComponents()
    {
        CreateSurfaceFactory();
        CreateGraphImplement();
    }
    ~SComponents()
    {
        DestroyGraphImplement();
        DestroySurfaceFactory();
    }
};

// Either branch leaves one finished picture with one reference to release. The steps and the
// program are built before the loop and are not timed.
void BM_Program40(benchmark::State& state, bool reference)
{
    SComponents components;
    const std::vector<SStep> steps = Steps();
    const CConstructionProcessList program = MakeProgram(steps);
    for (auto _ : state) {
        ISurface* picture = nullptr;
        if (reference) {
            picture = DrawDirectly(graph::GetGraph(), steps);
        } else {
            // A maker of its own each time: nothing is found in a cache.
            partsengine::CConstructionSurfaceMaker maker;
            bool failed = false;
            picture = maker.Execute(program, failed);
            if (failed) {
                state.SkipWithError("a command failed");
                // The break skips the release at the end of the loop, so the picture is released
                // here.
                picture->Release();
                break;
            }
        }
        benchmark::DoNotOptimize(picture->GetPixelAddress(0, 0));
        picture->Release();
    }
}
void Construction512_merel(benchmark::State& state) { BM_Program40(state, false); }
BENCHMARK(Construction512_merel)->Name("Construction512/merel")->Unit(benchmark::kMillisecond);

void Construction512_reference(benchmark::State& state) { BM_Program40(state, true); }
BENCHMARK(Construction512_reference)->Name("Construction512/reference")->Unit(benchmark::kMillisecond);

void BM_CacheHit(benchmark::State& state)
{
    SComponents components;
    const CConstructionProcessList program = MakeProgram(Steps());
    partsengine::CConstructionSurfaceMaker maker;
    bool failed = false;
    // This untimed first run draws the picture, and the reference in held keeps it alive while the
    // loop asks the same maker for the same program.
    ISurface* held = maker.Execute(program, failed);
    for (auto _ : state) {
        ISurface* again = maker.Execute(program, failed);
        benchmark::DoNotOptimize(again);
        // Gives back only the reference this pass received; the one in held remains until after
        // the loop.
        again->Release();
    }
    held->Release();
}
BENCHMARK(BM_CacheHit)->Name("ConstructionCacheHit")->Unit(benchmark::kMicrosecond);

} // namespace
