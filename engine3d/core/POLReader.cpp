/*
 * Parses a POL model image into materials, objects and bones, checking counts and indices as it
 * goes. The blocks are read in the order they follow one another, and weights are tied to bones
 * last because the bones come after the objects. Vertices and faces are first validated and
 * described by runs that point into the caller's image. They are then either decoded into arrays
 * or, with m_recordsInPlace set, left for ReadVertex and ReadFace to decode one at a time, which
 * needs the image to stay in memory. The version, stored before any block is read, decides field
 * widths and which lists exist.
 */
#include "engine3d/core/POLReader.h"

#include "engine3d/core/Engine3DTexts.h"
#include "engine3d/core/ErrorReport.h"
#include "engine3d/core/ModelFormats.h"
#include "foundation/common/HugePages.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/formatter/FormatString.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
#include <type_traits>

namespace sealengine {

namespace {

using fileimage::CFileImageAnalyser;
namespace formats = sealengine::formats;

// A list's count: not negative, and its elements at their smallest size fit
// into the bytes left.
bool ReadCount(CFileImageAnalyser& in, std::size_t smallest, std::int32_t& count)
{
    // Dividing the bytes left avoids a product that could overflow. With 100 bytes left and
    // elements of at least 8, a count of 12 passes and 13 fails, so a damaged count is rejected
    // before a vector is sized by it.
    return in.ReadInt32(count) && count >= 0 && static_cast<std::size_t>(count) <= in.Remaining() / smallest;
}

// The blocks whose count may be 0 or less for "none".
bool ReadOptionalCount(CFileImageAnalyser& in, std::size_t smallest, std::int32_t& count)
{
    if (!in.ReadInt32(count))
        return false;
    // Negative counts become 0 as well, so callers can size a vector with the result.
    if (count <= 0) {
        count = 0;
        return true;
    }
    return static_cast<std::size_t>(count) <= in.Remaining() / smallest;
}

bool ReadPoint(CFileImageAnalyser& in, math3d::S3D& point)
{
    return in.ReadFloat(point.x) && in.ReadFloat(point.y) && in.ReadFloat(point.z);
}

bool InRange(const SPOLTriple& triple, std::size_t count)
{
    return std::all_of(triple.begin(), triple.end(),
                       [count](std::int32_t index) { return index >= 0 && static_cast<std::size_t>(index) < count; });
}

// Descending, NaN last: a total order whatever the file holds.
bool HeavierThan(const SPOLBoneWeight& a, const SPOLBoneWeight& b)
{
    // Sorting needs a consistent order, and a plain > with NaN does not give one. Here NaN ranks
    // below every number and equal to another NaN.
    if (std::isnan(a.weight))
        return false;
    return std::isnan(b.weight) || a.weight > b.weight;
}

// Ascending, NaN last.
bool LowerKey(float a, float b)
{
    if (std::isnan(a))
        return false;
    return std::isnan(b) || a < b;
}

// Fields of a run whose length was checked as a whole.
class CFixedRun {
public:
    explicit CFixedRun(const std::uint8_t* at) : m_at(at) {}

