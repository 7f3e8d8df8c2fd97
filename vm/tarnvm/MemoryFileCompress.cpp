/*
 * Packs byte images into a small envelope with a compressed body, hands them to a save-data
 * service, and reads them back. SaveFile wraps in memory and then writes; LoadFile reads under a
 * size bound and then unwraps, so the envelope code also serves callers that stay in memory.
 * Initialize has to succeed first, since the compressor it makes is checked on both paths.
 */
#include "vm/tarnvm/MemoryFileCompress.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/host/SaveData.h"
#include "foundation/memory/FastMemory.h"
#include "foundation/nutria/ZlibCodec.h"

#include <cstring>
#include <string>

namespace tarnvm {

CMemoryFileCompress::CMemoryFileCompress(ISaveData* saveData) : m_saveData(saveData) {}

CMemoryFileCompress::~CMemoryFileCompress()
{
    m_compressor.Reset();
    if (m_saveData)
        m_saveData->Release();
}

bool CMemoryFileCompress::Initialize()
{
    m_compressor.Reset(static_cast<ICompressor*>(CreateZlibCodec(IID_ICompressorFast)));
    return static_cast<bool>(m_compressor);
}

bool CMemoryFileCompress::Wrap(const void* data, int length, std::vector<std::uint8_t>& envelope)
{
    // A negative length is refused here because the stored field is unsigned: -1 would be recorded
    // as 4294967295.
    if (!m_compressor || length < 0)
        return false;
    IMemory* compressed = m_compressor->Compress(data, length);
    if (!compressed)
        return false;
    const auto expanded = static_cast<std::uint32_t>(length);
    // A length of 300 (0x12C) is stored as 0x2C, 0x01, 0, 0, each cast keeping the low eight bits
    // of its shift. Assigning also drops whatever the caller's vector held.
    envelope.assign({'G', 'D', m_signature[0], m_signature[1], static_cast<std::uint8_t>(expanded),
                     static_cast<std::uint8_t>(expanded >> 8), static_cast<std::uint8_t>(expanded >> 16),
                     static_cast<std::uint8_t>(expanded >> 24)});
    // The bytes are copied before Release, which gives up the reference that keeps them.
    const std::uint8_t* bytes = compressed->GetBuffer();
    envelope.insert(envelope.end(), bytes, bytes + compressed->GetSize());
    compressed->Release();
    return true;
}

bool CMemoryFileCompress::Unwrap(const std::uint8_t* envelope, std::size_t size, memory::CFastMemory& buffer,
                                 std::string_view name)
{
    if (!m_compressor || !envelope || size < kHeadSize)
        return false;
    if (envelope[0] != 'G' || envelope[1] != 'D' || envelope[2] != m_signature[0] || envelope[3] != m_signature[1])
        return false;
    // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    const std::uint32_t expanded = std::uint32_t{envelope[4]} | std::uint32_t{envelope[5]} << 8 |
                                   std::uint32_t{envelope[6]} << 16 | std::uint32_t{envelope[7]} << 24;
    // The image is made as its stream yields, so a stored length costs
    // memory only where the stream backs it.
    return InflateBody(envelope + kHeadSize, size - kHeadSize, expanded, kMaxExpandedSize,
                       "the script image " + std::string(name), EShortStream::Refused,
                       [&buffer](std::size_t bytes) {
                           // The data pointer is fetched after each Resize, since growing can move
                           // the storage. Null reports that the buffer could not grow.
                           return buffer.Resize(static_cast<unsigned>(bytes)) ? buffer.Data() : nullptr;
                       }) == EInflated::Inflated;
}

bool CMemoryFileCompress::SaveFile(const char* name, const void* data, int length)
{
    if (!m_saveData || !name)
        return false;
    std::vector<std::uint8_t> envelope;
    // Wrapping comes first, so an image that fails to compress never reaches the save folder.
    return Wrap(data, length, envelope) && m_saveData->WriteSaveFile(name, envelope);
}

bool CMemoryFileCompress::LoadFile(const char* name, memory::CFastMemory& buffer)
{
    if (!m_saveData || !name || !m_compressor)
        return false;
    // The stream of an image at its bound, and then some: deflate never
    // makes a stream much larger than what it holds.
    constexpr std::uint32_t kMaxFileBytes = kMaxExpandedSize + (kMaxExpandedSize >> 8);
    std::vector<std::uint8_t> envelope;
    // The bound works out at 512 MiB plus a 256th of it, 2 MiB, so 514 MiB. Any outcome other than
    // a full read ends the load with the caller's buffer untouched.
    if (m_saveData->ReadSaveFile(name, kMaxFileBytes, envelope) != EBoundedRead::Read)
        return false;
    return Unwrap(envelope.data(), envelope.size(), buffer, name);
}

} // namespace tarnvm
