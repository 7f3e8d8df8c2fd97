#pragma once

// Shared by the 3-D resource targets: the components the resource manager
// reads through, made once, and a manager over a fresh "3D.obk" and loose
// "3D" folder in the run's private folder.
#include "data/mainexfile/MainEXFile.h"
#include "data/obkfactory/OBKFile.h"
#include "engine3d/core/ErrorReport.h"
#include "engine3d/core/GameTextureCache.h"
#include "engine3d/core/ModelResourceManager.h"
#include "fuzz/FuzzFolder.h"
#include "graphics/graph/GraphImplement.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "images/decodecg/DecodeCG.h"
#include "platform/Headless.h"
#include "platform/HostPath.h"
#include "tools/pack/OBKWriter.h"

#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace engine3dfuzz {

using Bytes = std::vector<std::uint8_t>;

inline void WriteHostFile(const std::filesystem::path& path, const Bytes& bytes)
{
    std::error_code error;
    std::filesystem::create_directories(path.parent_path(), error);
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
}

inline std::filesystem::path LooseFolder()
{
    return std::filesystem::path(fuzzsupport::HostFolder()) / "3D";
}

// A loose file below the "3D" folder; name is a host path.
inline void WriteLoose(const std::string& name, const Bytes& bytes)
{
    WriteHostFile(LooseFolder() / name, bytes);
}

// The boxes of one input are forgotten before the next.
inline void ForgetBoxes()
{
    platform::CHeadlessUi::Instance().Reset();
}

// A manager over an archive of the entries (none when there are none) and
// the loose folder as the input left it; null when its set-up fails.
inline std::unique_ptr<sealengine::CModelResourceManager> MakeManager(const std::vector<obkpack::SPackEntry>& entries,
                                                                      bool looseFiles)
{
    static const bool components = [] {
        fuzzsupport::HostFolder();
        CreateSurfaceFactory();
        CreateGraphImplement();
        CreateDecodeCG();
        CreateMainEXFile();
        sealengine::SetMainThreadToCurrent();
        return true;
    }();
    (void)components;
    obkfactory::COBKFile* archive = nullptr;
    if (!entries.empty()) {
        Bytes image;
        std::string error;
        obkpack::SPackOptions options;
        options.allowSharedKeys = true;
        if (!obkpack::BuildOBKImage(entries, options, image, error))
            return nullptr;
        WriteHostFile(std::filesystem::path(fuzzsupport::HostFolder()) / "3D.obk", image);
        archive = new obkfactory::COBKFile;
        if (!archive->AddArchive("3D.obk")) {
            archive->Release();
            return nullptr;
        }
    }
    ISurfaceFactory* factory = GetSurfaceFactory();
    auto manager = std::make_unique<sealengine::CModelResourceManager>(archive, factory, graph::GetGraph(),
                                                                       GetDecodeCG(), looseFiles);
    factory->Release();
    if (archive)
        archive->Release();
    if (!manager->Initialize(platform::ToEnginePath(LooseFolder().string())))
        return nullptr;
    return manager;
}

// A manager over the loose folder alone, with its game-texture cache, the
// target's files written once; null when its set-up fails.
inline std::unique_ptr<sealengine::CModelResourceManager> MakeLooseManager(
    void (*writeFiles)(sealengine::CModelResourceManager&))
{
    auto manager = MakeManager({}, true);
    if (manager) {
        manager->SetTextureCache(std::make_unique<sealengine::CGameTextureCache>(manager.get()));
        writeFiles(*manager);
    }
    return manager;
}

// Reads every byte of a memory, so that one shorter than it claims shows
// under ASan.
inline unsigned Touch(const std::uint8_t* data, int size)
{
    unsigned sum = 0;
    for (int i = 0; data && i < size; ++i)
        sum += data[i];
    return sum;
}

inline unsigned Touch(ISurface* surface)
{
    unsigned sum = 0;
    for (int y = 0; surface && y < surface->GetHeight(); ++y)
        sum += Touch(surface->GetPixelAddress(0, y), surface->GetWidth() * 4);
    return sum;
}

} // namespace engine3dfuzz
