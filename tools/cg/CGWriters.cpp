/*
 * Builds image files as byte vectors, from 32-bit surfaces or from parts already encoded. QNT and
 * JPEG go to the engine's encoders and PNG rows to libpng, while the AJP, DCF, BMP and TGA layouts
 * are put together here field by field, low byte first. The AJP writer gathers the alpha bytes and
 * a JPEG and hands them to the parts writer; the tile comparison yields flags in the form the DCF
 * writer takes. Engine objects are reference-counted and released once their bytes are copied.
 */
#include "tools/cg/CGWriters.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/nutria/ZlibCodec.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "images/ImageConstants.h"
#include "images/decodecg/DecodeAJP.h"
#include "images/decodecg/DecodeCG.h"
#include "images/encodecg/EncodeCG.h"

#include <png.h>

#include <csetjmp>
#include <cstring>

namespace cgtool {

namespace {

void Put32(Bytes& out, std::uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        out.push_back(static_cast<std::uint8_t>(v >> (8 * i)));
}

void Put16(Bytes& out, std::uint16_t v)
{
    out.push_back(static_cast<std::uint8_t>(v));
    out.push_back(static_cast<std::uint8_t>(v >> 8));
}

// Takes over the caller's reference: the bytes are copied, then the memory object is released and
// must not be used again. A null pointer gives an empty vector, so a failed encode or compression
// needs no check of its own.
Bytes FromMemory(IMemory* memory)
{
    Bytes bytes;
    if (memory) {
        bytes.assign(memory->GetBuffer(), memory->GetBuffer() + memory->GetSize());
        memory->Release();
    }
    return bytes;
}

// An id for which no encoder is created gives an empty vector, the same answer as a failed encode.
Bytes Encode(const GUID& id, ISurface* surface)
{
    IEncodeCG* encoder = CreateCGEncoder(id);
    if (!encoder)
        return {};
    Bytes bytes = FromMemory(encoder->Encode(surface, 0));
    encoder->Release();
    return bytes;
}

Bytes Deflate(const Bytes& bytes)
{
    // Released rather than deleted, like the other engine objects, and only after its result has
    // been copied out.
    ICompressor* compressor = new nutria::CZlibCompressor(nutria::CZlibCompressor::kBestLevel);
    Bytes packed = FromMemory(compressor->Compress(bytes.data(), static_cast<int>(bytes.size())));
    compressor->Release();
    return packed;
}

// The writers that call this address four bytes a pixel and read at least one row, hence the depth
// and size tests. The null test comes first, as the others call through the pointer.
bool IsUsable(ISurface* surface)
{
    return surface && surface->GetBitsPerPixel() == 32 && surface->GetWidth() > 0 && surface->GetHeight() > 0;
}

// libpng calls this for each piece of output. The io pointer is the vector that CompressPNG
// registers, so the file grows in place.
void AppendPNG(png_structp png, png_bytep data, png_size_t length)
{
    auto* out = static_cast<Bytes*>(png_get_io_ptr(png));
    out->insert(out->end(), data, data + length);
}

// The libpng part, on plain data only (rows prepared by the caller).
bool CompressPNG(Bytes& out, png_bytep* rows, int width, int height, int colorType, int bitDepth, bool interlaced)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    if (!png)
        return false;
    png_infop info = png_create_info_struct(png);
    if (!info) {
        png_destroy_write_struct(&png, nullptr);
        return false;
    }
    // An error raised by libpng from here on jumps back to this point with a non-zero value. Only
    // plain data lives in this function, so the jump skips no destructors of its locals. The
    // vector may then hold part of a file, which the caller drops.
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_set_write_fn(png, &out, AppendPNG, nullptr);
    // libpng checks the colour type against the depth here. A palette with 16 bits is refused at
    // this call, before the palette code below could ask for 1 << 16 entries.
    png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), bitDepth, colorType,
                 interlaced ? PNG_INTERLACE_ADAM7 : PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    if (colorType == PNG_COLOR_TYPE_PALETTE) {
        // A palette far from the indices, so that a reader that applied it
        // would show.
        png_color palette[256];
        for (int i = 0; i < 256; ++i)
            palette[i] = png_color{static_cast<png_byte>(255 - i), 7, static_cast<png_byte>(i / 2)};
        // The entry count follows the depth: 4 bits give 16 entries, 8 bits all 256.
        png_set_PLTE(png, info, palette, 1 << bitDepth);
    }
    png_write_info(png, info);
    // Takes full rows even when interlaced; libpng makes the Adam7 passes itself.
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

} // namespace

