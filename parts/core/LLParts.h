#pragma once

#include "foundation/common/Interface.h"
#include "foundation/common/RecycledBlocks.h"
#include "foundation/common/RefCounter.h"
#include "foundation/common/SharedValue.h"
#include "parts/core/GUIModel.h"

#include <array>
#include <cstdint>
#include <string>
#include <vector>

class IEXTreeReader;

namespace ririduri {
class CSprite;
}

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
} // namespace fileimage

namespace partsengine {

class CGUIComponent;
class CLLPartsFactory;
class CPartsModelBlender;
class CSprite;

// A plain part: four state sprites (0 to 3; 1 normal, 2 cursor on it, 3
// pressed, 0 kept and saved but never shown), the sound names of the
// states, the current state and the fallback that shows a simpler state
// when the wanted one has nothing to show. Counted; made with one
// reference by the parts view.
//
// Every state starts as an empty CG sprite, which is made only when the
// state's sprite is first asked for: most parts never show, change or
// even look at most of their states, and a parts-state load makes
// thousands of parts. Until then the state behaves as that empty sprite
// does (it shows nothing, keeps no time, saves the empty CG record).
class CLLParts final : public common::SuicideRefCounter<IInterface> {
public:
    static constexpr int kStateCount = 4;

    CLLParts(int partNumber, CGUIComponent* owner, const CLLPartsFactory* factory);
    // Made and let go of by the thousand on every parts-state load.
    static void* operator new(std::size_t size) { return common::TRecycledBlocks<CLLParts>::Take(size); }
    static void operator delete(void* block, std::size_t size)
    {
        common::TRecycledBlocks<CLLParts>::Give(block, size);
    }

    static bool IsValidState(int state) { return state >= 0 && state < kStateCount; }

    // The state's sprite made of the type (kept when it already is); null
    // for a state outside 0 to 3. The sprite is borrowed.
    CSprite* SetSpriteType(int type, int state);
    // Borrowed; null for a state outside 0 to 3. Makes the state's empty
    // CG sprite if it is not made yet.
    CSprite* GetSprite(int state);
    // The same for looking only: null also while the state's sprite is not
    // made (an empty CG sprite, which has no picture and is 0 by 0).
    const CSprite* FindSprite(int state) const { return IsValidState(state) ? m_sprites[state] : nullptr; }
    // The type of the state's sprite; 0 for a state outside 0 to 3.
    int GetSpriteType(int state) const { return IsValidState(state) ? m_types[std::size_t(state)] : 0; }

    // Applies the fallback, restarts the new state's sprite when the state
    // changes. States outside 0 to 3 are ignored.
    void SetVisualState(int state);
    int GetCurrentState() const { return m_currentState; }
    // The current state after the fallback, changing nothing.
    int GetShownState() const;
    bool GetFallback() const { return m_fallback; }
    // Set every frame: an equal value is not written again.
    void SetFallback(bool on)
    {
        if (m_fallback != on) {
            m_fallback = on;
            ++m_changes;
        }
    }

    // An equal name is left as it is.
    void SetStateSoundName(const std::string& name, int state);
    // Every frame: the model's names of states 1 to 3, copied only when
    // the model's names changed since the last copy.
    void TakeSoundNames(const CGUIModel& model)
    {
        if (model.GetSoundNamesTag() != m_soundNamesTag)
            CopySoundNames(model);
    }
    // "" for a state outside 0 to 3.
    std::string GetStateSoundName(int state) const;

    // Per frame: each shown-state sprite gets the blender with only the
    // shown state visible. A part at rest (the blender of the stamp of the
    // last update, the same mipmap option, nothing changed in the sprites,
    // the state or the fallback since) costs one test.
    void Update(CGUIComponent& owner, const CPartsModelBlender& blender, int dx, int dy);
    // Advances the time of those of the four sprites that keep time, in
    // state order.
    void AdvanceTime(int elapsed);
    // The sprites of states 1 to 3, in order, into the sprite engine's list.
    // While every shown state reports its changes, the engine sprites they
    // append are kept until the change count moves.
    void AddToDrawList();
    // The engine sprites of all four states let go of the clipper pictures
    // they were masked with.
    void ReleaseMasks();