    template <class T>
    void Take(T& value)
    {
        static_assert(std::is_trivially_copyable_v<T>);
        // Copied bytewise because records of 14 bytes and weights of 6 leave the floats unaligned.
        // Nothing checks the length here; the caller must have done so.
        std::memcpy(&value, m_at, sizeof value);
        m_at += sizeof value;
    }

private:
    const std::uint8_t* m_at;
};

void ScaleWeights(std::vector<SPOLBoneWeight>& weights, float sum)
{
    const float factor = 1.0f / sum;
    for (SPOLBoneWeight& weight : weights)
        weight.weight *= factor;
}

// Sums between 0.95 and 1.05 are taken as 1 already.
void NormaliseWeights(std::vector<SPOLBoneWeight>& weights)
{
    float sum = 0.0f;
    for (const SPOLBoneWeight& weight : weights)
        sum += weight.weight;
    // Weights of 2 and 2 become 0.5 each, while 0.5 and 0.48 stay as they are. A sum that is 0,
    // negative or NaN also leaves them untouched, so the division never meets 0.
    if (sum > 0.0f && (sum < 0.95f || sum > 1.05f))
        ScaleWeights(weights, sum);
}

// The four heaviest, equal weights in file order, scaled to sum 1; four
// that sum to 0 stay 0.
void KeepFourWeights(std::vector<SPOLBoneWeight>& weights)
{
    // Four weights or fewer keep their file order and values; only longer lists are sorted and
    // cut.
    if (weights.size() < 5)
        return;
    std::stable_sort(weights.begin(), weights.end(), HeavierThan);
    weights.resize(4);
    const float sum = weights[0].weight + weights[1].weight + weights[2].weight + weights[3].weight;
    // Unlike NormaliseWeights this has no tolerance: after 0.1 is dropped from 0.4, 0.3, 0.1, 0.1
    // and 0.1, the rest sum to 0.9 and are divided by that.
    if (sum != 0.0f)
        ScaleWeights(weights, sum);
}

math3d::S3D ScaledPolPoint(const math3d::S3D& p, float scale)
{
    return {p.x * scale, p.y * scale, p.z * scale};
}

// A weight count or bone id: 32 bits in versions 0 and 1, else 16.
std::int32_t TakePolInteger(CFixedRun& run, bool wide)
{
    if (wide) {
        std::int32_t value = 0;
        run.Take(value);
        return value;
    }
    // Signed, so a stored count above 32767 comes out negative and ReadVertices rejects it.
    std::int16_t half = 0;
    run.Take(half);
    return half;
}

// A position and the weight count.
std::size_t PolVertexHeadSize(const SPOLVertexRun& run)
{
    // Three floats take 12 bytes, and the count another 4 or 2.
    return run.wide ? 16 : 14;
}

std::size_t PolVertexOffset(const SPOLVertexRun& run, std::size_t index)
{
    // An empty offset list means that no vertex has weights and the records are evenly spaced:
    // with 14-byte heads, vertex 2 starts at byte 28.
    return run.offsets.empty() ? index * PolVertexHeadSize(run) : run.offsets[index];
}

// The scaled y of a checked vertex, as its record gives it.
float PolVertexY(const SPOLVertexRun& run, std::size_t index, float scale)
{
    float y = 0.0f;
    // The 4 steps over x, which comes first in the record.
    std::memcpy(&y, run.first + PolVertexOffset(run, index) + 4, sizeof y);
    return y * scale;
}

// The lowest y of a face's corners; NaN only when all three are.
float PolFaceKey(const SPOLVertexRun& vertices, const SPOLTriple& corners, float scale)
{
    float lowest = PolVertexY(vertices, static_cast<std::size_t>(corners[0]), scale);
    for (int corner = 1; corner < 3; ++corner) {
        const float y = PolVertexY(vertices, static_cast<std::size_t>(corners[corner]), scale);
        // Any number replaces a NaN, since comparing with NaN alone would keep it as the lowest.
        if (y < lowest || std::isnan(lowest))
            lowest = y;
    }
    return lowest;
}

} // namespace

bool CPOLReader::Read(const std::uint8_t* data, int size)
{
    CFileImageAnalyser in(data, data ? data + std::max(size, 0) : nullptr);
    std::string tag;
    std::int32_t version = 0;
    // The cast turns a negative version into a huge number, so a single comparison rejects both
    // ends of the range.
    if (!in.ReadCString(tag) || tag != "POL" || !in.ReadInt32(version) || static_cast<std::uint32_t>(version) > 5)
        return false;
    m_version = version;
    return ReadMaterials(in) && ReadObjects(in) && ReadBones(in) && ResolveWeights();
}

bool CPOLReader::ReadMaterials(CFileImageAnalyser& in)
{
    const bool recursive = m_version >= 4;
    // Name, (flag,) texture count and child count.
    const std::size_t smallest = recursive ? 13 : 9;
    std::int32_t count = 0;
    // From version 4 on a negative count fails; older versions take it as no materials.
    if (!(recursive ? ReadCount(in, smallest, count) : ReadOptionalCount(in, smallest, count)))
        return false;
    m_materials.resize(static_cast<std::size_t>(count));
    for (SPOLMaterial& material : m_materials) {
        if (!ReadMaterial(in, material, 0))
            return false;
    }
    return true;
}

// Version 4 and later nest materials to a limited depth, each with its own flag. Older versions
// have a single level of children, which hold only a name and textures.
bool CPOLReader::ReadMaterial(CFileImageAnalyser& in, SPOLMaterial& material, int depth)
{
    if (!in.ReadCString(material.name))
        return false;
    if (m_version >= 4) {
        std::int32_t flag = 0;
        std::int32_t children = 0;
        if (!in.ReadInt32(flag) || !ReadTextures(in, material.textures) || !ReadOptionalCount(in, 13, children))
            return false;
        material.multiMaterial = flag != 0;
        // Limits the recursion, so that a deeply nested image cannot exhaust the stack. A material
        // at the limit is still accepted when it has no children.
        if (children > 0 && depth >= formats::kMaxPolNesting)
            return false;
        material.children.resize(static_cast<std::size_t>(children));
        for (SPOLMaterial& child : material.children) {
            if (!ReadMaterial(in, child, depth + 1))
                return false;
        }
        return true;
    }
    std::int32_t subMaterials = 0;
    if (!ReadTextures(in, material.textures) || !in.ReadInt32(subMaterials))
        return false;
    // In old versions the count doubles as the flag: -1 marks a multi-material that has no
    // children stored.
    material.multiMaterial = subMaterials != 0;
    if (subMaterials <= 0)
        return true;
    // Name and texture count.
    if (static_cast<std::size_t>(subMaterials) > in.Remaining() / 5)
        return false;
    material.children.resize(static_cast<std::size_t>(subMaterials));
    for (SPOLMaterial& child : material.children) {
        if (!in.ReadCString(child.name) || !ReadTextures(in, child.textures))
            return false;
    }
    return true;
}

bool CPOLReader::ReadTextures(CFileImageAnalyser& in, std::vector<SPOLTexture>& textures)
{
    const bool parameters = m_version >= 3;
    std::int32_t count = 0;
    // The smallest texture is an empty name's NUL and the kind, 5 bytes; two float parameters make
    // it 13.
    if (!ReadCount(in, parameters ? 13 : 5, count))
        return false;
    textures.resize(static_cast<std::size_t>(count));
    for (SPOLTexture& texture : textures) {
        if (!in.ReadCString(texture.name) || !in.ReadInt32(texture.kind))
            return false;
        if (parameters && !(in.ReadFloat(texture.parameter1) && in.ReadFloat(texture.parameter2)))
            return false;
    }
    return true;
}

bool CPOLReader::ReadObjects(CFileImageAnalyser& in)
{
    std::int32_t count = 0;
    if (!ReadOptionalCount(in, 4, count))
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t marker = 0;
        if (!in.ReadInt32(marker))
            return false;
        // An empty slot. It is dropped, so an object's index in m_objects can be lower than its
        // slot in the image.
        if (marker == -1)
            continue;
        if (marker != 0)
            return false;
        SPOLObject object;
        // Versions 0 and 1 put a nested list after each object; it has to be consumed to reach the
        // next marker.
        if (!ReadObject(in, object) || (m_version <= 1 && !ReadNestedObjects(in)))
            return false;
        m_objects.push_back(std::move(object));
    }
    return true;
}

