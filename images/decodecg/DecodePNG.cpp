/*
 * Decodes PNG bytes into a four-byte surface through libpng. Decode sets the cursor, creates the
 * libpng structs and calls DecodeRows, during which libpng pulls its input through ReadFromCursor
 * and Read. What DecodeRows allocates is recorded in SPNGRead, and Decode cleans up from there on
 * success and failure alike. The cursor belongs to the decoder object, so one object can run only
 * one decode at a time.
 */
#include "images/decodecg/DecodePNG.h"

#include "images/decodecg/ImageBytes.h"

#include <png.h>

#include <csetjmp>
#include <cstring>
#include <memory>
#include <new>

namespace decodecg {

namespace {

void ReadFromCursor(png_structp png, png_bytep out, png_size_t count)
{
    auto* decoder = static_cast<CDecodePNG*>(png_get_io_ptr(png));
    // png_error ends in JumpBack and does not return, so libpng never goes on with a buffer that
    // was not filled.
    if (!decoder->Read(out, count))
        png_error(png, "read past the end of the data");
}

// Errors jump straight back to the setjmp in DecodeRows; the message is
// not kept (the decode fails silently).
[[noreturn]] void JumpBack(png_structp png, png_const_charp)
{
    png_longjmp(png, 1);
}

enum class EVariant { Refused, Grey, Palette, RGB, RGBA };

// Accepts only what can be brought to one or four bytes a pixel. Grey with alpha, depths below 8
// bits and 16-bit RGBA are refused.
EVariant VariantOf(int colorType, int bitDepth)
{
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
        return bitDepth == 8 || bitDepth == 16 ? EVariant::Grey : EVariant::Refused;
    case PNG_COLOR_TYPE_PALETTE:
        return bitDepth == 8 ? EVariant::Palette : EVariant::Refused;
    case PNG_COLOR_TYPE_RGB:
        return bitDepth == 8 || bitDepth == 16 ? EVariant::RGB : EVariant::Refused;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        return bitDepth == 8 ? EVariant::RGBA : EVariant::Refused;
    default:
        return EVariant::Refused;
    }
}

// Everything between setjmp and the jump is plain data or owned by the
// library, so the jump skips no destructor: the surface, the row list and
// the grey rows' lease are released by the caller.
struct SPNGRead {
    png_structp png = nullptr;
    png_infop info = nullptr;
    ISurface* surface = nullptr;
    // An array from new[], which Decode deletes after the structs are destroyed.
    png_bytep* rows = nullptr;
    CDecodeScratch* scratch = nullptr;
    CDecodeScratch::CLease* greyRows = nullptr;
};

bool DecodeRows(SPNGRead& read, CDecodePNG* decoder, ISurfaceFactory* factory)
{
    // The fields of read live in Decode's frame, so what was stored in them before a jump is still
    // there for the cleanup.
    if (setjmp(png_jmpbuf(read.png)))
        return false;
    png_set_read_fn(read.png, decoder, ReadFromCursor);
    // Refuse sides beyond our limit while the header is read.
    png_set_user_limits(read.png, images::kMaxImageSide, images::kMaxImageSide);
    png_read_info(read.png, read.info);
    png_uint_32 width = 0;
    png_uint_32 height = 0;
    int bitDepth = 0;
    int colorType = 0;
    png_get_IHDR(read.png, read.info, &width, &height, &bitDepth, &colorType, nullptr, nullptr, nullptr);
    const EVariant variant = VariantOf(colorType, bitDepth);
    if (variant == EVariant::Refused || !IsDecodableSize(width, height))
        return false;

    // Keeps the high byte of each sample: 0x1234 becomes 0x12.
    if (bitDepth == 16)
        png_set_strip_16(read.png);
    // RGB gains an opaque fourth byte so rows land in the surface as they are.
    if (variant == EVariant::RGB)
        png_set_filler(read.png, 0xFF, PNG_FILLER_AFTER);
    // Interlaced files take several passes over the same rows, which libpng then merges inside
    // png_read_image.
    png_set_interlace_handling(read.png);
    // Must follow the transforms above, since png_get_rowbytes below reports the row size with
    // them applied only after this call.
    png_read_update_info(read.png, read.info);

    const ESurfaceKind kind = variant == EVariant::RGBA  ? ESurfaceKind::ColorAlpha
                              : variant == EVariant::RGB ? ESurfaceKind::ColorOnly
                                                         : ESurfaceKind::AlphaOnly;
    read.surface = CreateImageSurface(factory, kind, width, height);
    if (!read.surface)
        return false;
    read.rows = new (std::nothrow) png_bytep[height];
    if (!read.rows)
        return false;
    // The palette is not expanded, so a pixel's palette index itself becomes its alpha, just as a
    // grey value does.
    const bool oneByte = variant == EVariant::Grey || variant == EVariant::Palette;
    if (oneByte) {
        // One byte a pixel, spread into the alpha bytes afterwards.
        *read.greyRows = read.scratch->Borrow(std::size_t(width) * height);
        if (!read.greyRows->Data())
            return false;
    }
    for (png_uint_32 y = 0; y < height; ++y)
        read.rows[y] =
            oneByte ? read.greyRows->Data() + std::size_t(y) * width : read.surface->GetPixelAddress(0, int(y));
    // Checked before any row is written: 100 pixels must come as 100 bytes in the grey block or
    // 400 in the surface, or libpng would overrun the rows.
    if (png_get_rowbytes(read.png, read.info) != std::size_t(width) * (oneByte ? 1 : 4))
        return false;
    png_read_image(read.png, read.rows);
    // Reads the chunks behind the pixels, so a file cut off before its end chunk fails as well.
    png_read_end(read.png, nullptr);

    if (oneByte) {
        for (png_uint_32 y = 0; y < height; ++y) {
            std::uint8_t* out = read.surface->GetPixelAddress(0, int(y));
            const std::uint8_t* in = read.rows[y];
            for (png_uint_32 x = 0; x < width; ++x) {
                out[4 * x] = 255;
                out[4 * x + 1] = 255;
                out[4 * x + 2] = 255;
                out[4 * x + 3] = in[x];
            }
        }
    }
    return true;
}

} // namespace

