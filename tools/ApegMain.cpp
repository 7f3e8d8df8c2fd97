// merel-apeg: writes a movie file from PNG frames or the generated pattern,
// with an optional sound file and thumbnail.
//   merel-apeg OUT (--frames FIRST.png... | --pattern W H COUNT) [--sound FILE]
//       [--thumbnail FILE] [--fps N] [--key N] [--bframes N] [--quantiser Q]
//       [--search R] [--force-vectors] [--version V]
#include "tools/apeg/ApegWriter.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

namespace {

// Exit code 2 stands for a wrong command line; Fail returns 1 for files that cannot be read, do
// not match or cannot be written.
int Usage()
{
    std::fputs("usage: merel-apeg OUT (--frames A.png B.png ... | --pattern W H COUNT) [--sound FILE]\n"
               "       [--thumbnail FILE] [--fps N] [--key N] [--bframes N] [--quantiser Q] [--search R]\n"
               "       [--force-vectors] [--version V]\n",
               stderr);
    return 2;
}

int Fail(const std::string& message)
{
    std::fprintf(stderr, "merel-apeg: %s\n", message.c_str());
    return 1;
}

// The old content of bytes is replaced, but only once the file is open; if it cannot be opened,
// bytes stays as it was.
bool ReadFile(const std::string& path, std::vector<std::uint8_t>& bytes)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

} // namespace

// Reads the options, checks them, loads or generates the frames, encodes them and then adds sound
// and thumbnail. The output file is opened last, so a failure before that leaves an existing file
// as it was.
int main(int argc, char** argv)
{
    if (argc < 3)
        return Usage();
    const std::string outPath = argv[1];
    std::vector<std::string> frames;
    int patternWidth = 0, patternHeight = 0, patternCount = 0;
    std::string soundPath, thumbnailPath;
    int version = 5;
    apegtool::SClipSettings settings;
    for (int i = 2; i < argc; ++i) {
        const std::string_view option = argv[i];
        // Advances the i of the loop past the operand it takes. Text that is not a number becomes
        // 0, which the checks below refuse for the frame rate, key interval and quantiser.
        auto number = [&](int& out) {
            if (i + 1 >= argc)
                return false;
            out = std::atoi(argv[++i]);
            return true;
        };
        bool ok = true;
        // Takes names up to the next argument that begins with two dashes. A second --frames adds
        // to the list, and one without names leaves it as it is.
        if (option == "--frames") {
            while (i + 1 < argc && std::string_view(argv[i + 1]).substr(0, 2) != "--")
                frames.emplace_back(argv[++i]);
        } else if (option == "--pattern") {
            // The && stops at the first missing number, so a short --pattern leads to the usage
            // text.
            ok = number(patternWidth) && number(patternHeight) && number(patternCount);
        } else if (option == "--sound" && i + 1 < argc) {
            // Without a file name the condition of this branch fails, and the option ends up in
            // the last else as if it were unknown. The same holds for --thumbnail.
            soundPath = argv[++i];
        } else if (option == "--thumbnail" && i + 1 < argc) {
            thumbnailPath = argv[++i];
        } else if (option == "--fps") {
            ok = number(settings.framesPerSecond);
        } else if (option == "--key") {
            ok = number(settings.keyInterval);
        } else if (option == "--bframes") {
            ok = number(settings.bFrames);
        } else if (option == "--quantiser") {
            ok = number(settings.encoder.quantiserScale);
        } else if (option == "--search") {
            ok = number(settings.encoder.searchRange);
        } else if (option == "--force-vectors") {
            settings.encoder.forceVectors = true;
        } else if (option == "--version") {
            ok = number(version);
        } else {
            ok = false;
        }
        if (!ok)
            return Usage();
    }
    // Checked after the loop, so when an option is repeated only its last value counts, and the
    // defaults are checked as well.
    if (settings.framesPerSecond < 1 || settings.keyInterval < 1 || settings.bFrames < 0 ||
        settings.encoder.quantiserScale < 1 || settings.encoder.quantiserScale > 31 || settings.encoder.searchRange < 0 ||
        settings.encoder.searchRange > 60)
        return Usage();

    // The pattern's size and count are the starting point; PNG frames replace all three, so they
    // win if both are given.
    int width = patternWidth, height = patternHeight, count = patternCount;
    std::vector<std::vector<std::uint8_t>> rgbFrames;
    if (!frames.empty()) {
        for (const std::string& path : frames) {
            std::vector<std::uint8_t> rgb;
            int w = 0, h = 0;
            if (!apegtool::ReadPngRgb(path, rgb, w, h))
                return Fail("cannot read " + path);
            // The first frame sets the size for the rest: after one of 640 by 480, a frame of 640
            // by 360 ends the run. The test for an empty list lets the first one through.
            if (!rgbFrames.empty() && (w != width || h != height))
                return Fail(path + " differs in size from the first frame");
            width = w;
            height = h;
            rgbFrames.push_back(std::move(rgb));
        }
        count = static_cast<int>(rgbFrames.size());
    }
    // This covers both sources. If neither was given, all three values are still 0 and the usage
    // text appears.
    if (width < 1 || height < 1 || width > 4096 || height > 4096 || count < 1)
        return Usage();

    apegtool::CClipEncoder encoder(width, height, settings);
    // The encoder asks for frames by index. PNG frames are already in memory, while a pattern
    // frame is generated only when it is asked for.
    encoder.Encode(count, [&](int index) {
        return apegtool::FromRgb(rgbFrames.empty() ? apegtool::PatternRgb(width, height, index) : rgbFrames[index],
                                 width, height);
    });
    // A reference to the encoder's own file, so the version, sound and thumbnail set below join
    // the encoded frames, and the encoder has to live until the file is written.
    apegtool::SApegFile& file = encoder.GetFile();
    file.version = version;
    if (!soundPath.empty() && !ReadFile(soundPath, file.sound))
        return Fail("cannot read " + soundPath);
    if (!thumbnailPath.empty()) {
        std::vector<std::uint8_t> thumbnail;
        if (!ReadFile(thumbnailPath, thumbnail))
            return Fail("cannot read " + thumbnailPath);
        // The field is set only after the whole read has succeeded; without the option it keeps
        // its default.
        file.thumbnail = std::move(thumbnail);
    }
    const std::vector<std::uint8_t> bytes = apegtool::WriteApegFile(file);
    std::ofstream out(outPath, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    // Flushing forces the buffered bytes out while an error can still be reported. It also catches
    // a file that could not be opened, because the stream stays in its failed state through the
    // write.
    if (!out.flush())
        return Fail("cannot write " + outPath);
    return 0;
}