Bytes WriteQNT(ISurface* surface)
{
    return Encode(CLSID_EncodeQNT, surface);
}

Bytes WriteJPEG(ISurface* surface)
{
    return Encode(CLSID_EncodeJPEG, surface);
}

Bytes WriteAJPParts(int width, int height, const Bytes& jpeg, const Bytes& mask)
{
    // An empty mask is not deflated, because the compressed form of nothing still has bytes and
    // would pass for a real part.
    const Bytes packed = mask.empty() ? Bytes() : Deflate(mask);
    // The header is 40 bytes, the four-byte tag and nine 32-bit fields, and an offset of 0 marks a
    // part that is absent. With a JPEG of 1000 bytes the mask starts at 1040; without one it
    // starts at 40.
    const std::uint32_t jpegOffset = jpeg.empty() ? 0 : 40;
    const std::uint32_t maskOffset = packed.empty() ? 0 : 40 + std::uint32_t(jpeg.size());
    Bytes out{'A', 'J', 'P', 0};
    Put32(out, 1);
    Put32(out, 40);
    Put32(out, std::uint32_t(width));
    Put32(out, std::uint32_t(height));
    Put32(out, jpegOffset);
    Put32(out, std::uint32_t(jpeg.size()));
    Put32(out, maskOffset);
    Put32(out, std::uint32_t(packed.size()));
    Put32(out, std::uint32_t(mask.size()));
    out.insert(out.end(), jpeg.begin(), jpeg.end());
    out.insert(out.end(), packed.begin(), packed.end());
    // Scrambling is done on the copies in out, after both inserts, so the arguments stay unchanged
    // and the pointers stay valid. An absent part must be skipped, since its offset of 0 would
    // point at the header.
    if (!jpeg.empty())
        decodecg::ScrambleAJPHead(out.data() + jpegOffset, static_cast<int>(jpeg.size()));
    if (!packed.empty())
        decodecg::ScrambleAJPHead(out.data() + maskOffset, static_cast<int>(packed.size()));
    return out;
}

Bytes WriteAJP(ISurface* surface, bool color, bool alpha)
{
    if (!IsUsable(surface) || (!color && !alpha))
        return {};
    const int width = surface->GetWidth();
    const int height = surface->GetHeight();
    Bytes mask;
    // With alpha false the loop never runs, and the empty mask tells the parts writer to leave it
    // out.
    for (int y = 0; alpha && y < height; ++y) {
        const std::uint8_t* row = surface->GetPixelAddress(0, y);
        for (int x = 0; x < width; ++x)
            mask.push_back(row[4 * x + 3]);
    }
    return WriteAJPParts(width, height, color ? WriteJPEG(surface) : Bytes(), mask);
}

