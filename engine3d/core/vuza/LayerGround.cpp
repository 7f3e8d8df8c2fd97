#include "engine3d/core/vuza/LayerScene.h"
#include "engine3d/core/vuza/VuzaEngineLibrary.h"
#include "parts/script/PartsScriptAccess.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"
#include "vm/tarnvm/PageInterfaces.h"

#include <cmath>
#include <initializer_list>

namespace sealengine {

namespace {

using tarnvm::CHLLArgs;
using tarnvm::CHLLValue;
using partsengine::script::WriteFloat;

// The ground finds cells from coordinates: one that is no number finds
// none, so the query answers false before it asks.
bool AllFinite(std::initializer_list<float> values)
{
    for (const float value : values) {
        if (!std::isfinite(value))
            return false;
    }
    return true;
}

// Every handler here answers false for a bad layer and writes its outputs
// only when it succeeds.
void GetFloorHeight(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    CLayerScene* scene = ScriptLayer(a[0]);
    const float x = a[1].GetFloat();
    const float z = a[2].GetFloat();
    float y = 0.0f;
    const bool found = scene && AllFinite({x, z}) && scene->GetDetection().GetHeight(x, z, y);
    if (found)
        WriteFloat(a[3], y);
    result.SetBool(found);
}

void MoveOnFloor(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    CLayerScene* scene = ScriptLayer(a[0]);
    const math3d::S3D from = ReadPoint(a, 1);
    const math3d::S3D to = ReadPoint(a, 4);
    const float radius = a[7].GetFloat();
    math3d::S3D end;
    const bool moved = scene && AllFinite({from.x, from.y, from.z, to.x, to.y, to.z, radius}) &&
                       scene->GetDetection().Move(radius, from, to, end);
    if (moved)
        WritePoint(a, 8, end);
    result.SetBool(moved);
}

void PickCollisionPoint(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    CLayerScene* scene = ScriptLayer(a[0]);
    math3d::S3D hit;
    const bool picked = scene && scene->PickGround(a[1].GetInt(), a[2].GetInt(), hit);
    if (picked)
        WritePoint(a, 3, hit);
    result.SetBool(picked);
}

void FindPath(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    CLayerScene* scene = ScriptLayer(a[0]);
    const math3d::S3D from = ReadPoint(a, 1);
    const math3d::S3D to = ReadPoint(a, 4);
    result.SetBool(scene && AllFinite({from.x, from.y, from.z, to.x, to.y, to.z}) &&
                   scene->GetDetection().FindPath(from, to, scene->Settings().camera, scene->Settings().projection));
}

// 220 the raw path, 221 the smoothed one, into three float arrays; an
// empty path empties them. A store that fails (an array of another type)
// answers false, leaving the arrays changed so far as they are.
void GetPathPoints(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    CLayerScene* scene = ScriptLayer(a[0]);
    if (!scene) {
        result.SetBool(false);
        return;
    }
    const std::vector<math3d::S3D> path =
        number == 220 ? scene->GetDetection().GetPath() : scene->GetDetection().GetSmoothPath();
    tarnvm::IVMArray* arrays[3] = {a[1].GetArrayPage(), a[2].GetArrayPage(), a[3].GetArrayPage()};
    for (tarnvm::IVMArray* array : arrays) {
        if (!array) {
            result.SetBool(false);
            return;
        }
    }
    if (path.empty()) {
        for (tarnvm::IVMArray* array : arrays)
            array->Free();
        result.SetBool(true);
        return;
    }
    const int count = static_cast<int>(path.size());
    for (tarnvm::IVMArray* array : arrays) {
        if (!array->Alloc(count)) {
            result.SetBool(false);
            return;
        }
    }
    for (int i = 0; i < count; ++i) {
        const math3d::S3D& point = path[static_cast<std::size_t>(i)];
        if (!arrays[0]->SetFloat(i, point.x) || !arrays[1]->SetFloat(i, point.y) || !arrays[2]->SetFloat(i, point.z)) {
            result.SetBool(false);
            return;
        }
    }
    result.SetBool(true);
}

} // namespace

void FillLayerGround(VuzaHandlerTable& handlers)
{
    handlers[216] = GetFloorHeight;
    handlers[217] = MoveOnFloor;
    handlers[218] = PickCollisionPoint;
    handlers[219] = FindPath;
    handlers[220] = GetPathPoints;
    handlers[221] = GetPathPoints;
}

} // namespace sealengine
