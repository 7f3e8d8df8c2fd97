// 128, 129 and 253 to 255: an instance's bones and collision shapes drawn
// as lines of another, the easing curve, and definition texts re-applied
// to cached models and motions.
#include "engine3d/core/ModelResourceManager.h"
#include "engine3d/core/MotionKeys.h"
#include "engine3d/core/PolyData.h"
#include "engine3d/core/vuza/App.h"
#include "engine3d/core/vuza/VuzaEngineLibrary.h"
#include "engine3d/scene/Instance.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

#include <cmath>
#include <vector>

namespace sealengine {

namespace {

using tarnvm::CHLLArgs;
using tarnvm::CHLLValue;
using math3d::S3D;

constexpr std::uint32_t kFirstMarkedBone = 0x0000C0;
constexpr std::uint32_t kSecondMarkedBone = 0xFF0000;
constexpr std::uint32_t kBoneColour = 0xC0C0C0;
// A bone without a child is drawn this long.
constexpr float kLeafLength = 0.1f;
// Opposite corners of the middle cross lie twice this apart, 0.02.
constexpr float kCrossHalfWidth = 0.01f;

S3D Minus(const S3D& a, const S3D& b)
{
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}

S3D PlusScaled(const S3D& a, const S3D& b, float s)
{
    return {a.x + b.x * s, a.y + b.y * s, a.z + b.z * s};
}

float Length(const S3D& v)
{
    return std::sqrt(v.x * v.x + v.y * v.y + v.z * v.z);
}

// Left as it is when its length is 0.
S3D Normalised(const S3D& v)
{
    const float length = Length(v);
    // Dividing by 0 would spoil every corner built from the result. A zero vector instead puts the
    // corners of a collapsed bone on its middle point.
    return length == 0.0f ? v : S3D{v.x / length, v.y / length, v.z / length};
}

// The line instance and the instance drawn, both of the layer.
struct SPair {
    // Shared ownership keeps both instances alive until the handler returns.
    std::shared_ptr<CInstance> lines;
    std::shared_ptr<CInstance> drawn;
};

// Arguments 0 to 2 are the layer, the instance that receives the lines and the one drawn. Either
// pointer may be empty, so callers test them before use.
SPair ScriptPair(const CHLLArgs& a)
{
    CApp* app = GetApp();
    const int layer = a[0].GetInt();
    return {app->GetInstance(layer, a[1].GetInt()), app->GetInstance(layer, a[2].GetInt())};
}

// Each bone as a thin double pyramid from its origin to its child's (or
// kLeafLength along its x axis), widest a quarter of the way.
void DrawBones(CInstance& lines, CInstance& bones, const CPolyData& model, int first, int second)
{
    // Each call replaces the earlier drawing; without this the lines would pile up from call to
    // call.
    lines.debugLines.clear();
    const int count = bones.GetBoneCount();
    std::vector<int> child(static_cast<std::size_t>(count), -1);
    for (int i = 0; i < count; ++i) {
        std::int32_t parent = -1;
        // A bone with several children keeps the one with the highest index: children 3 and 5 of
        // the same parent leave 5. Parents outside the bone range are ignored, which keeps the
        // write inside the vector.
        if (model.GetBoneParent(i, parent) && parent >= 0 && parent < count)
            child[static_cast<std::size_t>(parent)] = i;
    }
    for (int i = 0; i < count; ++i) {
        // Takes a point in the bone's own space to where the bone's transform puts it.
        const auto at = [&](float x, float y, float z) { return bones.TransformByBone({x, y, z}, i); };
        const S3D origin = at(0.0f, 0.0f, 0.0f);
        const int next = child[static_cast<std::size_t>(i)];
        // Only the distance to the child is used, not its direction. The tip is laid along the
        // bone's x axis, so it meets the child's origin only if the child lies that way.
        const float length = next < 0 ? kLeafLength : Length(Minus(bones.TransformByBone({}, next), origin));
        const S3D tip = at(length, 0.0f, 0.0f);
        // With the origin at x = 0 and the tip at x = 4, the middle is at x = 1.
        const S3D mid = PlusScaled(origin, Minus(tip, origin), 0.25f);
        // Subtracting the origin leaves just the direction of the axis, and normalising it keeps
        // the thickness the same for scaled bones.
        const S3D u = Normalised(Minus(at(0.0f, 1.0f, 0.0f), origin));
        const S3D w = Normalised(Minus(at(0.0f, 0.0f, 1.0f), origin));
        const S3D a = PlusScaled(mid, u, kCrossHalfWidth);
        const S3D b = PlusScaled(mid, u, -kCrossHalfWidth);
        const S3D c = PlusScaled(mid, w, kCrossHalfWidth);
        const S3D d = PlusScaled(mid, w, -kCrossHalfWidth);
        // If both marks name the same bone the first colour wins; an index that matches no bone,
        // such as -1, marks nothing.
        const std::uint32_t colour = i == first ? kFirstMarkedBone : i == second ? kSecondMarkedBone : kBoneColour;
        // Four edges run round the middle, four to the origin and four to the tip. The pairs a, b
        // and c, d are opposite corners, so no edge joins them directly.
        const S3D ends[12][2] = {{a, c},      {a, d},      {b, c},      {b, d},   {origin, a}, {origin, b},
                                 {origin, c}, {origin, d}, {tip, a}, {tip, b}, {tip, c},    {tip, d}};
        for (const auto& [from, to] : ends)
            lines.AddLine(from, colour, to, colour);
    }
}

void DrawBoneLines(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    const SPair pair = ScriptPair(a);
    // While the model is still loading it counts as absent: the script gets false and the existing
    // lines stay as they were.
    const common::CCountedRef<CPolyData> model =
        pair.drawn && !pair.drawn->IsLoading(CInstance::kPolyResource) ? pair.drawn->GetPolyData()
                                                                        : common::CCountedRef<CPolyData>();
    if (!pair.lines || !model) {
        result.SetBool(false);
        return;
    }
    DrawBones(*pair.lines, *pair.drawn, *model, a[3].GetInt(), a[4].GetInt());
    result.SetBool(true);
}

void DrawCollisionShapeLines(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    const SPair pair = ScriptPair(a);
    if (pair.lines && pair.drawn)
        pair.drawn->DrawCollisionLines(*pair.lines, a[3].GetInt(), a[4].GetInt());
    // True says that both instances exist, not that any line was added.
    result.SetBool(pair.lines && pair.drawn);
}

void EvaluateEasing(CHLLValue& result, const CHLLArgs& a, unsigned)
{
    // The first four arguments form the curve, the fifth is the position at which it is evaluated.
    const math3d::SFloat4 curve{a[0].GetFloat(), a[1].GetFloat(), a[2].GetFloat(), a[3].GetFloat()};
    result.SetFloat(EvaluateBezierEasing(curve, a[4].GetFloat()));
}

// The worker's jobs read cached models and motions: a definition changes
// them only while it is idle.
void ReapplyDefinition(CHLLValue& result, const CHLLArgs& a, unsigned number)
{
    CApp* app = GetApp();
    CModelResourceManager* resources = app->GetResourceManager();
    // There is no loader before the first layer, hence nothing cached to change.
    if (!resources) {
        result.SetBool(false);
        return;
    }
    // Blocks the calling script until the queued jobs are done, so it must stay ahead of both
    // calls below.
    app->GetWorker().WaitAll();
    // 254 takes two strings and changes a model; the other number, 255, takes three and changes a
    // motion.
    result.SetBool(number == 254 ? resources->ReapplyPolyDataEX(a[0].GetString(), a[1].GetString())
                                 : resources->ReapplyMotionDataEX(a[0].GetString(), a[1].GetString(),
                                                                  a[2].GetString()));
}

} // namespace

void FillDebugDrawing(VuzaHandlerTable& handlers)
{
    handlers[128] = DrawBoneLines;
    handlers[129] = DrawCollisionShapeLines;
    handlers[253] = EvaluateEasing;
    // Both numbers share one handler, which tells them apart by the number passed to it.
    handlers[254] = ReapplyDefinition;
    handlers[255] = ReapplyDefinition;
}

} // namespace sealengine
