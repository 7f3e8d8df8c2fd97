/*
 * Builds a tree of materials from file records and fills it with textures. Build copies names and
 * texture entries depth first; LoadTextures later looks the entries up by kind and fetches the
 * textures through a cache, node by node. Each material owns its children, while textures are
 * shared. A child slot can be emptied but is not closed up, so the walks over loaded materials
 * skip null children.
 */
#include "engine3d/core/PolyMaterial.h"

#include "engine3d/core/Engine3DTexts.h"
#include "engine3d/core/ErrorReport.h"
#include "engine3d/core/GameTextureCache.h"
#include "foundation/common/PathString.h"
#include "foundation/formatter/FormatString.h"

#include <algorithm>

namespace sealengine {

std::unique_ptr<CPolyMaterial> CPolyMaterial::Build(const SPOLMaterial& record)
{
    auto material = std::make_unique<CPolyMaterial>();
    material->m_name = record.name;
    material->m_multiMaterial = record.multiMaterial;
    material->m_sprite = record.name.find("(sprite)") != std::string::npos;
    // Entries without a file name are dropped here, so a lookup by kind cannot stop at a nameless
    // entry ahead of a named one.
    std::copy_if(record.textures.begin(), record.textures.end(), std::back_inserter(material->m_textures),
                 [](const SPOLTexture& texture) { return !texture.name.empty(); });
    for (const SPOLMaterial& child : record.children) {
        std::unique_ptr<CPolyMaterial> built = Build(child);
        if (!built)
            return nullptr;
        material->m_children.push_back(std::move(built));
    }
    return material;
}

// Since the result has no texture entries, LoadTextures has nothing to reload it from and would
// drop the texture given here.
std::unique_ptr<CPolyMaterial> CPolyMaterial::MakeSingleTexture(std::string name,
                                                                std::shared_ptr<CGameTexture> texture)
{
    auto material = std::make_unique<CPolyMaterial>();
    // The name is searched before it is moved into the material on the next line.
    material->m_sprite = name.find("(sprite)") != std::string::npos;
    material->m_name = std::move(name);
    material->m_colourTextures.SetSingle(std::move(texture));
    return material;
}

bool CPolyMaterial::LoadTextures(const std::string& folder, CGameTextureCache* cache)
{
    // Everything loaded before is released first, so a repeated load cannot mix textures of two
    // folders.
    m_normalTexture.reset();
    m_lightMap.reset();
    m_colourTextures = CGameTextureList();
    // An absent name stays empty instead of becoming the bare folder path; the empty() tests below
    // depend on that.
    const auto path = [&](std::int32_t kind) {
        const std::string name = GetTextureName(kind);
        return name.empty() ? name : AddBackslash(folder) + name;
    };
    const std::string colour = path(kPOLColourTexture);
    const std::string lightMap = path(kPOLLightMap);
    const std::string normal = path(kPOLNormalTexture);
    // Without a texture cache no texture can be had.
    if (!cache)
        return colour.empty() && lightMap.empty() && normal.empty();
    if (!m_colourTextures.Load(colour, path(kPOLColourCompanion), *cache))
        return false;
    if (!lightMap.empty()) {
        m_lightMap = cache->GetTexture(lightMap, std::string());
        if (!m_lightMap)
            return ReportError(FormatString(texts::kLightMapFailed, lightMap.c_str()));
    }
    if (!normal.empty()) {
        const std::string companion = path(kPOLNormalCompanion);
        m_normalTexture = cache->GetNormalTexture(normal, companion);
        if (!m_normalTexture) {
            return ReportError(companion.empty() ? FormatString(texts::kNormalTextureFailed, normal.c_str())
                                                 : FormatString(texts::kNormalTextureFailedWithCompanion,
                                                                normal.c_str(), companion.c_str()));
        }
    }
    // The walk stops at the first child that fails, leaving its later siblings not loaded. An
    // emptied slot counts as success.
    return std::all_of(m_children.begin(), m_children.end(),
                       [&](const auto& child) { return !child || child->LoadTextures(folder, cache); });
}

std::string CPolyMaterial::GetTextureName(std::int32_t kind) const
{
    for (const SPOLTexture& texture : m_textures) {
        if (texture.kind == kind)
            return texture.name;
    }
    return std::string();
}

// Read from the file entry, not the loaded texture, so the values are there before LoadTextures
// has run.
std::pair<float, float> CPolyMaterial::GetColourTextureParameters() const
{
    for (const SPOLTexture& texture : m_textures) {
        if (texture.kind == kPOLColourTexture)
            return {texture.parameter1, texture.parameter2};
    }
    return {1.0f, 1.0f};
}

// Tests loaded textures rather than entry names, so it is false for a freshly built tree until
// LoadTextures has run.
bool CPolyMaterial::HasNormalTexture() const
{
    return m_normalTexture ||
           std::any_of(m_children.begin(), m_children.end(),
                       [](const auto& child) { return child && child->HasNormalTexture(); });
}

bool CPolyMaterial::RemoveChild(const CPolyMaterial* material)
{
    for (std::unique_ptr<CPolyMaterial>& child : m_children) {
        // Skipping empty slots first also keeps a null argument from matching one of them.
        if (!child)
            continue;
        if (child.get() == material) {
            // The slot is emptied, not erased, because meshes refer to children by position: after
            // removing child 1 of three, sub-material index 2 still finds the same child. The
            // caller's pointer dangles from here on.
            child.reset();
            return true;
        }
        if (child->RemoveChild(material))
            return true;
    }
    return false;
}

namespace {

std::string DumpTexture(const CGameTexture* texture)
{
    // Four empty lines stand in for width, height, alpha and file name, so each material takes 13
    // lines in the report: its name and three blocks of four.
    if (!texture)
        return "\n\n\n\n";
    return FormatString("%d\n", texture->GetWidth()) + FormatString("%d\n", texture->GetHeight()) +
           FormatString("%d\n", texture->HasAlpha() ? 1 : 0) + GetFileName(texture->GetName()) + "\n";
}

} // namespace

std::string CPolyMaterial::Dump(int depth) const
{
    // The clamp matters because a negative depth cast to size_t would ask for an enormous string.
    std::string text = std::string(static_cast<std::size_t>(std::max(depth, 0)), '>') + m_name + "\n";
    text += DumpTexture(m_colourTextures.GetTexture(0).get());
    text += DumpTexture(m_lightMap.get());
    text += DumpTexture(m_normalTexture.get());
    for (const auto& child : m_children) {
        if (child)
            text += child->Dump(depth + 1);
    }
    return text;
}

// The set folds textures shared between materials into one element. Its pointers own nothing and
// hold just as long as something keeps the textures alive.
void CPolyMaterial::CollectTextures(std::set<const CGameTexture*>& textures) const
{
    for (int i = 0; i < m_colourTextures.GetCount(); ++i)
        textures.insert(m_colourTextures.GetTexture(i).get());
    for (const CGameTexture* texture : {m_lightMap.get(), m_normalTexture.get()}) {
        if (texture)
            textures.insert(texture);
    }
    for (const auto& child : m_children) {
        if (child)
            child->CollectTextures(textures);
    }
}

} // namespace sealengine