Bytes WriteDCF(const std::string& baseName, int width, int height, const std::vector<std::uint8_t>& flags,
               const Bytes& picture)
{
    if (baseName.empty())
        return {};
    Bytes header;
    Put32(header, 1);
    Put32(header, std::uint32_t(width));
    Put32(header, std::uint32_t(height));
    Put32(header, 32);
    Put32(header, std::uint32_t(baseName.size()));
    // The rotation depends on the name's length alone, so a reader can work it out from the length
    // field just written. It is at least 1.
    const int rotation = static_cast<int>(baseName.size() % images::kDCFNameModulus) + 1;
    for (char c : baseName) {
        const unsigned b = static_cast<unsigned char>(c);
        // Rotates the byte right. With a rotation of 3, 0x41 gives 0x08 from the right shift and
        // 0x20 from the left one, so 0x28 is stored. The cast to unsigned char above keeps bytes
        // over 127 from being sign-extended.
        header.push_back(static_cast<std::uint8_t>(((b >> rotation) | (b << (8 - rotation))) & 0xFF));
    }
    Bytes tiles;
    // The flag count is deflated together with the flags, so 300 flags make 304 bytes before
    // packing.
    Put32(tiles, std::uint32_t(flags.size()));
    tiles.insert(tiles.end(), flags.begin(), flags.end());
    const Bytes packed = Deflate(tiles);

    Bytes out{'d', 'c', 'f', ' '};
    Put32(out, std::uint32_t(header.size()));
    out.insert(out.end(), header.begin(), header.end());
    out.insert(out.end(), {'d', 'f', 'd', 'l'});
    // The extra 4 covers the unpacked size, which is written inside this chunk ahead of the packed
    // bytes.
    Put32(out, std::uint32_t(packed.size() + 4));
    Put32(out, std::uint32_t(tiles.size()));
    out.insert(out.end(), packed.begin(), packed.end());
    out.insert(out.end(), {'d', 'c', 'g', 'd'});
    Put32(out, std::uint32_t(picture.size()));
    out.insert(out.end(), picture.begin(), picture.end());
    return out;
}

std::vector<std::uint8_t> DiffTiles(ISurface* base, ISurface* picture)
{
    std::vector<std::uint8_t> flags;
    // Whole tiles only: a 100 x 50 picture has 6 columns and 3 rows, so 18 flags, and the strips
    // at the right and bottom get none.
    const int columns = picture->GetWidth() / 16;
    const int rows = picture->GetHeight() / 16;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            // When the sizes differ, no tile counts as equal and the pixels are never compared,
            // which keeps reads inside the base.
            bool same = base->GetWidth() == picture->GetWidth() && base->GetHeight() == picture->GetHeight();
            for (int y = r * 16; same && y < r * 16 + 16; ++y)
                same = std::memcmp(base->GetPixelAddress(c * 16, y), picture->GetPixelAddress(c * 16, y), 64) == 0;
            flags.push_back(same ? 1 : 0);
        }
    }
    return flags;
}

Bytes WriteBMP(ISurface* surface, int bitCount, std::uint32_t colorsUsed)
{
    if (!IsUsable(surface) || (bitCount != 8 && bitCount != 24 && bitCount != 32))
        return {};
    const int width = surface->GetWidth();
    const int height = surface->GetHeight();
    const std::uint32_t paletteCount = bitCount == 8 ? (colorsUsed == 0 ? 256 : colorsUsed) : 0;
    // Rounds the row up to a multiple of four bytes, as BMP requires: 5 pixels of 24 bits take 15
    // bytes and are stored as 16.
    const std::size_t rowSize = (std::size_t(width) * std::size_t(bitCount / 8) + 3) & ~std::size_t(3);
    // 14 bytes of file header and 40 of info header, then four bytes for each palette entry. A
    // full grey palette puts the pixels at 1078.
    const std::uint32_t dataOffset = 54 + paletteCount * 4;
    Bytes out{'B', 'M'};
    Put32(out, std::uint32_t(dataOffset + rowSize * std::size_t(height)));
    Put32(out, 0);
    Put32(out, dataOffset);
    Put32(out, 40);
    Put32(out, std::uint32_t(width));
    // A positive height declares the rows bottom-up, which the loop from the last row to the first
    // must match.
    Put32(out, std::uint32_t(height));
    Put16(out, 1);
    Put16(out, std::uint16_t(bitCount));
    Put32(out, 0);
    Put32(out, std::uint32_t(rowSize * std::size_t(height)));
    Put32(out, 2835);
    Put32(out, 2835);
    Put32(out, bitCount == 8 ? colorsUsed : 0);
    Put32(out, 0);
    for (std::uint32_t i = 0; i < paletteCount; ++i)
        Put32(out, (i & 0xFF) * 0x010101u);
    for (int y = height - 1; y >= 0; --y) {
        const std::uint8_t* row = surface->GetPixelAddress(0, y);
        const std::size_t start = out.size();
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* p = row + 4 * x;
            if (bitCount == 8) {
                out.push_back(p[3]);
                continue;
            }
            out.insert(out.end(), {p[2], p[1], p[0]});
            if (bitCount == 32)
                out.push_back(p[3]);
        }
        // Fills the row with zeros up to its padded size.
        out.resize(start + rowSize, 0);
    }
    return out;
}