    // The fallback byte, the count 4, then each state's type and record.
    bool Save(fileimage::CFileImageMaker& maker) const;
    bool Load(int version, fileimage::CFileImageAnalyser& reader, bool textureSuspended);
    bool WriteEXText(const std::string& prefix, std::string& out);
    bool ReadEX(int version, IEXTreeReader* node, bool textureSuspended);

    int GetPartNumber() const { return m_partNumber; }
    CGUIComponent* GetOwner() const { return m_owner; }
    const CLLPartsFactory* GetFactory() const { return m_factory; }

private:
    // A tag no model's sound names have: the next frame copies them.
    static constexpr std::uint64_t kNoSoundNamesTag = ~std::uint64_t(0);
    // The states a part shows: 1 to 3.
    static constexpr unsigned kShownStates = 0b1110;

    ~CLLParts() override;

    // The empty CG sprite of a state that has none yet.
    CSprite* MakeSprite(int state);
    // The state's sprite has a picture (HasSprite); a sprite not made has none.
    bool HasPicture(std::size_t state) const;
    // The state the fallback shows for the wanted one.
    int FallbackState(int state) const;
    bool HasContent(int state) const;
    // Called whenever a state's sprite is replaced.
    void NoteTimedStates();
    // The sprite of the state starts reporting its changes; the old one
    // (null for none) stops.
    void Watch(int state, CSprite* old);
    void CopySoundNames(const CGUIModel& model);
    // The engine sprites states 1 to 3 append now, in order; false when
    // they are more than are kept.
    bool NoteDrawnSprites();
    // The full update; true when it leaves the part at rest.
    bool UpdateStates(const CPartsModelBlender& blender, bool mipmap, int dx, int dy);

    // What the frame reads first, on the object's first cache line.
    // Bumped by every change the sprites report, and by changes of the
    // state, the fallback and the sprites themselves.
    std::uint32_t m_changes = 0;
    // The rest the last update left: the blender's stamp (0 for none),
    // the change count after it, and the mipmap option.
    std::uint32_t m_restChanges = 0;
    std::uint64_t m_restStamp = 0;
    bool m_restMipmap = false;
    bool m_fallback = true;
    int m_currentState = 1;
    // Bit s: the sprite of state s keeps time (KeepsTime).
    unsigned m_timedStates = 0;
    // Bit s: the sprite of state s reports every change (WatchChanges), as
    // the empty CG sprite of a state not made yet would.
    unsigned m_watchedStates = (1u << kStateCount) - 1;
    // Bit s: the sprite of state s has something to show (HasSprite), as
    // of the change count m_contentChanges; worked out again after a
    // change while every sprite reports its changes, asked of the sprites
    // otherwise.
    mutable unsigned m_contentStates = 0;
    mutable std::uint32_t m_contentChanges = 0;
    mutable bool m_contentKnown = false;
    // The sprites' types (GetType), fixed for each sprite's life.
    std::array<std::uint8_t, kStateCount> m_types;
    // What NoteDrawnSprites found, as of the change count m_drawnChanges.
    std::uint8_t m_drawnCount = 0;
    bool m_drawnKnown = false;
    std::uint32_t m_drawnChanges = 0;
    std::array<ririduri::CSprite*, kStateCount - 1> m_drawn{};
    // The model's sound-name tag the names were last copied with.
    std::uint64_t m_soundNamesTag = kNoSoundNamesTag;
    // Null for a state whose empty CG sprite is not made yet.
    std::array<CSprite*, kStateCount> m_sprites{};
    int m_partNumber;
    CGUIComponent* m_owner;
    const CLLPartsFactory* m_factory;
    // Nearly every part's are empty: those hold none of their own.
    common::TSharedValue<std::array<std::string, kStateCount>> m_soundNames;
};

} // namespace partsengine
