#include "debug/dplogviewer/DPLog.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/common/PathString.h"
#include "foundation/common/StringConversion.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/filesystem/Directory.h"
#include "foundation/filesystem/WholeFile.h"
#include "foundation/host/GameServices.h"
#include "foundation/host/MainSystem.h"

#include <limits>

namespace dplogviewer {

CDPLog::CDPLog()
{
    m_defaultChannel = AddChannel("Umbo");
}

CDPLog::~CDPLog()
{
    // A failed write here has nobody to tell.
    for (std::size_t i = 0; i < m_channels.size(); ++i) {
        if (!m_channels[i].saveName.empty())
            SaveToFile(static_cast<int>(i), m_channels[i].saveName.c_str());
    }
}

CDPLog::SChannel* CDPLog::Find(int channel)
{
    return channel >= 0 && static_cast<std::size_t>(channel) < m_channels.size()
               ? &m_channels[static_cast<std::size_t>(channel)]
               : nullptr;
}

int CDPLog::AddChannel(const char* name)
{
    m_channels.push_back({name ? name : "", {}, {}});
    return static_cast<int>(m_channels.size() - 1);
}

void CDPLog::Write(int channel, const char* text)
{
    SChannel* target = Find(channel);
    if (!target || !text)
        return;
    static const StringReplacements kLineEnds = {{"\n", "\r\n"}, {"\r\r", "\r"}};
    target->text += ReplaceStrings(text, kLineEnds);
}

void CDPLog::ClearText(int channel)
{
    if (SChannel* target = Find(channel))
        target->text.clear();
}

bool CDPLog::SaveToFile(int channel, const char* fileName)
{
    const SChannel* source = Find(channel);
    // Names come from scripts: they stay inside the log folder.
    if (!source || !fileName || !IsPathInsideFolder(fileName) ||
        source->text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return false;
    if (m_logFolder.empty()) {
        auto* paths = host::QueryMainSystem<IQuillPath>(IID_IQuillPath);
        const char* saveFolder = paths ? paths->GetSaveFolder() : nullptr;
        if (!saveFolder || !*saveFolder)
            return false;
        m_logFolder = std::string(saveFolder) + "LOG";
    }
    CreateDirectoryTree(m_logFolder);
    return WriteWholeFile(m_logFolder + "\\" + fileName, source->text.data(), static_cast<int>(source->text.size()));
}

bool CDPLog::AppendSaveName(int channel, const char* text)
{
    SChannel* target = Find(channel);
    if (!target)
        return false;
    target->saveName += text ? text : "";
    return true;
}

bool CDPLog::ClearSaveName(int channel)
{
    SChannel* target = Find(channel);
    if (!target)
        return false;
    target->saveName.clear();
    return true;
}

std::vector<std::uint8_t> CDPLog::MakeChannelPayload() const
{
    fileimage::CFileImageMaker maker;
    maker.WriteInt32(static_cast<int>(m_channels.size()));
    for (const SChannel& channel : m_channels) {
        maker.WriteString(channel.name);
        maker.WriteString(channel.text);
    }
    return maker.TakeImage();
}

} // namespace dplogviewer