Bytes WriteTGA(ISurface* surface, const STGAOptions& options)
{
    // The id's length is stored in a single byte, hence the limit of 255.
    if (!IsUsable(surface) || (options.depth != 24 && options.depth != 32) || options.imageId.size() > 255)
        return {};
    const int width = surface->GetWidth();
    const int height = surface->GetHeight();
    // The header has 16-bit sizes, so larger ones are refused instead of being cut by the casts
    // below.
    if (width > 0xFFFF || height > 0xFFFF)
        return {};
    const std::size_t depth = std::size_t(options.depth / 8);
    Bytes out;
    out.push_back(static_cast<std::uint8_t>(options.imageId.size()));
    out.push_back(0);
    out.push_back(options.runLength ? 10 : 2);
    out.insert(out.end(), 5, 0);
    Put16(out, 0);
    Put16(out, 0);
    Put16(out, std::uint16_t(width));
    Put16(out, std::uint16_t(height));
    out.push_back(static_cast<std::uint8_t>(options.depth));
    // The low bits give the number of alpha bits. The origin bits stay clear, meaning bottom-left,
    // to agree with the row order below.
    out.push_back(options.depth == 32 ? 8 : 0);
    out.insert(out.end(), options.imageId.begin(), options.imageId.end());
    // Gives a pixel as it is stored: blue, green, red, and alpha at 32 bits only. Runs are found
    // by comparing these bytes, so at 24 bits pixels that differ only in alpha still join one run.
    auto pixel = [&](int x, int y) {
        const std::uint8_t* p = surface->GetPixelAddress(x, y);
        Bytes stored{p[2], p[1], p[0]};
        if (depth == 4)
            stored.push_back(p[3]);
        return stored;
    };
    for (int y = height - 1; y >= 0; --y) {
        if (!options.runLength) {
            for (int x = 0; x < width; ++x) {
                const Bytes p = pixel(x, y);
                out.insert(out.end(), p.begin(), p.end());
            }
            continue;
        }
        // Runs of equal pixels become run packets, the rest raw packets;
        // no packet passes the row's end.
        int x = 0;
        while (x < width) {
            int run = 1;
            while (x + run < width && run < 128 && pixel(x + run, y) == pixel(x, y))
                ++run;
            if (run > 1) {
                // The top bit marks a run and the low seven hold its length less one, hence the
                // limit of 128. A run of 5 is written as 0x84 and one pixel.
                out.push_back(static_cast<std::uint8_t>(0x80 | (run - 1)));
                const Bytes p = pixel(x, y);
                out.insert(out.end(), p.begin(), p.end());
                x += run;
                continue;
            }
            int raw = 1;
            // A raw packet stops before a pixel that equals its right neighbour, leaving that pair
            // for a run. The row A B C C becomes 0x01 A B, then 0x81 C. The row's last pixel has
            // no neighbour and may join the packet.
            while (x + raw < width && raw < 128 && !(x + raw + 1 < width && pixel(x + raw, y) == pixel(x + raw + 1, y)))
                ++raw;
            out.push_back(static_cast<std::uint8_t>(raw - 1));
            for (int i = 0; i < raw; ++i) {
                const Bytes p = pixel(x + i, y);
                out.insert(out.end(), p.begin(), p.end());
            }
            x += raw;
        }
    }
    if (options.footer) {
        // Two zero offsets say that there is no extension or developer area.
        Put32(out, 0);
        Put32(out, 0);
        const char signature[] = "TRUEVISION-XFILE.";
        // sizeof counts the terminating zero, which belongs to the 18-byte signature; the footer
        // is 26 bytes in all.
        out.insert(out.end(), signature, signature + sizeof signature);
    }
    return out;
}

