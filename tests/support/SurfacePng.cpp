#include "tests/support/SurfacePng.h"

#include <png.h>

#include <cstdio>
#include <filesystem>

namespace testsupport {

std::string SaveSurfacePng(ISurface* surface, const std::string& name)
{
    if (!surface || surface->GetBitsPerPixel() != 32)
        return {};
    // Tests run in the build folder.
    std::error_code error;
    std::filesystem::create_directories("frames", error);
    const std::string path = "frames/" + name + ".png";
    FILE* file = std::fopen(path.c_str(), "wb");
    if (!file)
        return {};
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    volatile bool written = false;
    if (png && info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_set_IHDR(png, info, static_cast<png_uint_32>(surface->GetWidth()),
                     static_cast<png_uint_32>(surface->GetHeight()), 8, PNG_COLOR_TYPE_RGBA, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < surface->GetHeight(); ++y)
            png_write_row(png, surface->GetPixelAddress(0, y));
        png_write_end(png, nullptr);
        written = true;
    }
    png_destroy_write_struct(&png, &info);
    std::fclose(file);
    return written ? path : std::string();
}

} // namespace testsupport
