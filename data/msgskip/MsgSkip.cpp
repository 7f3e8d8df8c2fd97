/*
 * Keeps the read marks of a game's messages in memory and moves them to and from one save file.
 * Start sizes and clears the bit array, then lets Load lay the file's contents over it; until then
 * the queries answer false and the setters do nothing. Marks change memory only and reach the disk
 * when Save is called. The free functions at the end forward to the single g_msgSkip instance and
 * accept its absence, so callers need no check of their own.
 */
#include "data/msgskip/MsgSkip.h"

#include "data/savedata/SaveData.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"

#include <algorithm>
#include <memory>

namespace msgskip {

namespace {

constexpr const char* kTag = "MSK";
constexpr std::int32_t kVersion = 0;

std::unique_ptr<CMsgSkip> g_msgSkip;

// Bytes for a message count, worked out in 64 bits so that no count from a
// file can wrap.
std::int64_t BytesFor(std::int64_t messageCount)
{
    // Adding 7 rounds up to whole bytes: 8 messages give 15 / 8 = 1, 9 give 16 / 8 = 2, and 0
    // gives 7 / 8 = 0, which leaves a game without messages with an empty bit array.
    return (messageCount + 7) / 8;
}

} // namespace

CMsgSkip::CMsgSkip() : m_saveData(new savedata::CSaveData)
{
}

CMsgSkip::~CMsgSkip()
{
    m_saveData->Release();
}

bool CMsgSkip::Start(std::int32_t messageCount, std::string_view pathPrefix)
{
    // Running on would reach Reset and drop the marks set since the first start.
    if (m_started)
        return true;
    // A negative count would otherwise turn into a huge size when Reset converts it to size_t.
    m_messageCount = std::max<std::int32_t>(messageCount, 0);
    m_pathPrefix = pathPrefix;
    Reset();
    // The result is not looked at: with a missing or unreadable file the component still starts,
    // with whatever Load had stored before it gave up.
    Load();
    m_started = true;
    return true;
}

void CMsgSkip::Reset()
{
    m_bits.assign(static_cast<std::size_t>(BytesFor(m_messageCount)), 0);
    m_named.clear();
}

bool CMsgSkip::Load()
{
    if (m_bits.empty())
        return true;
    const std::string path = GetPath();
    if (!m_saveData->SaveFileExists(path.c_str()))
        return true;
    std::vector<std::uint8_t> image;
    if (!savedata::ReadReportingFailure(*m_saveData, path.c_str(), kMaxFileBytes, image))
        return false;

    fileimage::CFileImageAnalyser reader(image.data(), image.data() + image.size());
    std::int32_t version = 0;
    std::string storedText;
    std::int32_t fileCount = 0;
    std::int32_t bitBytes = 0;
    if (!reader.ReadTaggedHeader(kTag, kVersion, kVersion, version) || !reader.ReadCString(storedText))
        return false;
    m_storedText = std::move(storedText);
    if (!reader.ReadInt32(fileCount) || !reader.ReadInt32(bitBytes) || bitBytes <= 0 ||
        static_cast<std::size_t>(bitBytes) > reader.Remaining())
        return false;
    // The pointer leads into image rather than to a copy, so image has to live until the bits are
    // copied below.
    const std::uint8_t* bits = reader.GetCursor();
    reader.Skip(bitBytes);

    // The file's bits are taken only when they cover no more messages than
    // the game has now, counted in whole bytes.
    std::fill(m_bits.begin(), m_bits.end(), 0);
    // Say the file counts 10 messages and the game 20: usable is 2, the file's 2 bytes are copied
    // and the third byte stays 0. With 20 in the file and 10 in the game, 3 bytes exceed the
    // usable 2 and the load fails with no message marked.
    const std::int64_t usable = BytesFor(std::min<std::int64_t>(fileCount, m_messageCount));
    if (usable > static_cast<std::int64_t>(m_bits.size()) || bitBytes > usable)
        return false;
    std::copy(bits, bits + bitBytes, m_bits.begin());

    m_named.clear();
    std::int32_t namedCount = 0;
    if (!reader.ReadInt32(namedCount))
        return false;
    for (std::int32_t i = 0; i < namedCount; ++i) {
        std::string name;
        SNamedMessage named;
        if (!reader.ReadCString(name) || !reader.ReadInt32(named.id) || !reader.ReadInt32(named.position))
            return false;
        // If a name occurs twice in the file, emplace keeps the first record. Records stored
        // before a failed read stay in the map.
        m_named.emplace(std::move(name), named);
    }
    return true;
}

bool CMsgSkip::Save()
{
    if (m_bits.empty())
        return true;
    fileimage::CFileImageMaker writer;
    writer.WriteString(kTag);
    writer.WriteInt32(kVersion);
    writer.WriteString(m_storedText);
    writer.WriteInt32(m_messageCount);
    writer.WriteInt32(static_cast<int>(m_bits.size()));
    writer.WriteBytes(m_bits.data(), static_cast<int>(m_bits.size()));
    writer.WriteInt32(static_cast<int>(m_named.size()));
    for (const auto& [name, named] : m_named) {
        writer.WriteString(name);
        writer.WriteInt32(named.id);
        writer.WriteInt32(named.position);
    }
    const std::string path = GetPath();
    return m_saveData->WriteSaveFile(path.c_str(), writer.GetImage()) || savedata::ReportSaveFailure(path);
}

// The bound is the message count, not the array size: 10 messages take 2 bytes, and the 6 spare
// bits must not pass for messages 10 to 15.
bool CMsgSkip::HasBit(std::int32_t message) const
{
    return m_started && !m_bits.empty() && message >= 0 && message < m_messageCount;
}

bool CMsgSkip::IsMessageRead(std::int32_t message) const
{
    // Message 10 is in byte 10 / 8 = 1 under the mask 0x80 >> 2 = 0x20. HasBit comes first because
    // it keeps the index inside the array.
    return HasBit(message) && (m_bits[static_cast<std::size_t>(message / 8)] & (0x80 >> (message % 8))) != 0;
}

void CMsgSkip::SetMessageRead(std::int32_t message)
{
    if (HasBit(message))
        m_bits[static_cast<std::size_t>(message / 8)] |= static_cast<std::uint8_t>(0x80 >> (message % 8));
}

void CMsgSkip::MarkNamedMessageRead(const std::string& name, std::int32_t id, std::int32_t position)
{
    if (!m_started)
        return;
    const auto [it, added] = m_named.try_emplace(name, SNamedMessage{id, position});
    if (added)
        return;
    SNamedMessage& named = it->second;
    // With id 5 stored at position 10, marking position 7 leaves 10, while marking id 6 at
    // position 0 replaces both values.
    if (named.id == id) {
        named.position = std::max(named.position, position);
    } else {
        named = SNamedMessage{id, position};
    }
}

bool CMsgSkip::IsNamedMessageRead(const std::string& name, std::int32_t id, std::int32_t position) const
{
    if (!m_started)
        return false;
    const auto it = m_named.find(name);
    return it != m_named.end() && it->second.id == id && it->second.position >= position;
}

CMsgSkip* GetMsgSkip()
{
    return g_msgSkip.get();
}

} // namespace msgskip

