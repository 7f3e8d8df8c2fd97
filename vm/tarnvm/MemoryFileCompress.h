#pragma once

#include "foundation/nutria/ZlibCodecHolder.h"

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

class ISaveData;

namespace memory {
class CFastMemory;
}

namespace tarnvm {

using CZlibCompressor = nutria::CZlibCompressorHolder;

// Stores the machine's images in the save folder inside the compressed
// envelope: "GD", two signature bytes, the expanded length (uint32, little
// endian) and one zlib stream. The machine owns one for its whole life.
class CMemoryFileCompress {
public:
    static constexpr int kHeadSize = 8;
    // No image of the machine comes near this; a larger stored length is
    // damage, and believing it would allocate without bound.
    static constexpr std::uint32_t kMaxExpandedSize = 512u << 20;

    // Takes over the caller's reference to the save-data service (null
    // makes every save and load fail).
    explicit CMemoryFileCompress(ISaveData* saveData);
    ~CMemoryFileCompress();
    CMemoryFileCompress(const CMemoryFileCompress&) = delete;
    CMemoryFileCompress& operator=(const CMemoryFileCompress&) = delete;

    // Makes the coders (the compressor at the fastest level); until it has
    // succeeded, saving and loading fail without touching the save folder.
    bool Initialize();

    bool SaveFile(const char* name, const void* data, int length);
    // The expanded image fills the buffer exactly (the reader's position is
    // the caller's). A stream that expands to anything but the stored length
    // fails the load.
    bool LoadFile(const char* name, memory::CFastMemory& buffer);

    // The save-data service the images go through (null when there is none).
    ISaveData* GetSaveData() const { return m_saveData; }

    // The envelope of an image, and the image of an envelope, in memory.
    bool Wrap(const void* data, int length, std::vector<std::uint8_t>& envelope);
    // An image past kMaxExpandedSize, or whose stream ends short of it, is
    // refused with a line naming it.
    bool Unwrap(const std::uint8_t* envelope, std::size_t size, memory::CFastMemory& buffer,
                std::string_view name = "in memory");

private:
    ISaveData* m_saveData;
    const std::uint8_t m_signature[2] = {1, 1};
    CZlibCompressor m_compressor;
};

} // namespace tarnvm