// Reads nested objects only to get past them: each is parsed in full and then discarded. Their
// vertices still count towards m_maxSquaredRadius, which ReadVertices updates. Here a marker of -1
// is an error, not an empty slot.
bool CPOLReader::ReadNestedObjects(CFileImageAnalyser& in)
{
    std::int32_t tag = 0;
    std::int32_t count = 0;
    if (!in.ReadInt32(tag) || tag != 1 || !ReadOptionalCount(in, 4, count))
        return false;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t marker = 0;
        SPOLObject nested;
        if (!in.ReadInt32(marker) || marker != 0 || !ReadObject(in, nested))
            return false;
    }
    return true;
}

bool CPOLReader::ReadObject(CFileImageAnalyser& in, SPOLObject& object)
{
    if (!in.ReadCString(object.name) || !in.ReadInt32(object.material) || !ReadVertices(in, object))
        return false;
    std::int32_t uvCounts[3] = {0, 0, 0};
    // Version 0 has one UV set, versions 1 and 2 have two, and later ones three. A set the version
    // lacks keeps the count 0.
    const int uvSets = m_version == 0 ? 1 : m_version <= 2 ? 2 : 3;
    std::size_t uvTotal = 0;
    for (int set = 0; set < uvSets; ++set) {
        if (!ReadCount(in, 8, uvCounts[set]))
            return false;
        // The sets are joined in one list, each appended behind the one before; DecodeFace adds
        // the matching offsets to the indices.
        uvTotal += static_cast<std::size_t>(uvCounts[set]);
        common::ReserveInHugePages(object.uvs, uvTotal);
        object.uvs.resize(uvTotal);
        for (std::size_t i = uvTotal - static_cast<std::size_t>(uvCounts[set]); i < uvTotal; ++i) {
            if (!in.ReadFloat(object.uvs[i].x) || !in.ReadFloat(object.uvs[i].y))
                return false;
        }
    }
    object.hasUVSet2 = uvCounts[1] > 0;

    const bool floatColours = m_version <= 1;
    std::int32_t count = 0;
    if (!ReadCount(in, floatColours ? 12 : 4, count))
        return false;
    SPOLFaceRun& run = object.faceRun;
    run.colours.resize(static_cast<std::size_t>(count));
    for (std::uint32_t& colour : run.colours) {
        if (floatColours) {
            math3d::S3D rgb;
            if (!ReadPoint(in, rgb))
                return false;
            // Old float colours carry no alpha, so they are packed as opaque.
            colour = math3d::FloatColorToARGB({rgb.x, rgb.y, rgb.z, 1.0f});
        } else if (!in.ReadBytes(&colour, 4)) {
            return false;
        }
    }
    // Both lists have the same form, a count and then one byte per element. The number beside each
    // is the first version that stores it.
    for (auto [list, from] : {std::pair{&run.alphas, 2}, std::pair{&run.cornerBytes, 3}}) {
        if (m_version < from)
            continue;
        if (!ReadCount(in, 1, count))
            return false;
        list->resize(static_cast<std::size_t>(count));
        if (!in.ReadBytes(list->data(), count))
            return false;
    }
    object.hasUVSet3 = uvCounts[2] >= 1 && !run.cornerBytes.empty();
    // ReadFaces derives the record size from these counts, so they must be stored before it runs.
    std::copy(uvCounts, uvCounts + 3, run.uvCounts.begin());
    return ReadFaces(in, object);
}

