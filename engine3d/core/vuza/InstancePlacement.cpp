/*
 * Lets scripts place an instance and set its look: position, angles, scale, corners, texture
 * coordinates, colours, alpha, shadow radius, switches and options. Getters and setters mostly
 * come in pairs with numbers of their own, and one handler serves a family of numbers by choosing
 * the field from the number. Plain fields are written directly, while values that the instance has
 * to act on go through its methods. Most getters write to the script's arguments and return
 * whether the instance was found; scale and shadow radius are returned as the value itself.
 */
#include "engine3d/core/vuza/VuzaEngineLibrary.h"
#include "engine3d/scene/Instance.h"
#include "parts/script/PartsScriptAccess.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

namespace sealengine {

namespace {

using tarnvm::CHLLArgs;
using tarnvm::CHLLValue;
using partsengine::script::WriteFloat;
using partsengine::script::WriteInt;

// Bounds the option index for functions 43 and 44, so 0 to 2 are accepted. It also limits how far
// SetInstanceOption can grow the list.
constexpr int kOptionCount = 3;

// Every handler here addresses an instance by its first two arguments and,
// for a bad address, answers false and writes nothing, unless it says
// otherwise.
void SetInstancePos(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    // SetPosition has a result of its own, so false can mean a refused position as well as a bad
    // address.
    result.SetBool(instance && instance->SetPosition({a[2].GetFloat(), a[3].GetFloat(), a[4].GetFloat()}));
}

// Writes x, y and z to a[2], a[3] and a[4], the places where SetInstancePos reads them.
void GetInstancePos(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    if (instance)
        WritePoint(a, 2, instance->GetPosition());
    result.SetBool(instance != nullptr);
}

// 15 to 17: x, y, z. An equal angle keeps the matrix as it is.
void SetInstanceAngle(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    if (instance) {
        // A copy, because the instance has to learn of the change through SetAngles, which takes
        // all three angles. Function 16 with 45 turns (0, 90, 0) into (0, 45, 0) and leaves x and
        // z as they were.
        math3d::S3D angles = instance->GetAngles();
        float& angle = number == 15 ? angles.x : number == 16 ? angles.y : angles.z;
        const float value = a[2].GetFloat();
        if (angle != value) {
            angle = value;
            instance->SetAngles(angles);
        }
    }
    result.SetBool(instance != nullptr);
}

// 18 to 20 read x, y and z, in the order in which 15 to 17 set them.
void GetInstanceAngle(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    if (instance) {
        const math3d::S3D& angles = instance->GetAngles();
        WriteFloat(a[2], number == 18 ? angles.x : number == 19 ? angles.y : angles.z);
    }
    result.SetBool(instance != nullptr);
}

// 21 to 23; 1.0 for a bad address.
void GetInstanceScale(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    // One branch is a temporary, so the expression yields a copy of the scale, and the reference
    // keeps that copy alive to the end of the function.
    const math3d::S3D& scale = instance ? instance->scale : math3d::S3D{1.0f, 1.0f, 1.0f};
    result.SetFloat(number == 21 ? scale.x : number == 22 ? scale.y : scale.z);
}

// 24 to 26 set x, y and z. The factor goes straight into the field, so zero and negative values
// are stored as given.
void SetInstanceScale(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    if (instance)
        (number == 24 ? instance->scale.x : number == 25 ? instance->scale.y : instance->scale.z) = a[2].GetFloat();
    result.SetBool(instance != nullptr);
}

// a[2] picks the corner and a[3] to a[5] give its point. The index is not checked here;
// SetCorner's result is the answer.
void SetInstancePoint(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    result.SetBool(instance &&
                   instance->SetCorner(a[2].GetInt(), {a[3].GetFloat(), a[4].GetFloat(), a[5].GetFloat()}));
}

// Like SetInstancePoint, but with two coordinates, and the answer comes from SetUV.
void SetInstanceTexCoord(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    result.SetBool(instance && instance->SetUV(a[2].GetInt(), a[3].GetFloat(), a[4].GetFloat()));
}

// 29 and 31: the diffuse colour keeps alpha 1, the ambient one takes 0.
void SetInstanceColour(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    if (instance) {
        const math3d::SFloat4 colour{a[2].GetFloat(), a[3].GetFloat(), a[4].GetFloat(), number == 29 ? 1.0f : 0.0f};
        (number == 29 ? instance->diffuse : instance->ambient) = colour;
    }
    result.SetBool(instance != nullptr);
}

// 30 reads the diffuse colour and 32 the ambient one. The fourth component is left out, so the
// script gets back the three values it can set.
void GetInstanceColour(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    if (instance) {
        const math3d::SFloat4& colour = number == 30 ? instance->diffuse : instance->ambient;
        WritePoint(a, 2, {colour.x, colour.y, colour.z});
    }
    result.SetBool(instance != nullptr);
}

// The float fields by number: factor 1 is the alpha, factor 2 the
// grey-scale amount, 120 and 121 the shadow radius.
void SetInstanceFloat(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    if (instance) {
        const float value = a[2].GetFloat();
        // The last branch is function 121. The radius goes through a setter, while the other two
        // are plain fields.
        if (number == 33)
            instance->alpha = value;
        else if (number == 35)
            instance->greyScale = value;
        else
            instance->SetBoundingMargin(value);
    }
    result.SetBool(instance != nullptr);
}

// 34 reads the alpha that 33 sets, 36 the grey-scale amount that 35 sets.
void GetInstanceFactor(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    if (instance)
        WriteFloat(a[2], number == 34 ? instance->alpha : instance->greyScale);
    result.SetBool(instance != nullptr);
}

// 0.0 for a bad address.
void GetInstanceShadowRadius(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    result.SetFloat(instance ? instance->GetBoundingMargin() : 0.0f);
}

// The switches by number: shown is visible, switch 2 receives shadow, the
// sphere shadow casts it; the user flag is the script's own.
bool* InstanceSwitch(CInstance& instance, unsigned number)
{
    switch (number) {
    case 37:
    case 40: return &instance.visible;
    case 38:
    case 41: return &instance.receivesShadow;
    case 39:
    case 42: return &instance.castsShadow;
    default: return &instance.userFlag;
    }
}

void SetInstanceSwitch(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    if (instance)
        *InstanceSwitch(*instance, number) = a[2].GetBool();
    result.SetBool(instance != nullptr);
}

// False for a bad address as well as for a switch that is off; the pointer is not asked for
// without an instance.
void GetInstanceSwitch(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    result.SetBool(instance && *InstanceSwitch(*instance, number));
}

// A list read short from a saved state grows back with its defaults.
void SetInstanceOption(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    // The index is checked before the list is touched, so a script cannot make it grow beyond
    // kOptionCount entries.
    const int index = a[2].GetInt();
    if (!instance || index < 0 || index >= kOptionCount) {
        result.SetBool(false);
        return;
    }
    std::vector<std::int32_t>& switches = instance->switches;
    // The size before the push is the index of the entry being added, so each new entry gets the
    // value GetSwitch has for an index past the end. With an empty list and index 2, entries 0, 1
    // and 2 are filled in, and then entry 2 is overwritten.
    while (switches.size() <= static_cast<std::size_t>(index))
        switches.push_back(instance->GetSwitch(static_cast<int>(switches.size())));
    switches[static_cast<std::size_t>(index)] = a[3].GetInt();
    result.SetBool(true);
}

void GetInstanceOption(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    const int index = a[2].GetInt();
    // Reading does not grow the list: GetSwitch answers for an entry that is not there yet. An
    // index outside the range answers false and leaves a[3] alone.
    const bool inside = instance && index >= 0 && index < kOptionCount;
    if (inside)
        WriteInt(a[3], instance->GetSwitch(index));
    result.SetBool(inside);
}

} // namespace

// The numbers here must agree with those the handlers compare against. A number entered for a
// shared handler without a branch of its own would quietly act on the field of the last branch,
// such as the user flag in InstanceSwitch.
void FillInstancePlacement(VuzaHandlerTable& handlers)
{
    handlers[13] = SetInstancePos;
    handlers[14] = GetInstancePos;
    for (const unsigned number : {15u, 16u, 17u})
        handlers[number] = SetInstanceAngle;
    for (const unsigned number : {18u, 19u, 20u})
        handlers[number] = GetInstanceAngle;
    for (const unsigned number : {21u, 22u, 23u})
        handlers[number] = GetInstanceScale;
    for (const unsigned number : {24u, 25u, 26u})
        handlers[number] = SetInstanceScale;
    handlers[27] = SetInstancePoint;
    handlers[28] = SetInstanceTexCoord;
    handlers[29] = SetInstanceColour;
    handlers[30] = GetInstanceColour;
    handlers[31] = SetInstanceColour;
    handlers[32] = GetInstanceColour;
    for (const unsigned number : {33u, 35u, 121u})
        handlers[number] = SetInstanceFloat;
    handlers[34] = GetInstanceFactor;
    handlers[36] = GetInstanceFactor;
    for (const unsigned number : {37u, 38u, 39u, 127u})
        handlers[number] = SetInstanceSwitch;
    for (const unsigned number : {40u, 41u, 42u, 126u})
        handlers[number] = GetInstanceSwitch;
    handlers[43] = SetInstanceOption;
    handlers[44] = GetInstanceOption;
    handlers[120] = GetInstanceShadowRadius;
}

} // namespace sealengine
