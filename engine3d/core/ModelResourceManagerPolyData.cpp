/*
 * Builds a model from bare triangles by writing a complete POL image in memory and passing it to
 * the same CPolyData::Build that reads model files. The image goes in the order header, materials,
 * mesh count, meshes and a closing zero count, and that order must be kept.
 */
#include "engine3d/core/ModelResourceManager.h"
#include "engine3d/core/POLWriter.h"
#include "engine3d/core/PolyData.h"
#include "foundation/fileimage/FileImageMaker.h"

namespace sealengine {

common::CCountedRef<CPolyData> CModelResourceManager::CreatePolyDataFromTriangles(
    const std::vector<math3d::S3D>& positions, const std::vector<math3d::SFloat4>& colours, bool withCollision)
{
    if (colours.size() != positions.size())
        return {};
    fileimage::CFileImageMaker maker;
    WritePOLHeader(maker, 4);
    WritePOLMaterials(maker, 4, {SPOLMaterial{"material", false, {}, {}}});
    std::vector<std::string> names = {"mainmesh"};
    if (withCollision)
        names.push_back("collision");
    maker.WriteInt32(static_cast<int>(names.size()));
    for (const std::string& name : names)
        WritePolygonMeshObject(maker, name, positions, colours);
    maker.WriteInt32(0);

    auto* data = new CPolyData(std::string(), GetTextureCache(), nullptr);
    common::CCountedRef<CPolyData> result;
    if (data->Build(maker.GetData(), maker.GetSize(), nullptr, std::string(), this, GetSurfaceFactory(), GetGraph(),
                    false))
        result = common::CCountedRef<CPolyData>(data);
    // The result added its own reference, so this drops the first one: the count goes from 2 to 1
    // after a good build, and from 1 to 0 after a failed one.
    data->Release();
    return result;
}

} // namespace sealengine
