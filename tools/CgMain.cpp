// merel-cg: writes the image files the engine reads from a PNG.
//
//   merel-cg qnt IN.png OUT.qnt
//   merel-cg jpeg IN.png OUT.jpg
//   merel-cg ajp IN.png OUT.ajp
//   merel-cg dcf BASE.png IN.png BASENAME OUT.dcf
//   merel-cg bmp [--bits 8|24|32] IN.png OUT.bmp
//   merel-cg tga [--depth 24|32] [--rle] [--id TEXT] IN.png OUT.tga
//   merel-cg seeds FOLDER
//
// A difference CG keeps the tiles of IN that equal BASE's as flags and
// stores IN as QNT; BASENAME is the name the engine fetches the base by.
// "seeds" writes one small file of every kind into FOLDER/<target>/ for
// the fuzz targets.

#include "graphics/surfacefactory/Surface.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "images/decodecg/DecodeCG.h"
#include "tools/cg/CGWriters.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

using cgtool::Bytes;

// Converts a PNG into one of several image formats, or writes a set of small generated samples.
// The main function sets up the surface factory and the decoder, hands the arguments to Run, and
// tears both down after it returns. Run sorts arguments into options and file names, loads the
// input as a surface, picks a writer by command and saves the bytes. Surfaces are released by hand
// on each path, and an empty byte buffer is the sign that encoding failed.
int Usage()
{
    std::fputs("usage: merel-cg (qnt | jpeg | ajp) IN.png OUT\n"
               "       merel-cg dcf BASE.png IN.png BASENAME OUT.dcf\n"
               "       merel-cg bmp [--bits 8|24|32] IN.png OUT.bmp\n"
               "       merel-cg tga [--depth 24|32] [--rle] [--id TEXT] IN.png OUT.tga\n"
               "       merel-cg seeds FOLDER\n",
               stderr);
    return 2;
}

int Fail(const std::string& error)
{
    std::fprintf(stderr, "merel-cg: %s\n", error.c_str());
    return 1;
}

bool ReadFile(const std::string& path, Bytes& out)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return false;
    out.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    return true;
}

// The stream's state is tested after the write, so a failed open is reported here as well.
bool WriteFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    return bool(out);
}

// Returns null when the file cannot be opened, and passes on what the image reader returns
// otherwise. The caller must release a surface it gets.
ISurface* Load(const std::string& path)
{
    Bytes file;
    if (!ReadFile(path, file))
        return nullptr;
    return cgtool::ReadImage(file);
}

// A small picture with colour, alpha and flat runs, so that every writer
// has something to do.
ISurface* SeedPicture(int width, int height, int shift)
{
    ISurface* s = surfacefactory::CreateSurface(width, height, true, true);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            std::uint8_t* p = s->GetPixelAddress(x, y);
            // At the 32 by 32 size used below with shift 0, this byte runs from 0 to 248 across a
            // row, and the last one reaches (31 + 31) * 4 = 248, so neither wraps.
            p[0] = static_cast<std::uint8_t>(x * 8 + shift);
            p[1] = static_cast<std::uint8_t>(y * 8);
            p[2] = static_cast<std::uint8_t>(x < width / 2 ? 40 : 200);
            p[3] = static_cast<std::uint8_t>((x + y) * 4);
        }
    }
    return s;
}

