/*
 * Reads a layer record and answers which keys lie at a frame. Read takes the fields common to all
 * kinds, checks the frame range and hands over to the key reader of the layer's kind. Graphic keys
 * lie in one array, with a second array saying where each frame's keys start; sound and script
 * keys lie in maps ordered by frame. A failed read leaves the layer partly filled until the next
 * Clear or Read.
 */
#include "parts/flat/FlatLayerData.h"

#include "parts/flat/FlatFields.h"
#include "parts/flat/FlatFormat.h"
#include "parts/flat/FlatTexts.h"

#include <algorithm>

namespace partsengine {

void CFlatLayerData::Clear()
{
    m_kind = 0;
    m_name.clear();
    m_itemName.clear();
    m_firstFrame = 0;
    m_frameCount = 0;
    m_graphicKeys.clear();
    // GetGraphicKeys takes an empty list of starts for a layer without graphic keys, so it must be
    // emptied together with them.
    m_frameStarts.clear();
    m_soundKeys.clear();
    m_scriptKeys.clear();
}

bool CFlatLayerData::Read(fileimage::CFileImageAnalyser& reader, std::int32_t version)
{
    Clear();
    // The chain stops at the first failure, and its order is the order of the fields in the file.
    if (!flatfields::ReadPaddedString(reader, m_name) || !flatfields::ReadPaddedString(reader, m_itemName) ||
        !reader.ReadInt32(m_kind) || !reader.ReadInt32(m_firstFrame) || !reader.ReadInt32(m_frameCount))
        return false;
    // With a first frame of 1048570 and 10 frames the last is 1048579, past the limit of 1048576,
    // so the read fails. A negative first frame is allowed.
    if (m_frameCount < 0 || GetLastFrame() >= flatformat::kFrameLimit)
        return false;
    switch (m_kind) {
    case flatformat::kLayerGraphic:
        return ReadGraphicKeys(reader, m_frameCount, version);
    case flatformat::kLayerSound:
        return ReadSoundKeys(reader);
    case flatformat::kLayerScript:
        return ReadScriptKeys(reader);
    // An unknown kind is kept without keys; the reader stays just after the common fields.
    default:
        return true;
    }
}

bool CFlatLayerData::ReadGraphicKeys(fileimage::CFileImageAnalyser& reader, std::int32_t frameCount,
                                     std::int32_t version)
{
    const std::uint32_t keySize = flatformat::GraphicKeySize(version);
    const bool counted = version >= flatformat::kVersionKeyCounts;
    // Every frame costs a key record, or at least its key count: a count the
    // bytes cannot hold fails before anything is sized by it.
    const std::uint64_t leastBytes = std::uint64_t(frameCount) * (counted ? 4 : keySize);
    // The sign is tested here too, since this method is public and can be called without Read's
    // check. At version 15, 10 frames need at least 40 bytes; at version 14, 1000.
    if (frameCount < 0 || leastBytes > reader.Remaining())
        return false;
    // One entry more than there are frames, so that the last frame has an end as well.
    m_frameStarts.reserve(std::size_t(frameCount) + 1);
    m_graphicKeys.reserve(std::min<std::size_t>(std::size_t(frameCount), reader.Remaining() / keySize));
    // Frames with 1, 0 and 2 keys give the starts 0, 1, 1, 3.
    m_frameStarts.push_back(0);
    for (std::int32_t frame = 0; frame < frameCount; ++frame) {
        // Files without key counts hold exactly one key per frame.
        std::uint32_t keys = 1;
        if (counted && !flatfields::ReadCount(reader, keys))
            return false;
        // Worked in 64 bits, so a huge count fails here before any key is added for it.
        if (std::uint64_t(keys) * keySize > reader.Remaining())
            return false;
        for (std::uint32_t k = 0; k < keys; ++k) {
            if (!m_graphicKeys.emplace_back().Read(reader, version))
                return false;
        }
        m_frameStarts.push_back(static_cast<std::uint32_t>(m_graphicKeys.size()));
    }
    return true;
}

bool CFlatLayerData::ReadSoundKeys(fileimage::CFileImageAnalyser& reader)
{
    std::uint32_t count = 0;
    if (!flatfields::ReadCount(reader, count))
        return false;
    for (std::uint32_t k = 0; k < count; ++k) {
        std::int32_t frame = 0;
        // A second key at the same frame fails the layer. Nothing is sized by the count, so one
        // that is too large simply runs out of bytes.
        if (!reader.ReadInt32(frame) || !m_soundKeys.try_emplace(frame).second)
            return false;
    }
    return true;
}

bool CFlatLayerData::ReadScriptKeys(fileimage::CFileImageAnalyser& reader)
{
    std::uint32_t count = 0;
    if (!flatfields::ReadCount(reader, count))
        return false;
    for (std::uint32_t k = 0; k < count; ++k) {
        std::int32_t frame = 0;
        if (!reader.ReadInt32(frame))
            return false;
        // The key is added first and then read in place; a frame that is already there fails.
        const auto [key, added] = m_scriptKeys.try_emplace(frame);
        if (!added || !key->second.Read(reader))
            return false;
    }
    return true;
}

void CFlatLayerData::InitRootSoundLayer()
{
    Clear();
    m_kind = flatformat::kLayerSound;
    m_name = texts::kRootSoundLayer;
    // One frame starting at 0 just covers the single key, so GetLastFrame gives 0.
    m_frameCount = 1;
    m_soundKeys.try_emplace(0);
}

std::span<const CFlatKeyDataGraphic> CFlatLayerData::GetGraphicKeys(std::int32_t frame) const
{
    // In 64 bits, as subtracting a negative first frame could overflow 32. In a layer from frame
    // 10 with the starts 0, 1, 1, 3, frame 12 has index 2 and gets keys 1 and 2, while frame 11
    // gets none.
    const std::int64_t index = std::int64_t{frame} - m_firstFrame;
    if (m_frameStarts.empty() || index < 0 || index >= std::int64_t(m_frameStarts.size()) - 1)
        return {};
    const std::uint32_t begin = m_frameStarts[std::size_t(index)];
    const std::uint32_t end = m_frameStarts[std::size_t(index) + 1];
    // The span points into the layer's own array and ends with the next Clear or Read.
    return {m_graphicKeys.data() + begin, end - begin};
}

const CFlatKeyDataSound* CFlatLayerData::GetSoundKey(std::int32_t frame) const
{
    const auto key = m_soundKeys.find(frame);
    return key == m_soundKeys.end() ? nullptr : &key->second;
}

const CFlatKeyDataScript* CFlatLayerData::GetScriptKey(std::int32_t frame) const
{
    const auto key = m_scriptKeys.find(frame);
    return key == m_scriptKeys.end() ? nullptr : &key->second;
}

std::int32_t CFlatLayerData::FindScriptKeyFrame(const std::string& text) const
{
    // Keys that only jump or stop have an empty text, so an empty search would otherwise find one
    // of them.
    if (m_kind != flatformat::kLayerScript || text.empty())
        return -1;
    // The map runs in rising frame order, so the first match is the earliest frame.
    for (const auto& [frame, key] : m_scriptKeys) {
        if (key.text == text)
            return frame;
    }
    return -1;
}

} // namespace partsengine
