/*
 * Builds a model in memory from line-based text, one change per line. ParsePOLText clears the
 * target and lets a single parser see each keyword; its Line method picks the branch that fills
 * the model in place. Between lines the parser remembers the current object and the path to the
 * newest material, so the order of lines carries meaning: textures, vertices and faces attach to
 * whatever came last. A branch that cannot read its values sets the error and returns false.
 */
#include "tools/model/POLText.h"

#include "tools/model/LineReader.h"

#include <cstdlib>
#include <functional>
#include <map>
#include <sstream>

namespace modeltool {

namespace {

using namespace sealengine;

// Keeps pointers into the lists of the file it was given, so the file must outlive it and nothing
// else may grow those lists meanwhile.
class CPOLTextParser {
public:
    explicit CPOLTextParser(SPOLFile& file) : m_file(file) {}

    // One line without its comment; false with the reason.
    bool Line(const std::string& keyword, CLineReader& in, std::string& error);

private:
    SPOLFileObject* Object(std::string& error)
    {
        if (!m_object)
            error = "no object before this line";
        return m_object;
    }
    bool Material(int depth, CLineReader& in, std::string& error);
    bool Vertex(CLineReader& in, std::string& error);
    bool Face(CLineReader& in, std::string& error);

    SPOLFile& m_file;
    // The last material of each depth.
    std::vector<SPOLMaterial*> m_materials;
    // Null before the first object and after an "empty" line. It points into m_file.objects or a
    // nested list, so a push to either must set it again at once, since growth may move the
    // elements.
    SPOLFileObject* m_object = nullptr;
};

// depth is the number of '>' before the keyword and also the index of the new material in
// m_materials. With A, >B and >>C read, the path is [A, B, C]; a following >D cuts it to [A],
// joins A's children and leaves [A, D].
bool CPOLTextParser::Material(int depth, CLineReader& in, std::string& error)
{
    SPOLMaterial material;
    if (!in.Word(material.name)) {
        error = "a material needs a name";
        return false;
    }
    std::string flag;
    if (in.Word(flag)) {
        if (flag != "multi") {
            error = "a material takes only the word multi after its name";
            return false;
        }
        material.multiMaterial = true;
    }
    // A depth equal to the path's length opens one new level; anything deeper has no parent. After
    // only A the length is 1, so >B passes and >>B fails.
    if (depth > static_cast<int>(m_materials.size())) {
        error = "a child material needs a parent one level up";
        return false;
    }
    m_materials.resize(static_cast<std::size_t>(depth));
    std::vector<SPOLMaterial>& siblings = depth == 0 ? m_file.materials : m_materials.back()->children;
    siblings.push_back(std::move(material));
    // Pointers into the lists change as they grow: only the path to the
    // newest material is kept, and rebuilt from the top each time.
    m_materials.clear();
    SPOLMaterial* at = &m_file.materials.back();
    m_materials.push_back(at);
    for (int level = 1; level <= depth; ++level) {
        at = &at->children.back();
        m_materials.push_back(at);
    }
    return true;
}

bool CPOLTextParser::Vertex(CLineReader& in, std::string& error)
{
    SPOLFileObject* object = Object(error);
    if (!object)
        return false;
    SPOLVertex vertex;
    if (!in.Point(vertex.position)) {
        error = "a vertex needs x, y and z";
        return false;
    }
    std::string weight;
    while (in.Word(weight)) {
        // In "3:0.5" the colon is at 1 and the integer parse must stop exactly there; the float
        // parse must then reach the end of the word. So "3x:0.5" and "3:0.5x" are both refused.
        const std::size_t colon = weight.find(':');
        char* end = nullptr;
        SPOLBoneWeight entry;
        entry.boneId = static_cast<std::int32_t>(std::strtol(weight.c_str(), &end, 10));
        if (colon == std::string::npos || end != weight.c_str() + colon) {
            error = "a weight is BONEID:WEIGHT";
            return false;
        }
        entry.weight = std::strtof(weight.c_str() + colon + 1, &end);
        if (*end != '\0') {
            error = "a weight is BONEID:WEIGHT";
            return false;
        }
        vertex.weights.push_back(entry);
    }
    object->vertices.push_back(vertex);
    return true;
}

bool CPOLTextParser::Face(CLineReader& in, std::string& error)
{
    SPOLFileObject* object = Object(error);
    if (!object)
        return false;
    SPOLFileFace face;
    if (!in.Triple(face.vertices)) {
        error = "a face begins with three vertex indices";
        return false;
    }
    // The map points at the fields of the local face, so a word picks its target directly. The
    // groups may come in any order, a repeated one overwrites the earlier, and those left out keep
    // the defaults of SPOLFileFace.
    const std::map<std::string, SPOLTriple*> triples = {{"uv", &face.uv1},         {"uv2", &face.uv2},
                                                        {"uv3", &face.uv3},        {"colour", &face.colours},
                                                        {"alpha", &face.alphas},   {"byte", &face.cornerBytes}};
    std::string word;
    while (in.Word(word)) {
        const auto triple = triples.find(word);
        bool read = false;
        if (triple != triples.end())
            read = in.Triple(*triple->second);
        else if (word == "normal")
            read = in.Point(face.normals[0]) && in.Point(face.normals[1]) && in.Point(face.normals[2]);
        else if (word == "sub")
            read = in.Int(face.subMaterial);
        if (!read) {
            error = "a face takes uv, uv2, uv3, colour, alpha and byte with three indices, normal with nine "
                    "numbers and sub with one";
            return false;
        }
    }
    object->faces.push_back(face);
    return true;
}

bool CPOLTextParser::Line(const std::string& keyword, CLineReader& in, std::string& error)
{
    const std::size_t depth = keyword.find_first_not_of('>');
    if (depth != std::string::npos && keyword.compare(depth, std::string::npos, "material") == 0)
        return Material(static_cast<int>(depth), in, error);
    // Judges success by error being empty, so error must be empty when Line is called.
    const auto number = [&](std::int32_t& value) {
        if (!in.Int(value) || !in.AtEnd())
            error = keyword + " takes one number";
        return error.empty();
    };
    if (keyword == "version")
        return number(m_file.version);
    // emplace makes the optional count present, so a written 0 differs from a line that was left
    // out.
    if (keyword == "materialcount")
        return number(m_file.materialCount.emplace());
    if (keyword == "bonecount")
        return number(m_file.boneCount.emplace());
    if (keyword == "texture") {
        if (m_materials.empty()) {
            error = "no material before this texture";
            return false;
        }
        SPOLTexture texture;
        if (!in.Int(texture.kind) || !in.Word(texture.name)) {
            error = "a texture is KIND NAME [PARAMETER1 PARAMETER2]";
            return false;
        }
        float p1 = 1.0f;
        float p2 = 1.0f;
        // The parameters count only as a pair; with fewer than two numbers the texture keeps its
        // own defaults.
        if (in.Float(p1) && in.Float(p2)) {
            texture.parameter1 = p1;
            texture.parameter2 = p2;
        }
        m_materials.back()->textures.push_back(texture);
        return true;
    }
    if (keyword == "object" || keyword == "nested" || keyword == "empty") {
        SPOLFileObject object;
        // An empty object is given only the marker -1. Because m_object becomes null below,
        // vertices and faces are refused until another object line sets it.
        if (keyword == "empty") {
            object.marker = -1;
        } else if (!in.Word(object.name) || !in.Int(object.material)) {
            error = keyword + " is NAME MATERIAL";
            return false;
        }
        if (keyword == "nested") {
            // Nesting goes one level deep: the parent is the last top-level object, even when the
            // current object is itself nested.
            if (m_file.objects.empty()) {
                error = "no object to nest in";
                return false;
            }
            m_file.objects.back().nested.push_back(object);
            m_object = &m_file.objects.back().nested.back();
        } else {
            m_file.objects.push_back(object);
            m_object = keyword == "empty" ? nullptr : &m_file.objects.back();
        }
        return true;
    }
    if (keyword == "vertex")
        return Vertex(in, error);
    if (keyword == "face")
        return Face(in, error);
    if (keyword == "bone") {
        SPOLBone bone;
        math3d::SFloat4& q = bone.rotation;
        if (!in.Word(bone.name) || !in.Int(bone.boneId) || !in.Int(bone.parentId) || !in.Point(bone.position)) {
            error = "a bone is NAME ID PARENT X Y Z [QX QY QZ QW]";
            return false;
        }
        // The rotation is all or nothing: once a first number is read, three more must follow.
        if (in.Float(q.x) && !(in.Float(q.y) && in.Float(q.z) && in.Float(q.w))) {
            error = "a rotation has four numbers";
            return false;
        }
        m_file.bones.push_back(bone);
        return true;
    }
    SPOLFileObject* object = Object(error);
    if (!object)
        return false;
    using Pairs = std::vector<math3d::SFloat2>;
    const std::map<std::string, Pairs*> uvs = {{"uv", &object->uv1}, {"uv2", &object->uv2}, {"uv3", &object->uv3}};
    if (const auto list = uvs.find(keyword); list != uvs.end()) {
        math3d::SFloat2 uv;
        if (!in.Float(uv.x) || !in.Float(uv.y)) {
            error = keyword + " takes u and v";
            return false;
        }
        list->second->push_back(uv);
        return true;
    }
    std::int32_t value = 0;
    if (keyword == "colour" || keyword == "alpha" || keyword == "byte") {
        if (!number(value))
            return false;
        // The value was read as signed and is stored by its bits: -1 becomes 0xFFFFFFFF as a
        // colour, while alpha and byte keep the low eight bits, so -1 becomes 255.
        if (keyword == "colour")
            object->colours.push_back(static_cast<std::uint32_t>(value));
        else
            (keyword == "alpha" ? object->alphas : object->cornerBytes).push_back(static_cast<std::uint8_t>(value));
        return true;
    }
    if (keyword == "facecount")
        return number(object->faceCount.emplace());
    if (keyword == "marker")
        return number(object->marker);
    if (keyword == "nestedtag")
        return number(object->nestedTag);
    if (keyword == "nestedmarker")
        return number(object->nestedMarker);
    error = "unknown keyword " + keyword;
    return false;
}

} // namespace

// Starts from a fresh SPOLFile, so nothing of the caller's old content stays; after a failure the
// file may hold what the earlier lines built.
bool ParsePOLText(const std::string& text, SPOLFile& file, std::string& error)
{
    file = SPOLFile();
    CPOLTextParser parser(file);
    return ParseLines(
        text, [&](const std::string& keyword, CLineReader& in, std::string& reason) { return parser.Line(keyword, in, reason); },
        error);
}

} // namespace modeltool
