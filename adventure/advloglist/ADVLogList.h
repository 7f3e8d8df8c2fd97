#pragma once

#include <cstddef>
#include <cstdint>
#include <deque>
#include <string>
#include <string_view>
#include <vector>

namespace tarnvm {
class CHLLArg;
class CHLLValue;
} // namespace tarnvm

// "ZuroraraADVLogList": the message log of an adventure game. The script
// appends what it shows, grouped into entries with the speaker's name and
// pairs of strings, reads it back for its backlog screen and keeps it in
// its own save data as an int array holding the log image.
namespace advloglist {

class CADVLogList {
public:
    // At most this many entries, the open one included.
    static constexpr std::size_t kLimit = 1000;

    CADVLogList();

    // All entries go; one new entry stays and the log is enabled. The
    // current name stays.
    void Clear();
    // While enabled: a name other than the current one commits the open
    // entry first; the text continues the open entry's last line.
    void AppendText(std::string_view text, std::string_view name);
    void NewLine();
    // While enabled: an open entry with text is closed and a new one
    // opened; the oldest entries beyond the limit go.
    void Commit();
    void AddPair(std::string_view first, std::string_view second);
    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }

    // Without the open entry while it holds nothing.
    int GetEntryCount() const;
    // Without a last line that is empty. The queries answer 0 or an empty
    // text outside the log.
    int GetLineCount(int entry) const;
    std::string_view GetLine(int entry, int line) const;
    int GetPairCount(int entry) const;
    const std::string& GetPairFirst(int entry, int index) const;
    const std::string& GetPairSecond(int entry, int index) const;

    // The log image: tag "ADL", version 1, the entries oldest first, the
    // enabled byte and the current name, padded with zeros to whole ints.
    std::vector<std::uint8_t> MakeImage() const;
    // Replaces the log by the image only when all of it reads; a damaged
    // image leaves the log as it was. The limit is not applied here.
    bool LoadImage(const std::uint8_t* bytes, std::size_t size);

private:
    // An entry's lines lie back to back in one string, so a line costs no
    // allocation of its own: a long log is mostly entries of one line.
    struct SEntry {
        std::string text;
        // Where each line after the first begins in the text.
        std::vector<std::size_t> starts;
        std::vector<std::string> firsts;
        std::vector<std::string> seconds;

        std::size_t LineCount() const { return starts.size() + 1; }
        std::string_view Line(std::size_t line) const;
        bool IsLastLineEmpty() const { return text.size() == (starts.empty() ? 0 : starts.back()); }
    };

    const SEntry* FindEntry(int entry) const;
    // The open entry's lines without an empty last one.
    static int CountLines(const SEntry& entry);

    // Constant-time access by index and cheap removal of the oldest.
    std::deque<SEntry> m_entries;
    bool m_enabled = true;
    std::string m_name;
};

// The program-wide log; null outside the components' life.
CADVLogList* GetADVLogList();

} // namespace advloglist

// Replaces a log made before.
bool CreateADVLogList();
void DestroyADVLogList();

namespace advloglist {

tarnvm::CHLLValue* ADVLogListDispatch(tarnvm::CHLLValue* result, unsigned function,
                                      std::vector<tarnvm::CHLLArg>* arguments);
// Makes the binder serve "ZuroraraADVLogList"; false when it refused.
bool RegisterHLLLibrary();

} // namespace advloglist
