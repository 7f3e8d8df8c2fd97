#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

class ISaveData;

namespace msgskip {

// Which messages the player has read, across every save slot: one bit per
// message of the compiled script's message table, and named messages read
// up to a position. Kept in "MsgSkip.msk" (behind the game's save-file
// prefix) in the save folder; written when the main window closes.
class CMsgSkip {
public:
    struct SNamedMessage {
        std::int32_t id = 0;
        std::int32_t position = 0;
    };

    // A bit for each of the script's messages and the named ones read: a
    // million messages take 128 KiB, so this is room for any game and its
    // named messages, and little for the game to read.
    static constexpr std::uint32_t kMaxFileBytes = 64u << 20;

    CMsgSkip();
    virtual ~CMsgSkip();
    CMsgSkip(const CMsgSkip&) = delete;
    CMsgSkip& operator=(const CMsgSkip&) = delete;

    // Only the first start counts: it sizes the bits for the message count
    // and reads the file. Always true.
    bool Start(std::int32_t messageCount, std::string_view pathPrefix);
    bool IsStarted() const { return m_started; }

    bool IsMessageRead(std::int32_t message) const;
    void SetMessageRead(std::int32_t message);
    // The same id keeps the furthest position; another id replaces it.
    void MarkNamedMessageRead(const std::string& name, std::int32_t id, std::int32_t position);
    bool IsNamedMessageRead(const std::string& name, std::int32_t id, std::int32_t position) const;

    // Nothing is written while there are no message bits.
    bool Save();

    const std::vector<std::uint8_t>& GetBits() const { return m_bits; }

private:
    void Reset();
    bool Load();
    std::string GetPath() const { return m_pathPrefix + m_fileName; }
    bool HasBit(std::int32_t message) const;

    ISaveData* m_saveData;
    bool m_started = false;
    std::int32_t m_messageCount = 0;
    std::vector<std::uint8_t> m_bits; // message n: byte n / 8, bit 0x80 >> n % 8
    std::string m_fileName = "MsgSkip.msk";
    std::string m_pathPrefix;
    std::string m_storedText; // read from the file and written back unchanged
    std::map<std::string, SNamedMessage> m_named;
};

// The program-wide component; null outside its lifetime.
CMsgSkip* GetMsgSkip();

} // namespace msgskip

// Component creation and destruction; destruction writes nothing.
bool CreateMsgSkip();
void DestroyMsgSkip();

// The operations of the program-wide component (false, or nothing, while
// there is none).
bool StartMsgSkip(std::int32_t messageCount, const char* pathPrefix);
bool IsMessageRead(std::int32_t message);
void SetMessageRead(std::int32_t message);
void MarkNamedMessageRead(const char* name, std::int32_t id, std::int32_t position);
bool IsNamedMessageRead(const char* name, std::int32_t id, std::int32_t position);
bool SaveMsgSkip();
