#pragma once

#include "engine3d/core/POLRecords.h"

#include <cstdint>
#include <vector>

namespace fileimage {
class CFileImageAnalyser;
}

namespace sealengine {

// Reads one POL file image (versions 0 to 5) into plain records. Every
// count is checked against the bytes left before anything is sized, and
// every index of a face against its list, so a damaged image is refused
// rather than read past. Only a vertex without weights in a file with bones
// is reported; the other refusals are the caller's to report.
class CPOLReader {
public:
    // Positions are multiplied by the scale as they are read.
    void SetScale(float scale) { m_scale = scale; }
    bool Read(const std::uint8_t* data, int size);

    std::int32_t GetVersion() const { return m_version; }
    std::vector<SPOLMaterial>& GetMaterials() { return m_materials; }
    std::vector<SPOLObject>& GetObjects() { return m_objects; }
    std::vector<SPOLBone>& GetBones() { return m_bones; }
    float GetMaxSquaredRadius() const { return m_maxSquaredRadius; }

private:
    bool ReadMaterials(fileimage::CFileImageAnalyser& in);
    bool ReadMaterial(fileimage::CFileImageAnalyser& in, SPOLMaterial& material, int depth);
    bool ReadTextures(fileimage::CFileImageAnalyser& in, std::vector<SPOLTexture>& textures);
    bool ReadObjects(fileimage::CFileImageAnalyser& in);
    bool ReadObject(fileimage::CFileImageAnalyser& in, SPOLObject& object);
    bool ReadVertices(fileimage::CFileImageAnalyser& in, SPOLObject& object);
    bool ReadFaces(fileimage::CFileImageAnalyser& in, SPOLObject& object, const std::vector<std::uint32_t>& colours,
                   const std::vector<std::uint8_t>& alphas, const std::vector<std::uint8_t>& cornerBytes,
                   const std::int32_t uvCounts[3]);
    bool ReadNestedObjects(fileimage::CFileImageAnalyser& in);
    bool ReadBones(fileimage::CFileImageAnalyser& in);
    bool ResolveWeights();

    float m_scale = 1.0f;
    std::int32_t m_version = -1;
    std::vector<SPOLMaterial> m_materials;
    std::vector<SPOLObject> m_objects;
    std::vector<SPOLBone> m_bones;
    float m_maxSquaredRadius = 0.0f;
};

} // namespace sealengine