// Walks the records once, since weights make their length vary and the start of one is known only
// from the one before. The walk checks every record, so later decoding needs no checks, and it
// notes the offsets and the largest radius on the way.
bool CPOLReader::ReadVertices(CFileImageAnalyser& in, SPOLObject& object)
{
    SPOLVertexRun& run = object.vertexRun;
    run.wide = m_version <= 1;
    const std::size_t headSize = PolVertexHeadSize(run);
    const std::size_t weightSize = run.wide ? 8 : 6;
    std::int32_t count = 0;
    if (!ReadCount(in, headSize, count))
        return false;
    run.first = in.GetCursor();
    run.count = static_cast<std::size_t>(count);
    for (std::size_t i = 0; i < run.count; ++i) {
        // Needed although the count was checked: that check allowed for heads only, and weights
        // may have used up the bytes.
        if (in.Remaining() < headSize)
            return false;
        const std::uint8_t* record = in.GetCursor();
        CFixedRun head(record);
        in.Skip(static_cast<int>(headSize));
        math3d::S3D p;
        head.Take(p);
        p = ScaledPolPoint(p, m_scale);
        // The order of the arguments matters: std::max returns its first when the comparison
        // fails, so a NaN distance leaves the maximum as it was.
        m_maxSquaredRadius = std::max(m_maxSquaredRadius, p.x * p.x + p.y * p.y + p.z * p.z);
        if (!run.offsets.empty())
            run.offsets.push_back(static_cast<std::uint32_t>(record - run.first));
        const std::int32_t weights = TakePolInteger(head, run.wide);
        if (weights == 0) {
            // Only noted here. Whether it is an error depends on the bones, which are read later;
            // ResolveWeights decides.
            run.weightless = true;
            continue;
        }
        if (weights < 0 || static_cast<std::size_t>(weights) > in.Remaining() / weightSize)
            return false;
        in.Skip(static_cast<int>(static_cast<std::size_t>(weights) * weightSize));
        // The records before the first with weights all had the head's size.
        if (run.offsets.empty()) {
            // Offsets are kept only from the first weighted vertex on. If that is vertex 2 with
            // 14-byte heads, the list starts as 0, 14 and 28, and each later vertex adds its own
            // offset above.
            run.offsets.reserve(run.count);
            for (std::size_t j = 0; j <= i; ++j)
                run.offsets.push_back(static_cast<std::uint32_t>(j * headSize));
        }
    }
    // The array is sized and filled only once the walk has accepted every record.
    if (!m_recordsInPlace) {
        object.vertices.resize(run.count);
        for (std::size_t i = 0; i < run.count; ++i)
            DecodeVertex(run.first + PolVertexOffset(run, i), run.wide, object.vertices[i]);
    }
    return true;
}

