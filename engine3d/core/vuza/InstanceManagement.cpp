/*
 * Serves the script functions that make, delete, name and type a layer's instances, build a
 * polygon into one, and copy light settings between an instance and its layer.
 * FillInstanceManagement enters the handlers in the table under their function numbers, and a
 * handler entered under several numbers tells them apart by its last argument. The leading script
 * arguments give the layer and the entry in it, which are looked up anew on each call, so nothing
 * is kept here between calls. A bad address becomes an ordinary answer such as false or -1.
 */
#include "engine3d/core/vuza/App.h"
#include "engine3d/core/vuza/LayerScene.h"
#include "engine3d/core/vuza/VuzaEngineLibrary.h"
#include "engine3d/scene/Instance.h"
#include "parts/script/PartsScriptAccess.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"
#include "vm/tarnvm/PageInterfaces.h"

namespace sealengine {

namespace {

using tarnvm::CHLLArgs;
using tarnvm::CHLLValue;

// Counts slots, not scenes: a slot may be empty, so a script that walks the layers still has to
// ask ExistsLayer for each number below this size.
void GetLayerTableSize(CHLLValue& result, const CHLLArgs&, unsigned)
{
    result.SetInt(GetApp()->GetLayerSlotCount());
}

void ExistsLayer(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    result.SetBool(ScriptLayer(a[0]) != nullptr);
}

// The second argument is a resource type in the numbering of the instances' own types, since
// function 10 passes GetType in the same place.
void ExistsResource(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    result.SetBool(GetApp()->ExistsResource(a[0].GetString(), a[1].GetInt()));
}

// Walks the slots and skips the empty ones. The factor is not stored here, so a layer made
// afterwards does not get it from this call.
void SetTimeFactor(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    const int factor = a[0].GetInt();
    CApp& app = *GetApp();
    for (int layer = 0; layer < app.GetLayerSlotCount(); ++layer) {
        if (CLayerScene* scene = app.GetScene(layer))
            scene->SetSpeedFactor(factor);
    }
    result.SetVoid();
}

// The script gets the number Create answers, or -1 if the layer does not exist. Create is also
// handed the detection object of the same scene.
void CreateInstance(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    CLayerScene* scene = ScriptLayer(a[0]);
    result.SetInt(scene ? scene->GetInstances().Create(&scene->GetDetection()) : -1);
}

// A number outside the table or an empty entry is already what the script
// asked for.
void DeleteInstance(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    CLayerScene* scene = ScriptLayer(a[0]);
    if (scene)
        scene->GetInstances().Release(a[1].GetInt());
    // False tells of a missing layer and nothing else: deleting the same entry twice answers true
    // both times.
    result.SetBool(scene != nullptr);
}

// The operations on an instance that take a name or nothing and answer
// with a bool, false for a bad address.
void InstanceNameOperation(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    if (!instance) {
        result.SetBool(false);
        return;
    }
    // The default is function 11, which writes the name into a[2]; the cases that use a[2]
    // otherwise read it. Function 10 asks with the instance's present type, so its answer can
    // change after function 12.
    switch (number) {
    case 6: result.SetBool(instance->SetName(a[2].GetString())); return;
    case 7: result.SetBool(instance->SaveLightParams(a[2].GetString())); return;
    case 8: result.SetBool(instance->IsLoading()); return;
    case 10: result.SetBool(GetApp()->ExistsResource(a[2].GetString(), instance->GetType())); return;
    default: result.SetBool(partsengine::script::WriteString(a[2], instance->GetName())); return;
    }
}

// Element i of a script array, 0 where it has none or holds another type.
float ArrayFloat(tarnvm::IVMArray* array, int i)
{
    if (!array || i >= array->GetCount() || array->GetType() != tarnvm::typecode::Float)
        return 0.0f;
    const float* value = array->GetFloatPtr(i);
    return value ? *value : 0.0f;
}

// Maps an integer component to a float by dividing by 255: 255 gives 1.0 and 51 gives 0.2. Nothing
// is clamped, so 510 gives 2.0. An array of floats reads as 0 here, just as an array of ints does
// in ArrayFloat.
float ArrayColour(tarnvm::IVMArray* array, int i)
{
    if (!array || i >= array->GetCount() || array->GetType() != tarnvm::typecode::Int)
        return 0.0f;
    const int* value = array->GetIntPtr(i);
    return value ? static_cast<float>(*value) / 255.0f : 0.0f;
}

// A null array counts as empty, so the loops over it do not run.
int ArrayCount(tarnvm::IVMArray* array)
{
    return array ? array->GetCount() : 0;
}

// The x array alone sets the number of points and the red array alone the number of colours. With
// four x and three y values the fourth point gets y 0; y values beyond the x count are ignored.
// The two totals are not compared here, and the answer is what BuildPolyData returns.
void BuildInstancePolygon(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    if (!instance) {
        result.SetBool(false);
        return;
    }
    tarnvm::IVMArray* x = a[2].GetArrayPage();
    tarnvm::IVMArray* y = a[3].GetArrayPage();
    tarnvm::IVMArray* z = a[4].GetArrayPage();
    std::vector<math3d::S3D> positions(static_cast<std::size_t>(ArrayCount(x)));
    for (int i = 0; i < ArrayCount(x); ++i)
        positions[static_cast<std::size_t>(i)] = {ArrayFloat(x, i), ArrayFloat(y, i), ArrayFloat(z, i)};
    tarnvm::IVMArray* red = a[5].GetArrayPage();
    tarnvm::IVMArray* green = a[6].GetArrayPage();
    tarnvm::IVMArray* blue = a[7].GetArrayPage();
    std::vector<math3d::SFloat4> colours(static_cast<std::size_t>(ArrayCount(red)));
    for (int i = 0; i < ArrayCount(red); ++i)
        colours[static_cast<std::size_t>(i)] = {ArrayColour(red, i), ArrayColour(green, i), ArrayColour(blue, i),
                                                1.0f};
    result.SetBool(instance->BuildPolyData(positions, colours, a[8].GetBool()));
}

// Another kind drops what the instance held; the same kind keeps it.
void SetInstanceKind(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    const std::int32_t kind = a[2].GetInt();
    if (instance && instance->GetType() != kind) {
        // Clear comes before SetType, so the old content is dropped while the instance still has
        // the type it belongs to.
        instance->Clear();
        instance->SetType(kind);
    }
    result.SetBool(instance != nullptr);
}

void CopyLayerLightToInstance(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    // The layer below is used without a null test, which relies on an instance being found only
    // where its layer exists.
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    if (instance)
        instance->CopyLightParamsFrom(ScriptLayer(a[0])->Settings().lights);
    result.SetBool(instance != nullptr);
}

// Without a block of its own the instance has nothing to give.
void CopyInstanceLightToLayer(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    // Null for a bad address as well as for an instance without a block, so both answer false and
    // leave the layer's lights alone.
    const CLightParamList* own = instance ? instance->GetLightParams() : nullptr;
    if (own)
        ScriptLayer(a[0])->Settings().lights = *own;
    result.SetBool(own != nullptr);
}

} // namespace

// The index is the function number a handler is called with. A number added to the loop for
// InstanceNameOperation without a case of its own would act as function 11 and write to a[2].
void FillInstanceManagement(VuzaHandlerTable& handlers)
{
    handlers[0] = GetLayerTableSize;
    handlers[1] = ExistsLayer;
    handlers[2] = ExistsResource;
    handlers[3] = SetTimeFactor;
    handlers[4] = CreateInstance;
    handlers[5] = DeleteInstance;
    for (const unsigned number : {6u, 7u, 8u, 10u, 11u})
        handlers[number] = InstanceNameOperation;
    handlers[9] = BuildInstancePolygon;
    handlers[12] = SetInstanceKind;
    handlers[122] = CopyLayerLightToInstance;
    handlers[123] = CopyInstanceLightToLayer;
}

} // namespace sealengine
