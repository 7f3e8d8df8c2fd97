/*
 * Packs a byte image into a script int array with zlib and unpacks it again. Both directions ask
 * WordBlock whether they can work directly on the array's memory; if not, they go element by
 * element with shifts that give the same byte order. Unpacking checks the type, the count and the
 * declared length before it sizes a buffer by them, and logs each refusal, while packing fails
 * silently.
 */
#include "parts/core/PartsStateEnvelope.h"

#include "foundation/common/Memory.h"
#include "foundation/debuglog/DebugLog.h"
#include "foundation/nutria/ZlibCodec.h"
#include "vm/tarnvm/ObjType.h"
#include "vm/tarnvm/PageInterfaces.h"

#include <bit>
#include <climits>
#include <cstring>
#include <utility>

namespace partsengine {

namespace {

// Elements 1 to words of the array as one block of int32 words in memory
// order, when they lie so and the words are little-endian: the stream's
// bytes are then the block's bytes. Null otherwise.
std::int32_t* WordBlock(tarnvm::IVMArray* array, std::size_t words)
{
    // On a big-endian machine the bytes within each word would be reversed, so the callers'
    // shifting loops do the work.
    if constexpr (std::endian::native != std::endian::little)
        return nullptr;
    if (words == 0 || words >= std::size_t(INT_MAX))
        return nullptr;
    std::int32_t* first = array->GetIntPtr(1);
    const std::int32_t* second = words > 1 ? array->GetIntPtr(2) : nullptr;
    const std::int32_t* last = array->GetIntPtr(int(words));
    // The layout is judged by the first, second and last elements: for 5 words the last must lie 4
    // places after the first. A single word has no second to compare.
    if (!first || !last || (words > 1 && second != first + 1) || last != first + (words - 1))
        return nullptr;
    return first;
}

// The stream into elements 1 onward, four bytes to an element, little end
// first, the last one padded with zeros.
bool StoreWords(tarnvm::IVMArray* array, const std::uint8_t* bytes, std::size_t size)
{
    const std::size_t words = (size + 3) / 4;
    if (std::int32_t* block = WordBlock(array, words)) {
        // Cleared before the copy, which may fill only part of this word: 5 bytes take 2 words,
        // and the last 3 bytes must be zero.
        block[words - 1] = 0;
        std::memcpy(block, bytes, size);
        return true;
    }
    for (std::size_t i = 0; i < words; ++i) {
        std::uint32_t word = 0;
        for (std::size_t b = 0; b < 4; ++b) {
            const std::size_t at = i * 4 + b;
            if (at < size)
                word |= std::uint32_t(bytes[at]) << (8 * b);
        }
        if (!array->SetInt(int(i + 1), std::int32_t(word)))
            return false;
    }
    return true;
}

} // namespace

bool CompressPartsImage(const std::vector<std::uint8_t>& image, tarnvm::IVMArray* array)
{
    if (!array || array->GetType() != tarnvm::typecode::Int)
        return false;
    if (image.empty())
        return true;
    // The limit loading applies too, so no image is saved that a load would refuse for its size;
    // it also makes the int casts below fit.
    if (image.size() > std::size_t(kMaxPartsImageBytes))
        return false;
    nutria::CZlibCompressor* compressor = new nutria::CZlibCompressor;
    IMemory* stream = compressor->Compress(image.data(), int(image.size()));
    compressor->Release();
    if (!stream)
        return false;
    const auto* bytes = static_cast<const std::uint8_t*>(stream->GetBuffer());
    const std::size_t size = std::size_t(stream->GetSize());
    // One element for the length, then the stream rounded up to whole words: 10 bytes need 1 + 3 =
    // 4 elements.
    const std::size_t count = 1 + (size + 3) / 4;
    // The order matters: the count is checked before its cast, and the array gets its size before
    // elements are set. A failure midway leaves the array partly written.
    const bool written = count <= INT_MAX && array->Alloc(int(count)) && array->SetInt(0, int(image.size())) &&
                         StoreWords(array, bytes, size);
    // Released only now, because bytes points into its buffer.
    stream->Release();
    return written;
}

bool DecompressPartsImage(tarnvm::IVMArray* array, std::vector<std::uint8_t>& image)
{
    // InflatePartsImage may overwrite its buffer even when it fails, so the caller's image is
    // replaced only after success.
    std::vector<std::uint8_t> inflated;
    if (!InflatePartsImage(array, inflated))
        return false;
    image = std::move(inflated);
    return true;
}

bool InflatePartsImage(tarnvm::IVMArray* array, std::vector<std::uint8_t>& room)
{
    if (!array || array->GetType() != tarnvm::typecode::Int || array->GetCount() < 2)
        return RefusePartsImage("the array holds fewer than 2 elements");
    const int* length = array->GetIntPtr(0);
    const std::size_t words = std::size_t(array->GetCount() - 1);
    if (!length)
        return RefusePartsImage("its length cannot be read");
    // The range test comes first, so a negative length never reaches the unsigned cast. The
    // stream's exact size is not stored; words * 4 includes up to 3 bytes of padding.
    if (*length < 1 || *length > kMaxPartsImageBytes ||
        !nutria::IsPossibleInflatedSize(words * 4, std::uint64_t(*length)))
        return RefusePartsImage("its length " + std::to_string(*length) + " is not one that " +
                                std::to_string(words * 4) + " compressed bytes can hold");
    // The stream is read where it lies when the elements are one block of
    // little-endian words, else copied out of them.
    const std::uint8_t* stream = nullptr;
    // Declared outside the branch because stream may point into it until decompression is done.
    std::vector<std::uint8_t> copied;
    if (const std::int32_t* block = WordBlock(array, words)) {
        stream = reinterpret_cast<const std::uint8_t*>(block);
    } else {
        copied.resize(words * 4);
        for (std::size_t i = 0; i < words; ++i) {
            const int* element = array->GetIntPtr(int(i + 1));
            if (!element)
                return RefusePartsImage("its element " + std::to_string(i + 1) + " cannot be read");
            // Unsigned, so the shifts bring in zeros; 0x04030201 yields the bytes 1, 2, 3, 4.
            const auto word = std::uint32_t(*element);
            for (std::size_t b = 0; b < 4; ++b)
                copied[i * 4 + b] = std::uint8_t(word >> (8 * b));
        }
        stream = copied.data();
    }
    room.resize(static_cast<std::size_t>(*length));
    nutria::CZlibDecompressor* decompressor = new nutria::CZlibDecompressor;
    const bool whole = decompressor->DecompressExact(room.data(), int(room.size()), stream, int(words * 4));
    decompressor->Release();
    return whole || RefusePartsImage("its compressed data does not inflate to its length " + std::to_string(*length));
}

// The constant false lets a caller log and refuse in a single return statement.
bool RefusePartsImage(const std::string& why)
{
    WriteDebugLogLine("partsengine: a saved parts state is refused: " + why);
    return false;
}

} // namespace partsengine