// Expects a record that ReadVertices has checked; the weight count is used as it stands.
void CPOLReader::DecodeVertex(const std::uint8_t* at, bool wide, SPOLVertex& vertex) const
{
    CFixedRun in(at);
    in.Take(vertex.position);
    vertex.position = ScaledPolPoint(vertex.position, m_scale);
    const std::int32_t count = TakePolInteger(in, wide);
    vertex.weights.resize(static_cast<std::size_t>(count));
    if (count == 0)
        return;
    for (SPOLBoneWeight& weight : vertex.weights) {
        weight.boneId = TakePolInteger(in, wide);
        in.Take(weight.weight);
        // The bones are not read yet when this runs during loading, so ResolveWeights or
        // ReadVertex fills in the index.
        weight.boneIndex = -1;
    }
    // Normalising comes first and cutting may scale again: five weights of 2 become 0.2 each, and
    // the four that are kept end at 0.25.
    NormaliseWeights(vertex.weights);
    KeepFourWeights(vertex.weights);
}

// Matches what Read stores for a decoded vertex, but needs Read to have finished, since FindBone
// uses the id table built at its end.
void CPOLReader::ReadVertex(const SPOLVertexRun& run, std::size_t index, SPOLVertex& vertex) const
{
    DecodeVertex(run.first + PolVertexOffset(run, index), run.wide, vertex);
    for (SPOLBoneWeight& weight : vertex.weights)
        weight.boneIndex = FindBone(weight.boneId);
}

