#pragma once

#include "engine3d/core/GameTextureCache.h"
#include "engine3d/core/ModelFormats.h"
#include "engine3d/core/PolyData.h"
#include "engine3d/core/PolyDefinitionKeys.h"
#include "engine3d/core/VuzaEXReader.h"
#include "tests/engine3d/core/ResourceFixture.h"
#include "tools/model/POLSamples.h"

namespace engine3dtest {

// A "メッシュ追加データ" node of one rule: its name and its value lines.
inline std::string Rule(const std::string& name, const std::vector<std::string>& values)
{
    std::string text = std::string(sealengine::keys::kMeshSettings) + "\n* \"" + name + "\"\n";
    for (const std::string& value : values)
        text += "** " + value + "\n";
    return text;
}

inline std::string Value(const char* key, const std::string& value)
{
    return std::string(key) + " = " + value;
}

// Models of chara\hero built from POL files the model tool writes, with
// the textures of an archive and the definitions of a run-time text.
class CPolyDataFixture : public CResourceFixture {
protected:
    using Ref = common::CCountedRef<sealengine::CPolyData>;

    // The manager in debug mode over an archive of the entries, with a
    // texture cache.
    void MakeTexturedManager(const std::vector<obkpack::SPackEntry>& entries)
    {
        if (!entries.empty())
            WriteArchive(entries);
        MakeManager(true);
        m_manager->SetTextureCache(std::make_unique<sealengine::CGameTextureCache>(m_manager.get()));
    }

    // The definition node of a text, null for an empty one.
    IEXTreeReader* Definitions(const std::string& text)
    {
        if (text.empty())
            return nullptr;
        if (!m_definitions.Get()) {
            auto* reader = new sealengine::CVuzaEXReader;
            m_definitions.Reset(reader);
            reader->Release();
        }
        EXPECT_TRUE(m_definitions->AddFromText("chara\\hero", text)) << text;
        m_tree = m_definitions->FindTree("chara\\hero");
        return m_tree.tree;
    }

    // The file's model, its positions written in inches so that they read
    // back in metres, as the manager reads it from the model's folder; empty
    // when the build fails. merge is the build's merge switch.
    Ref Build(const sealengine::SPOLFile& file, const std::string& definitions = std::string(), bool merge = false)
    {
        if (!m_manager)
            MakeTexturedManager({});
        WriteLoose("chara/hero/hero.pol", sealengine::WritePOLFile(file, sealengine::formats::kMetresToInches));
        sealengine::CResourceFileData image;
        EXPECT_TRUE(m_manager->LoadFile("chara\\hero\\hero.pol", image));
        auto* data = new sealengine::CPolyData("chara\\hero", m_manager->GetTextureCache(), nullptr);
        Ref result;
        if (data->Build(image.GetData(), image.GetSize(), Definitions(definitions),
                        "chara\\hero\\hero.pol", m_manager.get(), m_manager->GetSurfaceFactory(),
                        m_manager->GetGraph(), merge))
            result = Ref(data);
        data->Release();
        return result;
    }

    static Bytes Qnt(int width, int height)
    {
        ISurface* surface = MakeSurface(width, height, false, [](int x, int y, std::uint8_t* p) {
            p[0] = static_cast<std::uint8_t>(x);
            p[1] = static_cast<std::uint8_t>(y);
        });
        Bytes qnt = cgtool::WriteQNT(surface);
        surface->Release();
        return qnt;
    }

    common::CCountedRef<sealengine::CVuzaEXReader> m_definitions;
    sealengine::SEXTree m_tree;
};

} // namespace engine3dtest
