#pragma once

#include "foundation/common/RefCounter.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "parts/flat/FlatKeyData.h"

#include <cstdint>
#include <map>
#include <span>
#include <string>
#include <vector>

namespace partsengine {

// One layer of a time line: the frames it covers and its keys. Graphic keys
// are kept per covered frame (index = frame - first frame), sound and script
// keys by absolute frame. Read once, then only read; views hold references.
class CFlatLayerData final : public common::SuicideRefCounter<IInterface> {
public:
    CFlatLayerData() = default;

    // Clears the layer, then reads one layer record. A negative frame
    // count, or a layer reaching the frame limit, fails.
    bool Read(fileimage::CFileImageAnalyser& reader, std::int32_t version);
    // The layer the main time line gets after its own: kind sound, the
    // Flat's own sound (empty item name) at frame 0.
    void InitRootSoundLayer();
    void Clear();

    std::int32_t GetKind() const { return m_kind; }
    const std::string& GetName() const { return m_name; }
    const std::string& GetItemName() const { return m_itemName; }
    std::int32_t GetFirstFrame() const { return m_firstFrame; }
    std::int32_t GetFrameCount() const { return m_frameCount; }
    // first frame + frame count - 1, in 64 bits.
    std::int64_t GetLastFrame() const { return std::int64_t{m_firstFrame} + m_frameCount - 1; }

    // The keys at a frame, first to last; empty outside the layer or for
    // other kinds.
    std::span<const CFlatKeyDataGraphic> GetGraphicKeys(std::int32_t frame) const;
    // The key at exactly that frame, or null.
    const CFlatKeyDataSound* GetSoundKey(std::int32_t frame) const;
    const CFlatKeyDataScript* GetScriptKey(std::int32_t frame) const;
    const std::map<std::int32_t, CFlatKeyDataSound>& GetSoundKeys() const { return m_soundKeys; }
    const std::map<std::int32_t, CFlatKeyDataScript>& GetScriptKeys() const { return m_scriptKeys; }

    // For a script layer, the frame of the first key (by frame) whose text
    // is not empty and equals text; else -1.
    std::int32_t FindScriptKeyFrame(const std::string& text) const;

    bool ReadGraphicKeys(fileimage::CFileImageAnalyser& reader, std::int32_t frameCount, std::int32_t version);
    bool ReadSoundKeys(fileimage::CFileImageAnalyser& reader);
    bool ReadScriptKeys(fileimage::CFileImageAnalyser& reader);

private:
    ~CFlatLayerData() override = default;

    std::int32_t m_kind = 0;
    std::string m_name;
    std::string m_itemName;
    std::int32_t m_firstFrame = 0;
    std::int32_t m_frameCount = 0;
    // The keys of frame i are m_graphicKeys[m_frameStarts[i] .. m_frameStarts[i + 1]).
    std::vector<CFlatKeyDataGraphic> m_graphicKeys;
    std::vector<std::uint32_t> m_frameStarts;
    std::map<std::int32_t, CFlatKeyDataSound> m_soundKeys;
    std::map<std::int32_t, CFlatKeyDataScript> m_scriptKeys;
};

} // namespace partsengine
