/*
 * Applies a model's definition tree to meshes that are already in m_meshes. ReadDefinitions takes
 * the model-wide values, then hands one subtree to the mesh rules and another to the motion
 * entries. Rules are matched to meshes by name and write straight into their fields in tree order,
 * so a later rule overrides an earlier one on the same mesh and key. ReapplyDefinitions repeats
 * the reading on a model that was set up before, after putting meshes and motion entries back to
 * their starting state.
 */
#include "engine3d/core/PolyData.h"
#include "engine3d/core/PolyDefinitionKeys.h"
#include "foundation/common/EXReaderInterface.h"
#include "foundation/common/StringWrapper.h"

#include <cstring>

// The model's definition node: offset, scale, shadow bone radius, the
// settings of chosen meshes and the motion entries.
namespace sealengine {

namespace {

// A null array reads as zeros, so callers can pass the result of GetArray on without a check.
float ArrayFloat(IEXArrayReader* array, int index)
{
    return array ? array->GetFloat(index, 0.0f) : 0.0f;
}

std::string ReadString(IEXTreeReader& node, const char* name)
{
    common::CStringWrapper text;
    node.GetString(&text, name, "");
    return text.Str();
}

// One mesh setting from the value of the rule's node.
void ApplySetting(CPolyMesh& mesh, IEXTreeReader& rule, const std::string& key)
{
    // A key that matches no branch leaves the mesh unchanged. That covers kPartialMatch, which
    // sits in the same rule node but steers the name match instead.
    const char* name = key.c_str();
    const auto flag = [&] { return rule.GetInt(name, 0) != 0; };
    const auto is = [&](const char* candidate) { return key == candidate; };
    if (is(keys::kShadowDraw)) {
        // One number is both value and switch: 0.5 turns the shadow on with value 0.5, while 0 or
        // a negative number turns it off.
        mesh.shadowDrawValue = rule.GetFloat(name, 0.0f);
        mesh.shadowDraw = mesh.shadowDrawValue > 0.0f;
    } else if (is(keys::kZWrite)) {
        mesh.zWrite = flag();
    } else if (is(keys::kUVScroll)) {
        IEXArrayReader* array = rule.GetArray(name);
        mesh.uvScroll = {ArrayFloat(array, 0), ArrayFloat(array, 1)};
    } else if (is(keys::kSpecularColour)) {
        IEXArrayReader* array = rule.GetArray(name);
        // The fourth component becomes 1 here but is 0 after ResetFlags, so even a white colour
        // from a rule differs from the default.
        mesh.specularColour = {ArrayFloat(array, 0), ArrayFloat(array, 1), ArrayFloat(array, 2), 1.0f};
    } else if (is(keys::kSpecularStrength)) {
        mesh.specularStrength = rule.GetFloat(name, 0.0f);
    } else if (is(keys::kParallaxScale)) {
        mesh.parallaxScale = rule.GetFloat(name, 0.0f);
    } else if (is(keys::kReliefScale)) {
        mesh.reliefScale = rule.GetFloat(name, 0.0f);
    } else if (is(keys::kHeightCollision)) {
        mesh.heightCollision = flag();
    } else if (is(keys::kBlendMode)) {
        // Any text other than kAdditive, an empty one included, selects mode 0.
        mesh.blendMode = ReadString(rule, name) == keys::kAdditive ? 1 : 0;
    } else if (is(keys::kCombineAllowed)) {
        mesh.combineAllowed = flag();
    } else if (is(keys::kSkyDome)) {
        mesh.skyDome = flag();
    } else if (is(keys::kAlphaBlending)) {
        mesh.alpha = flag();
    } else if (is(keys::kLighting)) {
        mesh.lighting = flag();
    } else if (is(keys::kMakeShadow)) {
        mesh.makeShadow = flag();
    } else if (is(keys::kEnvironmentMapping)) {
        mesh.environmentMapping = flag();
    } else if (is(keys::kDoubleSided)) {
        mesh.doubleSided = flag();
    } else if (is(keys::kSprite)) {
        mesh.sprite = flag();
    }
}

} // namespace

bool CPolyData::ReadDefinitions(IEXTreeReader* node)
{
    // Without a node the offset, scale and shadow bone radius keep their present values.
    if (!node)
        return false;
    IEXArrayReader* offset = node->GetArray(keys::kOffset);
    m_offset = {ArrayFloat(offset, 0), ArrayFloat(offset, 1), ArrayFloat(offset, 2)};
    m_scale = node->GetFloat(keys::kScale, 1.0f);
    m_shadowBoneRadius = node->GetFloat(keys::kShadowBoneRadius, 0.1f);
    if (IEXTreeReader* settings = node->GetTree(keys::kMeshSettings))
        ReadMeshSettings(*settings);
    if (IEXTreeReader* motions = node->GetTree(keys::kMotions))
        ReadMotionEntries(*motions);
    return true;
}

void CPolyData::ReadMeshSettings(IEXTreeReader& settings)
{
    common::CStringWrapper text;
    for (int i = 0; i < settings.GetTreeCount(); ++i) {
        if (!settings.GetTreeName(&text, i))
            continue;
        // Copied because the inner loop reuses text for the value names, while the rule's own name
        // is still needed for the lookups.
        const std::string name = text.Str();
        IEXTreeReader* rule = settings.GetTree(name.c_str());
        if (!rule)
            continue;
        // Selected once per rule. The raw pointers hold for the loop below because applying
        // settings neither adds nor removes meshes.
        const std::vector<CPolyMesh*> meshes = SelectMeshesByName(name, rule->GetInt(keys::kPartialMatch, 0) != 0);
        for (int value = 0; value < rule->GetDataCount(); ++value) {
            if (!rule->GetDataName(&text, value))
                continue;
            const std::string key = text.Str();
            for (CPolyMesh* mesh : meshes)
                ApplySetting(*mesh, *rule, key);
        }
    }
}

void CPolyData::ReadMotionEntries(IEXTreeReader& motions)
{
    common::CStringWrapper text;
    for (int i = 0; i < motions.GetTreeCount(); ++i) {
        if (!motions.GetTreeName(&text, i))
            continue;
        SPolyMotionEntry entry;
        entry.name = text.Str();
        // An entry whose node cannot be fetched is still appended, with just its name filled in.
        if (IEXTreeReader* node = motions.GetTree(entry.name.c_str())) {
            entry.motionName = ReadString(*node, keys::kMotionName);
            IEXArrayReader* frame = node->GetArray(keys::kFrame);
            entry.frameStart = ArrayFloat(frame, 0);
            entry.frameEnd = ArrayFloat(frame, 1);
            IEXArrayReader* loop = node->GetArray(keys::kLoopFrame);
            // Without a loop array the whole range loops: frames 10 to 50 give a loop from 10 to
            // 50.
            entry.loopStart = loop ? ArrayFloat(loop, 0) : entry.frameStart;
            entry.loopEnd = loop ? ArrayFloat(loop, 1) : entry.frameEnd;
        }
        // Entries are appended to what is there, so a second reading needs the list cleared first,
        // as ReapplyDefinitions does.
        m_motionEntries.push_back(std::move(entry));
    }
}

// An empty name selects every mesh. Otherwise "arm" picks "left_arm" with partial set, but just a
// mesh named exactly "arm" without it; both comparisons are case-sensitive.
std::vector<CPolyMesh*> CPolyData::SelectMeshesByName(const std::string& name, bool partial) const
{
    std::vector<CPolyMesh*> selected;
    for (const auto& mesh : m_meshes) {
        if (name.empty() || (partial ? mesh->name.find(name) != std::string::npos : mesh->name == name))
            selected.push_back(mesh.get());
    }
    return selected;
}

bool CPolyData::IsMaterialSprite(const CPolyMesh& mesh) const
{
    const CPolyMaterial* material = m_materials.Find(mesh.materialNumber, mesh.subMaterialIndex);
    return material && material->IsSprite();
}

void CPolyData::ReapplyDefinitions(IEXTreeReader* node)
{
    // The reset must come before the reading, or it would wipe the settings the rules write. It
    // also strips the back faces, so AddBackFaces has to follow once doubleSided has its final
    // value, and the count comes after the triangle lists have changed.
    for (const auto& mesh : m_meshes)
        mesh->ResetFlags(IsMaterialSprite(*mesh));
    m_motionEntries.clear();
    ReadDefinitions(node);
    AddBackFaces();
    CountPolygons();
}

} // namespace sealengine
