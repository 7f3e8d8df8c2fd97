#include "parts/core/LLParts.h"

#include "foundation/common/EXReader.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "graphics/ririduri/DrawSpriteList.h"
#include "graphics/ririduri/Sprite.h"
#include "graphics/ririduri/SpriteEngine.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/PartHitRecord.h"
#include "parts/core/PartsTypeId.h"
#include "parts/sprites/CGSprite.h"
#include "parts/sprites/RectangleDetectionSprite.h"
#include "parts/sprites/Sprite.h"
#include "parts/sprites/SpriteFactory.h"
#include "parts/sprites/SpriteSurface.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace partsengine {

namespace {

// A sprite kind this program does not show yet: data naming it is refused
// rather than shown as something else. Other values give a CG sprite.
bool IsSpriteTypeRefused(int type)
{
    return type >= kSpriteCG && type <= kSpriteMovie && !IsSpriteTypeBuilt(type);
}

// The kinds that show one picture place nothing while they have no engine
// sprite: a blender handed to them would be thrown away unread.
bool PlacesNothing(int type, const CSprite& sprite)
{
    switch (type) {
    case kSpriteCG:
    case kSpriteHGauge:
    case kSpriteVGauge:
    case kSpriteConstruction: return !sprite.HasSprite();
    default: return false;
    }
}

// "クリップ許可"
constexpr char kKeyFallback[] = "\x83N\x83\x8A\x83" "b\x83v\x8B\x96\x89\xC2";
// "パーツタイプ"
constexpr char kKeyType[] = "\x83p\x81[\x83" "c\x83^\x83" "C\x83v";
// "通常状態", "オンカーソル状態", "キーダウン状態": the nodes of states 1 to 3.
constexpr const char* kStateNodes[3] = {
    "\x92\xCA\x8F\xED\x8F\xF3\x91\xD4",
    "\x83I\x83\x93\x83J\x81[\x83\\\x83\x8B\x8F\xF3\x91\xD4",
    "\x83L\x81[\x83_\x83\x45\x83\x93\x8F\xF3\x91\xD4",
};

// The states of a record of a part that shows nothing, as Save writes
// them: their count, then each state's type and empty CG record.
bool SkipBlankStates(fileimage::CFileImageAnalyser& reader)
{
    // Built once and never let go of, like the empty CG record.
    static const auto* blank = [] {
        fileimage::CFileImageMaker maker;
        maker.WriteInt32(CLLParts::kStateCount);
        for (int state = 0; state < CLLParts::kStateCount; ++state) {
            maker.WriteInt32(kSpriteCG);
            CCGSprite::WriteEmptyRecord(maker);
        }
        return new std::vector<std::uint8_t>(maker.TakeImage());
    }();
    return reader.Remaining() >= blank->size() &&
           std::memcmp(reader.GetCursor(), blank->data(), blank->size()) == 0 && reader.Skip(int(blank->size()));
}

} // namespace

CLLParts::CLLParts(int partNumber, CGUIComponent* owner, const CLLPartsFactory* factory)
    : m_partNumber(partNumber), m_owner(owner), m_factory(factory)
{
    m_types.fill(std::uint8_t(kSpriteCG));
}

CSprite* CLLParts::MakeSprite(int state)
{
    CSprite* made = CreateSpriteOfType(kSpriteCG, this);
    m_sprites[std::size_t(state)] = made;
    Watch(state, nullptr);
    return made;
}

void CLLParts::Watch(int state, CSprite* old)
{
    // A sprite someone else still holds must not report to a part it has
    // left.
    if (old)
        old->WatchChanges(nullptr);
    const unsigned bit = 1u << state;
    m_types[std::size_t(state)] = std::uint8_t(m_sprites[std::size_t(state)]->GetType());
    if (m_sprites[std::size_t(state)]->WatchChanges(&m_changes))
        m_watchedStates |= bit;
    else
        m_watchedStates &= ~bit;
    ++m_changes;
}

void CLLParts::NoteTimedStates()
{
    m_timedStates = 0;
    for (int state = 0; state < kStateCount; ++state) {
        const CSprite* sprite = m_sprites[std::size_t(state)];
        if (sprite && sprite->KeepsTime())
            m_timedStates |= 1u << state;
    }
}

