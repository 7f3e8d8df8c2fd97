#include "vm/tarnvm/MemoryFileCompress.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/host/SaveData.h"
#include "foundation/memory/FastMemory.h"

#include <cstring>

namespace tarnvm {

namespace {

// Deflate cannot expand one input byte into more than 1032 output bytes, so
// a stored length beyond that for the stream at hand is damage, whatever
// the cap.
constexpr std::uint64_t kMaxDeflateRatio = 1032;

} // namespace

CMemoryFileCompress::CMemoryFileCompress(ISaveData* saveData) : m_saveData(saveData) {}

CMemoryFileCompress::~CMemoryFileCompress()
{
    m_compressor.Reset();
    m_decompressor.Reset();
    if (m_saveData)
        m_saveData->Release();
}

bool CMemoryFileCompress::Initialize()
{
    m_decompressor.Reset(CreateZlibDecompressor());
    m_compressor.Reset(static_cast<ICompressor*>(CreateZlibCodec(IID_ICompressorFast)));
    return static_cast<bool>(m_compressor);
}

bool CMemoryFileCompress::Wrap(const void* data, int length, std::vector<std::uint8_t>& envelope)
{
    if (!m_compressor || length < 0)
        return false;
    IMemory* compressed = m_compressor->Compress(data, length);
    if (!compressed)
        return false;
    const auto expanded = static_cast<std::uint32_t>(length);
    envelope.assign({'G', 'D', m_signature[0], m_signature[1], static_cast<std::uint8_t>(expanded),
                     static_cast<std::uint8_t>(expanded >> 8), static_cast<std::uint8_t>(expanded >> 16),
                     static_cast<std::uint8_t>(expanded >> 24)});
    const std::uint8_t* bytes = compressed->GetBuffer();
    envelope.insert(envelope.end(), bytes, bytes + compressed->GetSize());
    compressed->Release();
    return true;
}

bool CMemoryFileCompress::Unwrap(const std::uint8_t* envelope, std::size_t size, memory::CFastMemory& buffer)
{
    if (!m_decompressor || !envelope || size < kHeadSize)
        return false;
    if (envelope[0] != 'G' || envelope[1] != 'D' || envelope[2] != m_signature[0] || envelope[3] != m_signature[1])
        return false;
    const std::uint32_t expanded = std::uint32_t{envelope[4]} | std::uint32_t{envelope[5]} << 8 |
                                   std::uint32_t{envelope[6]} << 16 | std::uint32_t{envelope[7]} << 24;
    const std::size_t streamSize = size - kHeadSize;
    if (expanded > kMaxExpandedSize || streamSize > kMaxExpandedSize ||
        expanded > streamSize * kMaxDeflateRatio)
        return false;
    if (!buffer.Resize(expanded))
        return false;
    return m_decompressor->DecompressExact(buffer.Data(), static_cast<int>(expanded), envelope + kHeadSize,
                                           static_cast<int>(streamSize));
}

bool CMemoryFileCompress::SaveFile(const char* name, const void* data, int length)
{
    if (!m_saveData || !name)
        return false;
    std::vector<std::uint8_t> envelope;
    return Wrap(data, length, envelope) && m_saveData->WriteSaveFile(name, envelope);
}

bool CMemoryFileCompress::LoadFile(const char* name, memory::CFastMemory& buffer)
{
    if (!m_saveData || !name || !m_decompressor)
        return false;
    std::vector<std::uint8_t> envelope;
    if (!m_saveData->ReadSaveFile(name, envelope))
        return false;
    return Unwrap(envelope.data(), envelope.size(), buffer);
}

} // namespace tarnvm
