// merel-flat: writes Flat animation files from a description, and prints
// what the engine's reader sees of one.
//
//   merel-flat build DESCRIPTION.txtex OUT.flat
//   merel-flat dump FILE.flat
//   merel-flat seeds FOLDER
//
// Paths are host paths; the files a description names are found beside it.
// "seeds" writes the fuzz targets' seeds into FOLDER/<target>/.

#include "foundation/common/CountedRef.h"
#include "foundation/filesystem/WholeFile.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "images/decodecg/DecodeCG.h"
#include "parts/flat/FlatData.h"
#include "platform/HostPath.h"
#include "tools/flat/FlatDescription.h"
#include "tools/flat/FlatDump.h"
#include "tools/flat/FlatFieldTable.h"
#include "tools/flat/FlatSeeds.h"

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

namespace {

// Builds Flat animation files from text descriptions, dumps what the engine's reader makes of one,
// and writes sample files. The main function answers help requests at once, otherwise creates the
// surface factory and decoder, runs one command and destroys them again. Commands assemble their
// whole result in memory before writing and report through return codes, 0 for success and 1 for
// failure, with 2 left for a wrong command line.
int Usage(std::FILE* to)
{
    std::fputs("usage: merel-flat build DESCRIPTION.txtex OUT.flat\n"
               "       merel-flat dump FILE.flat\n"
               "       merel-flat seeds FOLDER\n"
               "\n"
               "A description is EX text holding a tree \"Flat\":\n"
               "  * Version = 15        format version (0 to 15)\n"
               "  * LargeHeader = 1     the 64-byte header (0: the 32-byte one)\n"
               "  * Scrambled = 0       1: an \"ELNA\" chunk after the header\n"
               "  * FramesPerSecond, ViewWidth, ViewHeight, PartWidth, PartHeight (ints)\n"
               "  * CameraDistance, ViewWidthInMetres (floats)\n"
               "  * Textures (string Name, string File, int Mipmap)       image files\n"
               "  * Sounds (string Name, string File)                     WAV or Ogg files\n"
               "  * StopMotions (string Name, string CG, int FramesPerPicture, int PlayMode)\n"
               "  * Others (string Name, int Type, int Size)              entries of other types\n"
               "  * Atlases, one tree each: ** Image = FILE, ** Pieces (string Name, int X, int Y,\n"
               "    int Width, int Height)\n"
               "  * Emitters, one tree each by name, holding any of:\n"
               "   ",
               to);
    // The names come from the field table, so a field added there appears in the help without an
    // edit here. The key fields further down work the same way.
    for (const auto& field : flattool::EmitterFields())
        std::fprintf(to, " %s", field.name);
    std::fputs("\n"
               "  * TimeLines, one tree each by name (\"Main\" is the main time line), whose\n"
               "    children are its layers in order, each with Kind (graphic, sound, script or\n"
               "    a number), Item, First, Count and:\n"
               "      graphic: Keys (int Frame, then any of the key fields), Tween = 1 to mix\n"
               "               the values between single keys; a frame without rows shows\n"
               "               the keys before it\n"
               "      sound:   Frames = [frame, ...]\n"
               "      script:  Keys (int Frame, int Jump = -1, int Stop = 0, string Text = \"\")\n"
               "    Key fields:",
               to);
    for (const auto& field : flattool::GraphicKeyFields())
        std::fprintf(to, " %s", field.name);
    std::fputs("\n", to);
    // Only the misuse code is returned. The main function ignores it and sets its own result,
    // which lets the same text serve a help request that ends with 0.
    return 2;
}

int Fail(const std::string& error)
{
    std::fprintf(stderr, "merel-flat: %s\n", error.c_str());
    return 1;
}

int Build(const std::string& description, const std::string& output)
{
    flattool::Bytes flat;
    std::string error;
    // On failure the builder supplies the message and the output path is never opened, so an
    // earlier file there survives a bad description.
    if (!flattool::BuildFlatFromDescription(description, flat, error))
        return Fail(error);
    if (!WriteWholeFile(platform::ToEnginePath(output), flat.data(), static_cast<int>(flat.size())))
        return Fail("cannot write " + output);
    return 0;
}

int Dump(const std::string& input)
{
    std::vector<std::uint8_t> bytes;
    // A Flat as the game takes it.
    constexpr std::uint32_t kMaxInputBytes = 256u << 20;
    // The cap of 256 << 20 is 268435456 bytes, which fits in an int, so the size cast in the load
    // call below cannot overflow.
    if (ReadWholeFile(platform::ToEnginePath(input), kMaxInputBytes, bytes) != EBoundedRead::Read)
        return Fail("cannot read " + input);
    auto flat = common::CCountedRef<partsengine::CFlatData>::Attach(new partsengine::CFlatData);
    // The file goes through the engine's own loader, and a refusal ends the command without
    // printing a partial dump.
    if (!flat->Load(bytes.data(), static_cast<int>(bytes.size())))
        return Fail("the reader refuses " + input);
    const std::string text = flattool::DumpFlat(*flat);
    // Written by length, so a zero byte in the text would not end the output early.
    std::fwrite(text.data(), 1, text.size(), stdout);
    return 0;
}

int Seeds(const std::string& folder)
{
    // Stops at the first seed that cannot be written; those before it stay on disk.
    for (const auto& [name, bytes] : flattool::MakeFlatSeeds()) {
        const std::filesystem::path path = std::filesystem::path(folder) / name;
        std::error_code ignored;
        // The parent folder is taken from the joined path because a seed's name may itself contain
        // folders. With a name such as "a/b", FOLDER/a is created first. The error code is left
        // unread, as a missing folder makes the write below fail.
        std::filesystem::create_directories(path.parent_path(), ignored);
        if (!WriteWholeFile(platform::ToEnginePath(path.string()), bytes.data(), static_cast<int>(bytes.size())))
            return Fail("cannot write " + path.string());
    }
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    // Checked before any setup, so asking for help creates neither the factory nor the decoder and
    // needs no teardown.
    if (args.size() == 1 && (args[0] == "--help" || args[0] == "-h")) {
        Usage(stdout);
        return 0;
    }
    // Textures decode through the engine's own decoder.
    CreateSurfaceFactory();
    CreateDecodeCG();
    // Starts as the usage code, so the final branch only has to print. The command branches
    // overwrite it with their own result.
    int result = 2;
    // Both the word and the exact number of arguments must match. "build" with a single path
    // therefore prints usage instead of reaching Build.
    if (args.size() == 3 && args[0] == "build")
        result = Build(args[1], args[2]);
    else if (args.size() == 2 && args[0] == "dump")
        result = Dump(args[1]);
    else if (args.size() == 2 && args[0] == "seeds")
        result = Seeds(args[1]);
    else
        Usage(stderr);
    // Every command comes back to this point, whether it succeeded or not. An early return added
    // above would skip this teardown, which undoes the setup in reverse order.
    DestroyDecodeCG();
    DestroySurfaceFactory();
    return result;
}
