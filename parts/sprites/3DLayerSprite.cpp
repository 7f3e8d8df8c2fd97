/*
 * Owns the life of one 3-D layer plug-in and of the engine sprite that draws it. CreatePlugin
 * makes the engine sprite, then the plug-in, then the bind; ReleasePlugin takes them down in
 * reverse, and CreatePlugin, Load and the destructor go through it. The shared state is
 * m_pluginIndex: a value other than -1 means created and bound. The draw plug-in calls work on the
 * engine sprite alone and leave the index as it is. Save writes whether there is a plug-in and
 * then its layer state, which Load reads back into a newly created one.
 */
#include "parts/sprites/3DLayerSprite.h"

#include "foundation/debuglog/DebugLog.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/graphics/LayerPluginEngine.h"
#include "graphics/ririduri/Sprite.h"

namespace partsengine {

namespace {

// "【３Ｄレイヤパーツ】" and what failed.
#define MEREL_3D_LAYER_PARTS "\x81\x79\x82\x52\x82\x63\x83\x8c\x83\x43\x83\x84\x83\x70\x81\x5b\x83\x63\x81\x7a"
// "スプライトの作成に失敗しました。"
constexpr char kSpriteFailed[] = MEREL_3D_LAYER_PARTS "\x83\x58\x83\x76\x83\x89\x83\x43\x83\x67\x82\xcc\x8d\xec"
                                                      "\x90\xac\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42\n";
// "プラグインの作成に失敗しました。"
constexpr char kCreateFailed[] = MEREL_3D_LAYER_PARTS "\x83\x76\x83\x89\x83\x4f\x83\x43\x83\x93\x82\xcc\x8d\xec"
                                                      "\x90\xac\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42\n";
// "プラグインのバインドに失敗しました。"
constexpr char kBindFailed[] = MEREL_3D_LAYER_PARTS "\x83\x76\x83\x89\x83\x4f\x83\x43\x83\x93\x82\xcc\x83\x6f\x83"
                                                    "\x43\x83\x93\x83\x68\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42\n";
// "プラグインのアンバインドに失敗しました"
constexpr char kUnbindFailed[] = MEREL_3D_LAYER_PARTS "\x83\x76\x83\x89\x83\x4f\x83\x43\x83\x93\x82\xcc\x83\x41\x83"
                                                      "\x93\x83\x6f\x83\x43\x83\x93\x83\x68\x82\xc9\x8e\xb8\x94\x73\x82\xb5"
                                                      "\x82\xdc\x82\xb5\x82\xbd\n";
// "プラグインの解放に失敗しました"
constexpr char kReleaseFailed[] = MEREL_3D_LAYER_PARTS "\x83\x76\x83\x89\x83\x4f\x83\x43\x83\x93\x82\xcc\x89\xf0"
                                                       "\x95\xfa\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd\n";
#undef MEREL_3D_LAYER_PARTS

} // namespace

bool C3DLayerSprite::CreatePlugin()
{
    ReleasePlugin();
    if (!m_surface.CreateColorSurface(1, 1)) {
        WriteDebugLog(kSpriteFailed);
        return false;
    }
    // A null engine also gives -1, so both failures end in the return below and the engine is not
    // null at the bind.
    ILayerPluginEngine* engine = GetLayerPluginEngine();
    const int index = engine ? engine->CreatePlugin() : -1;
    if (index == -1) {
        WriteDebugLog(kCreateFailed);
        return false;
    }
    // The engine sprite exists before the bind, which hands it the plug-in.
    if (!engine->BindPlugin(index, m_partNumber)) {
        WriteDebugLog(kBindFailed);
        // Nothing else would ever free the plug-in made for this sprite.
        engine->ReleasePlugin(index);
        return false;
    }
    // Stored only once the bind has succeeded, so ReleasePlugin is not led to unbind a plug-in
    // that was never bound.
    m_pluginIndex = index;
    return true;
}

bool C3DLayerSprite::ReleasePlugin()
{
    // Without a plug-in the engine is not asked and only the engine sprite goes. This covers a
    // repeated call and a creation that failed after the surface was made.
    if (m_pluginIndex != -1) {
        ILayerPluginEngine* engine = GetLayerPluginEngine();
        if (!engine || !engine->UnbindPlugin(m_pluginIndex)) {
            WriteDebugLog(kUnbindFailed);
            return false;
        }
        if (!engine->ReleasePlugin(m_pluginIndex)) {
            WriteDebugLog(kReleaseFailed);
            return false;
        }
        m_pluginIndex = -1;
    }
    m_surface.ReleaseSprite();
    return true;
}

bool C3DLayerSprite::SetDrawPlugin(IDrawD3DPlugin* plugin)
{
    ririduri::CSprite* sprite = m_surface.GetSprite();
    if (!sprite)
        return false;
    sprite->SetDrawPlugin(plugin);
    return true;
}

bool C3DLayerSprite::ReleaseDrawPlugin()
{
    ririduri::CSprite* sprite = m_surface.GetSprite();
    if (!sprite)
        return false;
    sprite->ReleaseDrawPlugin();
    return true;
}

bool C3DLayerSprite::DetachDrawPlugin(IDrawD3DPlugin* plugin)
{
    ririduri::CSprite* sprite = m_surface.GetSprite();
    // The null test matters: an engine sprite without a draw plug-in would otherwise match a null
    // argument and answer true.
    if (!sprite || !plugin || sprite->GetDrawPlugin() != plugin)
        return false;
    sprite->ReleaseDrawPlugin();
    return true;
}

IDrawD3DPlugin* C3DLayerSprite::GetDrawPlugin() const
{
    return m_surface.GetSprite() ? m_surface.GetSprite()->GetDrawPlugin() : nullptr;
}

void C3DLayerSprite::ClearChanged()
{
    if (m_surface.GetSprite())
        m_surface.GetSprite()->BuildDrawPlugin();
    // Cleared even when there is no engine sprite to build for.
    m_changed = false;
}

bool C3DLayerSprite::Save(fileimage::CFileImageMaker& maker) const
{
    // The flag comes first because Load decides by it whether layer state follows; without a
    // plug-in it is the whole record.
    maker.WriteBool(m_pluginIndex != -1);
    if (m_pluginIndex == -1)
        return true;
    ILayerPluginEngine* engine = GetLayerPluginEngine();
    return engine && engine->SavePluginLayerState(m_pluginIndex, maker);
}

bool C3DLayerSprite::Load(int, fileimage::CFileImageAnalyser& reader, bool)
{
    bool hasPlugin = false;
    if (!reader.ReadBool(hasPlugin))
        return false;
    if (!hasPlugin) {
        ReleasePlugin();
    } else {
        ILayerPluginEngine* engine = GetLayerPluginEngine();
        // CreatePlugin must run first: it sets the index the state is loaded into, and it fails
        // without an engine, so the pointer is not null when the second call uses it.
        if (!CreatePlugin() || !engine->LoadPluginLayerState(m_pluginIndex, reader))
            return false;
    }
    m_changed = true;
    return true;
}

} // namespace partsengine