bool CDecodePNG::Read(std::uint8_t* out, std::size_t count)
{
    // A request is met whole or refused, and a refusal leaves the cursor where it was.
    if (count > m_left)
        return false;
    std::memcpy(out, m_cursor, count);
    m_cursor += count;
    m_left -= count;
    return true;
}

bool CDecodePNG::GetImageSize(const void* data, int size, int* width, int* height)
{
    // Width and height lie at bytes 16 to 23, behind the 8-byte signature and the length and type
    // of the first chunk.
    if (!data || size < 24 || !width || !height)
        return false;
    const auto* bytes = static_cast<const std::uint8_t*>(data);
    *width = static_cast<int>(ReadBE32(bytes + 16));
    *height = static_cast<int>(ReadBE32(bytes + 20));
    return true;
}

bool CDecodePNG::Decode(CCGSurface* image, const void* data, int size, ISurfaceFactory* factory)
{
    if (!image || !data || size <= 0 || !factory)
        return false;
    m_cursor = static_cast<const std::uint8_t*>(data);
    m_left = std::size_t(size);

    // Declared before greyRows so that the lease is destroyed first, while its scratch still
    // exists.
    CDecodeScratch ownScratch;
    CDecodeScratch::CLease greyRows;
    SPNGRead read;
    read.scratch = m_scratch ? m_scratch : &ownScratch;
    read.greyRows = &greyRows;
    read.png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, JumpBack, nullptr);
    if (!read.png)
        return false;
    read.info = png_create_info_struct(read.png);
    const bool decoded = read.info && DecodeRows(read, this, factory);
    png_destroy_read_struct(&read.png, read.info ? &read.info : nullptr, nullptr);
    delete[] read.rows;
    if (!decoded) {
        // A failure after the surface was made leaves it here with its reference, which no image
        // has taken over.
        if (read.surface)
            read.surface->Release();
        return false;
    }
    image->SetSurface(read.surface);
    return true;
}

} // namespace decodecg
