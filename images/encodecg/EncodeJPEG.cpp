/*
 * Compresses a 32-bit surface to a JPEG in memory at a fixed quality, ignoring the alpha byte and
 * the integer argument. Encode checks the surface, Compress runs the library into a buffer
 * described by SOutput, and the result is wrapped in a memory object. A library error jumps back
 * into Compress, which then returns false, and Encode returns null.
 */
#include "images/encodecg/EncodeJPEG.h"

#include "images/decodecg/JPEGErrorManager.h"

#include <climits>
#include <cstdlib>

namespace encodecg {

namespace {

constexpr int kQuality = 80;

struct SOutput {
    unsigned char* bytes = nullptr;
    unsigned long size = 0;
};

// The library's part, on plain data only: the rows go in as red, green,
// blue and an ignored fourth byte, straight from the surface.
bool Compress(ISurface* surface, SOutput& output)
{
    jpeg_compress_struct info;
    decodecg::SJPEGErrorManager errors;
    info.err = decodecg::InstallJPEGErrorManager(errors);
    // Set before the first library call that can fail, since the error handler jumps here.
    if (setjmp(errors.jump)) {
        jpeg_destroy_compress(&info);
        return false;
    }
    jpeg_create_compress(&info);
    // Given a null pointer and size 0, the library allocates the buffer itself with malloc, hence
    // the free in Encode.
    jpeg_mem_dest(&info, &output.bytes, &output.size);
    info.image_width = static_cast<JDIMENSION>(surface->GetWidth());
    info.image_height = static_cast<JDIMENSION>(surface->GetHeight());
    info.input_components = 4;
    info.in_color_space = JCS_EXT_RGBX;
    // The defaults depend on in_color_space, so it must be set first.
    jpeg_set_defaults(&info);
    jpeg_set_quality(&info, kQuality, TRUE);
    jpeg_start_compress(&info, TRUE);
    // jpeg_write_scanlines advances next_scanline, which ends the loop.
    while (info.next_scanline < info.image_height) {
        JSAMPROW row = surface->GetPixelAddress(0, static_cast<int>(info.next_scanline));
        jpeg_write_scanlines(&info, &row, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    return true;
}

} // namespace

IMemory* CEncodeJPEG::Encode(ISurface* surface, int)
{
    if (!surface || surface->GetBitsPerPixel() != 32 || surface->GetWidth() < 1 || surface->GetHeight() < 1 ||
        surface->GetWidth() > JPEG_MAX_DIMENSION || surface->GetHeight() > JPEG_MAX_DIMENSION ||
        !surface->GetPixelAddress(0, 0))
        return nullptr;
    SOutput output;
    const bool compressed = Compress(surface, output);
    IMemory* file = nullptr;
    if (compressed && output.size > 0 && output.size <= INT_MAX)
        file = new common::CIMemory(output.bytes, static_cast<int>(output.size));
    std::free(output.bytes);
    return file;
}

} // namespace encodecg
