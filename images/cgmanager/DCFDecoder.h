#pragma once

#include "foundation/common/Memory.h"
#include "foundation/nutria/ZlibCodec.h"
#include "images/decodecg/DecodeCGInterface.h"

#include <cstdint>
#include <string>
#include <vector>

namespace cgmanager {

class CCGManager;

// A difference CG: a picture whose flagged 16 x 16 tiles come from a base
// CG, fetched by name through the CG manager (and so possibly a difference
// CG itself). Chains nest at most kMaxDCFDepth deep on one thread, so a
// chain that leads back to itself fails instead of recursing for ever.
class CDCFDecoder {
public:
    static constexpr int kMaxDCFDepth = 16;

    // Holds a reference of its own on the decompressor.
    explicit CDCFDecoder(IDecompressor* decompressor);
    virtual ~CDCFDecoder();
    CDCFDecoder(const CDCFDecoder&) = delete;
    CDCFDecoder& operator=(const CDCFDecoder&) = delete;

    // The composed CG with one reference, or null.
    ICGSurface* Decode(CCGManager* manager, const std::uint8_t* data, std::size_t size, IDecodeCG* decoder);

private:
    bool ReadHeader(const std::uint8_t* data, std::size_t size, std::string& baseName);
    bool ReadTileFlags(const std::uint8_t* data, std::size_t size, std::vector<std::uint8_t>& flags);

    IDecompressor* m_decompressor;
};

// True when the bytes begin with "dcf ".
bool IsDCFData(const void* data, std::size_t size);
// The width and height of a difference CG's header (20 bytes needed).
bool GetDCFSize(const void* head, std::size_t size, int* width, int* height);
// Copies the flagged whole tiles of the base into the picture; false when
// the two differ in size or kind, or the flag count does not match.
bool ApplyDifferenceTiles(ISurface* base, ISurface* picture, const std::vector<std::uint8_t>& flags);

// Composes one difference CG with a decompressor of its own.
ICGSurface* DecodeDCF(CCGManager* manager, IMemory* memory);

} // namespace cgmanager
