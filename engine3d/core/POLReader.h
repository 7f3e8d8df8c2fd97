#pragma once

#include "engine3d/core/POLRecords.h"

#include <cstddef>
#include <cstdint>
#include <unordered_map>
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
    // Leaves each object's vertex and face lists empty: its vertices are
    // read with ReadVertex and its faces with ReadFace from the image, which
    // must outlive their use.
    void SetRecordsInPlace(bool inPlace) { m_recordsInPlace = inPlace; }
    bool Read(const std::uint8_t* data, int size);

    // The vertex at index (below run.count) of a run this reader read, as
    // the vertex list would hold it.
    void ReadVertex(const SPOLVertexRun& run, std::size_t index, SPOLVertex& vertex) const;
    // The face at position index of the run's drawing order (below
    // run.count).
    static void ReadFace(const SPOLFaceRun& run, std::size_t index, SPOLFace& face);
    // The vertex indices of the face at position index of the run's file
    // order (below run.count).
    static SPOLTriple ReadFaceVertices(const SPOLFaceRun& run, std::size_t index);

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
    // The vertex record at, checked, with its weights kept to four; bone
    // indices stay unresolved.
    void DecodeVertex(const std::uint8_t* at, bool wide, SPOLVertex& vertex) const;
    bool ReadFaces(fileimage::CFileImageAnalyser& in, SPOLObject& object);
    // The face at a file position of the run; false for an index outside
    // its list.
    static bool DecodeFace(const SPOLFaceRun& run, std::size_t vertexCount, std::size_t position, SPOLFace& face);
    bool ReadNestedObjects(fileimage::CFileImageAnalyser& in);
    bool ReadBones(fileimage::CFileImageAnalyser& in);
    bool ResolveWeights();
    std::int32_t FindBone(std::int32_t id) const;

    float m_scale = 1.0f;
    bool m_recordsInPlace = false;
    std::int32_t m_version = -1;
    std::vector<SPOLMaterial> m_materials;
    std::vector<SPOLObject> m_objects;
    std::vector<SPOLBone> m_bones;
    // The first bone with each id.
    std::unordered_map<std::int32_t, std::int32_t> m_boneOfId;
    float m_maxSquaredRadius = 0.0f;
};

} // namespace sealengine
