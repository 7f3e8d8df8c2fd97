/*
 * Composes difference CGs: the data's own picture supplies the changed areas, and flagged tiles
 * are copied over it from a base CG. Decode reads three chunks in fixed order (header, tile flags,
 * picture), decodes the picture, then gets the base by name from the manager, which may come back
 * into DecodeDCF for it. A depth count per thread, shared by all those nested decoders, bounds the
 * recursion. Failure at any step gives null and releases the surfaces obtained so far.
 */
#include "images/cgmanager/DCFDecoder.h"

#include "foundation/fileimage/FileImageAnalyser.h"
#include "images/ImageConstants.h"
#include "images/cgmanager/CGManager.h"

#include <climits>
#include <cstring>

namespace cgmanager {

namespace {

constexpr int kTile = 16;

// Difference CGs being composed on this thread, outermost first.
thread_local int t_depth = 0;

// Counts one nesting level for its lifetime, and takes back only what it added: a guard that finds
// 16 levels in use leaves the count alone.
class CDepthGuard {
public:
    CDepthGuard() : m_entered(t_depth < CDCFDecoder::kMaxDCFDepth)
    {
        if (m_entered)
            ++t_depth;
    }
    ~CDepthGuard()
    {
        if (m_entered)
            --t_depth;
    }
    CDepthGuard(const CDepthGuard&) = delete;
    CDepthGuard& operator=(const CDepthGuard&) = delete;
    bool Entered() const { return m_entered; }

private:
    bool m_entered;
};

// A chunk: its 4-byte tag, then an int32 size of at least 1 and the bytes.
bool ReadChunk(fileimage::CFileImageAnalyser& reader, const char* tag, const std::uint8_t*& bytes,
               std::int32_t& size)
{
    char found[4];
    if (!reader.ReadBytes(found, 4) || std::memcmp(found, tag, 4) != 0 || !reader.ReadInt32(size) || size < 1)
        return false;
    // The chunk is not copied: bytes points into the source data, which must outlive its use.
    bytes = reader.GetCursor();
    return reader.Skip(size);
}

std::int32_t ReadLE32At(const std::uint8_t* p)
{
    std::int32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

} // namespace

CDCFDecoder::CDCFDecoder(IDecompressor* decompressor) : m_decompressor(decompressor)
{
    if (m_decompressor)
        m_decompressor->AddRef();
}

CDCFDecoder::~CDCFDecoder()
{
    if (m_decompressor)
        m_decompressor->Release();
}

bool CDCFDecoder::ReadHeader(const std::uint8_t* data, std::size_t size, std::string& baseName)
{
    // version, width, height, bits per pixel, name length, name
    if (size < 4 || ReadLE32At(data) != 1 || size < 20)
        return false;
    // Width, height and depth at 4, 8 and 12 are passed over; the composed size comes from the
    // picture itself.
    const std::int32_t length = ReadLE32At(data + 16);
    // size is at least 20 here, so the subtraction cannot wrap.
    if (length < 1 || std::uint64_t(length) > size - 20)
        return false;
    const int rotation = length % images::kDCFNameModulus + 1;
    baseName.resize(std::size_t(length));
    for (std::int32_t i = 0; i < length; ++i) {
        const unsigned stored = data[20 + i];
        // Rotates each byte left: with rotation 3, stored 0x61 gives 0x308 | 0x03, cut to 0x0B.
        baseName[std::size_t(i)] = static_cast<char>(((stored << rotation) | (stored >> (8 - rotation))) & 0xFF);
    }
    return true;
}

bool CDCFDecoder::ReadTileFlags(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& flags)
{
    if (size < 4 || !m_decompressor)
        return false;
    std::uint32_t inflated;
    std::memcpy(&inflated, data, 4);
    // Believed only as far as the stream can expand, and only what it
    // really expanded to is read.
    if (inflated == 0 || inflated > INT_MAX || size - 4 > INT_MAX ||
        !nutria::IsPossibleInflatedSize(size - 4, inflated))
        return false;
    std::vector<std::uint8_t> block(inflated);
    if (!m_decompressor->DecompressExact(block.data(), static_cast<int>(inflated), data + 4,
                                         static_cast<int>(size - 4)))
        return false;
    if (block.size() < 4)
        return false;
    // The inflated block holds an int32 count and then one byte per tile; bytes after the counted
    // flags are ignored.
    const std::int32_t count = ReadLE32At(block.data());
    if (count < 1 || std::uint64_t(count) > block.size() - 4)
        return false;
    flags.assign(block.begin() + 4, block.begin() + 4 + count);
    return true;
}

ICGSurface* CDCFDecoder::Decode(CCGManager* manager, const std::uint8_t* data, std::size_t size, IDecodeCG* decoder)
{
    if (!decoder || !data || !manager)
        return nullptr;
    const CDepthGuard depth;
    if (!depth.Entered())
        return nullptr;
    fileimage::CFileImageAnalyser reader(data, data + size);
    const std::uint8_t* header = nullptr;
    const std::uint8_t* flagBlock = nullptr;
    const std::uint8_t* pictureBytes = nullptr;
    std::int32_t headerSize = 0;
    std::int32_t flagSize = 0;
    std::int32_t pictureSize = 0;
    std::string baseName;
    std::vector<std::uint8_t> flags;
    if (!ReadChunk(reader, "dcf ", header, headerSize) || !ReadHeader(header, std::size_t(headerSize), baseName) ||
        !ReadChunk(reader, "dfdl", flagBlock, flagSize) ||
        !ReadTileFlags(flagBlock, std::size_t(flagSize), flags) ||
        !ReadChunk(reader, "dcgd", pictureBytes, pictureSize))
        return nullptr;

    // The picture is decoded before the base is fetched, so bad picture data costs no base lookup.
    ICGSurface* picture = decoder->Decode(pictureBytes, pictureSize);
    if (!picture)
        return nullptr;
    ICGSurface* base = manager->GetCG(baseName.c_str());
    if (!base) {
        picture->Release();
        return nullptr;
    }
    // The picture is changed in place and becomes the result, so its reference passes to the
    // caller.
    const bool composed = ApplyDifferenceTiles(base, picture, flags);
    base->Release();
    if (!composed) {
        picture->Release();
        return nullptr;
    }
    return picture;
}

bool ApplyDifferenceTiles(ISurface* base, ISurface* picture, const std::vector<std::uint8_t>& flags)
{
    const int width = picture->GetWidth();
    const int height = picture->GetHeight();
    if (width < kTile || height < kTile || base->GetWidth() != width || base->GetHeight() != height ||
        base->HasColor() != picture->HasColor() || base->HasAlpha() != picture->HasAlpha())
        return false;
    // Only whole tiles count: 800 x 600 gives 50 columns and 37 rows, so 1850 flags, and the
    // bottom 8 lines keep the picture's own pixels.
    const int columns = width / kTile;
    const int rows = height / kTile;
    if (flags.size() != std::size_t(columns) * std::size_t(rows))
        return false;
    for (int r = 0; r < rows; ++r) {
        for (int c = 0; c < columns; ++c) {
            if (!flags[std::size_t(r) * std::size_t(columns) + std::size_t(c)])
                continue;
            // A line of a tile is 64 bytes, 4 per pixel; each address is asked for separately, so
            // the two pitches may differ.
            for (int y = r * kTile; y < (r + 1) * kTile; ++y)
                std::memcpy(picture->GetPixelAddress(c * kTile, y), base->GetPixelAddress(c * kTile, y), kTile * 4);
        }
    }
    return true;
}

bool IsDCFData(const void* data, std::size_t size)
{
    return data && size > 3 && std::memcmp(data, "dcf ", 4) == 0;
}

bool GetDCFSize(const void* head, std::size_t size, int* width, int* height)
{
    if (!head || size < 20 || !width || !height)
        return false;
    // These offsets count from the start of the data: tag and chunk size take 8 bytes, so the
    // width, at 4 in the header, is at 12.
    const auto* bytes = static_cast<const std::uint8_t*>(head);
    *width = ReadLE32At(bytes + 12);
    *height = ReadLE32At(bytes + 16);
    return true;
}

ICGSurface* DecodeDCF(CCGManager* manager, IMemory* memory)
{
    if (!manager || !memory || memory->GetSize() <= 0)
        return nullptr;
    IDecompressor* decompressor = CreateZlibDecompressor();
    CDCFDecoder decoder(decompressor);
    // The decoder took its own reference, so this one can go at once.
    decompressor->Release();
    IDecodeCG2* imageDecoder = manager->GetDecoder();
    ICGSurface* result = decoder.Decode(manager, memory->GetBuffer(), std::size_t(memory->GetSize()), imageDecoder);
    if (imageDecoder)
        imageDecoder->Release();
    return result;
}

} // namespace cgmanager
