#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace zure {

class IGroupTree;

// Told when a group's user volume or mute changes.
class IChangeVolumeCallback {
public:
    virtual void OnVolumeChanged(int group, int volume) = 0;
    virtual void OnMuteChanged(int group, bool mute) = 0;
    virtual ~IChangeVolumeCallback() = default;
};

// The user's group settings: volume 0 to 100, mute and name of 64 groups.
class IVolumeValancer {
public:
    virtual bool SetCount(int count) = 0;
    virtual bool SetName(int group, const char* name) = 0;
    virtual bool SetVolume(int group, int volume) = 0;
    virtual bool SetMute(int group, bool mute) = 0;
    virtual int GetCount() = 0;
    virtual const char* GetName(int group) = 0;
    virtual int GetVolume(int group) = 0;
    virtual int GetDefaultVolume(int group) = 0;
    virtual bool GetMute(int group) = 0;
    virtual void AddCallback(IChangeVolumeCallback* callback) = 0;
    virtual ~IVolumeValancer() = default;
};

struct SGroupVolumeRecord {
    int volume = 100;
    int defaultVolume = 100;
    int mute = 0;
    std::string name;
};

// The store of the user's group settings, kept in "Volume.sav".
class CSoundVolumeManager : public IVolumeValancer {
public:
    static constexpr int kGroups = 64;
    static constexpr char kFileName[] = "Volume.sav";
    // A count and three bytes for each of at most 255 groups: a file of
    // more is damaged.
    static constexpr std::uint32_t kMaxFileBytes = 4096;

    bool SetCount(int count) override;
    bool SetName(int group, const char* name) override;
    bool SetVolume(int group, int volume) override;
    bool SetMute(int group, bool mute) override;
    int GetCount() override { return m_count; }
    const char* GetName(int group) override;
    int GetVolume(int group) override;
    int GetDefaultVolume(int group) override;
    bool GetMute(int group) override;
    void AddCallback(IChangeVolumeCallback* callback) override;

    void SetGroupTree(IGroupTree* tree) { m_tree = tree; }
    void ClearCallbacks() { m_callbacks.clear(); }
    // Every group's volume from the EX data's defaults.
    void InitFromDefaults();
    // Reads "Volume.sav"; a missing file changes nothing. A file that cannot
    // be read or parsed is told to the user and gives false.
    bool Load();
    // Applies what it can; false when the bytes end inside an entry.
    bool ParseVolumeFile(const std::vector<std::uint8_t>& bytes);
    std::vector<std::uint8_t> MakeVolumeFile() const;
    // Writes the groups below the count; a failure is told to the user.
    bool Save();

private:
    SGroupVolumeRecord* Find(int group);

    SGroupVolumeRecord m_records[kGroups];
    int m_count = 0;
    std::vector<IChangeVolumeCallback*> m_callbacks;
    IGroupTree* m_tree = nullptr;
};

} // namespace zure