CLLParts::~CLLParts()
{
    for (CSprite*& sprite : m_sprites) {
        if (sprite) {
            sprite->WatchChanges(nullptr);
            sprite->Release();
        }
        sprite = nullptr;
    }
}

CSprite* CLLParts::SetSpriteType(int type, int state)
{
    if (!IsValidState(state))
        return nullptr;
    CSprite*& sprite = m_sprites[state];
    if (!sprite && type == kSpriteCG)
        return MakeSprite(state);
    if (sprite && sprite->GetType() == type)
        return sprite;
    CSprite* made = CreateSpriteOfType(type, this);
    if (!sprite) {
        // The state's empty CG sprite was never made: another kind (or
        // another value, which gives a CG sprite) takes its place.
        sprite = made;
        Watch(state, nullptr);
        if (made->GetType() != kSpriteCG) {
            NoteHitShapeChange();
            NoteTimedStates();
        }
        return sprite;
    }
    // Another value than a kind (or a kind not built) gives a CG sprite,
    // which an existing CG sprite already is.
    if (made->GetType() == sprite->GetType()) {
        made->Release();
        return sprite;
    }
    CSprite* old = sprite;
    sprite = made;
    Watch(state, old);
    old->Release();
    NoteHitShapeChange();
    NoteTimedStates();
    return sprite;
}

CSprite* CLLParts::GetSprite(int state)
{
    if (!IsValidState(state))
        return nullptr;
    CSprite* sprite = m_sprites[std::size_t(state)];
    return sprite ? sprite : MakeSprite(state);
}

bool CLLParts::HasPicture(std::size_t state) const
{
    return m_sprites[state] && m_sprites[state]->HasSprite();
}

bool CLLParts::HasContent(int state) const
{
    if (!IsValidState(state))
        return false;
    constexpr unsigned kAllStates = (1u << kStateCount) - 1;
    if (m_watchedStates != kAllStates)
        return HasPicture(std::size_t(state));
    if (!m_contentKnown || m_contentChanges != m_changes) {
        m_contentStates = 0;
        for (std::size_t s = 0; s < kStateCount; ++s)
            m_contentStates |= HasPicture(s) ? 1u << s : 0u;
        m_contentChanges = m_changes;
        m_contentKnown = true;
    }
    return (m_contentStates >> state & 1u) != 0;
}

int CLLParts::FallbackState(int state) const
{
    if (!m_fallback || HasContent(state))
        return state;
    if (state == 3 && HasContent(2))
        return 2;
    return 1;
}

void CLLParts::SetVisualState(int state)
{
    if (!IsValidState(state))
        return;
    const int shown = FallbackState(state);
    if (shown == m_currentState)
        return;
    // A state's empty CG sprite has nothing to restart.
    if (CSprite* sprite = m_sprites[std::size_t(shown)])
        sprite->Restart();
    m_currentState = shown;
    ++m_changes;
}

int CLLParts::GetShownState() const
{
    return FallbackState(m_currentState);
}

std::string CLLParts::GetStateSoundName(int state) const
{
    return IsValidState(state) ? m_soundNames.Get()[std::size_t(state)] : std::string();
}

void CLLParts::SetStateSoundName(const std::string& name, int state)
{
    if (!IsValidState(state) || m_soundNames.Get()[std::size_t(state)] == name)
        return;
    m_soundNames.Edit()[std::size_t(state)] = name;
    // No longer the names of any model's tag.
    m_soundNamesTag = kNoSoundNamesTag;
}

void CLLParts::CopySoundNames(const CGUIModel& model)
{
    static_assert(kStateCount <= CGUIModel::kSoundSlotCount);
    const auto& names = model.GetSoundNames();
    if (!std::equal(names.begin() + 1, names.begin() + kStateCount, m_soundNames.Get().begin() + 1)) {
        auto& own = m_soundNames.Edit();
        std::copy(names.begin() + 1, names.begin() + kStateCount, own.begin() + 1);
    }
    m_soundNamesTag = model.GetSoundNamesTag();
}

