/*
 * Packs a body into a tagged, versioned, zlib-compressed save image and unpacks it again. The
 * writer stores both the plain and the compressed size ahead of the stream, and the reader checks
 * these against the bytes present and the caller's bound before it accepts the body.
 */
#include "data/savedata/CompressedSaveImage.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/nutria/ZlibCodec.h"

#include <climits>
#include <string>

namespace savedata {

namespace {

constexpr std::int32_t kVersion = 0;

} // namespace

bool MakeCompressedSaveImage(const char* tag, const std::vector<std::uint8_t>& body,
                             std::vector<std::uint8_t>& image)
{
    // The compressor takes an int and the image stores the size as int32.
    if (body.size() > INT_MAX)
        return false;
    auto* compressor = static_cast<ICompressor*>(CreateZlibCodec(IID_ICompressorBest));
    if (!compressor)
        return false;
    IMemory* compressed = compressor->Compress(body.data(), static_cast<int>(body.size()));
    compressor->Release();
    if (!compressed)
        return false;
    // With the tag "PSR" the stream starts at byte 16: 4 for the tag and its NUL, then three int32
    // fields.
    fileimage::CFileImageMaker maker;
    maker.WriteString(tag);
    maker.WriteInt32(kVersion);
    maker.WriteInt32(static_cast<int>(body.size()));
    maker.WriteInt32(compressed->GetSize());
    maker.WriteBytes(compressed->GetBuffer(), compressed->GetSize());
    compressed->Release();
    image = maker.GetImage();
    return true;
}

EImageRead ReadCompressedSaveImage(const std::vector<std::uint8_t>& image, const char* tag, std::string_view fileName,
                                   std::uint32_t maxBodyBytes, std::vector<std::uint8_t>& body)
{
    fileimage::CFileImageAnalyser reader(image.data(), image.data() + image.size());
    std::int32_t version = 0;
    std::int32_t bodySize = 0;
    std::int32_t compressedSize = 0;
    if (!reader.ReadTaggedHeader(tag, kVersion, kVersion, version) || !reader.ReadInt32(bodySize) || !reader.ReadInt32(compressedSize))
        return EImageRead::Failed;
    // Comes before the sign check, so a 0 in either field means no body whatever the other holds.
    if (bodySize == 0 || compressedSize == 0)
        return EImageRead::NoBody;
    // Negative sizes must be sorted out before the casts, which would turn -1 into a huge unsigned
    // size. A claim of 100 compressed bytes with 60 left fails here.
    if (bodySize < 0 || compressedSize < 0 || static_cast<std::size_t>(compressedSize) > reader.Remaining())
        return EImageRead::Failed;
    switch (InflateChecked(reader.GetCursor(), static_cast<std::uint64_t>(compressedSize),
                           static_cast<std::uint64_t>(bodySize), maxBodyBytes,
                           "the body of the save file " + std::string(fileName), EShortStream::Refused, body)) {
    case EInflated::Inflated: return EImageRead::Body;
    case EInflated::Refused: return EImageRead::Refused;
    case EInflated::Damaged: break;
    }
    return EImageRead::Failed;
}

} // namespace savedata
