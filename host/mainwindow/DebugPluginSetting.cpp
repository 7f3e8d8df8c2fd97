/*
 * Loads and saves the list of open plug-in indices as a small tagged file: the tag, a version, a
 * count, then one 32-bit word for each index. Load and Save have to keep the same field order, and
 * both go through the save-data object this class owns.
 */
#include "host/mainwindow/DebugPluginSetting.h"

#include "data/savedata/SaveData.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"

namespace mainwindow {

namespace {

constexpr const char* kTag = "SDP";
constexpr std::int32_t kVersion = 1;

} // namespace

// The reference that comes with the new object is given back by Release in the destructor.
CDebugPluginSetting::CDebugPluginSetting() : m_saveData(new savedata::CSaveData) {}

CDebugPluginSetting::~CDebugPluginSetting()
{
    m_saveData->Release();
}

bool CDebugPluginSetting::Load()
{
    indices.clear();
    if (!m_saveData->SaveFileExists(kFileName))
        return true;
    std::vector<std::uint8_t> image;
    if (!savedata::ReadReportingFailure(*m_saveData, kFileName, kMaxFileBytes, image))
        return false;
    fileimage::CFileImageAnalyser reader(image.data(), image.data() + image.size());
    std::int32_t version = 0;
    std::int32_t count = 0;
    if (!reader.ReadTaggedHeader(kTag, kVersion, kVersion, version) || !reader.ReadInt32(count))
        return false;
    // The count is not trusted to reserve memory: one that is too large fails at the first read
    // past the end, and a negative one reads nothing.
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t index = 0;
        if (!reader.ReadInt32(index))
            return false;
        indices.push_back(index);
    }
    return true;
}

bool CDebugPluginSetting::Save()
{
    fileimage::CFileImageMaker writer;
    writer.WriteString(kTag);
    writer.WriteInt32(kVersion);
    writer.WriteInt32(static_cast<std::int32_t>(indices.size()));
    for (std::int32_t index : indices)
        writer.WriteInt32(index);
    if (!m_saveData->WriteSaveFile(kFileName, writer.GetImage()))
        return savedata::ReportSaveFailure(kFileName);
    return true;
}

} // namespace mainwindow
