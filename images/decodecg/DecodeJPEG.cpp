/*
 * Decodes JPEG bytes into a four-byte surface through the JPEG library. DecodeJPEGSurface does the
 * library work and returns the surface with its reference, which DecodeJPEGImage moves into the
 * image. Each return of DecodeJPEGSurface comes after jpeg_destroy_decompress, so a new way out
 * needs that call too.
 */
#include "images/decodecg/DecodeJPEG.h"

#include "images/decodecg/JPEGErrorManager.h"

namespace decodecg {

// The library's part, on plain data only (see SJPEGErrorManager).
ISurface* DecodeJPEGSurface(const std::uint8_t* data, int size, ISurfaceFactory* factory, ESurfaceKind kind)
{
    jpeg_decompress_struct info;
    SJPEGErrorManager errors;
    // Volatile because it changes after setjmp; a plain local could hold a stale value after the
    // jump, and the surface would not be released.
    ISurface* volatile surface = nullptr;
    info.err = InstallJPEGErrorManager(errors);
    // The first pass gets 0 and goes on; a library error returns here with another value.
    if (setjmp(errors.jump)) {
        jpeg_destroy_decompress(&info);
        if (surface)
            surface->Release();
        return nullptr;
    }
    jpeg_create_decompress(&info);
    jpeg_mem_src(&info, data, static_cast<unsigned long>(size));
    jpeg_read_header(&info, TRUE);
    if (info.num_components != 3 || !IsDecodableSize(info.image_width, info.image_height)) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    // RGBA straight into the surface rows: the library fills alpha with 255.
    info.out_color_space = JCS_EXT_RGBA;
    jpeg_start_decompress(&info);
    // Each row the library writes must be exactly width * 4 bytes, or it would not match the
    // surface row.
    if (info.output_width != info.image_width || info.output_height != info.image_height ||
        info.output_components != 4) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    surface = CreateImageSurface(factory, kind, info.output_width, info.output_height);
    if (!surface) {
        jpeg_destroy_decompress(&info);
        return nullptr;
    }
    while (info.output_scanline < info.output_height) {
        // jpeg_read_scanlines advances output_scanline, which picks the next row and ends the
        // loop.
        JSAMPROW row = surface->GetPixelAddress(0, static_cast<int>(info.output_scanline));
        jpeg_read_scanlines(&info, &row, 1);
    }
    jpeg_finish_decompress(&info);
    jpeg_destroy_decompress(&info);
    return surface;
}

bool DecodeJPEGImage(CCGSurface* image, const void* data, int size, ISurfaceFactory* factory)
{
    if (!image || !data || size <= 0 || !factory)
        return false;
    ISurface* surface =
        DecodeJPEGSurface(static_cast<const std::uint8_t*>(data), size, factory, ESurfaceKind::ColorOnly);
    if (!surface)
        return false;
    image->SetSurface(surface);
    return true;
}

} // namespace decodecg
