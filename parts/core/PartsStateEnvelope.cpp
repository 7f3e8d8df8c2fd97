#include "parts/core/PartsStateEnvelope.h"

#include "foundation/common/Memory.h"
#include "foundation/nutria/ZlibCodec.h"
#include "vm/tarnvm/ObjType.h"
#include "vm/tarnvm/PageInterfaces.h"

#include <climits>
#include <cstring>

namespace partsengine {

bool CompressPartsImage(const std::vector<std::uint8_t>& image, tarnvm::IVMArray* array)
{
    if (!array || array->GetType() != tarnvm::typecode::Int)
        return false;
    if (image.empty())
        return true;
    if (image.size() > std::size_t(kMaxPartsImageBytes))
        return false;
    nutria::CZlibCompressor* compressor = new nutria::CZlibCompressor;
    IMemory* stream = compressor->Compress(image.data(), int(image.size()));
    compressor->Release();
    if (!stream)
        return false;
    const auto* bytes = static_cast<const std::uint8_t*>(stream->GetBuffer());
    const std::size_t size = std::size_t(stream->GetSize());
    const std::size_t count = 1 + (size + 3) / 4;
    bool written = count <= INT_MAX && array->Alloc(int(count)) && array->SetInt(0, int(image.size()));
    for (std::size_t i = 1; written && i < count; ++i) {
        std::uint32_t word = 0;
        for (std::size_t b = 0; b < 4; ++b) {
            const std::size_t at = (i - 1) * 4 + b;
            if (at < size)
                word |= std::uint32_t(bytes[at]) << (8 * b);
        }
        written = array->SetInt(int(i), std::int32_t(word));
    }
    stream->Release();
    return written;
}

bool DecompressPartsImage(tarnvm::IVMArray* array, std::vector<std::uint8_t>& image)
{
    if (!array || array->GetType() != tarnvm::typecode::Int || array->GetCount() < 2)
        return false;
    const int* length = array->GetIntPtr(0);
    const std::size_t words = std::size_t(array->GetCount() - 1);
    if (!length || *length < 1 || *length > kMaxPartsImageBytes ||
        !nutria::IsPossibleInflatedSize(words * 4, std::uint64_t(*length)))
        return false;
    std::vector<std::uint8_t> stream(words * 4);
    for (std::size_t i = 0; i < words; ++i) {
        const int* element = array->GetIntPtr(int(i + 1));
        if (!element)
            return false;
        const auto word = std::uint32_t(*element);
        for (std::size_t b = 0; b < 4; ++b)
            stream[i * 4 + b] = std::uint8_t(word >> (8 * b));
    }
    std::vector<std::uint8_t> inflated(static_cast<std::size_t>(*length));
    nutria::CZlibDecompressor* decompressor = new nutria::CZlibDecompressor;
    const bool whole = decompressor->DecompressExact(inflated.data(), int(inflated.size()), stream.data(),
                                                     int(stream.size()));
    decompressor->Release();
    if (!whole)
        return false;
    image = std::move(inflated);
    return true;
}

} // namespace partsengine
