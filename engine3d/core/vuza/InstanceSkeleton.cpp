/*
 * Answers script calls numbered between 65 and 103 that read and change an instance's targets,
 * bones and collision shapes. FillInstanceSkeleton enters the handlers in the table, and one that
 * serves several numbers tells them apart by its last argument. Bone settings and shapes are
 * reached through ScriptSkeleton, which refuses an instance whose model is still loading, and then
 * through Entry, which checks the index. Bone names and parents come from the model data instead,
 * and targets from the instance itself.
 */
#include "engine3d/core/PolyData.h"
#include "engine3d/core/vuza/VuzaEngineLibrary.h"
#include "engine3d/scene/Instance.h"
#include "parts/script/PartsScriptAccess.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

namespace sealengine {

namespace {

using tarnvm::CHLLArgs;
using tarnvm::CHLLValue;
using partsengine::script::WriteInt;
using partsengine::script::WriteString;

// Every handler here addresses an instance by its first two arguments and
// for a bad address answers false, 0, 0.0 or -1 and changes nothing.

// The skeleton of the addressed instance; none while a model job builds
// it, so that nothing reads or edits a skeleton the worker replaces.
CSkeleton* ScriptSkeleton(const std::shared_ptr<CInstance>& instance)
{
    // The null test must come first, then the loading test, and only then is the skeleton touched.
    // The plain pointer keeps nothing alive, so use it within the handler and do not store it.
    return instance && !instance->IsLoading(CInstance::kPolyResource) ? &instance->GetSkeleton() : nullptr;
}

// Gives null for an index outside the list: with 3 entries, 0 to 2 give a pointer, -1 and 3 give
// null. The pointer goes stale once the list grows or shrinks.
template <class T>
T* Entry(std::vector<T>& list, int index)
{
    return index >= 0 && static_cast<std::size_t>(index) < list.size() ? &list[static_cast<std::size_t>(index)]
                                                                       : nullptr;
}

// Null stands for three cases at once: no such instance, a model still loading, or a bone number
// in argument 2 that is out of range.
SSkeletonBone* ScriptBone(const CHLLArgs& a)
{
    CSkeleton* skeleton = ScriptSkeleton(ScriptInstance(a));
    return skeleton ? Entry(skeleton->GetBones(), a[2].GetInt()) : nullptr;
}

// Works as ScriptBone does, with argument 2 counting in the list of shapes.
SSkeletonShape* ScriptShape(const CHLLArgs& a)
{
    CSkeleton* skeleton = ScriptSkeleton(ScriptInstance(a));
    return skeleton ? Entry(skeleton->GetShapes(), a[2].GetInt()) : nullptr;
}

// 65 to 67 take their arguments and do nothing.
void Reserved(CHLLValue& result, const CHLLArgs&, unsigned number)
{
    // The answer's type depends on the number: 65 answers a float, 66 and 67 a bool.
    if (number == 65)
        result.SetFloat(0.0f);
    else
        result.SetBool(false);
}

// An index outside the table changes nothing, yet succeeds.
void SetInstanceTarget(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    if (instance) {
        // Targets belong to the instance and not to its skeleton, so they can be set while the
        // model loads.
        if (std::int32_t* target = Entry(instance->targets, a[2].GetInt()))
            *target = a[3].GetInt();
    }
    result.SetBool(instance != nullptr);
}

void GetInstanceTarget(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    // A bad address and a bad index both end as -1, which a script cannot tell from a stored -1.
    const std::int32_t* target = instance ? Entry(instance->targets, a[2].GetInt()) : nullptr;
    result.SetInt(target ? *target : -1);
}

// Asks the instance itself, without the loading test the skeleton handlers make.
void GetInstanceBoneCount(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    result.SetInt(instance ? instance->GetBoneCount() : 0);
}

// 73 the name, 74 the parent of a bone of the model.
void GetInstanceBoneRecord(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    // The counted reference holds the model while its record is read below. A loading instance
    // yields an empty reference, which the next test refuses.
    const common::CCountedRef<CPolyData> model = instance && !instance->IsLoading(CInstance::kPolyResource)
                                                     ? instance->GetPolyData()
                                                     : common::CCountedRef<CPolyData>();
    const int bone = a[2].GetInt();
    if (!model || bone < 0 || static_cast<std::size_t>(bone) >= model->GetBones().size()) {
        result.SetBool(false);
        return;
    }
    const SPolyBone& record = model->GetBones()[static_cast<std::size_t>(bone)];
    // For the name the answer is whether WriteString succeeded; for the parent it is true once the
    // bone is found.
    if (number == 73) {
        result.SetBool(WriteString(a[3], record.name));
        return;
    }
    WriteInt(a[3], record.parentIndex);
    result.SetBool(true);
}

// Without a posed bone of that number the point comes back as it went.
void TransformInstanceBonePoint(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    // Arguments 3 to 5 are the point and 6 to 8 receive the result. True says only that the
    // instance exists, not that the bone was found.
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    if (instance)
        WritePoint(a, 6, instance->TransformByBone(ReadPoint(a, 3), a[2].GetInt()));
    result.SetBool(instance != nullptr);
}

// The file's path is the model's own, kept inside the game's folder.
void SaveInstanceBone(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    // While the model loads there is no skeleton here, so nothing is saved and the answer is
    // false.
    const CSkeleton* skeleton = ScriptSkeleton(ScriptInstance(a));
    result.SetBool(skeleton && skeleton->SaveBONFile());
}

void GetInstanceBoneAngle(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    const std::shared_ptr<CInstance> instance = ScriptInstance(a);
    math3d::S3D degrees;
    // Arguments 3 to 5 are written only when the angles were found; otherwise the script's
    // variables keep their values.
    const bool found = instance && instance->GetBoneAngles(a[2].GetInt(), degrees);
    if (found)
        WritePoint(a, 3, degrees);
    result.SetBool(found);
}

// 78 the physics switch, 81 and 82 the angle limits of a bone.
void GetInstanceBoneSetting(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    const SSkeletonBone* bone = ScriptBone(a);
    // 81 and 82 write three floats from argument 3 on. 78 writes nothing, because its answer is
    // the switch itself: false means either switched off or no such bone.
    if (bone && number != 78)
        WritePoint(a, 3, number == 81 ? bone->physics.minAngles : bone->physics.maxAngles);
    result.SetBool(bone && (number != 78 || bone->physics.enabled));
}

// 79 and 83 to 87.
void SetInstanceBoneSetting(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    SSkeletonBone* bone = ScriptBone(a);
    if (bone) {
        SBonePhysics& physics = bone->physics;
        // Values are stored as given, without a range check. The default case is 87, so a further
        // number registered for this handler would set pushFactor unless it gets its own case.
        switch (number) {
        case 79: physics.enabled = a[3].GetBool(); break;
        case 83: physics.minAngles = ReadPoint(a, 3); break;
        case 84: physics.maxAngles = ReadPoint(a, 3); break;
        case 85: physics.mass = a[3].GetFloat(); break;
        case 86: physics.damping = a[3].GetFloat(); break;
        default: physics.pushFactor = a[3].GetFloat(); break;
        }
    }
    result.SetBool(bone != nullptr);
}

// 88 to 90.
void GetInstanceBoneFloat(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    const SSkeletonBone* bone = ScriptBone(a);
    // A missing bone answers 0.0, the same as a stored zero.
    if (!bone)
        result.SetFloat(0.0f);
    else
        result.SetFloat(number == 88 ? bone->physics.mass
                                     : number == 89 ? bone->physics.damping : bone->physics.pushFactor);
}

// Answers 0 while the model loads, as well as for a bad address.
void GetInstanceShapeCount(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    CSkeleton* skeleton = ScriptSkeleton(ScriptInstance(a));
    result.SetInt(skeleton ? static_cast<std::int32_t>(skeleton->GetShapes().size()) : 0);
}

// 92 the kind and 96 the bone (-1 outside), 95 the radius (0.0 outside).
void GetInstanceShapeNumber(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    const SSkeletonShape* shape = ScriptShape(a);
    // 95 is split off before the null test so that it answers a float even when the shape is
    // missing.
    if (number == 95)
        result.SetFloat(shape ? shape->radius : 0.0f);
    else if (!shape)
        result.SetInt(-1);
    else
        result.SetInt(number == 92 ? shape->kind : shape->boneIndex);
}

// 93 point A, 94 point B.
void GetInstanceShapePoint(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    const SSkeletonShape* shape = ScriptShape(a);
    // The three coordinates go to arguments 3 to 5, which stay untouched without a shape.
    if (shape)
        WritePoint(a, 3, number == 93 ? shape->pointA : shape->pointB);
    result.SetBool(shape != nullptr);
}

// 97 to 101.
void SetInstanceShapeValue(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    SSkeletonShape* shape = ScriptShape(a);
    if (shape) {
        // The default case is 101. The bone number is stored without a check against the bone
        // list.
        switch (number) {
        case 97: shape->kind = a[3].GetInt(); break;
        case 98: shape->pointA = ReadPoint(a, 3); break;
        case 99: shape->pointB = ReadPoint(a, 3); break;
        case 100: shape->radius = a[3].GetFloat(); break;
        default: shape->boneIndex = a[3].GetInt(); break;
        }
    }
    result.SetBool(shape != nullptr);
}

// Appends a default shape whose index is the old count: with 3 shapes present the new one is 3,
// and 97 to 101 then fill it in. Growing the list can move its entries, so no shape pointer may be
// kept across this.
void AddInstanceShape(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    CSkeleton* skeleton = ScriptSkeleton(ScriptInstance(a));
    if (skeleton)
        skeleton->GetShapes().emplace_back();
    result.SetBool(skeleton != nullptr);
}

// The index is passed on unchecked, and EraseCollisionSphere decides whether the call succeeded.
void RemoveInstanceShape(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    CSkeleton* skeleton = ScriptSkeleton(ScriptInstance(a));
    result.SetBool(skeleton && skeleton->EraseCollisionSphere(a[2].GetInt()));
}

} // namespace

// The numbers here must agree with those the shared handlers compare against. A number moved to
// another group would read or write a different field without any error.
void FillInstanceSkeleton(VuzaHandlerTable& handlers)
{
    for (const unsigned number : {65u, 66u, 67u})
        handlers[number] = Reserved;
    handlers[68] = SetInstanceTarget;
    handlers[69] = GetInstanceTarget;
    handlers[72] = GetInstanceBoneCount;
    handlers[73] = GetInstanceBoneRecord;
    handlers[74] = GetInstanceBoneRecord;
    handlers[76] = TransformInstanceBonePoint;
    handlers[77] = SaveInstanceBone;
    handlers[80] = GetInstanceBoneAngle;
    for (const unsigned number : {78u, 81u, 82u})
        handlers[number] = GetInstanceBoneSetting;
    for (const unsigned number : {79u, 83u, 84u, 85u, 86u, 87u})
        handlers[number] = SetInstanceBoneSetting;
    for (const unsigned number : {88u, 89u, 90u})
        handlers[number] = GetInstanceBoneFloat;
    handlers[91] = GetInstanceShapeCount;
    for (const unsigned number : {92u, 95u, 96u})
        handlers[number] = GetInstanceShapeNumber;
    handlers[93] = GetInstanceShapePoint;
    handlers[94] = GetInstanceShapePoint;
    for (const unsigned number : {97u, 98u, 99u, 100u, 101u})
        handlers[number] = SetInstanceShapeValue;
    handlers[102] = AddInstanceShape;
    handlers[103] = RemoveInstanceShape;
}

} // namespace sealengine
