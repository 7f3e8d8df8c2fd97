/*
 * Serialises POL records into a binary image by appending to one CFileImageMaker, which is the
 * only state the functions share. A file goes out as header, materials, objects and bones, and
 * WritePOLFile runs that whole sequence. The header, material and object steps can also be called
 * separately, and then the caller must keep this order. The version decides field widths and which
 * lists exist, so one image needs the same version in every call.
 */
#include "engine3d/core/POLWriter.h"

#include "engine3d/core/ModelFormats.h"
#include "engine3d/core/TriangleMath.h"
#include "foundation/fileimage/FileImageMaker.h"

#include <cmath>

namespace sealengine {

namespace {

using fileimage::CFileImageMaker;

// Normals and colours come through here too, with a scale of 1, since only positions change units.
void WritePoint(CFileImageMaker& maker, const math3d::S3D& point, float scale)
{
    maker.WriteFloat(point.x * scale);
    maker.WriteFloat(point.y * scale);
    maker.WriteFloat(point.z * scale);
}

void WriteTriple(CFileImageMaker& maker, const SPOLTriple& triple)
{
    for (std::int32_t index : triple)
        maker.WriteInt32(index);
}

void WriteTextures(CFileImageMaker& maker, std::int32_t version, const std::vector<SPOLTexture>& textures)
{
    maker.WriteInt32(static_cast<int>(textures.size()));
    for (const SPOLTexture& texture : textures) {
        maker.WriteString(texture.name);
        maker.WriteInt32(texture.kind);
        if (version >= 3) {
            maker.WriteFloat(texture.parameter1);
            maker.WriteFloat(texture.parameter2);
        }
    }
}

// From version 4 materials nest to any depth by recursion. Earlier versions hold one level: a
// child keeps its name and textures, but its own flag and children are not written.
void WriteMaterial(CFileImageMaker& maker, std::int32_t version, const SPOLMaterial& material)
{
    maker.WriteString(material.name);
    if (version >= 4) {
        maker.WriteInt32(material.multiMaterial ? 1 : 0);
        WriteTextures(maker, version, material.textures);
        maker.WriteInt32(static_cast<int>(material.children.size()));
        for (const SPOLMaterial& child : material.children)
            WriteMaterial(maker, version, child);
        return;
    }
    WriteTextures(maker, version, material.textures);
    // A flag without sub-materials is stored as a negative count.
    if (material.children.empty()) {
        maker.WriteInt32(material.multiMaterial ? -1 : 0);
        return;
    }
    // A positive count leaves no room for the flag, so before version 4 multiMaterial is not
    // stored for a material with children.
    maker.WriteInt32(static_cast<int>(material.children.size()));
    for (const SPOLMaterial& child : material.children) {
        maker.WriteString(child.name);
        WriteTextures(maker, version, child.textures);
    }
}

void WriteUVs(CFileImageMaker& maker, const std::vector<math3d::SFloat2>& uvs)
{
    maker.WriteInt32(static_cast<int>(uvs.size()));
    for (const math3d::SFloat2& uv : uvs) {
        maker.WriteFloat(uv.x);
        maker.WriteFloat(uv.y);
    }
}

void WriteByteList(CFileImageMaker& maker, const std::vector<std::uint8_t>& bytes)
{
    maker.WriteInt32(static_cast<int>(bytes.size()));
    maker.WriteBytes(bytes.data(), static_cast<int>(bytes.size()));
}

// Writes what follows an object's marker, for top-level and nested objects alike.
void WriteBody(CFileImageMaker& maker, std::int32_t version, const SPOLFileObject& object, float scale)
{
    const bool wide = version <= 1;
    maker.WriteString(object.name);
    maker.WriteInt32(object.material);
    maker.WriteInt32(static_cast<int>(object.vertices.size()));
    for (const SPOLVertex& vertex : object.vertices) {
        WritePoint(maker, vertex.position, scale);
        // From version 2 on, weight counts and bone ids get 16 bits, so larger values do not fit.
        // The resolved boneIndex is not written.
        wide ? maker.WriteInt32(static_cast<int>(vertex.weights.size()))
             : maker.WriteInt16(static_cast<int>(vertex.weights.size()));
        for (const SPOLBoneWeight& weight : vertex.weights) {
            wide ? maker.WriteInt32(weight.boneId) : maker.WriteInt16(weight.boneId);
            maker.WriteFloat(weight.weight);
        }
    }
    WriteUVs(maker, object.uv1);
    // These flags decide whether each face carries the extra triple, so they must agree with the
    // list counts written below. In version 4 a face with only uv1 takes 76 bytes, and a second UV
    // set makes it 88.
    const bool uv2 = version >= 1 && !object.uv2.empty();
    const bool uv3 = version >= 3 && !object.uv3.empty();
    // The list's count is written even when it is zero, because the version alone tells that the
    // list is there.
    if (version >= 1)
        WriteUVs(maker, uv2 ? object.uv2 : std::vector<math3d::SFloat2>());
    if (version >= 3)
        WriteUVs(maker, object.uv3);
    // In versions 0 and 1 floatColours replace the packed colours, and the faces' colour indices
    // then point into them. Later versions ignore floatColours.
    if (wide && !object.floatColours.empty()) {
        maker.WriteInt32(static_cast<int>(object.floatColours.size()));
        for (const math3d::S3D& colour : object.floatColours)
            WritePoint(maker, colour, 1.0f);
    } else {
        maker.WriteInt32(static_cast<int>(object.colours.size()));
        // The wide form keeps three floats and loses the top byte. The other form copies the
        // integer's memory, so on a little-endian machine 0xFF102030 is stored as 30 20 10 FF.
        for (std::uint32_t colour : object.colours) {
            if (wide)
                WritePoint(maker, ColourToFloats(colour), 1.0f);
            else
                maker.WriteBytes(&colour, 4);
        }
    }
    const bool alphas = version >= 2 && !object.alphas.empty();
    const bool cornerBytes = version >= 3 && !object.cornerBytes.empty();
    if (version >= 2)
        WriteByteList(maker, object.alphas);
    if (version >= 3)
        WriteByteList(maker, object.cornerBytes);
    // An explicit faceCount is written as given, while the loop still writes every entry of faces,
    // so the two may differ.
    maker.WriteInt32(object.faceCount.value_or(static_cast<int>(object.faces.size())));
    for (const SPOLFileFace& face : object.faces) {
        WriteTriple(maker, face.vertices);
        WriteTriple(maker, face.uv1);
        if (uv2)
            WriteTriple(maker, face.uv2);
        if (uv3)
            WriteTriple(maker, face.uv3);
        WriteTriple(maker, face.colours);
        if (alphas)
            WriteTriple(maker, face.alphas);
        if (cornerBytes)
            WriteTriple(maker, face.cornerBytes);
        for (const math3d::S3D& normal : face.normals)
            WritePoint(maker, normal, 1.0f);
        maker.WriteInt32(face.subMaterial);
    }
}

} // namespace

// Byte 128 becomes 128.5 / 255, about 0.5039, and times 255 truncates to 128 again. Byte 255 gives
// slightly more than 1.
math3d::S3D ColourToFloats(std::uint32_t colour)
{
    // The middle of each step, so that the reader's truncation gives the
    // byte back.
    const auto channel = [colour](int shift) { return (static_cast<float>(colour >> shift & 0xFFu) + 0.5f) / 255.0f; };
    return {channel(16), channel(8), channel(0)};
}

void WritePOLObject(CFileImageMaker& maker, std::int32_t version, const SPOLFileObject& object, float scale)
{
    maker.WriteInt32(object.marker);
    // A marker of -1 stands alone, with no body or nested section after it.
    if (object.marker == -1)
        return;
    WriteBody(maker, version, object, scale);
    if (version > 1)
        return;
    maker.WriteInt32(object.nestedTag);
    maker.WriteInt32(static_cast<int>(object.nested.size()));
    // Nesting is one level deep: a nested object's own nested list is not written, and its marker
    // comes from the parent's nestedMarker.
    for (const SPOLFileObject& nested : object.nested) {
        maker.WriteInt32(object.nestedMarker);
        WriteBody(maker, version, nested, scale);
    }
}

// Takes every three positions as one triangle with unshared vertices. Colours are matched by
// index, so there must be one for each position used by a face. The object is laid out as version
// 4, which the surrounding image must also be.
void WritePolygonMeshObject(CFileImageMaker& maker, const std::string& name, const std::vector<math3d::S3D>& positions,
                            const std::vector<math3d::SFloat4>& colours)
{
    SPOLFileObject object;
    object.name = name;
    for (const math3d::S3D& position : positions)
        object.vertices.push_back({position, {}});
    // Faces keep uv1 at {0, 0, 0}, so the list needs at least an entry 0.
    object.uv1.assign(3, math3d::SFloat2{});
    for (const math3d::SFloat4& colour : colours)
        object.colours.push_back(math3d::FloatColorToARGB(colour));
    // Leftover positions become vertices without a face: 7 positions give 2 faces.
    for (std::size_t first = 0; first + 3 <= positions.size(); first += 3) {
        const math3d::S3D& p0 = positions[first];
        // The third corner's edge comes first, so (0,0,0), (1,0,0), (0,1,0) gives a normal of
        // (0,0,-1).
        const math3d::S3D n = Cross(Subtract(positions[first + 2], p0), Subtract(positions[first + 1], p0));
        const float length = std::sqrt(Dot(n, n));
        // A triangle without area has length 0, and dividing by it would give NaN.
        const math3d::S3D unit = length != 0.0f ? math3d::S3D{n.x / length, n.y / length, n.z / length} : math3d::S3D{};
        SPOLFileFace face;
        const auto i = static_cast<std::int32_t>(first);
        face.vertices = {i, i + 1, i + 2};
        face.colours = {i, i + 1, i + 2};
        face.normals.fill(unit);
        object.faces.push_back(face);
    }
    WritePOLObject(maker, 4, object, formats::kMetresToInches);
}

void WritePOLHeader(CFileImageMaker& maker, std::int32_t version)
{
    maker.WriteString("POL");
    maker.WriteInt32(version);
}

void WritePOLMaterials(CFileImageMaker& maker, std::int32_t version, const std::vector<SPOLMaterial>& materials)
{
    maker.WriteInt32(static_cast<int>(materials.size()));
    for (const SPOLMaterial& material : materials)
        WriteMaterial(maker, version, material);
}

std::vector<std::uint8_t> WritePOLFile(const SPOLFile& file, float scale)
{
    CFileImageMaker maker;
    WritePOLHeader(maker, file.version);
    // A given materialCount is written instead of the list's size, whatever number of materials
    // follows.
    if (file.materialCount) {
        maker.WriteInt32(*file.materialCount);
        for (const SPOLMaterial& material : file.materials)
            WriteMaterial(maker, file.version, material);
    } else {
        WritePOLMaterials(maker, file.version, file.materials);
    }
    maker.WriteInt32(static_cast<int>(file.objects.size()));
    for (const SPOLFileObject& object : file.objects)
        WritePOLObject(maker, file.version, object, scale);
    maker.WriteInt32(file.boneCount.value_or(static_cast<int>(file.bones.size())));
    // The hierarchy is stored through parentId; parentIndex is not written.
    for (const SPOLBone& bone : file.bones) {
        maker.WriteString(bone.name);
        maker.WriteInt32(bone.boneId);
        maker.WriteInt32(bone.parentId);
        WritePoint(maker, bone.position, scale);
        // The file holds w first, although the record keeps x, y, z, w.
        maker.WriteFloat(bone.rotation.w);
        maker.WriteFloat(bone.rotation.x);
        maker.WriteFloat(bone.rotation.y);
        maker.WriteFloat(bone.rotation.z);
    }
    return maker.GetImage();
}

} // namespace sealengine
