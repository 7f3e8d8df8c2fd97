#pragma once

// A "3D.obk" archive of the given entries in a temporary game folder
// (removed at exit) and a resource manager over it, for the whole run;
// with images, the manager decodes textures and composes surfaces through
// the program's components, which the caller has made.
#include "bench/BenchGameFolder.h"
#include "data/obkfactory/OBKFile.h"
#include "engine3d/core/ModelResourceManager.h"
#include "graphics/graph/GraphImplement.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "images/decodecg/DecodeCG.h"
#include "platform/HostPath.h"
#include "tools/pack/OBKWriter.h"

#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

namespace bench {

class CBenchArchive {
public:
    explicit CBenchArchive(const std::vector<obkpack::SPackEntry>& entries, bool images = false)
    {
        std::vector<std::uint8_t> image;
        std::string error;
        if (!obkpack::BuildOBKImage(entries, obkpack::SPackOptions(), image, error))
            std::abort();
        std::ofstream(folder.Path() + "/3D.obk", std::ios::binary)
            .write(reinterpret_cast<const char*>(image.data()), static_cast<std::streamsize>(image.size()));
        auto* archive = new obkfactory::COBKFile;
        if (!archive->AddArchive("3D.obk"))
            std::abort();
        ISurfaceFactory* factory = nullptr;
        IGraph* graph = nullptr;
        IDecodeCG2* decoder = nullptr;
        if (images) {
            factory = GetSurfaceFactory();
            graph = graph::GetGraph();
            decoder = GetDecodeCG();
        }
        manager = std::make_unique<sealengine::CModelResourceManager>(archive, factory, graph, decoder, false);
        archive->Release();
        if (factory)
            factory->Release();
        if (!manager->Initialize(platform::ToEnginePath(folder.Path() + "/3D")))
            std::abort();
    }

    CBenchGameFolder folder;
    std::unique_ptr<sealengine::CModelResourceManager> manager;
};

} // namespace bench
