/*
 * Keeps the window's options, placement and scale, and moves them to and from one versioned save
 * file. Load accepts every layout from version 0 to kVersion and fills in what an older one lacks,
 * while Save writes the newest layout only. Both go through the fields in the same order.
 */
#include "host/mainwindow/WindowSetting.h"

#include "data/savedata/SaveData.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"

#include <cmath>
#include <string>
#include <vector>

namespace mainwindow {
namespace {

constexpr const char* kTag = "AWS";
constexpr std::int32_t kVersion = 5;
constexpr float kMinScale = 0.1f;
constexpr float kMaxScale = 1.0f;

// Indexed by option number. The constructor copies these, so they stand when Load finds no file.
constexpr std::array<std::int32_t, CWindowSetting::kOptionCount> kDefaultOptions = {1, 1, 0, 0, 1, 1, 1};

bool ReadFlag(fileimage::CFileImageAnalyser& reader, std::int32_t& option)
{
    std::int32_t value = 0;
    if (!reader.ReadInt32(value))
        return false;
    option = value != 0 ? 1 : 0;
    return true;
}

// The confirm options are read as one byte, not four, to match the WriteBool calls in Save.
bool ReadByteFlag(fileimage::CFileImageAnalyser& reader, std::int32_t& option)
{
    std::int8_t value = 0;
    if (!reader.ReadInt8(value))
        return false;
    option = value != 0 ? 1 : 0;
    return true;
}

} // namespace

CWindowSetting::CWindowSetting()
    : m_saveData(common::CInterfacePtr<ISaveData>::Attach(new savedata::CSaveData)), m_options(kDefaultOptions)
{
}

// A missing file is a success that leaves the members as they are. Values are stored as they are
// read, so after a false return some members may already hold the file's values.
bool CWindowSetting::Load()
{
    if (!m_saveData.Get()->SaveFileExists(kFileName))
        return true;
    std::vector<std::uint8_t> image;
    if (!savedata::ReadReportingFailure(*m_saveData.Get(), kFileName, kMaxFileBytes, image))
        return false;

    fileimage::CFileImageAnalyser reader(image.data(), image.data() + image.size());
    std::int32_t version = 0;
    if (!reader.ReadTaggedHeader(kTag, 0, kVersion, version))
        return false;
    if (!ReadFlag(reader, m_options[kWindowedFullScreen]) || !reader.ReadInt32(m_options[kPresentMode]))
        return false;
    // Options a version did not have yet take their defaults.
    m_options[kVerticalSync] = 0;
    // A version 1 file has this flag but none of the later options, so its next value is already
    // the full-screen state below.
    if (version >= 1 && !ReadFlag(reader, m_options[kVerticalSync]))
        return false;
    m_options[kRestorePlacement] = 0;
    if (version >= 2 && !ReadFlag(reader, m_options[kRestorePlacement]))
        return false;
    m_options[kMinimiseWhenInactive] = 1;
    if (version >= 3 && !ReadFlag(reader, m_options[kMinimiseWhenInactive]))
        return false;
    m_options[kConfirmTitle] = 1;
    m_options[kConfirmQuit] = 1;
    if (version >= 4 &&
        (!ReadByteFlag(reader, m_options[kConfirmTitle]) || !ReadByteFlag(reader, m_options[kConfirmQuit])))
        return false;
    std::int32_t state = 0;
    if (!ReadFlag(reader, state))
        return false;
    fullScreen = state != 0;
    // Four 32-bit values take 16 bytes; this one test covers the four reads that follow.
    if (reader.Remaining() < 16)
        return false;
    reader.ReadInt32(left);
    reader.ReadInt32(top);
    reader.ReadInt32(width);
    reader.ReadInt32(height);
    m_scale = 1.0f;
    if (version >= 5) {
        float scale = 1.0f;
        if (!reader.ReadFloat(scale))
            return false;
        // SetScale bounds the value, so a stored 0 becomes 0.1 and a stored 5 becomes 1.
        SetScale(scale);
    }
    return true;
}

bool CWindowSetting::Save()
{
    fileimage::CFileImageMaker writer;
    writer.WriteString(kTag);
    // The order and widths below must match Load. Another field needs a higher kVersion and a read
    // there guarded by it.
    writer.WriteInt32(kVersion);
    writer.WriteInt32(m_options[kWindowedFullScreen]);
    writer.WriteInt32(m_options[kPresentMode]);
    writer.WriteInt32(m_options[kVerticalSync]);
    writer.WriteInt32(m_options[kRestorePlacement]);
    writer.WriteInt32(m_options[kMinimiseWhenInactive]);
    writer.WriteBool(m_options[kConfirmTitle] != 0);
    writer.WriteBool(m_options[kConfirmQuit] != 0);
    writer.WriteInt32(fullScreen ? 1 : 0);
    writer.WriteInt32(left);
    writer.WriteInt32(top);
    writer.WriteInt32(width);
    writer.WriteInt32(height);
    writer.WriteFloat(m_scale);
    if (!m_saveData.Get()->WriteSaveFile(kFileName, writer.GetImage()))
        return savedata::ReportSaveFailure(kFileName);
    return true;
}

// Removes the file only; the values in memory stay.
bool CWindowSetting::Delete()
{
    return m_saveData.Get()->DeleteSaveFile(kFileName);
}

bool CWindowSetting::SetOption(int type, std::int32_t value)
{
    if (type < 0 || type >= kOptionCount)
        return false;
    // The present mode is kept as given, while the other options are flags: a 7 is stored as 1.
    m_options[static_cast<std::size_t>(type)] = type == kPresentMode ? value : (value != 0 ? 1 : 0);
    return true;
}

bool CWindowSetting::GetOption(int type, std::int32_t& value) const
{
    if (type < 0 || type >= kOptionCount)
        return false;
    value = m_options[static_cast<std::size_t>(type)];
    return true;
}

void CWindowSetting::SetScale(float scale)
{
    // A damaged file's scale must not size the view by nothing or by a
    // non-number.
    if (std::isnan(scale))
        scale = kMaxScale;
    // std::fmax passes over a NaN, so without the test above one would end up as the smallest
    // scale, 0.1, instead of 1.
    m_scale = std::fmin(std::fmax(scale, kMinScale), kMaxScale);
}

} // namespace mainwindow