bool CPOLReader::ReadFaces(CFileImageAnalyser& in, SPOLObject& object)
{
    SPOLFaceRun& run = object.faceRun;
    const SPOLVertexRun& vertices = object.vertexRun;
    // The fixed 76 bytes are vertex, first UV and colour indices at 12 each, and 40 for the
    // normals and sub-material. Each optional list adds three 4-byte indices. This must agree with
    // what DecodeFace takes, or every record after the first is misread.
    run.faceSize = 76 + (run.uvCounts[1] > 0 ? 12 : 0) + (run.uvCounts[2] > 0 ? 12 : 0) +
                   (run.alphas.empty() ? 0 : 12) + (run.cornerBytes.empty() ? 0 : 12);
    std::int32_t count = 0;
    if (!ReadCount(in, run.faceSize, count))
        return false;
    run.first = in.GetCursor();
    run.count = static_cast<std::size_t>(count);
    in.Skip(static_cast<int>(run.count * run.faceSize));
    // Every face is checked here, so that reading one later cannot fail.
    // Faces are drawn lowest y first, ties in file order; most files keep
    // that order already and need no list of keys.
    SPOLFace face;
    bool sorted = true;
    float previous = 0.0f;
    for (std::size_t i = 0; i < run.count; ++i) {
        if (!DecodeFace(run, vertices.count, i, face))
            return false;
        const float key = PolFaceKey(vertices, face.vertices, m_scale);
        // Equal keys keep the run sorted; only a key lower than its predecessor breaks the order.
        sorted = sorted && !(i > 0 && LowerKey(key, previous));
        previous = key;
    }
    if (!sorted) {
        struct SKey {
            float key;
            std::uint32_t position;
        };
        std::vector<SKey> keys(run.count);
        for (std::size_t i = 0; i < run.count; ++i)
            keys[i] = {PolFaceKey(vertices, ReadFaceVertices(run, i), m_scale), static_cast<std::uint32_t>(i)};
        std::stable_sort(keys.begin(), keys.end(), [](const SKey& a, const SKey& b) { return LowerKey(a.key, b.key); });
        // Maps drawing position to file position: keys 1, 3 and 2 give 0, 2, 1. In a run that is
        // already sorted the list stays empty and ReadFace uses the index directly.
        run.order.resize(run.count);
        for (std::size_t i = 0; i < run.count; ++i)
            run.order[i] = keys[i].position;
    }
    if (!m_recordsInPlace) {
        object.faces.resize(run.count);
        for (std::size_t i = 0; i < run.count; ++i) {
            ReadFace(run, i, object.faces[i]);
            // The record holds no sort key and DecodeFace sets none, so it is worked out
            // separately here.
            object.faces[i].sortKey = PolFaceKey(vertices, object.faces[i].vertices, m_scale);
        }
    }
    return true;
}

// The index counts in drawing order, lowest y first, and is translated to the record's place in
// the file.
void CPOLReader::ReadFace(const SPOLFaceRun& run, std::size_t index, SPOLFace& face)
{
    const std::size_t position = run.order.empty() ? index : run.order[index];
    // Checked when the run was read: no vertex index needs checking again.
    DecodeFace(run, std::numeric_limits<std::size_t>::max(), position, face);
}

// Takes the file position, not the drawing position, because it serves to build the order in the
// first place.
SPOLTriple CPOLReader::ReadFaceVertices(const SPOLFaceRun& run, std::size_t index)
{
    SPOLTriple corners;
    std::memcpy(corners.data(), run.first + index * run.faceSize, sizeof corners);
    return corners;
}

