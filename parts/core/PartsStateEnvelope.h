#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace tarnvm {
class IVMArray;
}

namespace partsengine {

// The largest image a saved parts state may declare. Far above any real
// screen; it keeps a damaged length from asking for gigabytes.
inline constexpr std::int64_t kMaxPartsImageBytes = 256 * 1024 * 1024;

// Compresses a parts image into a script int array: element 0 holds the
// image's length, the elements after it the zlib stream, four bytes to an
// element, little end first, the last one padded. An empty image leaves
// the array as it is (true).
bool CompressPartsImage(const std::vector<std::uint8_t>& image, tarnvm::IVMArray* array);
// The image of such an array: at least two elements, a length from 1 to
// kMaxPartsImageBytes that the stream can reach, and a stream that ends
// after exactly that many bytes. False otherwise, image untouched, with
// the log line of RefusePartsImage.
bool DecompressPartsImage(tarnvm::IVMArray* array, std::vector<std::uint8_t>& image);
// The same into a buffer whose bytes may be written over: it is resized to
// the image (new room cleared, old bytes not), its bytes meaning nothing
// when this fails.
bool InflatePartsImage(tarnvm::IVMArray* array, std::vector<std::uint8_t>& room);

// A load refuses a saved parts state or part: one log line saying why (the
// script hears no more than false). Returns false.
bool RefusePartsImage(const std::string& why);

} // namespace partsengine
