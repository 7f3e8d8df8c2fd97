// Plays arbitrary bytes as a Flat: the first byte says how many action
// bytes follow (at most 32), the rest is the Flat file. Each action steps,
// refreshes, seeks, switches a layer, sets or removes a replacement CG or
// sound, queues, hit-tests or collects the pictures, or suspends and resumes
// their textures. Seeds in corpus/FlatPlayback: Flat seeds behind a short
// run of actions.
#include "fuzz/ImageFuzz.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/core/PartsSound.h"
#include "parts/core/Projection.h"
#include "parts/flat/FlatData.h"
#include "parts/flat/FlatLayerView.h"
#include "parts/flat/FlatProxyData.h"

#include <climits>
#include <string>
#include <vector>

namespace {

constexpr std::size_t kMaxActions = 32;
// Particle pictures one input may make. The full bound is reached by the
// unit tests; here it would only make each input run for minutes under the
// sanitizers while the paths taken stay the same.
constexpr int kParticlePictures = 2048;

const std::string& Pick(const std::vector<std::string>& names, std::uint8_t choice)
{
    static const std::string none;
    return names.empty() ? none : names[choice % names.size()];
}

void Play(partsengine::CFlatData& flat, const std::uint8_t* actions, std::size_t count)
{
    partsengine::CSoundManager sounds;
    partsengine::CFlatProxyData proxy(&sounds);
    partsengine::CFlatLayerView view(nullptr, nullptr, &sounds, &proxy);
    view.GetBudget().LimitParticlePictures(kParticlePictures);
    view.SetData(&flat, flat.GetMainTimeLine());
    std::vector<std::string> layers;
    if (const partsengine::CFlatTimeLineData* main = flat.GetMainTimeLine()) {
        for (const auto& layer : main->GetLayers())
            layers.push_back(layer->GetName());
    }
    std::vector<std::string> cgs;
    flat.GetCGNameList(cgs);
    std::vector<std::string> soundNames;
    flat.GetSoundNameList(soundNames);
    partsengine::CPartsModelBlender state;
    for (std::size_t i = 0; i < count; ++i) {
        const std::uint8_t action = actions[i];
        const std::uint8_t argument = action >> 3;
        switch (action & 7) {
        case 0:
            state.shown = (argument & 4) == 0;
            view.Advance((argument & 1) != 0, state, (argument & 2) != 0);
            break;
        case 1: view.Refresh(state); break;
        case 2: view.Seek((static_cast<int>(argument) - 4) * 9); break;
        case 3: view.SetLayerEnabled(Pick(layers, argument), (argument & 1) != 0); break;
        case 4: {
            const std::string& name = Pick(cgs, argument);
            if (argument & 1)
                proxy.SetCGProxy(name, "missing");
            else
                proxy.RemoveCGProxy(name);
            view.RefreshCG(name);
            break;
        }
        case 5: {
            const std::string& name = Pick(soundNames, argument);
            if (argument & 1)
                proxy.SetSoundProxy(name, "missing");
            else
                proxy.RemoveSoundProxy(name);
            view.RefreshSound(name);
            break;
        }
        case 6: {
            view.PutIntoDrawList();
            std::vector<partsengine::CSpriteSurface*> pictures;
            view.CollectSurfaces(pictures);
            volatile bool hit = view.HitTest(float(argument), float(argument), (argument & 1) != 0) ||
                                view.HasPictures() || pictures.empty();
            (void)hit;
            break;
        }
        default:
            if (argument & 1)
                view.SuspendTextures();
            else
                view.ResumeTextures();
            break;
        }
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size < 1 || size > INT_MAX)
        return 0;
    imagefuzz::Factory();
    static const bool projected = [] {
        partsengine::SetDefaultProjection(640, 480);
        return true;
    }();
    (void)projected;
    const std::size_t count = std::min<std::size_t>(data[0] % (kMaxActions + 1), size - 1);
    auto* flat = new partsengine::CFlatData;
    if (flat->Load(data + 1 + count, static_cast<int>(size - 1 - count)))
        Play(*flat, data + 1, count);
    flat->Release();
    return 0;
}