void CLLParts::Update(CGUIComponent& owner, const CPartsModelBlender& blender, int dx, int dy)
{
    const bool mipmap = owner.GetModel().mipmap;
    if (m_restStamp != 0 && m_restStamp == blender.GetStamp() && m_restChanges == m_changes &&
        m_restMipmap == mipmap)
        return;
    const bool rests = UpdateStates(blender, mipmap, dx, dy);
    // What the update itself changed is counted in.
    m_restStamp = rests ? blender.GetStamp() : 0;
    m_restChanges = m_changes;
    m_restMipmap = mipmap;
}

bool CLLParts::UpdateStates(const CPartsModelBlender& blender, bool mipmap, int dx, int dy)
{
    // Only sprites that report every change may rest, and only with a
    // blender that names what it holds.
    bool rests = blender.GetStamp() != 0 && (m_watchedStates & kShownStates) == kShownStates;
    const int shown = GetShownState();
    for (int state = 1; state < kStateCount; ++state) {
        CSprite* sprite = m_sprites[std::size_t(state)];
        // An empty CG sprite not made yet places nothing.
        if (!sprite)
            continue;
        const int type = m_types[std::size_t(state)];
        if (type == kSpriteRectangleDetection) {
            // Its corners follow the size changes every frame.
            rests = false;
            auto* rectangle = static_cast<CRectangleDetectionSprite*>(sprite);
            if (rectangle->IsRectangleMode())
                rectangle->RefreshCorners(dx, dy);
        }
        // Such a sprite has no engine sprite to take the mipmap either.
        if (PlacesNothing(type, *sprite)) {
            sprite->ClearChanged();
            continue;
        }
        sprite->SetMipmap(mipmap);
        const bool stateShown = blender.shown && state == shown;
        if (!sprite->IsChanged() && sprite->IsBlenderApplied(blender, stateShown)) {
            rests = rests && !sprite->IsLoading();
            continue;
        }
        // A sprite that only reads its blender takes the part's own while
        // the state's visibility is the part's. The others get a fresh copy
        // for each state: a sprite may change what it gets (a gauge moves
        // the transform to its filled part, sprites write their display
        // area), and the next state must not see that. The copy carries the
        // stamp: the sprites that are asked whether they hold a blender
        // already key on the two values that may differ from it.
        if (stateShown != blender.shown || !sprite->ApplyBlenderAsIs(blender)) {
            CPartsModelBlender copy = blender;
            copy.SetStamp(blender.GetStamp());
            copy.shown = stateShown;
            sprite->ApplyBlender(copy);
        }
        sprite->ClearChanged();
        // A picture still loading, or a blender the sprite does not keep
        // (an alpha clipper's), is given again next frame.
        rests = rests && !sprite->IsLoading() && sprite->IsBlenderApplied(blender, stateShown);
    }
    return rests;
}

void CLLParts::AdvanceTime(int elapsed)
{
    // Still pictures are not touched: most parts have nothing to advance.
    for (unsigned states = m_timedStates; states != 0; states &= states - 1)
        m_sprites[std::size_t(std::countr_zero(states))]->Update(elapsed);
}

void CLLParts::AddToDrawList()
{
    if ((m_watchedStates & kShownStates) != kShownStates ||
        ((!m_drawnKnown || m_drawnChanges != m_changes) && !NoteDrawnSprites())) {
        for (int state = 1; state < kStateCount; ++state) {
            if (CSprite* sprite = m_sprites[std::size_t(state)])
                sprite->AddToDrawList();
        }
        return;
    }
    if (m_drawnCount == 0)
        return;
    if (ririduri::CDrawSpriteList* list = ririduri::GetCurrentDrawList())
        list->AppendEach(m_drawnCount, [this](std::size_t i) { return m_drawn[i]; });
}

