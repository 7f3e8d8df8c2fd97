/*
 * Answers the script calls that place a layer's camera, set its viewport and projection, and
 * convert between screen and world positions. Argument 0 names the layer, and ScriptLayer turns it
 * into a scene or null. The handlers answer false for a null scene and write to the script's
 * variables only on success. Camera position and the angles read back come straight from the
 * scene's settings, while the other work is left to the scene's own methods.
 */
#include "engine3d/core/vuza/LayerScene.h"
#include "engine3d/core/vuza/VuzaEngineLibrary.h"
#include "foundation/common/FloatToInt.h"
#include "parts/script/PartsScriptAccess.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

namespace sealengine {

namespace {

using tarnvm::CHLLArgs;
using tarnvm::CHLLValue;
using partsengine::script::WriteFloat;
using partsengine::script::WriteInt;

// Stores the three floats straight into the settings, without a check.
void SetCameraPosition(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    CLayerScene* scene = ScriptLayer(a[0]);
    if (scene)
        scene->Settings().camera.position = {a[1].GetFloat(), a[2].GetFloat(), a[3].GetFloat()};
    result.SetBool(scene != nullptr);
}

void SetCameraAngle(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    CLayerScene* scene = ScriptLayer(a[0]);
    const float degrees = a[1].GetFloat();
    // 134 turns about Y and 135 about X. The scene's setter decides the answer, so false can also
    // mean that it refused the angle.
    result.SetBool(scene && (number == 134 ? scene->SetCameraAngleY(degrees) : scene->SetCameraAngleX(degrees)));
}

void GetCameraPosition(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    CLayerScene* scene = ScriptLayer(a[0]);
    if (scene)
        WritePoint(a, 1, scene->Settings().camera.position);
    result.SetBool(scene != nullptr);
}

void GetCameraAngle(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    CLayerScene* scene = ScriptLayer(a[0]);
    // 137 answers the yaw and 138 the pitch, through argument 1.
    if (scene)
        WriteFloat(a[1], number == 137 ? scene->Settings().camera.yaw : scene->Settings().camera.pitch);
    result.SetBool(scene != nullptr);
}

// The axis index is the call number less 139, so 139, 140 and 141 ask for axes 0, 1 and 2. The
// three numbers must stay consecutive.
void GetCameraAxis(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    CLayerScene* scene = ScriptLayer(a[0]);
    if (scene)
        WritePoint(a, 1, scene->GetCameraAxis(static_cast<int>(number) - 139));
    result.SetBool(scene != nullptr);
}

void SetViewport(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    CLayerScene* scene = ScriptLayer(a[0]);
    // The four integers are passed on in argument order, and SetViewport may refuse them.
    result.SetBool(scene && scene->SetViewport({a[1].GetInt(), a[2].GetInt(), a[3].GetInt(), a[4].GetInt()}));
}

void SetCameraProjection(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    CLayerScene* scene = ScriptLayer(a[0]);
    // The first two values arrive as floats but are needed as integers. A bare cast would be
    // undefined for a float beyond the range of int.
    result.SetBool(scene && scene->SetProjection(TruncateFloatToInt(a[1].GetFloat()),
                                                 TruncateFloatToInt(a[2].GetFloat()), a[3].GetFloat(),
                                                 a[4].GetFloat(), a[5].GetFloat()));
}

void PickInstancePoint(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    CLayerScene* scene = ScriptLayer(a[0]);
    math3d::S3D hit;
    // Arguments 1 to 3 go in as integers, and the point hit comes back in 4 to 6.
    const bool picked = scene && scene->PickInstance(a[1].GetInt(), a[2].GetInt(), a[3].GetInt(), hit);
    if (picked)
        WritePoint(a, 4, hit);
    result.SetBool(picked);
}

void GetScreenPosition(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    CLayerScene* scene = ScriptLayer(a[0]);
    int x = 0;
    int y = 0;
    // Arguments 1 to 3 are the world point; 4 and 5 receive the screen position.
    const bool mapped =
        scene && scene->WorldToScreen({a[1].GetFloat(), a[2].GetFloat(), a[3].GetFloat()}, x, y);
    if (mapped) {
        WriteInt(a[4], x);
        WriteInt(a[5], y);
    }
    result.SetBool(mapped);
}

void GetScreenSegment(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    CLayerScene* scene = ScriptLayer(a[0]);
    math3d::S3D nearPoint, farPoint;
    // Arguments 1 and 2 are the screen position. The near end goes to arguments 3 to 5 and the far
    // end to 6 to 8.
    const bool mapped = scene && scene->ScreenToSegment(a[1].GetInt(), a[2].GetInt(), nearPoint, farPoint);
    if (mapped) {
        WritePoint(a, 3, nearPoint);
        WritePoint(a, 6, farPoint);
    }
    result.SetBool(mapped);
}

} // namespace

// GetCameraAxis computes with its number and the angle handlers compare theirs, so renumbering
// here needs a change there too.
void FillLayerCamera(VuzaHandlerTable& handlers)
{
    handlers[133] = SetCameraPosition;
    handlers[134] = SetCameraAngle;
    handlers[135] = SetCameraAngle;
    handlers[136] = GetCameraPosition;
    handlers[137] = GetCameraAngle;
    handlers[138] = GetCameraAngle;
    for (int number = 139; number <= 141; ++number)
        handlers[static_cast<std::size_t>(number)] = GetCameraAxis;
    handlers[181] = SetViewport;
    handlers[182] = SetCameraProjection;
    handlers[215] = PickInstancePoint;
    handlers[222] = GetScreenPosition;
    handlers[235] = GetScreenSegment;
}

} // namespace sealengine
