/*
 * Answers script questions about an instance's loaded model: counts, material and mesh data, text
 * dumps, bounding box and ground height; it also clears and adds the instance's debug lines. Most
 * handlers get the model through ScriptModel, and those about a single mesh pass it on to
 * FindMesh, so a bad address, a pending load and a bad index all end in one null test. The
 * bounding box takes its own path because it can also come from a particle effect. Results go back
 * as the function's value or into the script's arguments, which stay unwritten when nothing was
 * found.
 */
#include "engine3d/core/PolyData.h"
#include "engine3d/core/PolyMesh.h"
#include "engine3d/core/vuza/VuzaEngineLibrary.h"
#include "engine3d/particles/ParticleEffect.h"
#include "engine3d/scene/Instance.h"
#include "parts/script/PartsScriptAccess.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

#include <algorithm>
#include <limits>

namespace sealengine {

namespace {

using tarnvm::CHLLArgs;
using tarnvm::CHLLValue;
using partsengine::script::WriteFloat;
using partsengine::script::WriteString;
using ModelRef = common::CCountedRef<CPolyData>;

// The model of the addressed instance; none for a bad address and while
// a load of it is pending, so that no query answers from half a model.
ModelRef ScriptModel(const CHLLArgs& a)
{
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    // Asks about the model resource alone, so a motion that is still loading does not hold up
    // these queries.
    if (!instance || instance->IsLoading(CInstance::kPolyResource))
        return ModelRef();
    return instance->GetPolyData();
}

// Null for a missing model and for an index outside 0 to the mesh count less one, so callers need
// no check of their own.
const CPolyMesh* FindMesh(const ModelRef& model, int index)
{
    if (!model || index < 0 || static_cast<std::size_t>(index) >= model->GetMeshes().size())
        return nullptr;
    return model->GetMeshes()[static_cast<std::size_t>(index)].get();
}

// 63, 104 to 107 and 113; 0 without a model.
void GetModelCount(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    const ModelRef model = ScriptModel(a);
    if (!model) {
        result.SetInt(0);
        return;
    }
    // The default is function 113, the estimate of texture memory. Sizes are cast because script
    // integers are 32 bits wide.
    switch (number) {
    case 63: result.SetInt(static_cast<std::int32_t>(model->GetMaterials().GetMaterials().size())); return;
    case 104: result.SetInt(model->GetPolygonCount()); return;
    case 105: result.SetInt(static_cast<std::int32_t>(model->GetVertices().size())); return;
    case 106: result.SetInt(static_cast<std::int32_t>(model->GetNormals().size())); return;
    case 107: result.SetInt(static_cast<std::int32_t>(model->GetMeshes().size())); return;
    default: result.SetInt(model->EstimateTextureMemory()); return;
    }
}

// The materials in ascending order of their numbers.
void GetMaterialName(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    const ModelRef model = ScriptModel(a);
    // The index is a position in the ordered container, not a material's number: with materials
    // numbered 2, 5 and 9, index 1 names material 5.
    const int index = a[2].GetInt();
    const auto* materials = model ? &model->GetMaterials().GetMaterials() : nullptr;
    if (!materials || index < 0 || static_cast<std::size_t>(index) >= materials->size()) {
        result.SetBool(false);
        return;
    }
    // The iterator is stepped from the start, so the range test above is what keeps it from
    // running past the end. The answer is WriteString's own result.
    result.SetBool(WriteString(a[3], std::next(materials->begin(), index)->second->GetName()));
}

// Without the mesh the second half of the condition is not reached, so a[3] keeps its value.
void GetMeshName(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    const CPolyMesh* mesh = FindMesh(ScriptModel(a), a[2].GetInt());
    result.SetBool(mesh && WriteString(a[3], mesh->name));
}

// 109 and 110 answer -1 without the mesh, 111 0.
void GetMeshNumber(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    // For 111 a missing mesh and a mesh without triangles both answer 0; a script that must tell
    // them apart has to compare the index with the count from function 107.
    const CPolyMesh* mesh = FindMesh(ScriptModel(a), a[2].GetInt());
    if (number == 111)
        result.SetInt(mesh ? static_cast<std::int32_t>(mesh->triangles.size()) : 0);
    else if (!mesh)
        result.SetInt(-1);
    else
        result.SetInt(number == 109 ? mesh->materialNumber : mesh->subMaterialIndex);
}

// A missing mesh answers false, the same as a mesh whose alpha flag is not set.
void IsMeshAlpha(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    const CPolyMesh* mesh = FindMesh(ScriptModel(a), a[2].GetInt());
    result.SetBool(mesh && mesh->alpha);
}

// 114 gives the dump of the whole model, 115 that of its materials. Without a model the script
// gets an empty string.
void GetModelDump(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    const ModelRef model = ScriptModel(a);
    partsengine::script::SetString(result, !model ? std::string() : number == 114 ? model->Dump()
                                                                                  : model->DumpMaterials());
}

// The box every position key of the effect's objects spans, each widened
// by its object's size (at least 1). With no key at all the box stays
// inside out.
bool GetEffectBox(const CParticleEffect& effect, math3d::S3D& minimum, math3d::S3D& maximum)
{
    if (effect.GetObjects().empty())
        return false;
    // The box starts inverted so that the first key replaces both corners without a special case.
    // A lone key at x 10 with size 4 gives 6 to 14.
    const float largest = std::numeric_limits<float>::max();
    minimum = {largest, largest, largest};
    maximum = {-largest, -largest, -largest};
    for (const CParticleEffectObject& object : effect.GetObjects()) {
        // The start size alone counts. The lower limit gives a small object some extent: with size
        // 0.5 a key at x 10 spans 9 to 11.
        const float size = std::max(object.startSize.value, 1.0f);
        for (const SPositionKey& key : object.positionKeys) {
            minimum = {std::min(minimum.x, key.x - size), std::min(minimum.y, key.y - size),
                       std::min(minimum.z, key.z - size)};
            maximum = {std::max(maximum.x, key.x + size), std::max(maximum.y, key.y + size),
                       std::max(maximum.z, key.z + size)};
        }
    }
    return true;
}

// The model's box through the base matrix its scale and offset make; an
// effect's from its keys.
bool GetBoundingBox(CInstance& instance, math3d::S3D& minimum, math3d::S3D& maximum)
{
    // Checked before the effect as well, so an instance whose model is pending answers false
    // instead of falling through to the other source.
    if (instance.IsLoading(CInstance::kPolyResource))
        return false;
    // A model takes precedence: if it has no box the answer is false, and the effect is not tried.
    if (const ModelRef model = instance.GetPolyData()) {
        if (!model->GetBoundingBox(minimum, maximum))
            return false;
        // The model fills in the box in its own coordinates first; both corners are then
        // transformed in place.
        const math3d::SMatrix base = instance.GetBaseMatrix();
        math3d::TransformCoordInPlace(minimum, base);
        math3d::TransformCoordInPlace(maximum, base);
        return true;
    }
    const std::shared_ptr<CParticleEffect> effect = instance.GetParticleEffect();
    return effect && GetEffectBox(*effect, minimum, maximum);
}

// The minimum goes to a[2] to a[4] and the maximum to a[5] to a[7], and both are written only if a
// box was found.
void GetInstanceBoundingBox(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    math3d::S3D minimum, maximum;
    const bool found = instance && GetBoundingBox(*instance, minimum, maximum);
    if (found) {
        WritePoint(a, 2, minimum);
        WritePoint(a, 5, maximum);
    }
    result.SetBool(found);
}

// The two coordinates go to the model's height grid as the script gave them; the instance's
// position and scale are not applied here. The height lands in a[4] only if the grid has one for
// the point.
void GetInstanceHeight(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    const ModelRef model = ScriptModel(a);
    float height = 0.0f;
    const bool found = model && model->GetHeightGrid().GetHeight(a[2].GetFloat(), a[3].GetFloat(), height);
    if (found)
        WriteFloat(a[4], height);
    result.SetBool(found);
}

// The lines belong to the instance and not to its model, so this handler and the next work while a
// model loads and without one.
void ClearInstanceLines(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    if (instance)
        instance->debugLines.clear();
    result.SetBool(instance != nullptr);
}

// Two points, each followed by a 32-bit value. The cast keeps the bits of the script's integer, so
// -1 arrives as 0xFFFFFFFF.
void AddInstanceLine(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    if (instance)
        instance->AddLine({a[2].GetFloat(), a[3].GetFloat(), a[4].GetFloat()}, static_cast<std::uint32_t>(a[5].GetInt()),
                          {a[6].GetFloat(), a[7].GetFloat(), a[8].GetFloat()}, static_cast<std::uint32_t>(a[9].GetInt()));
    result.SetBool(instance != nullptr);
}

} // namespace

// Handlers entered under several numbers branch on them, and their last branch takes whatever
// number is left. A new number therefore needs its own branch there as well as its entry here.
void FillInstanceModelQueries(VuzaHandlerTable& handlers)
{
    for (const unsigned number : {63u, 104u, 105u, 106u, 107u, 113u})
        handlers[number] = GetModelCount;
    handlers[64] = GetMaterialName;
    handlers[108] = GetMeshName;
    for (const unsigned number : {109u, 110u, 111u})
        handlers[number] = GetMeshNumber;
    handlers[112] = IsMeshAlpha;
    handlers[114] = GetModelDump;
    handlers[115] = GetModelDump;
    handlers[116] = GetInstanceBoundingBox;
    handlers[117] = GetInstanceHeight;
    handlers[118] = ClearInstanceLines;
    handlers[119] = AddInstanceLine;
}

} // namespace sealengine
