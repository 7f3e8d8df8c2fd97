// 130 to 132, 236, 237 and 248 to 252: an instance's particle effect as a
// whole: saving it, its frames, and its list of objects.
#include "engine3d/core/vuza/App.h"
#include "engine3d/core/vuza/VuzaEngineLibrary.h"
#include "engine3d/particles/ParticleEffect.h"
#include "engine3d/scene/Instance.h"
#include "foundation/filesystem/WholeFile.h"
#include "parts/script/PartsScriptAccess.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"
#include "vm/tarnvm/PageInterfaces.h"

#include <vector>

namespace sealengine {

namespace {

using tarnvm::CHLLArgs;
using tarnvm::CHLLValue;
using partsengine::script::WriteInt;

// The effect of the instance the two arguments from `first` name.
std::shared_ptr<CParticleEffect> ScriptEffect(const CHLLArgs& a, std::size_t first = 0)
{
    // Argument `first` is the layer and the next one the instance. Functions that lead with
    // another argument shift the pair, as 236 does with 1. A null result means there is no effect
    // to work on, so each caller tests it before use.
    return GetApp()->GetInstanceEffect(a[first].GetInt(), a[first + 1].GetInt());
}

// The ints of the argument's array; false for an argument that is not an
// int array.
bool ReadIndices(const tarnvm::CHLLArg& argument, std::vector<int>& indices)
{
    tarnvm::IVMArray* array = partsengine::script::IntArray(argument);
    if (!array)
        return false;
    const int count = array->GetCount();
    indices.clear();
    for (int i = 0; i < count; ++i) {
        // An element without an int fails the whole read. The indices gathered so far then stay in
        // the vector, so a caller must not use them after false.
        const int* value = array->GetIntPtr(i);
        if (!value)
            return false;
        indices.push_back(*value);
    }
    return true;
}

// The text is built completely in memory before the file is touched, so an effect that fails to
// turn into text leaves the file on disk as it was.
bool SaveEffect(const CParticleEffect& effect, const std::string& path)
{
    std::vector<std::uint8_t> text;
    return effect.WriteText(text) && WriteWholeFile(path, text.data(), static_cast<int>(text.size()));
}

// Serves two numbers: 130 saves to the effect's own path, 131 to the path in the third argument.
void SaveParticleEffect(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    const std::shared_ptr<CParticleEffect> effect = ScriptEffect(a);
    if (!effect) {
        result.SetBool(false);
        return;
    }
    if (number == 130) {
        result.SetBool(SaveEffect(*effect, effect->GetPath()));
        return;
    }
    const std::string path = a[2].GetString();
    // The effect takes the new path only after the write succeeded. A later 130 then saves to the
    // new file, while after a failed 131 it still goes to the old one.
    const bool saved = SaveEffect(*effect, path);
    if (saved)
        effect->SetPath(path);
    result.SetBool(saved);
}

void GetFrameRange(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    const std::shared_ptr<CParticleEffect> effect = ScriptEffect(a);
    // Without an effect the script's two variables keep their values and only the result tells of
    // the failure.
    if (effect) {
        std::int32_t first = 0;
        std::int32_t last = 0;
        effect->GetFrameRange(first, last);
        WriteInt(a[2], first);
        WriteInt(a[3], last);
    }
    result.SetBool(effect != nullptr);
}

// What 1: the object count; 2 and 3: the loop frames, -1 unless both are
// set.
void GetParticleEffectInfo(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    // Argument 0 is the selector here, so the layer and instance start at 1.
    const std::shared_ptr<CParticleEffect> effect = ScriptEffect(a, 1);
    const int what = a[0].GetInt();
    if (!effect || what < 1 || what > 3) {
        result.SetBool(false);
        return;
    }
    std::int32_t start = -1;
    std::int32_t end = -1;
    effect->GetLoopFrames(start, end);
    WriteInt(a[3], what == 1 ? effect->GetObjectCount() : what == 2 ? start : end);
    result.SetBool(true);
}

// Once both loop frames are set the instance loops between them. Not an
// edit of the definition's objects.
void SetParticleEffectLoopFrame(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    // The instance itself is needed as well as its effect, because the loop also has to reach the
    // instance's motion clock.
    const std::shared_ptr<CInstance> instance = GetApp()->GetInstance(a[1].GetInt(), a[2].GetInt());
    const std::shared_ptr<CParticleEffect> effect = instance ? instance->GetParticleEffect() : nullptr;
    const int what = a[0].GetInt();
    // Selector 1, the object count, can be read through 236 but not set.
    if (!effect || (what != 2 && what != 3)) {
        result.SetBool(false);
        return;
    }
    if (what == 2)
        effect->SetLoopStartFrame(a[3].GetInt());
    else
        effect->SetLoopEndFrame(a[3].GetInt());
    std::int32_t start = -1;
    std::int32_t end = -1;
    // While only one frame is set the clock is left alone. If a script sets the start to 10 and
    // then the end to 40, the second call is the one that puts 10 to 40 into the clock.
    if (effect->GetLoopFrames(start, end)) {
        // The clock is a copy: change it and hand it back, so that its other members keep their
        // values.
        SMotionClock clock = instance->GetMotionClock();
        clock.loopFirstFrame = static_cast<float>(start);
        clock.loopLastFrame = static_cast<float>(end);
        instance->SetMotionClock(clock);
    }
    result.SetBool(true);
}

void InsertEffectObject(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    const std::shared_ptr<CParticleEffect> effect = ScriptEffect(a);
    result.SetBool(effect && effect->InsertNewObject(a[2].GetInt()));
}

void CopyEffectObject(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    result.SetBool(
        GetApp()->CopyEffectObject(a[0].GetInt(), a[1].GetInt(), a[2].GetInt(), a[3].GetInt(), a[4].GetInt()));
}

// 250 to 252 each check every index before they change anything.
void EditObjectList(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    const std::shared_ptr<CParticleEffect> effect = ScriptEffect(a);
    std::vector<int> indices;
    // 250 has its array at argument 2. 251 and 252 have an int there, which they pass on as the
    // destination, and the array at 3.
    if (!effect || !ReadIndices(a[number == 250 ? 2 : 3], indices)) {
        result.SetBool(false);
        return;
    }
    // The indices are passed on in the script's order, with any duplicates still in them.
    if (number == 250)
        result.SetBool(effect->DeleteObjects(indices));
    else if (number == 251)
        result.SetBool(effect->MoveObjects(a[2].GetInt(), indices));
    else
        result.SetBool(effect->MoveObjectsIntoFolder(a[2].GetInt(), indices));
}

} // namespace

void FillEffectEditing(VuzaHandlerTable& handlers)
{
    // SaveParticleEffect and EditObjectList tell their functions apart by the number they are
    // called with. EditObjectList takes anything but 250 and 251 for 252, so a further number
    // needs a branch of its own there.
    handlers[130] = SaveParticleEffect;
    handlers[131] = SaveParticleEffect;
    handlers[132] = GetFrameRange;
    handlers[236] = GetParticleEffectInfo;
    handlers[237] = SetParticleEffectLoopFrame;
    handlers[248] = InsertEffectObject;
    handlers[249] = CopyEffectObject;
    for (const unsigned number : {250u, 251u, 252u})
        handlers[number] = EditObjectList;
}

} // namespace sealengine