// Takes the fields strictly in file order, as each Take moves the cursor. On failure the face may
// be partly filled.
bool CPOLReader::DecodeFace(const SPOLFaceRun& run, std::size_t vertexCount, std::size_t position, SPOLFace& face)
{
    CFixedRun in(run.first + position * run.faceSize);
    // Each set's indices become positions in the one UV list.
    const std::int32_t uvBase[3] = {0, run.uvCounts[0], run.uvCounts[0] + run.uvCounts[1]};
    const auto readUVs = [&](SPOLTriple& triple, int set) {
        if (run.uvCounts[set] <= 0) {
            // An absent set takes no bytes from the record. The triple is still reset, because
            // ReadFaces reuses one face for the whole run.
            triple = {};
            return true;
        }
        in.Take(triple);
        // Checked against the set's own count before the base is added; afterwards an index could
        // reach into a neighbouring set unnoticed.
        if (!InRange(triple, static_cast<std::size_t>(run.uvCounts[set])))
            return false;
        for (std::int32_t& index : triple)
            index += uvBase[set];
        return true;
    };
    in.Take(face.vertices);
    // The first set is in every face, even for an object without UVs.
    in.Take(face.uv1);
    if (!InRange(face.vertices, vertexCount) || !InRange(face.uv1, static_cast<std::size_t>(run.uvCounts[0])) ||
        !readUVs(face.uv2, 1) || !readUVs(face.uv3, 2))
        return false;
    SPOLTriple indices{};
    // The colour indices are in the record even when the colour list is empty, so they are taken
    // either way. Without colours they go unchecked and the corners stay opaque white.
    in.Take(indices);
    face.colours = {0xFFFFFFFFu, 0xFFFFFFFFu, 0xFFFFFFFFu};
    if (!run.colours.empty()) {
        if (!InRange(indices, run.colours.size()))
            return false;
        for (int corner = 0; corner < 3; ++corner)
            face.colours[corner] = run.colours[static_cast<std::size_t>(indices[corner])];
    }
    if (!run.alphas.empty()) {
        in.Take(indices);
        if (!InRange(indices, run.alphas.size()))
            return false;
        for (int corner = 0; corner < 3; ++corner) {
            const std::uint32_t alpha = run.alphas[static_cast<std::size_t>(indices[corner])];
            // Replaces only the top byte: colour FF102030 with alpha 80, in hex, becomes 80102030.
            // The alpha is held unsigned so that the shift cannot overflow.
            face.colours[corner] = (face.colours[corner] & 0x00FFFFFFu) | alpha << 24;
        }
    }
    face.cornerBytes = {};
    if (!run.cornerBytes.empty()) {
        in.Take(indices);
        if (!InRange(indices, run.cornerBytes.size()))
            return false;
        for (int corner = 0; corner < 3; ++corner)
            face.cornerBytes[corner] = run.cornerBytes[static_cast<std::size_t>(indices[corner])];
    }
    in.Take(face.normals);
    in.Take(face.subMaterial);
    return true;
}

bool CPOLReader::ReadBones(CFileImageAnalyser& in)
{
    std::int32_t count = 0;
    // The smallest bone is an empty name's NUL, two ids, three position floats and four rotation
    // floats: 1 + 8 + 12 + 16 = 37.
    if (!ReadCount(in, 37, count))
        return false;
    m_bones.resize(static_cast<std::size_t>(count));
    for (SPOLBone& bone : m_bones) {
        math3d::SFloat4& q = bone.rotation;
        // With the 36 bytes behind the name ensured here, the reads below need no checks of their
        // own.
        if (!in.ReadCString(bone.name) || in.Remaining() < 36)
            return false;
        in.ReadInt32(bone.boneId);
        in.ReadInt32(bone.parentId);
        ReadPoint(in, bone.position);
        in.ReadFloat(q.w);
        in.ReadFloat(q.x);
        in.ReadFloat(q.y);
        in.ReadFloat(q.z);
        bone.position.x *= m_scale;
        bone.position.y *= m_scale;
        bone.position.z *= m_scale;
    }
    return true;
}

bool CPOLReader::ResolveWeights()
{
    // Of several bones with the same id the first is kept, since try_emplace does not overwrite.
    // The table must be complete before the parents are looked up, as a parent may come after its
    // child.
    for (std::size_t i = 0; i < m_bones.size(); ++i)
        m_boneOfId.try_emplace(m_bones[i].boneId, static_cast<std::int32_t>(i));
    for (SPOLBone& bone : m_bones)
        bone.parentIndex = FindBone(bone.parentId);
    // A model without bones may have vertices without weights; with bones, the first object that
    // has one ends the reading with a report.
    if (!m_bones.empty()) {
        for (const SPOLObject& object : m_objects) {
            if (object.vertexRun.weightless)
                return ReportError(FormatString(texts::kWeightlessVertex, object.name.c_str()));
        }
    }
    // With records left in place the vertex arrays are empty and this does nothing; ReadVertex
    // then looks up the bones itself.
    for (SPOLObject& object : m_objects) {
        for (SPOLVertex& vertex : object.vertices) {
            for (SPOLBoneWeight& weight : vertex.weights)
                weight.boneIndex = FindBone(weight.boneId);
        }
    }
    return true;
}

std::int32_t CPOLReader::FindBone(std::int32_t id) const
{
    const auto found = m_boneOfId.find(id);
    // An unknown id is no error: the weight or the parent link gets -1.
    return found == m_boneOfId.end() ? -1 : found->second;
}

} // namespace sealengine