Bytes WritePNG(ISurface* surface, int colorType, int bitDepth, bool interlaced)
{
    if (!IsUsable(surface))
        return {};
    const int width = surface->GetWidth();
    const int height = surface->GetHeight();
    int channels = 0;
    switch (colorType) {
    case PNG_COLOR_TYPE_GRAY:
    case PNG_COLOR_TYPE_PALETTE:
        channels = 1;
        break;
    case PNG_COLOR_TYPE_GRAY_ALPHA:
        channels = 2;
        break;
    case PNG_COLOR_TYPE_RGB:
        channels = 3;
        break;
    case PNG_COLOR_TYPE_RGB_ALPHA:
        channels = 4;
        break;
    default:
        return {};
    }
    // PNG allows depths below 8 only for the single-channel types.
    if (bitDepth != 8 && bitDepth != 16 && !(channels == 1 && (bitDepth == 1 || bitDepth == 2 || bitDepth == 4)))
        return {};
    // The outer vector has its full size from the start, so the row buffers stay in place while
    // their addresses are collected.
    std::vector<Bytes> rows(static_cast<std::size_t>(height));
    std::vector<png_bytep> rowPointers;
    for (int y = 0; y < height; ++y) {
        const std::uint8_t* row = surface->GetPixelAddress(0, y);
        Bytes& out = rows[std::size_t(y)];
        if (bitDepth < 8) {
            // Packed samples, the high bits of the alpha byte, leftmost first.
            out.assign((std::size_t(width) * std::size_t(bitDepth) + 7) / 8, 0);
            for (int x = 0; x < width; ++x) {
                const unsigned sample = row[4 * x + 3] >> (8 - bitDepth);
                const std::size_t bit = std::size_t(x) * std::size_t(bitDepth);
                // At depth 2, pixel 5 starts at bit 10, which is byte 1 with a left shift of 4. An
                // alpha of 0xC0 gives sample 3 and sets 0x30 there.
                out[bit / 8] |= static_cast<std::uint8_t>(sample << (8 - bitDepth - bit % 8));
            }
        } else {
            for (int x = 0; x < width; ++x) {
                const std::uint8_t* p = row + 4 * x;
                Bytes samples;
                if (channels == 1)
                    samples = {p[3]};
                else if (channels == 2)
                    samples = {p[0], p[3]};
                else if (channels == 3)
                    samples = {p[0], p[1], p[2]};
                else
                    samples = {p[0], p[1], p[2], p[3]};
                for (std::uint8_t s : samples) {
                    out.push_back(s);
                    // Repeating the byte turns 0x80 into 0x8080, so full scale stays full scale
                    // and byte order does not matter.
                    if (bitDepth == 16)
                        out.push_back(s);
                }
            }
        }
        // Taken only when the row is complete, since growing it can move its storage.
        rowPointers.push_back(out.data());
    }
    Bytes file;
    if (!CompressPNG(file, rowPointers.data(), width, height, colorType, bitDepth, interlaced))
        return {};
    return file;
}

ISurface* ReadImage(const Bytes& file)
{
    IDecodeCG2* decoder = GetDecodeCG();
    if (!decoder)
        return nullptr;
    ICGSurface* image = decoder->Decode(file.data(), static_cast<int>(file.size()));
    // The decoder is released here, but the image is passed on unreleased, so letting go of it
    // falls to the caller.
    decoder->Release();
    return image;
}

} // namespace cgtool