using msgskip::GetMsgSkip;

bool CreateMsgSkip()
{
    // The old instance goes before the new one is built, so two never exist at once.
    msgskip::g_msgSkip.reset();
    msgskip::g_msgSkip = std::make_unique<msgskip::CMsgSkip>();
    return true;
}

void DestroyMsgSkip()
{
    msgskip::g_msgSkip.reset();
}

bool StartMsgSkip(std::int32_t messageCount, const char* pathPrefix)
{
    // A string_view cannot be made from a null pointer, so a missing prefix becomes an empty one.
    return GetMsgSkip() && GetMsgSkip()->Start(messageCount, pathPrefix ? pathPrefix : "");
}

bool IsMessageRead(std::int32_t message)
{
    return GetMsgSkip() && GetMsgSkip()->IsMessageRead(message);
}

void SetMessageRead(std::int32_t message)
{
    if (GetMsgSkip())
        GetMsgSkip()->SetMessageRead(message);
}

void MarkNamedMessageRead(const char* name, std::int32_t id, std::int32_t position)
{
    if (name && GetMsgSkip())
        GetMsgSkip()->MarkNamedMessageRead(name, id, position);
}

bool IsNamedMessageRead(const char* name, std::int32_t id, std::int32_t position)
{
    return name && GetMsgSkip() && GetMsgSkip()->IsNamedMessageRead(name, id, position);
}

bool SaveMsgSkip()
{
    return GetMsgSkip() && GetMsgSkip()->Save();
}
