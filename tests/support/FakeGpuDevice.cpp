/*
 * Stands in for a GPU by keeping objects as entries in the shared record, under ids that count
 * upward. CreateDevice comes first, since buffers, textures, shaders, input layouts and blend
 * states are refused with id 0 while there is no device. ReleaseDevice empties the stores but
 * leaves the call counts and the creation log, so a test can still read them afterwards. Nothing
 * is rendered: draws and state changes are only noted.
 */
#include "tests/support/FakeGpuDevice.h"

#include <algorithm>
#include <cstring>

namespace testsupport {

using platform::GpuId;

// Ids start at 1 and are not reused, even after ReleaseDevice, so a stale id cannot reach a newer
// object and 0 is free to mean failure. A seventh object that is a buffer adds 1 to
// "Create:buffer" and logs "buffer:7".
GpuId CFakeGpuDevice::New(const char* kind)
{
    ++m_record.calls[std::string("Create:") + kind];
    const GpuId id = m_nextId++;
    m_record.creations.push_back(std::string(kind) + ":" + std::to_string(id));
    return id;
}

bool CFakeGpuDevice::CreateDevice(platform::WindowHandle, int width, int height, int samples, bool)
{
    // An old device goes first, so a failed creation leaves none behind.
    ReleaseDevice();
    Call("CreateDevice");
    if (m_record.failDevice || width < 1 || height < 1)
        return false;
    // Set before the back buffer is made, because CreateTexture refuses to work without a device.
    m_record.hasDevice = true;
    // As a device does: the back buffer keeps within what it can make.
    const int limit = m_record.maxTextureSize;
    platform::SGpuTextureDesc desc;
    // Each side is clamped by itself, as CreateTexture would refuse a larger one: with a limit of
    // 1024, 1920 x 1200 becomes 1024 x 1024.
    desc.width = limit > 0 ? std::min(width, limit) : width;
    desc.height = limit > 0 ? std::min(height, limit) : height;
    desc.samples = samples;
    m_backBuffer = CreateTexture(desc, nullptr);
    m_backDepth = CreateTexture(desc, nullptr);
    return true;
}

void CFakeGpuDevice::GetBackBufferSize(int& width, int& height)
{
    // Without a device the id is 0, which no texture has, so the size comes out as 0 x 0.
    const auto found = m_record.textures.find(m_backBuffer);
    width = found == m_record.textures.end() ? 0 : found->second.desc.width;
    height = found == m_record.textures.end() ? 0 : found->second.desc.height;
}

void CFakeGpuDevice::ReleaseDevice()
{
    // A release without a device is not counted, so the first CreateDevice adds nothing to
    // "ReleaseDevice".
    if (!m_record.hasDevice)
        return;
    Call("ReleaseDevice");
    m_record.hasDevice = false;
    m_record.textures.clear();
    m_record.blends.clear();
    m_record.buffers.clear();
    m_record.shaders.clear();
    m_backBuffer = m_backDepth = 0;
    // A simulated loss still pending must not strike the next device.
    m_lose = false;
}

int CFakeGpuDevice::GetQualityLevels(platform::EGpuFormat, int samples)
{
    Call("GetQualityLevels");
    // Powers of two up to the maximum, as hardware usually offers.
    return samples >= 1 && samples <= m_record.maxSamples && (samples & (samples - 1)) == 0 ? 1 : 0;
}

bool CFakeGpuDevice::Present(int)
{
    Call("Present");
    const bool lost = m_lose;
    // One simulated loss fails one Present; the next succeeds again.
    m_lose = false;
    return !lost;
}

GpuId CFakeGpuDevice::CreateBuffer(platform::EGpuBuffer, int size, platform::EGpuUsage, const void* data)
{
    if (!m_record.hasDevice || size < 1)
        return 0;
    const GpuId id = New("buffer");
    auto& bytes = m_record.buffers[id];
    // Zero filled, so a buffer made without data has known contents.
    bytes.assign(std::size_t(size), 0);
    if (data)
        std::memcpy(bytes.data(), data, bytes.size());
    return id;
}

void* CFakeGpuDevice::MapDiscard(GpuId buffer)
{
    Call("MapDiscard");
    const auto found = m_record.buffers.find(buffer);
    // Points straight into the record, so writes show there at once, without waiting for Unmap.
    // The old contents are still there, and the pointer holds until the buffer is destroyed or the
    // device released.
    return found == m_record.buffers.end() ? nullptr : found->second.data();
}

void CFakeGpuDevice::UpdateBuffer(GpuId buffer, const void* data)
{
    Call("UpdateBuffer");
    auto found = m_record.buffers.find(buffer);
    // No size is passed: `data` must hold as many bytes as the buffer was created with.
    if (found != m_record.buffers.end())
        std::memcpy(found->second.data(), data, found->second.size());
}

GpuId CFakeGpuDevice::CreateTexture(const platform::SGpuTextureDesc& desc, const platform::SGpuLevelData* levels)
{
    if (!m_record.hasDevice || desc.width < 1 || desc.height < 1)
        return 0;
    const int limit = m_record.maxTextureSize;
    if (limit > 0 && (desc.width > limit || desc.height > limit))
        return 0;
    // Refused textures return before this point and so leave no trace in the counts or the log.
    const GpuId id = New(desc.renderTarget || !levels ? "target" : "texture");
    STexture& texture = m_record.textures[id];
    texture.desc = desc;
    for (int level = 0; levels && level < desc.levels; ++level) {
        // Each level halves the sides, but not below 1: 64 x 48 gives 2 x 1 at level 5 and 1 x 1
        // at level 6. Rows are copied singly to drop the source's padding, at 4 bytes a texel.
        const int width = std::max(1, desc.width >> level);
        const int height = std::max(1, desc.height >> level);
        std::vector<std::uint8_t> bytes(std::size_t(width) * height * 4);
        for (int y = 0; y < height; ++y)
            std::memcpy(bytes.data() + std::size_t(y) * width * 4,
                        static_cast<const std::uint8_t*>(levels[level].pixels) + std::size_t(y) * levels[level].pitch,
                        std::size_t(width) * 4);
        texture.levels.push_back(std::move(bytes));
    }
    // Taken after the new texture is in the map, so that it counts too.
    m_record.peakTexels = std::max(m_record.peakTexels, m_record.LiveTexels());
    return id;
}

bool CFakeGpuDevice::UpdateTextureRows(GpuId texture, int level, int top, int rows,
                                       const platform::SGpuLevelData& data)
{
    Call("UpdateTextureRows");
    const auto found = m_record.textures.find(texture);
    // A texture created without level data has no stored levels, so updates to it are refused.
    if (found == m_record.textures.end() || level < 0 || std::size_t(level) >= found->second.levels.size())
        return false;
    const int width = std::max(1, found->second.desc.width >> level);
    const int height = std::max(1, found->second.desc.height >> level);
    // Comparing with height - top avoids overflow in top + rows. For a height of 48 and top 40, 8
    // rows pass and 9 do not.
    if (top < 0 || rows < 1 || rows > height - top || data.pitch < width * 4 || !data.pixels)
        return false;
    std::vector<std::uint8_t>& bytes = found->second.levels[std::size_t(level)];
    for (int y = 0; y < rows; ++y)
        std::memcpy(bytes.data() + std::size_t(top + y) * width * 4,
                    static_cast<const std::uint8_t*>(data.pixels) + std::size_t(y) * data.pitch,
                    std::size_t(width) * 4);
    return true;
}

bool CFakeGpuDevice::ReadTexture(GpuId texture, void* pixels, int pitch)
{
    Call("ReadTexture");
    const auto found = m_record.textures.find(texture);
    if (found == m_record.textures.end())
        return false;
    // Fills the rows with a fixed byte instead of the stored texels; padding between width * 4 and
    // the pitch is left untouched.
    for (int y = 0; y < found->second.desc.height; ++y)
        std::memset(static_cast<std::uint8_t*>(pixels) + std::size_t(y) * pitch, 0x5A,
                    std::size_t(found->second.desc.width) * 4);
    return true;
}

GpuId CFakeGpuDevice::CreateVertexShader(const void* code, int size)
{
    if (!m_record.hasDevice)
        return 0;
    const GpuId id = New("vertexshader");
    // Stored by length, so zero bytes within the code are kept.
    m_record.shaders[id].assign(static_cast<const char*>(code), std::size_t(size));
    return id;
}

GpuId CFakeGpuDevice::CreatePixelShader(const void* code, int size)
{
    if (!m_record.hasDevice)
        return 0;
    const GpuId id = New("pixelshader");
    m_record.shaders[id].assign(static_cast<const char*>(code), std::size_t(size));
    return id;
}

GpuId CFakeGpuDevice::CreateInputLayout(const int* codes, int count)
{
    // One code outside 0 to 11 refuses the whole layout, before anything is counted.
    for (int i = 0; i < count; ++i) {
        if (codes[i] < 0 || codes[i] > 11)
            return 0;
    }
    return m_record.hasDevice && count > 0 ? New("layout") : 0;
}

GpuId CFakeGpuDevice::CreateBlendState(const platform::SGpuBlendDesc& desc)
{
    if (!m_record.hasDevice)
        return 0;
    const GpuId id = New("blend");
    m_record.blends[id] = desc;
    return id;
}

void CFakeGpuDevice::Destroy(GpuId object)
{
    Call("Destroy");
    // Logged even for an unknown or repeated id, so a test can spot a double destroy. Shader code
    // stays in the record until ReleaseDevice.
    m_record.destroyed.push_back(object);
    m_record.textures.erase(object);
    m_record.buffers.erase(object);
    m_record.blends.erase(object);
}

void CFakeGpuDevice::SetViewport(const platform::SGpuViewport& viewport)
{
    Call("SetViewport");
    m_viewport = viewport;
}

void CFakeGpuDevice::SetBlendState(GpuId state)
{
    Call("SetBlendState");
    // Kept as given, without checking that the id exists; neither Destroy nor ReleaseDevice resets
    // it.
    m_record.boundBlend = state;
}

void CFakeGpuDevice::SetRasterizerState(GpuId state)
{
    Call("SetRasterizerState");
    m_record.boundRasterizer = state;
}

} // namespace testsupport