int WriteSeeds(const std::string& folder)
{
    ISurface* base = SeedPicture(32, 32, 0);
    ISurface* picture = SeedPicture(32, 32, 0);
    // The two pictures are identical up to here. Inverting one byte at (20, 20), from 160 to 95,
    // gives the tile comparison a difference to find among equal tiles.
    picture->GetPixelAddress(20, 20)[0] ^= 0xFF;
    // Encoded once and used twice, as a seed of its own and as the picture stored in the
    // difference CG.
    const Bytes qnt = cgtool::WriteQNT(picture);
    const std::vector<std::pair<std::string, Bytes>> seeds{
        {"image_qnt", qnt},
        {"image_jpeg", cgtool::WriteJPEG(picture)},
        {"image_ajp", cgtool::WriteAJP(picture)},
        {"image_png", cgtool::WritePNG(picture, 6, 8)},
        {"image_bmp", cgtool::WriteBMP(picture, 24)},
        {"image_tga", cgtool::WriteTGA(picture, {32, true, "id", true})},
        {"image_dcf", cgtool::WriteDCF("base", 32, 32, cgtool::DiffTiles(base, picture), qnt)},
    };
    // Both surfaces can go now because the list already holds finished bytes.
    base->Release();
    picture->Release();
    for (const auto& [target, bytes] : seeds) {
        std::error_code error;
        // The error code is not examined: if the folder could not be made, the write just below
        // fails and reports it.
        std::filesystem::create_directories(folder + "/" + target, error);
        if (bytes.empty() || !WriteFile(folder + "/" + target + "/seed", bytes))
            return Fail("cannot write the seed of " + target);
    }
    return 0;
}

int Run(const std::vector<std::string>& args)
{
    if (args.empty())
        return Usage();
    const std::string& command = args[0];
    // Handled before the option loop, since this command takes a folder and loads no input
    // picture.
    if (command == "seeds")
        return args.size() == 2 ? WriteSeeds(args[1]) : Usage();

    std::vector<std::string> files;
    int bits = 24;
    cgtool::STGAOptions tga;
    // Options may stand anywhere after the command, and the remaining arguments keep their order
    // as file names. An option that needs a value but comes last is taken as a file name and so
    // changes the count tested below.
    for (std::size_t i = 1; i < args.size(); ++i) {
        if (args[i] == "--bits" && i + 1 < args.size())
            bits = std::atoi(args[++i].c_str());
        else if (args[i] == "--depth" && i + 1 < args.size())
            tga.depth = std::atoi(args[++i].c_str());
        else if (args[i] == "--rle")
            tga.runLength = true;
        else if (args[i] == "--id" && i + 1 < args.size())
            tga.imageId = args[++i];
        else
            files.push_back(args[i]);
    }
    // The difference form has BASE, IN, BASENAME and OUT at indices 0 to 3, the others IN and OUT
    // at 0 and 1. The output is last in both, which is why files.back() serves every command.
    const std::size_t inputs = command == "dcf" ? 4 : 2;
    if (files.size() != inputs)
        return Usage();
    ISurface* surface = Load(command == "dcf" ? files[1] : files[0]);
    if (!surface)
        return Fail("cannot read " + (command == "dcf" ? files[1] : files[0]));
    Bytes out;
    if (command == "qnt") {
        out = cgtool::WriteQNT(surface);
    } else if (command == "jpeg") {
        out = cgtool::WriteJPEG(surface);
    } else if (command == "ajp") {
        out = cgtool::WriteAJP(surface);
    } else if (command == "bmp") {
        out = cgtool::WriteBMP(surface, bits);
    } else if (command == "tga") {
        out = cgtool::WriteTGA(surface, tga);
    } else if (command == "dcf") {
        ISurface* base = Load(files[0]);
        // A base that does not load leaves the buffer empty, so this case ends in the "cannot
        // encode" message below.
        if (base) {
            out = cgtool::WriteDCF(files[2], surface->GetWidth(), surface->GetHeight(),
                                   cgtool::DiffTiles(base, surface), cgtool::WriteQNT(surface));
            base->Release();
        }
    } else {
        // An unknown command is noticed only here, after the picture was loaded, so the surface
        // has to be released before leaving.
        surface->Release();
        return Usage();
    }
    surface->Release();
    if (out.empty())
        return Fail("cannot encode the picture");
    if (!WriteFile(files.back(), out))
        return Fail("cannot write " + files.back());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    CreateSurfaceFactory();
    CreateDecodeCG();
    // Run returns its code instead of exiting, so the teardown happens after failures too, in the
    // reverse order of the setup.
    const int code = Run(std::vector<std::string>(argv + 1, argv + argc));
    DestroyDecodeCG();
    DestroySurfaceFactory();
    return code;
}
