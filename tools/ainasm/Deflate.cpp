/*
 * Hands the buffer to the engine's zlib codec object and copies the compressed block out before
 * releasing it.
 */
#include "tools/ainasm/Deflate.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/common/InterfacePtr.h"
#include "foundation/nutria/ZlibCodec.h"

namespace ainasm {

bool Deflate(const std::vector<std::uint8_t>& bytes, std::vector<std::uint8_t>& stream)
{
    common::CInterfacePtr<ICompressor> compressor;
    compressor.Reset(static_cast<ICompressor*>(CreateZlibCodec(IID_ICompressor)));
    IMemory* packed =
        compressor.Get() ? compressor.Get()->Compress(bytes.data(), static_cast<int>(bytes.size())) : nullptr;
    // Covers both a codec that could not be created and a failed Compress; stream is left as it
    // was.
    if (!packed)
        return false;
    stream.assign(packed->GetBuffer(), packed->GetBuffer() + packed->GetSize());
    packed->Release();
    return true;
}

} // namespace ainasm
