#include "parts/core/LLParts.h"

#include "foundation/common/EXReader.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "graphics/ririduri/Sprite.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/PartHitRecord.h"
#include "parts/core/PartsTypeId.h"
#include "parts/sprites/RectangleDetectionSprite.h"
#include "parts/sprites/Sprite.h"
#include "parts/sprites/SpriteFactory.h"
#include "parts/sprites/SpriteSurface.h"

#include <bit>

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

} // namespace

CLLParts::CLLParts(int partNumber, CGUIComponent* owner, const CLLPartsFactory* factory)
    : m_partNumber(partNumber), m_owner(owner), m_factory(factory)
{
    for (CSprite*& sprite : m_sprites)
        sprite = CreateSpriteOfType(kSpriteCG, this);
    NoteTimedStates();
}

void CLLParts::NoteTimedStates()
{
    m_timedStates = 0;
    for (int state = 0; state < kStateCount; ++state) {
        if (m_sprites[std::size_t(state)]->KeepsTime())
            m_timedStates |= 1u << state;
    }
}

CLLParts::~CLLParts()
{
    for (CSprite*& sprite : m_sprites) {
        if (sprite)
            sprite->Release();
        sprite = nullptr;
    }
}

CSprite* CLLParts::SetSpriteType(int type, int state)
{
    if (!IsValidState(state))
        return nullptr;
    CSprite*& sprite = m_sprites[state];
    if (sprite->GetType() == type)
        return sprite;
    CSprite* made = CreateSpriteOfType(type, this);
    // Another value than a kind (or a kind not built) gives a CG sprite,
    // which an existing CG sprite already is.
    if (made->GetType() == sprite->GetType()) {
        made->Release();
        return sprite;
    }
    sprite->Release();
    sprite = made;
    NoteHitShapeChange();
    NoteTimedStates();
    return sprite;
}

CSprite* CLLParts::GetSprite(int state) const
{
    return IsValidState(state) ? m_sprites[state] : nullptr;
}

int CLLParts::GetSpriteType(int state) const
{
    return IsValidState(state) ? m_sprites[state]->GetType() : 0;
}

bool CLLParts::HasContent(int state) const
{
    return IsValidState(state) && m_sprites[state]->HasSprite();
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
    m_sprites[shown]->Restart();
    m_currentState = shown;
}

int CLLParts::GetShownState() const
{
    return FallbackState(m_currentState);
}

std::string CLLParts::GetStateSoundName(int state) const
{
    return IsValidState(state) ? m_soundNames[state] : std::string();
}

void CLLParts::Update(CGUIComponent& owner, const CPartsModelBlender& blender, int dx, int dy)
{
    const int shown = GetShownState();
    const bool mipmap = owner.GetModel().mipmap;
    for (int state = 1; state < kStateCount; ++state) {
        CSprite* sprite = m_sprites[state];
        const int type = sprite->GetType();
        if (type == kSpriteRectangleDetection) {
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
        if (!sprite->IsChanged() && sprite->IsBlenderApplied(blender, stateShown))
            continue;
        // A fresh copy for each state: a sprite may change what it gets (a
        // gauge moves the transform to its filled part, sprites write their
        // display area), and the next state must not see that. The copy
        // carries the stamp: the sprites that are asked whether they hold a
        // blender already key on the two values that may differ from it.
        CPartsModelBlender copy = blender;
        copy.SetStamp(blender.GetStamp());
        copy.shown = stateShown;
        sprite->ApplyBlender(copy);
        sprite->ClearChanged();
    }
}

void CLLParts::AdvanceTime(int elapsed)
{
    // Still pictures are not touched: most parts have nothing to advance.
    for (unsigned states = m_timedStates; states != 0; states &= states - 1)
        m_sprites[std::size_t(std::countr_zero(states))]->Update(elapsed);
}

void CLLParts::AddToDrawList()
{
    for (int state = 1; state < kStateCount; ++state)
        m_sprites[state]->AddToDrawList();
}

void CLLParts::ReleaseMasks()
{
    std::vector<CSpriteSurface*> surfaces;
    surfaces.reserve(m_sprites.size());
    for (CSprite* sprite : m_sprites)
        sprite->CollectSprites(surfaces);
    for (CSpriteSurface* surface : surfaces) {
        if (ririduri::CSprite* sprite = surface->GetSprite()) {
            sprite->SetMask(nullptr);
            surface->ForgetApplied();
        }
    }
}

bool CLLParts::Save(fileimage::CFileImageMaker& maker) const
{
    maker.WriteBool(m_fallback);
    maker.WriteInt32(kStateCount);
    for (const CSprite* sprite : m_sprites) {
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
    if (!reader.ReadBool(fallback) || !reader.ReadInt32(count))
        return false;
    m_fallback = fallback;
    // A part has four states: a record claiming more is damaged.
    if (count > kStateCount)
        return false;
    for (int state = 0; state < count; ++state) {
        std::int32_t type = 0;
        if (!reader.ReadInt32(type) || IsSpriteTypeRefused(type))
            return false;
        CSprite* sprite = SetSpriteType(type, state);
        if (!sprite->Load(version, reader, textureSuspended))
            return false;
    }
    return true;
}

bool CLLParts::WriteEXText(const std::string& prefix, std::string& out) const
{
    out += prefix + kKeyFallback + " = " + (m_fallback ? "1" : "0") + "\r\n";
    const std::string inner = prefix + "*\t";
    for (int state = 1; state < kStateCount; ++state) {
        const CSprite* sprite = m_sprites[state];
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
    m_fallback = tree.GetInt(kKeyFallback, 0) == 1;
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
