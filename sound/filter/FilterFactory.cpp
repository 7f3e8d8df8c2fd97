/*
 * Turns configuration trees into chains of sound filter stages. BuildFilterChain walks the
 * sub-trees of a node and hands them to CreateFilter, which looks the kind text up in a static
 * table and lets the matching entry read the parameters and construct the stage. The two reverb
 * kinds call BuildFilterChain again for their inner chains, so chains can nest. Times in
 * milliseconds become frames and ratios become sample values through the wave format, whose sample
 * rate and bit depth must therefore be set before a chain is built. The stages come from new, and
 * the holder of a chain gives them up with ReleaseChain.
 */
#include "sound/filter/FilterFactory.h"

#include "foundation/common/EXReaderInterface.h"
#include "foundation/common/StringWrapper.h"
#include "sound/SoundEngineTexts.h"
#include "sound/WaveFormat.h"
#include "sound/filter/BiquadFilterProcess.h"
#include "sound/filter/DelayFilterProcess.h"

#include <cmath>
#include <cstdint>
#include <map>
#include <string>

namespace zure {

namespace {

namespace texts = zure::texts;

using Creator = IFilterProcess* (*)(IEXTreeReader& node, IWaveFormat& format);

// ms to frames, in unsigned 32-bit arithmetic as the stages count them.
std::uint32_t ToFrames(int ms, IWaveFormat& format)
{
    // Multiplying before dividing keeps the precision: 33 ms at 44100 Hz is 1455300 / 1000 = 1455
    // frames, the fraction dropped. At that rate the product fits 32 bits up to about 97 seconds.
    return static_cast<std::uint32_t>(static_cast<std::uint32_t>(ms) *
                                      static_cast<std::uint32_t>(format.GetSamplesPerSec()) / 1000u);
}

std::uint32_t FramesOf(IEXTreeReader& node, const char* name, IWaveFormat& format)
{
    return ToFrames(node.GetInt(name, 0), format);
}

std::vector<std::uint32_t> Taps(IEXTreeReader& node, const char* name, IWaveFormat& format)
{
    std::vector<std::uint32_t> taps;
    IEXArrayReader* array = node.GetArray(name);
    // A null array counts as one without entries, so the stage is built with an empty tap list.
    const int count = array ? array->GetCount() : 0;
    for (int i = 0; i < count; ++i)
        taps.push_back(ToFrames(array->GetInt(i, 0), format));
    return taps;
}

float Threshold(IEXTreeReader& node, IWaveFormat& format)
{
    // Full scale of a signed sample, 32767 for 16 bits and 127 for 8, because the stages work on
    // floats at the integer scale of the PCM. A ratio of 0.5 thus gives 16383.5 for 16 bits.
    const float top = std::pow(2.0f, static_cast<float>(format.GetBitsPerSample() - 1)) - 1.0f;
    return node.GetFloat("ratio", 1.0f) * top;
}

CFilterChain SubChain(IEXTreeReader& node, const char* name, IWaveFormat& format)
{
    // A null tree gives an empty chain, and a reverb with an empty chain uses the unchanged signal
    // as its wet part.
    return BuildFilterChain(node.GetTree(name), &format);
}

IFilterProcess* MakeReverb(IEXTreeReader& node, IWaveFormat& format, bool early)
{
    // The new stage takes over the stages of both chains and releases them in its destructor.
    // Without early reflections the earlyReflection sub-tree is not even read.
    return new CReverbProcess(SubChain(node, "reverb", format),
                              early ? SubChain(node, "earlyReflection", format) : CFilterChain{},
                              node.GetFloat("reverbSignalRatio", 0.0f), FramesOf(node, "preDelay", format), early);
}

const std::map<std::string, Creator>& KindTable()
{
    // Built on the first call and shared by later ones. The lambdas capture nothing, which lets
    // them convert to the plain function pointer of Creator.
    static const std::map<std::string, Creator> table = {
        {texts::kLowPass,
         [](IEXTreeReader& n, IWaveFormat& f) -> IFilterProcess* {
             return new CLowPassFilterProcess(n.GetFloat("freq", 0.0f), n.GetFloat("qFactor", 0.0f),
                                              f.GetSamplesPerSec());
         }},
        {texts::kHighPass,
         [](IEXTreeReader& n, IWaveFormat& f) -> IFilterProcess* {
             return new CHighPassFilterProcess(n.GetFloat("freq", 0.0f), n.GetFloat("qFactor", 0.0f),
                                               f.GetSamplesPerSec());
         }},
        {texts::kBandPass,
         [](IEXTreeReader& n, IWaveFormat& f) -> IFilterProcess* {
             return new CBandPassFilterProcess(n.GetFloat("freq", 0.0f), n.GetFloat("bandwidth", 0.0f),
                                               f.GetSamplesPerSec());
         }},
        {texts::kEqualizer,
         [](IEXTreeReader& n, IWaveFormat& f) -> IFilterProcess* {
             return new CEqualizerProcess(n.GetFloat("freq", 0.0f), n.GetFloat("qFactor", 0.0f),
                                          n.GetFloat("ratio", 1.0f), f.GetSamplesPerSec());
         }},
        {texts::kAllPass,
         [](IEXTreeReader& n, IWaveFormat& f) -> IFilterProcess* {
             const std::uint32_t delay = FramesOf(n, "delayTime", f);
             // A line of no length holds nothing back: refused like an
             // unknown kind.
             return delay > 0 ? new CAllPassFilterProcess(delay, n.GetFloat("a", 0.0f)) : nullptr;
         }},
        {texts::kComb,
         [](IEXTreeReader& n, IWaveFormat& f) -> IFilterProcess* {
             return new CCombFilterProcess(FramesOf(n, "delayTime", f), n.GetFloat("inputRatio", 1.0f),
                                           n.GetFloat("feedbackRatio", 0.0f));
         }},
        {texts::kMultiComb,
         [](IEXTreeReader& n, IWaveFormat& f) -> IFilterProcess* {
             return new CMultiCombFilterProcess(Taps(n, "tapL", f), Taps(n, "tapR", f),
                                                n.GetFloat("inputRatio", 1.0f), n.GetFloat("feedbackRatio", 0.0f));
         }},
        {texts::kMultiTap,
         [](IEXTreeReader& n, IWaveFormat& f) -> IFilterProcess* {
             return new CMultiTapDelayProcess(Taps(n, "tapL", f), Taps(n, "tapR", f), n.GetFloat("inputRatio", 1.0f),
                                              n.GetFloat("delaySignalRatio", 0.0f));
         }},
        {texts::kReverb, [](IEXTreeReader& n, IWaveFormat& f) { return MakeReverb(n, f, true); }},
        {texts::kReverbLight, [](IEXTreeReader& n, IWaveFormat& f) { return MakeReverb(n, f, false); }},
        {texts::kGain,
         [](IEXTreeReader& n, IWaveFormat&) -> IFilterProcess* { return new CGainProcess(n.GetFloat("ratio", 1.0f)); }},
        {texts::kLimit,
         [](IEXTreeReader& n, IWaveFormat& f) -> IFilterProcess* {
             return new CLimitProcess(Threshold(n, f), FramesOf(n, "returnTime", f));
         }},
        {texts::kClip,
         [](IEXTreeReader& n, IWaveFormat& f) -> IFilterProcess* { return new CClipProcess(Threshold(n, f)); }},
    };
    return table;
}

} // namespace

IFilterProcess* CreateFilter(IEXTreeReader* node, IWaveFormat* format)
{
    if (!node || !format)
        return nullptr;
    common::CStringWrapper kind;
    node->GetString(&kind, texts::kKind, "");
    const auto& table = KindTable();
    const auto found = table.find(kind.Str());
    // The caller owns the stage. An entry may itself give null, as the all-pass one does for a
    // delay of 0 frames, so a found kind is no promise of a stage.
    return found != table.end() ? found->second(*node, *format) : nullptr;
}

CFilterChain BuildFilterChain(IEXTreeReader* node, IWaveFormat* format)
{
    CFilterChain chain;
    if (!node || !format)
        return chain;
    const int count = node->GetTreeCount();
    for (int i = 0; i < count; ++i) {
        common::CStringWrapper name;
        if (!node->GetTreeName(&name, i))
            continue;
        // A null tree comes back from CreateFilter as null and is skipped like the other failures,
        // so a chain built here holds no null pointers and its users need no check.
        if (IFilterProcess* stage = CreateFilter(node->GetTree(name.Str().c_str()), format))
            chain.push_back(stage);
    }
    return chain;
}

} // namespace zure
