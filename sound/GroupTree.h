#pragma once

class IEXReaderList;

namespace zure {

// The sound groups as the main EX data describes them: which groups exist,
// their parents, default volumes and internal mixing factors. Every query
// reads the EX data afresh.
class IGroupTree {
public:
    virtual int GetGroupCount() = 0;
    virtual int GetParentGroup(int group) = 0;
    virtual float GetInternalVolume(int group) = 0;
    virtual float GetDefaultVolume(int group) = 0;
    virtual float GetMovieInternalVolume() = 0;
    virtual ~IGroupTree() = default;
};

class CGroupTree : public IGroupTree {
public:
    CGroupTree() = default;
    ~CGroupTree() override;
    CGroupTree(const CGroupTree&) = delete;
    CGroupTree& operator=(const CGroupTree&) = delete;

    // Takes over the caller's reference; null releases the one held.
    void SetReaderList(IEXReaderList* list);

    int GetGroupCount() override;
    int GetParentGroup(int group) override;
    float GetInternalVolume(int group) override;
    float GetDefaultVolume(int group) override;
    float GetMovieInternalVolume() override;

private:
    float ReadFloat(const char* name, float fallback);

    IEXReaderList* m_list = nullptr;
};

} // namespace zure
