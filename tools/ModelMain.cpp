// merel-model: writes the 3-D asset files the engine reads (syntax in
// tools/MODEL.md).
//
//   merel-model zlb IN OUT
//   merel-model litp OUT [INDEX=VALUE]...
//   merel-model pol IN OUT
//   merel-model mot IN OUT
//   merel-model bon IN OUT
//   merel-model seeds FOLDER

#include "foundation/filesystem/WholeFile.h"
#include "platform/HostPath.h"
#include "engine3d/core/PolyDefinitionKeys.h"
#include "tools/model/ModelWriter.h"
#include "tools/model/MotionFiles.h"
#include "tools/model/POLSamples.h"
#include "tools/model/POLText.h"

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <string>

namespace {

using modeltool::Bytes;

// Returns the exit code for a wrong command line, 2, while Fail returns 1 for work that went
// wrong, so a calling script can tell the two apart.
int Usage()
{
    std::fputs("usage: merel-model zlb IN OUT            (the file IN as a ZLB container)\n"
               "       merel-model litp OUT [INDEX=VALUE]... (a LITP light block: defaults, values by index 0-40)\n"
               "       merel-model pol IN OUT             (a POL model from its text description)\n"
               "       merel-model mot IN OUT             (a MOT motion from its text description)\n"
               "       merel-model bon IN OUT             (a BON bone file from its text description)\n"
               "       merel-model seeds FOLDER           (fuzz seeds into FOLDER/<target>/)\n",
               stderr);
    return 2;
}

// Returning the exit code lets a caller print and leave in one `return Fail(...)`. The message
// goes in as a %s argument, so a percent sign in a path is printed as it is.
int Fail(const std::string& error)
{
    std::fprintf(stderr, "merel-model: %s\n", error.c_str());
    return 1;
}

bool ReadFile(const std::string& path, Bytes& out)
{
    // A tool's input, whatever the game takes: held to a gigabyte.
    constexpr std::uint32_t kMaxInputBytes = 1u << 30;
    // A result other than Read becomes false, so callers can report that the file cannot be read
    // but not why.
    return ReadWholeFile(platform::ToEnginePath(path), kMaxInputBytes, out) == EBoundedRead::Read;
}

// The size is passed on as an int, so bytes must stay below 2 GiB.
bool WriteFile(const std::string& path, const Bytes& bytes)
{
    return WriteWholeFile(platform::ToEnginePath(path), bytes.data(), static_cast<int>(bytes.size()));
}

// "INDEX=VALUE" with an index of 0-40 and a decimal value.
bool ParseValue(const std::string& text, std::map<int, float>& values)
{
    // With "23=90.0", equals is 2, the index is read from "23" and the value from position 3. Text
    // with nothing on one side of the sign, such as "=5" or "5=", is refused here.
    const std::size_t equals = text.find('=');
    if (equals == std::string::npos || equals == 0 || equals + 1 == text.size())
        return false;
    char* end = nullptr;
    const long index = std::strtol(text.c_str(), &end, 10);
    // The number must end exactly at the equals sign, so "4x=1" fails: strtol stops at position 1
    // while the sign is at 2.
    if (end != text.c_str() + equals || index < 0 || index > 40)
        return false;
    const float value = std::strtof(text.c_str() + equals + 1, &end);
    // This catches trailing characters as in "1.5x", and also a value that is no number, since
    // strtof then leaves end at the start of the value.
    if (*end != '\0')
        return false;
    // An index given twice keeps its last value.
    values[static_cast<int>(index)] = value;
    return true;
}

// Fixes the second argument of WritePOLFile at 1.0f, which gives WriteFromText the one-argument
// writer it calls and gives the seeds the same setting as the pol command.
Bytes WritePOL(const sealengine::SPOLFile& file)
{
    return sealengine::WritePOLFile(file, 1.0f);
}

// The file that the text description in parses to, written by write.
template <class TFile, class TParse, class TWrite>
int WriteFromText(const std::string& in, const std::string& out, TParse parse, TWrite write)
{
    // TFile stands first in the template list because it cannot be deduced from the arguments;
    // callers name it and leave the types of parse and write to the compiler. The output is opened
    // after the text has parsed, so a bad description leaves an existing file at out untouched.
    Bytes text;
    if (!ReadFile(in, text))
        return Fail("cannot read " + in);
    TFile file;
    std::string error;
    if (!parse(std::string(text.begin(), text.end()), file, error))
        return Fail(in + ": " + error);
    return WriteFile(out, write(file)) ? 0 : Fail("cannot write " + out);
}

// A definition text that sets every key of a model node.
Bytes DefinitionSeed()
{
    namespace keys = sealengine::keys;
    // Starting from a std::string makes each + join text, as two character pointers cannot be
    // added. In the text, one star opens an entry of the section above it and two stars give a
    // setting of that entry.
    std::string text = std::string(keys::kScale) + " = 2.0\n" + keys::kShadowBoneRadius + " = 0.5\n" + keys::kOffset +
                       " = [1, 2, 3]\n" + keys::kMeshSettings + "\n* \"\"\n** " + keys::kDoubleSided +
                       " = 1\n* mesh\n** " +
                       keys::kPartialMatch + " = 1\n** " + keys::kBlendMode + " = \"" + keys::kAdditive + "\"\n** " +
                       keys::kSpecularColour + " = [0.5, 0.25]\n** " + keys::kShadowDraw + " = -1.0\n** " +
                       keys::kUVScroll + " = [0.1, 0.2]\n** " + keys::kHeightCollision + " = 1\n";
    // These settings, and those of the next loop, are appended to the entry "mesh", the last one
    // opened. Both loops must therefore run before the motions section starts.
    for (const char* key : {keys::kZWrite, keys::kCombineAllowed, keys::kSkyDome, keys::kAlphaBlending,
                            keys::kLighting, keys::kMakeShadow, keys::kEnvironmentMapping, keys::kSprite})
        text += std::string("** ") + key + " = 1\n";
    for (const char* key : {keys::kSpecularStrength, keys::kParallaxScale, keys::kReliefScale})
        text += std::string("** ") + key + " = 0.5\n";
    // The two motions differ on purpose in their keys: "walk" has a name and a frame range, "run"
    // has a loop range.
    text += std::string(keys::kMotions) + "\n* walk\n** " + keys::kMotionName + " = \"walk\"\n** " + keys::kFrame +
            " = [10, 20]\n* run\n** " + keys::kLoopFrame + " = [1, 2]\n";
    return Bytes(text.begin(), text.end());
}

// Physics on every bone but the root, a sphere on each of the last two and
// a capsule.
sealengine::SBONFile ChainBones(int bones)
{
    // At least two bones are needed, because the first sphere sits on bone bones - 2. With 4
    // bones, physics is enabled on bones 1, 2 and 3, the spheres are on bones 2 and 3, and the
    // capsule is on bone 0.
    sealengine::SBONFile file;
    file.bones.resize(static_cast<std::size_t>(bones));
    for (int i = 1; i < bones; ++i)
        file.bones[static_cast<std::size_t>(i)].enabled = true;
    file.shapes.push_back({0, {0.0f, 0.5f, 0.0f}, {}, 0.3f, bones - 2, {1, 2}});
    file.shapes.push_back({0, {0.0f, 0.0f, 0.0f}, {}, 0.3f, bones - 1, {}});
    file.shapes.push_back({1, {0.0f, 0.0f, 0.0f}, {0.0f, 1.0f, 0.0f}, 0.1f, 0, {}});
    return file;
}

// Each seed goes into the subfolder of its target, for example FOLDER/Engine3DPol/ground.pol. The
// contents come from fixed samples and the same writers that the commands use, so no input files
// are needed.
int WriteSeeds(const std::string& folder)
{
    namespace fs = std::filesystem;
    const Bytes asset = {'P', 'O', 'L', 0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    const auto write = [&](const std::string& target, const std::string& name, const Bytes& bytes) {
        // The error of creating the folder is not looked at: a folder that already exists is fine,
        // and one that could not be made shows up as a failed WriteFile.
        std::error_code error;
        fs::create_directories(fs::path(folder) / target, error);
        return WriteFile((fs::path(folder) / target / name).string(), bytes);
    };
    // The && chain stops at the first write that fails, so later seeds are then not made. Seeds
    // written before the failure stay on the disk.
    const bool written = write("Engine3DZlb", "asset.zlb", modeltool::WriteZlbContainer(asset)) &&
                         write("Engine3DZlb", "empty.zlb", modeltool::WriteZlbContainer(Bytes())) &&
                         write("Engine3DLitp", "default.litp", modeltool::WriteLitpBlock({})) &&
                         write("Engine3DLitp", "changed.litp", modeltool::WriteLitpBlock({{0, 0.5f}, {23, 90.0f}})) &&
                         write("Engine3DPol", "textured.pol", WritePOL(modeltool::MakeTexturedModel())) &&
                         write("Engine3DPol", "ground.pol", WritePOL(modeltool::MakeGroundModel(3, 2))) &&
                         write("Engine3DPol", "atlas.pol", WritePOL(modeltool::MakeAtlasModel(3))) &&
                         write("Engine3DModelDefinitions", "settings.txt", DefinitionSeed()) &&
                         write("Engine3DMot", "chain.mot", modeltool::WriteMOTFile(modeltool::MakeChainMotion(4, 3), 1.0f)) &&
                         write("Engine3DMot", "still.mot", modeltool::WriteMOTFile(modeltool::MakeChainMotion(2, 1), 1.0f)) &&
                         write("Engine3DBon", "chain.bone", sealengine::WriteBONFile(ChainBones(4)));
    // Gives one model for each version from 0 to 5, sample0.pol to sample5.pol. The loop is
    // skipped if an earlier seed failed, and the return below it reports that failure.
    for (std::int32_t version = 0; version <= 5 && written; ++version) {
        if (!write("Engine3DPol", "sample" + std::to_string(version) + ".pol",
                   WritePOL(modeltool::MakeSampleModel(version))))
            return Fail("cannot write the seeds into " + folder);
    }
    return written ? 0 : Fail("cannot write the seeds into " + folder);
}

} // namespace

int main(int argc, char** argv)
{
    // The shortest valid calls, "litp OUT" and "seeds FOLDER", have an argc of 3, so argv[1] and
    // argv[2] can be read from here on. A known command with a wrong number of arguments matches
    // no branch below and ends in Usage.
    if (argc < 3)
        return Usage();
    const std::string command = argv[1];
    if (command == "zlb" && argc == 4) {
        Bytes asset;
        if (!ReadFile(argv[2], asset))
            return Fail(std::string("cannot read ") + argv[2]);
        // The limit is 1073741823 bytes, half the range of an int. That leaves room for a
        // container somewhat larger than its input, whose size WriteFile passes on as an int.
        if (asset.size() > 0x7FFFFFFF / 2)
            return Fail(std::string(argv[2]) + " is too large for a container");
        const Bytes container = modeltool::WriteZlbContainer(asset);
        // An empty container is the sign of failed compression; the check comes before WriteFile
        // so that OUT is not replaced by an empty file.
        if (container.empty())
            return Fail(std::string("cannot compress ") + argv[2]);
        return WriteFile(argv[3], container) ? 0 : Fail(std::string("cannot write ") + argv[3]);
    }
    if (command == "litp") {
        // The arguments are parsed in full before anything is written, so one bad pair leaves OUT
        // alone. With no pairs the map is empty and WriteLitpBlock writes its defaults.
        std::map<int, float> values;
        for (int i = 3; i < argc; ++i) {
            if (!ParseValue(argv[i], values))
                return Fail(std::string("not INDEX=VALUE with an index of 0-40: ") + argv[i]);
        }
        return WriteFile(argv[2], modeltool::WriteLitpBlock(values)) ? 0 : Fail(std::string("cannot write ") + argv[2]);
    }
    if (command == "pol" && argc == 4)
        return WriteFromText<sealengine::SPOLFile>(argv[2], argv[3], modeltool::ParsePOLText, WritePOL);
    if (command == "mot" && argc == 4) {
        return WriteFromText<modeltool::SMOTFile>(argv[2], argv[3], modeltool::ParseMOTText,
                                                  [](const modeltool::SMOTFile& file) {
                                                      // The second argument is the same 1.0f that
                                                      // WriteSeeds passes, so both routes write motions
                                                      // alike.
                                                      return modeltool::WriteMOTFile(file, 1.0f);
                                                  });
    }
    if (command == "bon" && argc == 4)
        return WriteFromText<sealengine::SBONFile>(argv[2], argv[3], modeltool::ParseBONText, sealengine::WriteBONFile);
    if (command == "seeds" && argc == 3)
        return WriteSeeds(argv[2]);
    return Usage();
}
