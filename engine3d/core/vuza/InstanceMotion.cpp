/*
 * Lets scripts load, play and query the motions of an instance, which has a current motion and a
 * next one, each with its own clock. The usual path is to load the next motion, set up its clock,
 * blend towards it by weight, and then swap the two or drop the next one. Handlers that serve both
 * motions tell them apart by function number. All state lives in the instance, which is looked up
 * again on each call.
 */
#include "engine3d/core/vuza/VuzaEngineLibrary.h"
#include "engine3d/scene/Instance.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

namespace sealengine {

namespace {

using tarnvm::CHLLArgs;
using tarnvm::CHLLValue;

// Every handler here addresses an instance by its first two arguments and,
// for a bad address, answers false, 0 or 0.0 and changes nothing.

// 45 and 53.
void LoadInstanceMotion(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    const std::string name = a[2].GetString();
    // 45 loads the current motion, 53 the next one. For a bad address the name is read but nothing
    // is loaded.
    result.SetBool(instance && (number == 45 ? instance->LoadMotion(name) : instance->LoadNextMotion(name)));
}

void ExistsInstanceMotion(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    result.SetBool(instance && instance->ExistsMotion(a[2].GetString()));
}

// A bad address answers 0, which a script cannot tell from a clock whose mode is 0.
void GetInstanceMotionState(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    result.SetInt(instance ? instance->GetMotionClock().mode : 0);
}

void GetInstanceMotionFrame(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    result.SetFloat(instance ? instance->GetMotionClock().frame : 0.0f);
}

// A play state asked for while the instance's effect loads waits for it.
void SetInstanceMotionState(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    // Goes through SetPlayMode instead of writing the clock's mode, as function 54 does for the
    // next clock; that is what lets a request wait for the effect.
    if (instance)
        instance->SetPlayMode(a[2].GetInt());
    result.SetBool(instance != nullptr);
}

// 50 to 52 on the current clock; 54 to 57 the state, frame, range and loop
// of the next one.
void SetInstanceClock(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    if (!instance) {
        result.SetBool(false);
        return;
    }
    const bool next = number >= 54;
    // Works on a copy, so the fields a function does not name keep their values when the whole
    // clock is written back below. Without that write the change would be lost.
    SMotionClock clock = next ? instance->GetNextMotionClock() : instance->GetMotionClock();
    // Taking 5 off maps the next clock's numbers to the current clock's cases: 55 becomes 50, 56
    // becomes 51 and 57 becomes 52. 54 becomes 49, which has no case and so sets the mode. 49
    // itself has a handler of its own and does not come here.
    switch (next ? number - 5 : number) {
    case 50: clock.frame = a[2].GetFloat(); break;
    case 51:
        // Sets the playing range and leaves the loop range alone. Both ends are taken as given,
        // without a check of their order.
        clock.firstFrame = a[2].GetFloat();
        clock.lastFrame = a[3].GetFloat();
        break;
    case 52:
        clock.loopFirstFrame = a[2].GetFloat();
        clock.loopLastFrame = a[3].GetFloat();
        break;
    default: clock.mode = a[2].GetInt(); break;
    }
    if (next)
        instance->SetNextMotionClock(clock);
    else
        instance->SetMotionClock(clock);
    result.SetBool(true);
}

// 58, 59, 71 and 124.
void SetInstanceMotionField(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    // The last branch is function 124. These fields are written directly, with no setter to check
    // the values.
    if (instance) {
        if (number == 58)
            instance->blendWeight = a[2].GetFloat();
        else if (number == 59)
            instance->blendWithNextMotion = a[2].GetBool();
        else if (number == 71)
            instance->framesPerSecond = a[2].GetFloat();
        else
            instance->followsLayerSpeed = a[2].GetBool();
    }
    result.SetBool(instance != nullptr);
}

// 60 and 125.
void IsInstanceMotionSwitch(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    // Reads back what 59 and 124 set; false also stands for a bad address.
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    result.SetBool(instance && (number == 60 ? instance->blendWithNextMotion : instance->followsLayerSpeed));
}

// Reads back the rate that function 71 sets.
void GetInstanceMotionFPS(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    result.SetFloat(instance ? instance->framesPerSecond : 0.0f);
}

// The names stay where they were.
void SwapInstanceMotion(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    if (instance)
        instance->SwapMotions();
    result.SetBool(instance != nullptr);
}

// A next motion still loading is waited for first.
void FreeInstanceNextMotion(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    if (instance)
        instance->DropNextMotion();
    result.SetBool(instance != nullptr);
}

// -1 while the motion loads or without one.
void GetInstanceMotionBoneIndex(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    // The load is tested first, so the motion is not asked for while it is pending. With a motion
    // the answer is FindBone's own.
    const CMotionRef* motion =
        instance && !instance->IsLoading(CInstance::kMotionResource) ? instance->GetMotion() : nullptr;
    result.SetInt(motion ? motion->FindBone(a[2].GetString()) : -1);
}

} // namespace

// 50 to 52 and 54 to 57 share a handler that relies on the distance of 5 between the two groups,
// so these numbers cannot be moved separately.
void FillInstanceMotion(VuzaHandlerTable& handlers)
{
    handlers[45] = LoadInstanceMotion;
    handlers[53] = LoadInstanceMotion;
    handlers[46] = ExistsInstanceMotion;
    handlers[47] = GetInstanceMotionState;
    handlers[48] = GetInstanceMotionFrame;
    handlers[49] = SetInstanceMotionState;
    for (const unsigned number : {50u, 51u, 52u, 54u, 55u, 56u, 57u})
        handlers[number] = SetInstanceClock;
    for (const unsigned number : {58u, 59u, 71u, 124u})
        handlers[number] = SetInstanceMotionField;
    handlers[60] = IsInstanceMotionSwitch;
    handlers[125] = IsInstanceMotionSwitch;
    handlers[61] = SwapInstanceMotion;
    handlers[62] = FreeInstanceNextMotion;
    handlers[70] = GetInstanceMotionFPS;
    handlers[75] = GetInstanceMotionBoneIndex;
}

} // namespace sealengine
