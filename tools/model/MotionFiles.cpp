/*
 * Reads MOT and BON text descriptions, writes MOT files and makes matching chain models and
 * motions. Both parsers go through ParseStatements, which handles the shared keywords and passes
 * the rest to a handler for the format. The text order matters for motions, since a key joins the
 * latest bone. MakeChainModel and MakeChainMotion use the same bone names, ids and parents, so a
 * motion fits a model with the same number of bones.
 */
#include "tools/model/MotionFiles.h"

#include "engine3d/core/ModelFormats.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/math3d/Quaternion.h"
#include "tools/model/LineReader.h"
#include "tools/model/POLSamples.h"

#include <functional>

namespace modeltool {

namespace {

namespace formats = sealengine::formats;

// The statements of a file: the damage statements MOT and BON files share,
// then statement, which sets read and answers false for a keyword it does
// not know.
template <class TFile>
bool ParseStatements(const std::string& text, TFile& file, std::string& error,
                     const std::function<bool(const std::string&, CLineReader&, bool&)>& statement)
{
    // Drops what an earlier parse left, so statements missing from the text keep their defaults.
    // After a failure the file holds what was read up to the bad line.
    file = TFile();
    return ParseLines(
        text,
        [&](const std::string& keyword, CLineReader& in, std::string& reason) {
            bool read = false;
            // boneCount is optional in SMOTFile and Int needs a plain integer, so the number
            // passes through here.
            std::int32_t value = 0;
            if (keyword == "tag") {
                read = in.Word(file.tag);
            } else if (keyword == "version") {
                read = in.Int(file.version);
            } else if (keyword == "bonecount") {
                read = in.Int(value);
                file.boneCount = value;
            } else if (!statement(keyword, in, read)) {
                reason = "unknown statement " + keyword;
                return false;
            }
            // Words left over fail as well: "frames 10 20" is a bad frames statement.
            if (!read || !in.AtEnd())
                reason = "bad " + keyword + " statement";
            return reason.empty();
        },
        error);
}

} // namespace

std::vector<std::uint8_t> WriteMOTFile(const SMOTFile& file, float scale)
{
    fileimage::CFileImageMaker maker;
    maker.WriteString(file.tag);
    maker.WriteInt32(file.version);
    maker.WriteInt32(file.frameCount);
    // A count set by hand wins over the real number of bones, which lets a test file claim 5 bones
    // and hold 2.
    maker.WriteInt32(file.boneCount.value_or(static_cast<std::int32_t>(file.bones.size())));
    const std::uint8_t unread[formats::kMotKeyUnreadSize] = {};
    for (const SMOTBone& bone : file.bones) {
        maker.WriteString(bone.name);
        maker.WriteInt32(bone.id);
        maker.WriteInt32(bone.parentId);
        // Writes the keys the bone has, without comparing their number with frameCount.
        for (const sealengine::SMotionKey& key : bone.keys) {
            maker.WriteFloat(key.position.x * scale);
            maker.WriteFloat(key.position.y * scale);
            maker.WriteFloat(key.position.z * scale);
            // The scale applies to positions alone; the rotation follows unscaled with w first.
            maker.WriteFloat(key.rotation.w);
            maker.WriteFloat(key.rotation.x);
            maker.WriteFloat(key.rotation.y);
            maker.WriteFloat(key.rotation.z);
            maker.WriteBytes(unread, formats::kMotKeyUnreadSize);
        }
    }
    return std::vector<std::uint8_t>(maker.GetData(), maker.GetData() + maker.GetSize());
}

bool ParseMOTText(const std::string& text, SMOTFile& file, std::string& error)
{
    return ParseStatements(text, file, error, [&](const std::string& keyword, CLineReader& in, bool& read) {
        if (keyword == "frames") {
            read = in.Int(file.frameCount);
        } else if (keyword == "bone") {
            SMOTBone bone;
            read = in.Word(bone.name) && in.Int(bone.id) && in.Int(bone.parentId);
            file.bones.push_back(std::move(bone));
        } else if (keyword == "key") {
            sealengine::SMotionKey key;
            std::vector<float> rotation;
            // The test for a bone comes first because back() below needs one. A key takes three
            // numbers, or seven with a rotation; with three the rotation keeps the default of
            // SMotionKey.
            read = !file.bones.empty() && in.Point(key.position) && in.FloatsToEnd(rotation) &&
                   (rotation.empty() || rotation.size() == 4);
            if (!read)
                return true;
            if (rotation.size() == 4)
                key.rotation = {rotation[0], rotation[1], rotation[2], rotation[3]};
            file.bones.back().keys.push_back(key);
        } else {
            return false;
        }
        return true;
    });
}

bool ParseBONText(const std::string& text, sealengine::SBONFile& file, std::string& error)
{
    return ParseStatements(text, file, error, [&](const std::string& keyword, CLineReader& in, bool& read) {
        if (keyword == "shapecount") {
            std::int32_t count = 0;
            read = in.Int(count);
            file.shapeCount = count;
        } else if (keyword == "bone") {
            sealengine::SBonePhysics bone;
            std::int32_t enabled = 0;
            read = in.Int(enabled) && in.Point(bone.minAngles) && in.Point(bone.maxAngles) && in.Float(bone.damping) &&
                   in.Float(bone.mass) && in.Float(bone.pushFactor);
            // Any number but 0 switches the bone on.
            bone.enabled = enabled != 0;
            file.bones.push_back(bone);
        } else if (keyword == "shape") {
            sealengine::SSkeletonShape shape;
            // The indices come last because they take the rest of the line; there may be none.
            read = in.Int(shape.kind) && in.Point(shape.pointA) && in.Point(shape.pointB) && in.Float(shape.radius) &&
                   in.Int(shape.boneIndex) && in.IntsToEnd(shape.indices);
            file.shapes.push_back(shape);
        } else {
            return false;
        }
        return true;
    });
}

sealengine::SPOLFile MakeChainModel(int bones)
{
    sealengine::SPOLFile file;
    file.materials.push_back(sealengine::SPOLMaterial{"material", false, {}, {}});
    sealengine::SPOLFileObject object;
    object.name = "mesh";
    object.uv1 = {{0.5f, 0.5f}};
    AddFace(object, {0, 0, 0}, {1, 0, 0}, {0, 1, 0});
    for (sealengine::SPOLVertex& vertex : object.vertices) {
        // All three corners hang on bone 0 with full weight. Without bones they stay unweighted,
        // so no weight names a bone that is not there.
        if (bones > 0)
            vertex.weights.push_back({0, 1.0f, -1});
    }
    file.objects.push_back(std::move(object));
    for (int i = 0; i < bones; ++i) {
        sealengine::SPOLBone bone;
        bone.name = "bone" + std::to_string(i);
        bone.boneId = i;
        // Bone 0 gets parent -1, which makes it the root.
        bone.parentId = i - 1;
        // Measured from the model's origin, so bone 2 is at y = 2. MakeChainMotion instead gives
        // the step from the parent, which is 1 for each bone after the root.
        bone.position = {0.0f, static_cast<float>(i), 0.0f};
        file.bones.push_back(bone);
    }
    return file;
}

SMOTFile MakeChainMotion(int bones, int frames)
{
    SMOTFile file;
    file.frameCount = frames;
    for (int i = 0; i < bones; ++i) {
        SMOTBone bone;
        bone.name = "bone" + std::to_string(i);
        bone.id = i;
        bone.parentId = i - 1;
        for (int frame = 0; frame < frames; ++frame) {
            sealengine::SMotionKey key;
            // Bone 1 in frame 2 turns by (2 + 1) x (1 + 1) = 6 degrees. Frame 0 is already turned,
            // so no key is the rest pose.
            math3d::EulerDegreesToQuaternion(key.rotation,
                                             {0.0f, 0.0f, static_cast<float>((frame + 1) * (i + 1))});
            key.position = {0.0f, i == 0 ? 0.0f : 1.0f, 0.0f};
            bone.keys.push_back(key);
        }
        file.bones.push_back(std::move(bone));
    }
    return file;
}

} // namespace modeltool
