#pragma once

#include "adventure/advloglist/TrimmedVector.h"

#include <cstddef>
#include <cstdint>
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
    // An entry's lines lie back to back in the log's one text, and line
    // starts in its one list, so a long log costs no allocation per entry
    // or line, and dropping the oldest entries frees nothing one by one.
    struct SEntry {
        // The position of its first byte in the text.
        std::uint64_t text = 0;
        // The position, in the list of starts, of where its second line
        // begins; each later line's start follows.
        std::uint64_t starts = 0;
        // The position of its first pair's first string in the pair texts.
        std::uint64_t pairs = 0;
        std::uint32_t lineCount = 1;
        std::uint32_t pairCount = 0;
    };
    // The stores of a log, swapped in whole by a load.
    struct SStore {
        TTrimmedVector<SEntry> entries;
        TTrimmedVector<char> text;
        TTrimmedVector<std::uint64_t> starts;
        // Each pair's first and second string, one after the other.
        TTrimmedVector<std::string> pairs;

        void OpenEntry();
        std::uint64_t EntryEnd(std::size_t entry) const;
        std::uint64_t LineStart(std::size_t entry, std::size_t line) const;
        std::string_view Line(std::size_t entry, std::size_t line) const;
        bool IsLastLineEmpty(std::size_t entry) const;
        const std::string& PairText(int entry, int index, int which) const;
    };

    bool FindEntry(int entry) const;
    // The entry's lines without an empty last one.
    int CountLines(std::size_t entry) const;

    SStore m_store;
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
