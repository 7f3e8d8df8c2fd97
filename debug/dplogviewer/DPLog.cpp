/*
 * Collects log text in memory by channel and writes it to files on request or on destruction. A
 * channel number is an index into a vector that only grows, so it stays valid for the life of the
 * log. Public methods take the lock themselves, while Find and GetLogFolder expect it to be held
 * already. Since the mutex is not recursive, code holding it must not call a public method that
 * locks.
 */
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
        // No lock is held in this loop because SaveToFile takes it itself.
        const std::string saveName = m_channels[i].saveName;
        if (!saveName.empty())
            SaveToFile(static_cast<int>(i), saveName.c_str());
    }
}

// The pointer leads into the vector, so it may be used only while the lock is held: a later
// AddChannel can move the elements.
CDPLog::SChannel* CDPLog::Find(int channel)
{
    return channel >= 0 && static_cast<std::size_t>(channel) < m_channels.size()
               ? &m_channels[static_cast<std::size_t>(channel)]
               : nullptr;
}

int CDPLog::AddChannel(const char* name)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    m_channels.push_back({name ? name : "", {}, {}});
    return static_cast<int>(m_channels.size() - 1);
}

void CDPLog::Write(int channel, const char* text)
{
    if (!text)
        return;
    // The order matters. The first pair turns an existing CR LF into CR CR LF, and the second
    // brings it back to CR LF.
    static const StringReplacements kLineEnds = {{"\n", "\r\n"}, {"\r\r", "\r"}};
    const std::string normalised = ReplaceStrings(text, kLineEnds);
    const std::lock_guard<std::mutex> lock(m_lock);
    if (SChannel* target = Find(channel))
        target->text += normalised;
}

void CDPLog::ClearText(int channel)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    if (SChannel* target = Find(channel))
        target->text.clear();
}

std::string CDPLog::GetLogFolder()
{
    // Only a found folder is remembered; after a failed look-up the next call asks again. "LOG" is
    // added directly, so the save folder must end in a separator.
    if (m_logFolder.empty()) {
        auto* paths = host::QueryMainSystem<IQuillPath>(IID_IQuillPath);
        const char* saveFolder = paths ? paths->GetSaveFolder() : nullptr;
        if (saveFolder && *saveFolder)
            m_logFolder = std::string(saveFolder) + "LOG";
    }
    return m_logFolder;
}

bool CDPLog::SaveToFile(int channel, const char* fileName)
{
    // Names come from scripts: they stay inside the log folder.
    if (!fileName || !IsPathInsideFolder(fileName))
        return false;
    std::string text;
    std::string folder;
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        const SChannel* source = Find(channel);
        if (!source)
            return false;
        text = source->text;
        folder = GetLogFolder();
    }
    // Written outside the lock: nothing the file system says may come back
    // to the log while it is held.
    if (folder.empty() || text.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return false;
    // WriteWholeFile gets its length as an int, which is why longer texts were turned away above.
    CreateDirectoryTree(folder);
    return WriteWholeFile(folder + "\\" + fileName, text.data(), static_cast<int>(text.size()));
}

bool CDPLog::AppendSaveName(int channel, const char* text)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    SChannel* target = Find(channel);
    if (!target)
        return false;
    // The name is built up over several calls: "day" and then ".txt" give "day.txt". Null adds
    // nothing and still counts as success.
    target->saveName += text ? text : "";
    return true;
}

bool CDPLog::ClearSaveName(int channel)
{
    const std::lock_guard<std::mutex> lock(m_lock);
    SChannel* target = Find(channel);
    if (!target)
        return false;
    target->saveName.clear();
    return true;
}

std::vector<std::uint8_t> CDPLog::MakeChannelPayload() const
{
    const std::lock_guard<std::mutex> lock(m_lock);
    // The lock is held through the loop so that the count written first matches the channels that
    // follow.
    fileimage::CFileImageMaker maker;
    maker.WriteInt32(static_cast<int>(m_channels.size()));
    for (const SChannel& channel : m_channels) {
        maker.WriteString(channel.name);
        maker.WriteString(channel.text);
    }
    return maker.TakeImage();
}

} // namespace dplogviewer
