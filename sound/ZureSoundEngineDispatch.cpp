/*
 * Answers the calls of the ZureSoundEngine script library through one entry point,
 * ZureSoundEngineDispatch, which gets a function number, the arguments and a slot for the result.
 * It offers the call to CallWithoutSystem, CallGroup, CallSets and CallChannel in turn; a helper
 * that knows the number fills the result and returns true, otherwise the next one tries. When
 * there is no sound system, SetNeutral writes a harmless value of the type ResultOf names, so a
 * script gets the right type even while the engine is not running.
 */
#include "foundation/common/StringWrapper.h"
#include "sound/SoundChannel.h"
#include "sound/SoundLibraries.h"
#include "sound/SoundSystem.h"
#include "sound/VolumeChanger.h"
#include "sound/ZureSoundEngine.h"
#include "sound/output/SoundBuffer.h"
#include "vm/hllbinder/HLLBinder.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

#include <cstdint>

namespace zure {

namespace {

using tarnvm::CHLLArgs;
using tarnvm::CHLLValue;

// The position in this list is the function number that arrives in the dispatcher:
// kSetPlayWhenInactive is 0, kSetGroupMute is 38 and kFunctionCount is 39. An entry inserted in
// the middle would shift the number of every later function.
enum EFunction : unsigned {
    kSetPlayWhenInactive,
    kFindFreeSoundNumber,
    kIsSoundNumberUsed,
    kSetChannelSetOptions,
    kPlaySoundByName,
    kReleaseSound,
    kIsSoundPlaying,
    kFindFreeChannelNumber,
    kExistsChannel,
    kLoadChannel,
    kReleaseChannel,
    kPlayChannel,
    kStopChannel,
    kIsChannelPlaying,
    kSetChannelLoopCount,
    kGetChannelLoopCount,
    kPauseChannel,
    kResumeChannel,
    kIsChannelPaused,
    kFadeChannel,
    kStopChannelFade,
    kIsChannelFading,
    kSeekChannel,
    kGetChannelPosition,
    kGetChannelLength,
    kGetChannelGroup,
    kExistsSound,
    kGetSoundLength,
    kGetSoundGroup,
    kGetGroupVolumeFactor,
    kMultiplyDivide1000,
    kGetGroupCount,
    kGetGroupName,
    kGetGroupVolume,
    kGetGroupDefaultVolume,
    kGetGroupMute,
    kSetGroupName,
    kSetGroupVolume,
    kSetGroupMute,
    kFunctionCount
};

// The result type each function answers with.
enum EResult { kNone, kInt, kFloat, kBool };

// The types here must match what the Call helpers set for the same function. Functions not listed
// count as bool, so a new one that answers with an int has to be added here, or it would change
// its type whenever the sound system is absent.
EResult ResultOf(unsigned function)
{
    switch (function) {
    case kSetPlayWhenInactive: return kNone;
    case kFindFreeSoundNumber:
    case kFindFreeChannelNumber:
    case kGetChannelLoopCount:
    case kGetChannelPosition:
    case kGetChannelLength:
    case kGetChannelGroup:
    case kGetSoundLength:
    case kGetSoundGroup:
    case kMultiplyDivide1000:
    case kGetGroupCount: return kInt;
    case kGetGroupVolumeFactor: return kFloat;
    default: return kBool;
    }
}

int MultiplyDivide1000(std::int32_t a, std::int32_t b)
{
    // The product is formed in 64 bits: 3000000 times 1000 does not fit in 32 bits, yet divided by
    // 1000 it gives 3000000 again. The division cuts towards zero, so -7 times 500 gives -3.
    return static_cast<int>(static_cast<std::int64_t>(a) * b / 1000);
}

// Functions on one numbered channel: false or 0 when it does not exist.
template <class T, class F>
T OnChannel(CSoundSystem& system, const CHLLArgs& a, T absent, F f)
{
    // The first argument is the channel number for all users of this helper. The lookup creates
    // nothing, and the buffer is dereferenced untested, so a listed channel must have one.
    CSoundChannel* channel = system.GetLowLevelList().Find(a[0].GetInt());
    return channel ? f(*channel, *channel->GetBuffer()) : absent;
}

// The group functions: only for 0 <= group < count.
bool InGroups(CZureSoundEngine& engine, int group)
{
    return group >= 0 && group < engine.GetVolumes().GetCount();
}

bool WriteInt(const tarnvm::CHLLArg& argument, std::int32_t value)
{
    // Without a target nothing is written and the script gets false. Callers test the group range
    // before they call, so a bad group leaves the script's variable as it was.
    std::int32_t* target = argument.GetRefInt();
    if (!target)
        return false;
    *target = value;
    return true;
}

// The answers that need no sound system.
bool CallWithoutSystem(CZureSoundEngine* engine, unsigned function, const CHLLArgs& a, CHLLValue& result)
{
    switch (function) {
    case kSetPlayWhenInactive:
        // Without an engine the setting is dropped, but the call still counts as answered.
        if (engine)
            engine->SetPlayWhenInactive(a[0].GetBool());
        result.SetVoid();
        return true;
    case kMultiplyDivide1000: result.SetInt(MultiplyDivide1000(a[0].GetInt(), a[1].GetInt())); return true;
    case kGetGroupVolumeFactor: {
        CVolumeChanger* changer = engine ? engine->GetVolumeChanger() : nullptr;
        // A factor of 1 leaves a volume as it is, which suits the time before the changer exists.
        // It is the same value SetNeutral gives for a float.
        result.SetFloat(changer ? changer->GetGroupFactor(a[0].GetInt()) : 1.0f);
        return true;
    }
    default: return false;
    }
}

bool CallGroup(CZureSoundEngine& engine, unsigned function, const CHLLArgs& a, CHLLValue& result)
{
    IVolumeValancer& volumes = engine.GetVolumes();
    // This runs for every call that CallWithoutSystem passed on, so the first argument may be
    // missing or be something other than a group. The argument reader has to cope with that; the
    // two values matter only in the cases below that use them.
    const int group = a[0].GetInt();
    const bool inRange = InGroups(engine, group);
    switch (function) {
    case kGetGroupCount: result.SetInt(volumes.GetCount()); return true;
    case kGetGroupName: {
        IString* page = inRange ? a[1].GetStringPage() : nullptr;
        const char* name = inRange ? volumes.GetName(group) : nullptr;
        // The script's string is touched only when both the target and the name exist; otherwise
        // it keeps its content and the result is false.
        if (page && name)
            page->Set(name);
        result.SetBool(page && name);
        return true;
    }
    case kGetGroupVolume: result.SetBool(inRange && WriteInt(a[1], volumes.GetVolume(group))); return true;
    case kGetGroupDefaultVolume:
        result.SetBool(inRange && WriteInt(a[1], volumes.GetDefaultVolume(group)));
        return true;
    case kGetGroupMute: {
        // Script bools are written through a 32-bit integer, so the value is set to exactly 1 or
        // 0.
        std::int32_t* target = inRange ? a[1].GetRefBool() : nullptr;
        if (target)
            *target = volumes.GetMute(group) ? 1 : 0;
        result.SetBool(target != nullptr);
        return true;
    }
    // In the three setters an out-of-range group stops at the first operand, so the manager is not
    // called; within range, its own answer becomes the result.
    case kSetGroupName: result.SetBool(inRange && volumes.SetName(group, a[1].GetString().c_str())); return true;
    case kSetGroupVolume: result.SetBool(inRange && volumes.SetVolume(group, a[1].GetInt())); return true;
    case kSetGroupMute: result.SetBool(inRange && volumes.SetMute(group, a[1].GetBool())); return true;
    default: return false;
    }
}

bool CallSets(CSoundSystem& system, unsigned function, const CHLLArgs& a, CHLLValue& result)
{
    CHighLevelChannelList& sets = system.GetHighLevelList();
    switch (function) {
    case kFindFreeSoundNumber: result.SetInt(sets.FindFreeNumber(a[0].GetInt(), a[1].GetInt())); return true;
    case kIsSoundNumberUsed: result.SetBool(sets.IsUsed(a[0].GetInt())); return true;
    case kSetChannelSetOptions:
        result.SetBool(system.SetChannelSetOptions(a[0].GetInt(), a[1].GetInt(), a[2].GetBool()));
        return true;
    case kPlaySoundByName: result.SetBool(system.PlayByName(a[0].GetInt(), a[1].GetString())); return true;
    case kReleaseSound: result.SetBool(sets.ReleaseChannels(a[0].GetInt())); return true;
    case kIsSoundPlaying: result.SetBool(sets.IsSoundPlaying(a[0].GetInt())); return true;
    case kExistsSound: result.SetBool(system.GetSource().ExistsSound(a[0].GetString())); return true;
    case kGetSoundLength: result.SetInt(system.GetSource().GetSoundLength(a[0].GetString())); return true;
    case kGetSoundGroup: {
        const SSoundInfo* info = system.GetSource().FindSoundInfo(a[0].GetString());
        // A sound that is unknown, or whose group is -1, reports group 2, while a stored group of
        // 5 is reported as 5. Without a sound system the answer is 0 instead, because SetNeutral
        // gives it.
        result.SetInt(info && info->group != -1 ? info->group : 2);
        return true;
    }
    default: return false;
    }
}

bool CallChannel(CSoundSystem& system, CVolumeChanger* changer, unsigned function, const CHLLArgs& a,
                 CHLLValue& result)
{
    CLowLevelChannelList& channels = system.GetLowLevelList();
    const int number = a[0].GetInt();
    switch (function) {
    case kFindFreeChannelNumber: result.SetInt(channels.FindFreeNumber(number, a[1].GetInt())); return true;
    case kExistsChannel: result.SetBool(channels.Find(number) != nullptr); return true;
    case kLoadChannel: {
        CSoundChannel* channel = channels.GetOrCreateChannel(number, a[3].GetBool());
        result.SetBool(system.LoadChannelByName(channel, a[1].GetString(), a[2].GetString()));
        return true;
    }
    case kReleaseChannel: result.SetBool(channels.ReleaseChannel(number)); return true;
    case kPlayChannel: result.SetBool(system.PlayChannel(number)); return true;
    case kStopChannel: result.SetBool(system.StopChannel(number)); return true;
    case kIsChannelPlaying: result.SetBool(system.IsChannelPlaying(number)); return true;
    case kSetChannelLoopCount: {
        // Unlike the functions that use OnChannel, this one creates a missing channel, so a script
        // can set the loop count on a number not yet in use. Reading the count creates nothing and
        // gives 0 for such a number.
        CSoundChannel* channel = channels.GetOrCreateChannel(number, true);
        if (channel)
            channel->GetBuffer()->SetLoopCount(a[1].GetInt());
        result.SetBool(channel != nullptr);
        return true;
    }
    case kGetChannelLoopCount:
        result.SetInt(OnChannel(system, a, 0, [](CSoundChannel&, ISoundBuffer& b) { return b.GetLoopCount(); }));
        return true;
    case kPauseChannel:
        result.SetBool(OnChannel(system, a, false, [](CSoundChannel&, ISoundBuffer& b) { return b.Pause(); }));
        return true;
    case kResumeChannel:
        result.SetBool(OnChannel(system, a, false, [](CSoundChannel&, ISoundBuffer& b) { return b.Resume(); }));
        return true;
    case kIsChannelPaused:
        result.SetBool(OnChannel(system, a, false, [](CSoundChannel&, ISoundBuffer& b) { return b.IsPaused(); }));
        return true;
    case kFadeChannel:
        // The new volume is stored first, because the changer is then asked about this same
        // channel and its answer becomes the end point of the fade. Without a changer the
        // channel's own volume is the target. The lambda captures by reference, which works since
        // OnChannel calls it before returning.
        result.SetBool(OnChannel(system, a, false, [&](CSoundChannel& c, ISoundBuffer&) {
            c.SetVolume(a[2].GetFloat());
            const float target = changer ? changer->GetChannelVolume(&c) : c.GetVolume();
            return c.Fade(target, a[1].GetInt(), a[3].GetBool(), a[4].GetInt());
        }));
        return true;
    case kStopChannelFade:
        result.SetBool(OnChannel(system, a, false, [](CSoundChannel& c, ISoundBuffer&) { return c.StopFade(); }));
        return true;
    case kIsChannelFading:
        result.SetBool(OnChannel(system, a, false, [](CSoundChannel& c, ISoundBuffer&) { return c.IsFading(); }));
        return true;
    case kSeekChannel: result.SetBool(system.SeekChannel(number, a[1].GetInt())); return true;
    case kGetChannelPosition: result.SetInt(system.GetChannelPosition(number)); return true;
    case kGetChannelLength:
        result.SetInt(OnChannel(system, a, 0, [](CSoundChannel&, ISoundBuffer& b) { return b.GetLength(); }));
        return true;
    case kGetChannelGroup:
        // The 0 for a missing channel looks like a real group 0, so a script that must tell them
        // apart has to ask kExistsChannel.
        result.SetInt(OnChannel(system, a, 0, [](CSoundChannel& c, ISoundBuffer&) { return c.GetGroup(); }));
        return true;
    default: return false;
    }
}

void SetNeutral(unsigned function, CHLLValue& result)
{
    switch (ResultOf(function)) {
    case kNone: result.SetVoid(); break;
    case kInt: result.SetInt(0); break;
    case kFloat: result.SetFloat(1.0f); break;
    case kBool: result.SetBool(false); break;
    }
}

} // namespace

tarnvm::CHLLValue* ZureSoundEngineDispatch(tarnvm::CHLLValue* result, unsigned function,
                                           std::vector<tarnvm::CHLLArg>* arguments)
{
    // A number beyond the table has no known result type, so the result is marked invalid rather
    // than given a neutral value.
    if (function >= kFunctionCount) {
        result->SetInvalid();
        return result;
    }
    const CHLLArgs a(arguments);
    CZureSoundEngine* engine = GetZureSoundEngine();
    // This comes before the engine is tested, as these functions have an answer even when the
    // engine is null.
    if (CallWithoutSystem(engine, function, a, *result))
        return result;
    CSoundSystem* system = engine ? engine->GetSoundSystem() : nullptr;
    if (!system) {
        SetNeutral(function, *result);
        return result;
    }
    // The chain stops at the first helper that claims the number. No number has a case in two
    // helpers, so their order does not affect the result.
    if (CallGroup(*engine, function, a, *result) || CallSets(*system, function, a, *result) ||
        CallChannel(*system, engine->GetVolumeChanger(), function, a, *result))
        return result;
    // All 39 functions have a case at present; this catches an enumerator added without one.
    SetNeutral(function, *result);
    return result;
}

bool RegisterHLLLibraries()
{
    return hllbinder::RegisterHLLLibrary("ZureSoundEngine", ZureSoundEngineDispatch);
}

} // namespace zure