bool CLLParts::NoteDrawnSprites()
{
    // Reused: a part that changes every frame notes every frame.
    thread_local std::vector<CSpriteSurface*> surfaces;
    m_drawnKnown = false;
    m_drawnCount = 0;
    for (int state = 1; state < kStateCount; ++state) {
        CSprite* sprite = m_sprites[std::size_t(state)];
        if (!sprite)
            continue;
        surfaces.clear();
        sprite->CollectSprites(surfaces);
        for (const CSpriteSurface* surface : surfaces) {
            ririduri::CSprite* drawn = surface->GetDrawnSprite();
            if (!drawn)
                continue;
            if (m_drawnCount == m_drawn.size())
                return false;
            m_drawn[m_drawnCount++] = drawn;
        }
    }
    m_drawnChanges = m_changes;
    m_drawnKnown = true;
    return true;
}

void CLLParts::ReleaseMasks()
{
    for (CSprite* sprite : m_sprites) {
        if (sprite)
            sprite->ReleaseMasks();
    }
}

bool CLLParts::Save(fileimage::CFileImageMaker& maker) const
{
    maker.WriteBool(m_fallback);
    maker.WriteInt32(kStateCount);
    for (const CSprite* sprite : m_sprites) {
        if (!sprite) {
            maker.WriteInt32(kSpriteCG);
            CCGSprite::WriteEmptyRecord(maker);
            continue;
        }
        maker.WriteInt32(sprite->GetType());
        if (!sprite->Save(maker))
            return false;
    }
    return true;
}

bool CLLParts::Load(int version, fileimage::CFileImageAnalyser& reader, bool textureSuspended)
{
    bool fallback = true;
    std::int32_t count = 0;
    if (!reader.ReadBool(fallback))
        return false;
    // The commonest record of all, a part that shows nothing in any state
    // (a group's parent, a layer's root), read into a part that has made no
    // state's sprite yet leaves it as it is: the record is passed over whole.
    if (!textureSuspended && std::ranges::all_of(m_sprites, [](const CSprite* sprite) { return !sprite; }) &&
        SkipBlankStates(reader)) {
        SetFallback(fallback);
        return true;
    }
    if (!reader.ReadInt32(count))
        return false;
    SetFallback(fallback);
    // A part has four states: a record claiming more is damaged.
    if (count > kStateCount)
        return false;
    for (int state = 0; state < count; ++state) {
        std::int32_t type = 0;
        if (!reader.ReadInt32(type) || IsSpriteTypeRefused(type))
            return false;
        // An empty CG record leaves a fresh empty CG sprite as it is: a
        // state that has none yet stays without one.
        if (!m_sprites[std::size_t(state)] && type == kSpriteCG && !textureSuspended &&
            CCGSprite::SkipEmptyRecord(reader))
            continue;
        CSprite* sprite = SetSpriteType(type, state);
        if (!sprite->Load(version, reader, textureSuspended))
            return false;
    }
    return true;
}

bool CLLParts::WriteEXText(const std::string& prefix, std::string& out)
{
    out += prefix + kKeyFallback + " = " + (m_fallback ? "1" : "0") + "\r\n";
    const std::string inner = prefix + "*\t";
    for (int state = 1; state < kStateCount; ++state) {
        const CSprite* sprite = GetSprite(state);
        out += prefix + kStateNodes[state - 1] + "\r\n";
        out += inner + kKeyType + " = \"" + GetPartsTypeName(sprite->GetType()) + "\"\r\n";
        std::vector<std::string> lines;
        sprite->DumpEX(lines);
        for (const std::string& line : lines)
            out += inner + line + "\r\n";
    }
    return true;
}

bool CLLParts::ReadEX(int version, IEXTreeReader* node, bool textureSuspended)
{
    const common::CEXTreeReader tree(node);
    SetFallback(tree.GetInt(kKeyFallback, 0) == 1);
    const bool suspended = textureSuspended || (m_owner && m_owner->IsTextureSuspended());
    bool result = true;
    for (int state = 1; state < kStateCount; ++state) {
        IEXTreeReader* stateNode = tree.GetTree(kStateNodes[state - 1]);
        const int type = ReadPartsType(version, stateNode, kKeyType);
        // A kind this program does not show yet is refused, not replaced.
        if (IsSpriteTypeRefused(type))
            return false;
        CSprite* sprite = SetSpriteType(type, state);
        result = sprite->ReadEX(version, stateNode, suspended);
        if (!result)
            return false;
    }
    return result;
}

} // namespace partsengine
