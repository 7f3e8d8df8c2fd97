// Reading an activity of 1,000 plain parts (100 roots of nine children each)
// from its EX text into a scene, against analysing the same text alone.
#include "data/exfile/EXReaderCreators.h"
#include "graphics/graph/GraphImplement.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/Projection.h"
#include "parts/flat/activity/ActivityData.h"

#include <benchmark/benchmark.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Times ReadEX building a thousand parts into a scene and, as the yardstick,
// CreateEXReaderFromText on the same bytes. Each benchmark has its own CActivityText, which makes
// the parts in an engine's main scene and writes them out as text. The reads go into the same
// engine's system scene, apart from those source parts, and each pass takes its parts out again
// with the timer stopped.
constexpr int kParts = 1000;

// The text of the activity, written from parts made for it.
class CActivityText {
public:
    CActivityText()
    {
        // The factory, the graph and the projection are set up before the engine is made; the
        // destructor undoes the steps in reverse order.
        CreateSurfaceFactory();
        CreateGraphImplement();
        partsengine::SetDefaultProjection(1280, 720);
        m_engine = std::make_unique<partsengine::CGUIEngine>();
        partsengine::CActivityData activity;
        for (int number = 1; number <= kParts; ++number) {
            partsengine::CGUIComponent* part = m_engine->GetMainScenePart(number);
            // Scatters the parts over 0..1199 by 0..679, inside the 1280 x 720 projection: part
            // 100 lands at 3700 % 1200 = 100, 5300 % 680 = 540.
            part->SetPos(float((number * 37) % 1200), float((number * 53) % 680));
            if (number % 10 != 1)
                m_engine->GetMainScenePart(number - number % 10 + 1)->GetTreeUnit().InsertChild(1000, number);
            activity.AddPartName("part" + std::to_string(number), number);
        }
        activity.WriteEXText(m_text, &m_engine->GetMainScene());
    }
    ~CActivityText()
    {
        // Reset by hand, because a member would otherwise outlive this body and the engine would
        // go after the graph and the factory.
        m_engine.reset();
        partsengine::SetDefaultProjection(0, 0);
        DestroyGraphImplement();
        DestroySurfaceFactory();
    }

    partsengine::CGUIScene& Scene() { return m_engine->GetSystemScene(); }
    const std::string& Text() const { return m_text; }
    const std::uint8_t* Bytes() const { return reinterpret_cast<const std::uint8_t*>(m_text.data()); }

private:
    std::unique_ptr<partsengine::CGUIEngine> m_engine;
    std::string m_text;
};

void ReadActivity(benchmark::State& state)
{
    CActivityText text;
    for (auto _ : state) {
        partsengine::CActivityData activity;
        // A read that succeeds but gives another number of names than was written counts as a
        // failure too.
        if (!activity.ReadEX(text.Bytes(), text.Text().size(), &text.Scene(), true) ||
            activity.GetPartNameCount() != kParts) {
            state.SkipWithError("the activity did not read");
            break;
        }
        // Emptying the scene is not timed, and it lets the next pass read into a scene without
        // this pass's parts. The activity itself is destroyed after the timer resumes.
        state.PauseTiming();
        std::vector<int> values;
        activity.RemovePartsFromScene(&text.Scene(), values);
        state.ResumeTiming();
    }
    state.SetItemsProcessed(state.iterations() * kParts);
    state.SetBytesProcessed(state.iterations() * std::int64_t(text.Text().size()));
}
BENCHMARK(ReadActivity)->Name("Activity1000/merel")->Unit(benchmark::kMillisecond);

void Reference(benchmark::State& state)
{
    CActivityText text;
    for (auto _ : state) {
        IEXReader* reader = CreateEXReaderFromText(text.Bytes(), int(text.Text().size()));
        if (!reader) {
            state.SkipWithError("the text did not analyse");
            break;
        }
        // The release lies inside the timed loop, so the reference includes freeing the analysed
        // text.
        reader->Release();
    }
    state.SetItemsProcessed(state.iterations() * kParts);
    state.SetBytesProcessed(state.iterations() * std::int64_t(text.Text().size()));
}
BENCHMARK(Reference)->Name("Activity1000/reference")->Unit(benchmark::kMillisecond);

} // namespace
