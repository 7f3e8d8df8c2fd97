#pragma once

#include "foundation/common/RefCounter.h"
#include "foundation/host/DebugServices.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace dplogviewer {

// The log channels the log-viewer program shows: the program-wide log
// writes to "Umbo" (channel 0), scripts add channels of their own. Texts
// keep CR LF line ends and only grow until cleared. When the last reference
// goes, every channel with a save name is written to that file. The
// program-wide log writes from worker threads too, so the channels have a
// lock of their own.
class CDPLog : public common::SuicideRefCounter<IOutputLog> {
public:
    CDPLog();

    // A new channel every time, also for a name already in use.
    int AddChannel(const char* name) override;
    // LF becomes CR LF, a lone CR stays.
    void Write(int channel, const char* text) override;
    void ClearText(int channel) override;
    // The text as the whole file "LOG\<name>" of the save folder. False for
    // a bad channel, a name leading out of the log folder, without the path
    // service and when the write fails.
    bool SaveToFile(int channel, const char* fileName) override;
    bool AppendSaveName(int channel, const char* text) override;
    bool ClearSaveName(int channel) override;
    void WriteDefault(const char* text) override { Write(m_defaultChannel, text); }

    // The log-viewer program's payload: the count, then each channel's name
    // and text with their NULs.
    std::vector<std::uint8_t> MakeChannelPayload() const;

protected:
    ~CDPLog() override;

private:
    struct SChannel {
        std::string name;
        std::string saveName;
        std::string text;
    };
    // Under the lock.
    SChannel* Find(int channel);
    // The save folder's "LOG", found on first use; "" without the path
    // service.
    std::string GetLogFolder();

    mutable std::mutex m_lock;
    std::vector<SChannel> m_channels;
    int m_defaultChannel = 0;
    // The save folder's "LOG", once known.
    std::string m_logFolder;
};

} // namespace dplogviewer
