/*
 * Keeps typed values in one save file. Writing collects the whole image in memory and stores it
 * only in Close; reading loads the whole file when it is opened and moves a cursor over the
 * buffer. Both opens go through Close first, so pending values are stored before another file
 * takes their place, and a failed store stops the open. A write puts a tag byte before its value
 * and a read checks that tag first, so values must be read in the order they were written.
 */
#include "data/vsfile/VSFile.h"

#include "data/savedata/SaveData.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"

namespace vsfile {

namespace {

constexpr const char* kTag = "VSF";
constexpr std::int32_t kVersion = 0;
// What a script keeps in one file: the values it wrote, read back whole.
// A file of more than this is damaged.
constexpr std::uint32_t kMaxFileBytes = 256u << 20;

enum EValueTag : std::uint8_t { kByteTag = 0, kIntTag = 1, kFloatTag = 2, kStringTag = 3 };

std::unique_ptr<CVSFile> g_vsFile;

} // namespace

CVSFile::CVSFile() = default;

CVSFile::~CVSFile()
{
    Close();
}

bool CVSFile::Close()
{
    // Returns before any member changes, so the image and the name are still there when Close is
    // called again.
    if (m_writing && !WriteSaveFile(m_fileName, m_image->GetImage()))
        return false;
    m_writing = false;
    m_reading = false;
    m_image.reset();
    // The cursor was made over pointers into m_readBuffer and must not be used once the buffer is
    // cleared.
    m_cursor.reset();
    m_readBuffer.clear();
    return true;
}

bool CVSFile::OpenWrite(std::string_view name)
{
    if (!Close())
        return false;
    m_image = std::make_unique<fileimage::CFileImageMaker>();
    m_image->WriteString(kTag);
    m_image->WriteInt32(kVersion);
    m_fileName = name;
    m_writing = true;
    return true;
}

bool CVSFile::OpenRead(std::string_view name)
{
    if (!Close())
        return false;
    if (ReadSaveFile(name, kMaxFileBytes, m_readBuffer) != EBoundedRead::Read) {
        m_readBuffer.clear();
        return false;
    }
    // m_reading stays false here, so ReadTag turns reads away before it would use the null cursor.
    if (m_readBuffer.empty())
        return true;
    auto cursor = std::make_unique<fileimage::CFileImageAnalyser>(m_readBuffer.data(),
                                                                  m_readBuffer.data() + m_readBuffer.size());
    std::int32_t version = 0;
    if (!cursor->ReadTaggedHeader(kTag, kVersion, kVersion, version)) {
        m_readBuffer.clear();
        return false;
    }
    m_cursor = std::move(cursor);
    m_fileName = name;
    m_reading = true;
    return true;
}

bool CVSFile::StartValue(std::uint8_t tag)
{
    if (!m_writing)
        return false;
    m_image->WriteBytes(&tag, 1);
    return true;
}

bool CVSFile::WriteByte(std::int32_t value)
{
    if (!StartValue(kByteTag))
        return false;
    // 300 is stored as 44 and -1 as 255.
    const auto byte = static_cast<std::uint8_t>(value);
    m_image->WriteBytes(&byte, 1);
    return true;
}

bool CVSFile::WriteInt(std::int32_t value)
{
    if (!StartValue(kIntTag))
        return false;
    m_image->WriteInt32(value);
    return true;
}

bool CVSFile::WriteFloat(float value)
{
    if (!StartValue(kFloatTag))
        return false;
    m_image->WriteFloat(value);
    return true;
}

bool CVSFile::WriteString(std::string_view value)
{
    if (!StartValue(kStringTag))
        return false;
    m_image->WriteString(value);
    return true;
}

bool CVSFile::ReadTag(std::uint8_t tag)
{
    std::int8_t read = 0;
    // The flag is tested first because the cursor exists only while m_reading is set.
    return m_reading && m_cursor->ReadInt8(read) && static_cast<std::uint8_t>(read) == tag;
}

bool CVSFile::ReadByte(std::int32_t& out)
{
    std::int8_t value = 0;
    if (!ReadTag(kByteTag) || !m_cursor->ReadInt8(value))
        return false;
    // The analyser gives a signed byte: a stored 200 arrives as -56, and the cast makes it 200
    // again.
    out = static_cast<std::uint8_t>(value);
    return true;
}

bool CVSFile::ReadInt(std::int32_t& out)
{
    return ReadTag(kIntTag) && m_cursor->ReadInt32(out);
}

bool CVSFile::ReadFloat(float& out)
{
    return ReadTag(kFloatTag) && m_cursor->ReadFloat(out);
}

bool CVSFile::ReadString(std::string& out)
{
    return ReadTag(kStringTag) && m_cursor->ReadCString(out);
}

CVSFile* GetVSFile()
{
    return g_vsFile.get();
}

} // namespace vsfile

bool CreateVSFile()
{
    // The old object goes first, so that it writes out its values before a new one exists.
    vsfile::g_vsFile.reset();
    vsfile::g_vsFile = std::make_unique<vsfile::CVSFile>();
    return true;
}

void DestroyVSFile()
{
    vsfile::g_vsFile.reset();
}
