// The colour, alpha and texture-animation keys a motion takes from its
// model's definition node.
#include "engine3d/core/Engine3DTexts.h"
#include "engine3d/core/ErrorReport.h"
#include "engine3d/core/MotionData.h"
#include "engine3d/core/MotionDefinitionKeys.h"
#include "foundation/common/EXReaderInterface.h"
#include "foundation/common/StringConversion.h"
#include "foundation/common/StringWrapper.h"

#include <algorithm>

namespace sealengine {

namespace {

// (red, green, blue, 0) of the array's first three elements, 0 for a
// missing one; black without an array.
math3d::SFloat4 ColourOf(IEXArrayReader* array)
{
    if (!array)
        return {};
    return {array->GetFloat(0, 0.0f), array->GetFloat(1, 0.0f), array->GetFloat(2, 0.0f), 0.0f};
}

// Calls add(name) for every value child of the node's sub-tree of the
// name, in order.
template <class TAdd>
void ForEachValue(IEXTreeReader& frame, const char* name, TAdd add)
{
    IEXTreeReader* node = frame.GetTree(name);
    if (!node)
        return;
    common::CStringWrapper text;
    for (int i = 0; i < node->GetDataCount(); ++i) {
        // An entry whose name cannot be read is skipped. The callback gets the node too, since it
        // fetches the value by that name with the getter for its own type.
        if (node->GetDataName(&text, i))
            add(*node, std::string(text.Str()));
    }
}

template <class TKey>
void SortByFrame(std::vector<TKey>& keys)
{
    // Stable for the sake of keys with the same frame: FindKeySpan passes over a key whose
    // successor has the same frame, so of two keys at frame 5 the one read later counts from frame
    // 5 on.
    std::stable_sort(keys.begin(), keys.end(), [](const TKey& a, const TKey& b) { return a.frame < b.frame; });
}

template <class TKey>
void SortEach(std::map<std::string, std::vector<TKey>>& lists)
{
    for (auto& entry : lists)
        SortByFrame(entry.second);
}

} // namespace

// Leaves the frame count and the bones alone, so the keys can be reloaded on a motion that is
// already loaded.
void CMotionData::ClearAdditionalData()
{
    m_objectDiffuse.clear();
    m_objectAmbient.clear();
    m_objectAlpha.clear();
    m_meshDiffuse.clear();
    m_meshAmbient.clear();
    m_meshAlpha.clear();
    m_meshTextureAnimation.clear();
}

// FindKeySpan walks a list from the front and needs ascending frames. Keys at 10, 0 and 20 in that
// order would put frame 5 a quarter of the way from 0 to 20; sorted, it lies halfway from 0 to 10.
void CMotionData::SortAdditionalData()
{
    SortByFrame(m_objectDiffuse);
    SortByFrame(m_objectAmbient);
    SortByFrame(m_objectAlpha);
    SortEach(m_meshDiffuse);
    SortEach(m_meshAmbient);
    SortEach(m_meshAlpha);
    SortEach(m_meshTextureAnimation);
}

bool CMotionData::ReadAdditionalData(IEXTreeReader* definitions)
{
    if (!definitions)
        return false;
    const std::string path = std::string(keys::kMotionAdditionalData) + "." + GetMotionName();
    // A motion without a node is no error: the loop does not run, no key is added and the result
    // is true.
    IEXTreeReader* motion = definitions->GetTree(path.c_str());
    common::CStringWrapper text;
    for (int i = 0; motion && i < motion->GetTreeCount(); ++i) {
        if (!motion->GetTreeName(&text, i))
            continue;
        const std::string name = text.Str();
        int frame = 0;
        if (!StringToInt(name, frame)) {
            // The keys read so far stay, in order: the instances read every
            // list as sorted.
            SortAdditionalData();
            ReportError(texts::kFrameNumberFailed);
            return false;
        }
        IEXTreeReader* node = motion->GetTree(name.c_str());
        if (!node)
            continue;
        // The middle value is the key's interpolation; 1 makes FindKeySpan move linearly towards
        // the next key.
        if (IEXArrayReader* colour = node->GetArray(keys::kObjectDiffuseMultiply))
            m_objectDiffuse.push_back({frame, 1, ColourOf(colour)});
        if (IEXArrayReader* colour = node->GetArray(keys::kObjectAmbientAdd))
            m_objectAmbient.push_back({frame, 1, ColourOf(colour)});
        // Exists is asked first because GetFloat would hide a missing entry behind its fallback of
        // 0. With no key added the list can stay empty, for which GetFloatKeyValue gives 1.
        if (node->Exists(keys::kObjectAlphaMultiply))
            m_objectAlpha.push_back({frame, 1, node->GetFloat(keys::kObjectAlphaMultiply, 0.0f)});
        ForEachValue(*node, keys::kMeshDiffuseMultiply, [&](IEXTreeReader& meshes, const std::string& mesh) {
            m_meshDiffuse[mesh].push_back({frame, 1, ColourOf(meshes.GetArray(mesh.c_str()))});
        });
        ForEachValue(*node, keys::kMeshAmbientAdd, [&](IEXTreeReader& meshes, const std::string& mesh) {
            m_meshAmbient[mesh].push_back({frame, 1, ColourOf(meshes.GetArray(mesh.c_str()))});
        });
        ForEachValue(*node, keys::kMeshAlphaMultiply, [&](IEXTreeReader& meshes, const std::string& mesh) {
            m_meshAlpha[mesh].push_back({frame, 1, meshes.GetFloat(mesh.c_str(), 0.0f)});
        });
        // Interpolation 0: these integers step from key to key, and GetIntKeyValue ignores any
        // fraction.
        ForEachValue(*node, keys::kMeshTextureAnimation, [&](IEXTreeReader& meshes, const std::string& mesh) {
            m_meshTextureAnimation[mesh].push_back({frame, 0, meshes.GetInt(mesh.c_str(), 0)});
        });
    }
    SortAdditionalData();
    return true;
}

bool CMotionData::ReloadAdditionalData(IEXTreeReader* definitions)
{
    // Reading appends, so without this a reload would add the keys a second time. After a failed
    // reload the old keys are gone.
    ClearAdditionalData();
    return ReadAdditionalData(definitions);
}

} // namespace sealengine
