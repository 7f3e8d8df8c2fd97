// Loading a 1920 x 1080 CG: the QNT decoder against libpng decoding the
// same pixels stored as an RGBA PNG, and the JPEG decoder (into a surface)
// against libjpeg-turbo's own tjDecompress2 into an RGBA buffer.
#include "graphics/surfacefactory/Surface.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "images/decodecg/DecodeCG.h"
#include "tools/cg/CGWriters.h"

#include <benchmark/benchmark.h>
#include <png.h>
#include <turbojpeg.h>

#include <cmath>
#include <vector>

namespace {

// Times decoding of one synthetic picture from memory: QNT and JPEG through the project's decoder,
// PNG through libpng and the same JPEG bytes through TurboJPEG. Files encodes all three on first
// use, which happens before a timed loop starts, so neither encoding nor disk access is measured.
// Output buffers and surfaces are made anew in each iteration and count towards the time.
constexpr int kWidth = 1920;
constexpr int kHeight = 1080;

// A picture as CGs tend to be: flat areas of colour, smooth shading and
// hard edges, with an alpha of soft and hard borders.
ISurface* Picture()
{
    ISurface* s = surfacefactory::CreateSurface(kWidth, kHeight, true, true);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            std::uint8_t* p = s->GetPixelAddress(x, y);
            const double r = std::hypot(x - 900.0, y - 500.0);
            // Rings around (900, 500), between 60 and 180.
            p[0] = std::uint8_t(std::min(255.0, 60 + 120 * (0.5 + 0.5 * std::sin(r / 90.0))));
            // A ramp from 0 to 127, with 60 added in every second band of 120 rows; the peak of
            // 187 fits a byte.
            p[1] = std::uint8_t(x * 255 / kWidth / 2 + (y / 120 % 2) * 60);
            p[2] = std::uint8_t(200 - y * 150 / kHeight);
            // Opaque within radius 400, then falling by 3 per pixel to about 15 at 480. Beyond
            // that, stripes 240 pixels wide alternate between 128 and 0.
            p[3] = r < 400 ? 255 : r < 480 ? std::uint8_t(255 - (r - 400) * 3) : (x / 240 % 2 ? 0 : 128);
        }
    }
    return s;
}

struct SFiles {
    cgtool::Bytes qnt;
    cgtool::Bytes png;
    cgtool::Bytes jpeg;
};

const SFiles& Files()
{
    static const SFiles files = [] {
        // The factory and the decoder are created here, before anything in this benchmark uses
        // them.
        CreateSurfaceFactory();
        CreateDecodeCG();
        ISurface* picture = Picture();
        SFiles f{cgtool::WriteQNT(picture), cgtool::WritePNG(picture, 6, 8), cgtool::WriteJPEG(picture)};
        // All three encodings are finished by now, so the surface can go.
        picture->Release();
        return f;
    }();
    return files;
}

void Decode(benchmark::State& state, const cgtool::Bytes& file)
{
    // Callers pass a member of Files(), so CreateDecodeCG has run before this line.
    IDecodeCG2* decoder = GetDecodeCG();
    for (auto _ : state) {
        ICGSurface* image = decoder->Decode(file.data(), int(file.size()));
        benchmark::DoNotOptimize(image);
        if (!image) {
            state.SkipWithError("the decode failed");
            break;
        }
        image->Release();
    }
    decoder->Release();
}

void QNTLoad_merel(benchmark::State& state)
{
    Decode(state, Files().qnt);
}
BENCHMARK(QNTLoad_merel)->Name("QNTLoad1080p/merel")->Unit(benchmark::kMillisecond);

void QNTLoad_reference(benchmark::State& state)
{
    const cgtool::Bytes& png = Files().png;
    for (auto _ : state) {
        png_image image{};
        // libpng's simplified API wants the struct zeroed and the version set before reading
        // begins.
        image.version = PNG_IMAGE_VERSION;
        if (!png_image_begin_read_from_memory(&image, png.data(), png.size())) {
            state.SkipWithError("libpng refused the file");
            break;
        }
        // Set between begin and finish: it selects the output layout, and PNG_IMAGE_SIZE depends
        // on it. Four bytes a pixel make 8,294,400 here.
        image.format = PNG_FORMAT_RGBA;
        std::vector<png_byte> pixels(PNG_IMAGE_SIZE(image));
        // A row stride of 0 means packed rows. This call also frees what the begin call allocated.
        png_image_finish_read(&image, nullptr, pixels.data(), 0, nullptr);
        benchmark::DoNotOptimize(pixels.data());
    }
}
BENCHMARK(QNTLoad_reference)->Name("QNTLoad1080p/reference")->Unit(benchmark::kMillisecond);

void JPEGLoad_merel(benchmark::State& state)
{
    Decode(state, Files().jpeg);
}
BENCHMARK(JPEGLoad_merel)->Name("JPEGLoad1080p/merel")->Unit(benchmark::kMillisecond);

void JPEGLoad_reference(benchmark::State& state)
{
    const cgtool::Bytes& jpeg = Files().jpeg;
    // One handle serves all iterations, so its setup is not timed.
    tjhandle handle = tjInitDecompress();
    for (auto _ : state) {
        int width = 0;
        int height = 0;
        int subsampling = 0;
        int colorspace = 0;
        // Supplies the dimensions that size the buffer below.
        tjDecompressHeader3(handle, jpeg.data(), jpeg.size(), &width, &height, &subsampling, &colorspace);
        std::vector<unsigned char> pixels(std::size_t(width) * std::size_t(height) * 4);
        // The 0 after the width is the pitch, meaning packed rows of width * 4 bytes.
        tjDecompress2(handle, jpeg.data(), jpeg.size(), pixels.data(), width, 0, height, TJPF_RGBA, 0);
        benchmark::DoNotOptimize(pixels.data());
    }
    tjDestroy(handle);
}
BENCHMARK(JPEGLoad_reference)->Name("JPEGLoad1080p/reference")->Unit(benchmark::kMillisecond);

} // namespace
