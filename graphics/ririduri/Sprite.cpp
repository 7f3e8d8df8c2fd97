/*
 * Keeps a sprite's counted references, turns its surface into a texture on demand and hands its
 * draw state to the graph engine. The setters only swap references; PrepareTexture must run before
 * SetupBatch, which fails while there is no texture. m_surface is what the sprite should show and
 * m_textureSurface what the last attempt used, and a difference between them is what asks for a
 * new texture. A mask is a sprite too: it needs its own texture, and its corners projected by
 * ProjectCorners, before a sprite that uses it is set up.
 */
#include "graphics/ririduri/Sprite.h"

#include "foundation/formatter/FormatString.h"
#include "foundation/usernotice/UserNotice.h"
#include "graphics/ririduri/SpriteDrawing.h"
#include "graphics/ririduri/SpritePool.h"

#include <atomic>
#include <cmath>
#include <cstddef>
#include <cstring>

namespace ririduri {

namespace {

// "テクスチャを作成しません。正しいデータを使用してください。【Ｚ値：%d】"
constexpr const char* kNoTextureFormat =
    "\x83\x65\x83\x4e\x83\x58\x83\x60\x83\x83\x82\xf0\x8d\xec\x90\xac\x82\xb5\x82\xdc\x82\xb9\x82\xf1\x81\x42\x90\xb3"
    "\x82\xb5\x82\xa2\x83\x66\x81\x5b\x83\x5e\x82\xf0\x8e\x67\x97\x70\x82\xb5\x82\xc4\x82\xad\x82\xbe\x82\xb3\x82\xa2"
    "\x81\x42\x81\x79\x82\x79\x92\x6c\x81\x46%d\x81\x7a";
// "テクスチャが存在しませんでした。"
constexpr const char* kNoSurface =
    "\x83\x65\x83\x4e\x83\x58\x83\x60\x83\x83\x82\xaa\x91\xb6\x8d\xdd\x82\xb5\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5"
    "\x82\xbd\x81\x42";
// "テクスチャの幅または高さが2048pxを超えています。"
constexpr const char* kTooLarge =
    "\x83\x65\x83\x4e\x83\x58\x83\x60\x83\x83\x82\xcc\x95\x9d\x82\xdc\x82\xbd\x82\xcd\x8d\x82\x82\xb3\x82\xaa"
    "2048px\x82\xf0\x92\xb4\x82\xa6\x82\xc4\x82\xa2\x82\xdc\x82\xb7\x81\x42";
// "テクスチャの作成に失敗しました"
constexpr const char* kTextureFailed =
    "\x83\x65\x83\x4e\x83\x58\x83\x60\x83\x83\x82\xcc\x8d\xec\x90\xac\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5"
    "\x82\xbd";
// "スプライトレンダラのシェーダ設定に失敗しました"
constexpr const char* kSetupFailed =
    "\x83\x58\x83\x76\x83\x89\x83\x43\x83\x67\x83\x8c\x83\x93\x83\x5f\x83\x89\x82\xcc\x83\x56\x83\x46\x81\x5b\x83\x5f"
    "\x90\xdd\x92\xe8\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd";
// "Direct3Dプラグインのビルドに失敗しました"
constexpr const char* kPluginBuildFailed =
    "Direct3D\x83\x76\x83\x89\x83\x4f\x83\x43\x83\x93\x82\xcc\x83\x72\x83\x8b\x83\x68\x82\xc9\x8e\xb8\x94\x73\x82\xb5"
    "\x82\xdc\x82\xb5\x82\xbd";

constexpr int kMaxTextureSide = 2048;
constexpr int kPointFilter = 0;
constexpr int kLinearFilter = 1;

// The large-texture message is shown once in the life of the process.
std::atomic<bool> s_largeTextureReported{false};

// Each channel keeps only its low byte, with no clamping: 256 becomes 0 and -1 becomes 255.
// PackColour(255, 16, 0, 1) gives 0xFF100001.
std::uint32_t PackColour(int a, int r, int g, int b)
{
    return (std::uint32_t(a & 0xFF) << 24) | (std::uint32_t(r & 0xFF) << 16) | (std::uint32_t(g & 0xFF) << 8) |
           std::uint32_t(b & 0xFF);
}

} // namespace

bool CheckTextureSurface(ISurface* surface)
{
    if (!surface) {
        usernotice::ShowMessage(kNoSurface);
        return false;
    }
    // The flag is exchanged only after a side proves too large, so smaller surfaces do not use up
    // the single message, and of several threads arriving together just one sees the old false. A
    // side of exactly 2048 is not reported.
    if ((surface->GetWidth() > kMaxTextureSide || surface->GetHeight() > kMaxTextureSide) &&
        !s_largeTextureReported.exchange(true))
        usernotice::ShowMessage(kTooLarge);
    return true;
}

bool WasLargeTextureReported()
{
    return s_largeTextureReported.load();
}

namespace {
// Made on first use and never destroyed: sprites may be released by
// objects that outlive every other static.
CSpritePool& Pool()
{
    static CSpritePool& pool = *new CSpritePool(sizeof(CSprite), 64);
    return pool;
}
} // namespace

void* CSprite::operator new(std::size_t size)
{
    // The class is final, so size matches the sizeof(CSprite) the pool was made with.
    return Pool().Take(size);
}

void CSprite::operator delete(void* sprite) noexcept
{
    Pool().Give(sprite);
}

// The bases start from their defaults, so the copy has its own reference count and null links;
// Become releases whatever the links hold, so they must not be taken over from other bit by bit.
CSprite::CSprite(const CSprite& other)
    : common::SuicideRefCounter<common::detail::EmptyClass>(), SSpriteBatchState(), SSpriteLinks(),
      SSpriteVertexPlace(), SSpriteShape()
{
    // Become carries neither this flag nor the projected corners, so they are copied here.
    shown = other.shown;
    std::memcpy(projected, other.projected, sizeof(projected));
    Become(other, other, other.m_mask, other.m_surface, other.m_drawPlugin);
}

CSprite::CSprite(const SSpriteState& state, const SSpriteHeld& held)
{
    Become(state.batch, state.shape, held.mask, held.surface, held.drawPlugin);
}

void CSprite::CopyFrom(const SSpriteState& state, const SSpriteHeld& held)
{
    Become(state.batch, state.shape, held.mask, held.surface, held.drawPlugin);
}

void CSprite::Become(const SSpriteBatchState& batch, const SSpriteShape& shape, CSprite* mask, ISurface* surface,
                     IDrawD3DPlugin* drawPlugin)
{
    // The casts limit each assignment to one base, leaving the links and the reference count
    // alone.
    static_cast<SSpriteBatchState&>(*this) = batch;
    static_cast<SSpriteShape&>(*this) = shape;
    HoldIn(m_mask, mask);
    HoldIn(m_drawPlugin, drawPlugin);
    // A texture this copy made of the same surface is what the next prepare
    // would make again; another surface needs its own.
    if (m_surface != surface) {
        HoldIn(m_surface, surface);
        // Clears m_textureSurface as well, so the next PrepareTexture sees a difference and makes
        // a texture of the new surface.
        DropTexture();
    }
    m_firstVertex = 0;
    // The batch assignment above brought the source's suspension along; a copy has to be free to
    // make its own texture.
    textureSuspended = 0;
}

CSprite::~CSprite()
{
    DropReferences();
}

void CSprite::DropReferences()
{
    // Each field is null after its release, so the destructor can repeat this after an explicit
    // call without releasing twice. The type is spelled out because it cannot be deduced from
    // nullptr.
    HoldIn<IDrawD3DPlugin>(m_drawPlugin, nullptr);
    HoldIn<ISurface>(m_surface, nullptr);
    HoldIn<CSprite>(m_mask, nullptr);
    DropTexture();
}

void CSprite::DropTexture()
{
    // Forgetting the attempted surface lets the same surface be tried again; SetTexture(nullptr)
    // alone would leave it looking already handled.
    HoldIn<ISurface>(m_textureSurface, nullptr);
    SetTexture(nullptr);
}

void CSprite::SetTexture(CTexture* texture)
{
    if (m_texture)
        m_texture->Release();
    m_texture = texture;
    // Taken without a reference of its own, so it has to change together with m_texture.
    m_gpuTexture = texture ? texture->GetTexture() : nullptr;
    m_madeOption = texture ? texture->GetOption() : 0;
    // Turns surface pixels into texture coordinates: at a width of 256, pixel 64 becomes 0.25.
    // Without a texture or a size the divisor is 1, which avoids dividing by zero.
    m_toU = 1.0f / float(texture && texture->GetWidth() > 0 ? texture->GetWidth() : 1);
    m_toV = 1.0f / float(texture && texture->GetHeight() > 0 ? texture->GetHeight() : 1);
}

void CSprite::SetSurface(ISurface* surface)
{
    // Given its own surface again, the sprite must make its texture again
    // rather than take the unchanged surface for a failed attempt.
    if (surface && surface == m_textureSurface)
        HoldIn<ISurface>(m_textureSurface, nullptr);
    HoldIn(m_surface, surface);
    SetTexture(nullptr);
}

void CSprite::SetMask(CSprite* mask)
{
    HoldIn(m_mask, mask);
}

void CSprite::SetDrawPlugin(IDrawD3DPlugin* plugin)
{
    HoldIn(m_drawPlugin, plugin);
}

void CSprite::ReleaseDrawPlugin()
{
    HoldIn<IDrawD3DPlugin>(m_drawPlugin, nullptr);
}

void CSprite::ReleaseTexture()
{
    DropTexture();
    // After the drop the surfaces differ again, so without this flag the next PrepareTexture would
    // make the texture at once.
    textureSuspended = 1;
}

void CSprite::ProjectCorners()
{
    const float halfWidth = float(viewSize.cx) * 0.5f;
    const float halfHeight = float(viewSize.cy) * 0.5f;
    for (int i = 0; i < 4; ++i) {
        const SCorner& c = corners[i];
        const float w = c.w != 0.0f ? c.w : 1.0f;
        // In a 640 x 480 view, corner (1, -1) with w 1 and corner (2, -2) with w 2 both land at
        // (320, 240). The stored w is the original one, even when it is 0.
        projected[i] = {c.x / w * halfWidth, c.y / w * -halfHeight, c.z / w, c.w};
    }
}

bool CSprite::BuildDrawPlugin()
{
    if (!m_drawPlugin || m_drawPlugin->Build())
        return true;
    return usernotice::Error(kPluginBuildFailed);
}

bool CSprite::PrepareTexture(IGraphEngine* engine)
{
    if (!engine)
        return false;
    // Nothing changed since the last attempt, successful or not. Asked
    // before the surface's size, which cannot have changed since then.
    if (!TextureOutOfDate())
        return true;
    // Returns before the attempt is recorded, so an empty surface is looked at again on each call
    // and gets its texture once it has a size.
    if (m_surface && (m_surface->GetWidth() <= 0 || m_surface->GetHeight() <= 0))
        return true;
    // Recorded before anything can fail: a failed attempt then counts as done, and its message is
    // not repeated on every call.
    HoldIn(m_textureSurface, m_surface);
    SetTexture(nullptr);
    if (!CheckTextureSurface(m_surface)) {
        usernotice::ShowMessage(FormatString(kNoTextureFormat, z));
        return true;
    }
    ITexture* texture = engine->GetCachedTexture(m_surface, textureOption != 0);
    if (!texture)
        return usernotice::Error(kTextureFailed);
    SetTexture(new CTexture(texture, m_surface, textureOption));
    // Gives back the reference from GetCachedTexture, only after the CTexture has been built on
    // it.
    texture->Release();
    return true;
}

// On false the values are all zero and the sprite is drawn without a mask.
bool CSprite::SetupMask(const common::CPoint& offset, SMaskValues& values) const
{
    values = {};
    if (!m_mask || !m_mask->m_texture)
        return false;
    ITexture* texture = m_mask->m_texture->GetTexture();
    if (!texture || !texture->Bind(1, kPointFilter, m_mask->m_texture->GetOption(), true))
        return false;
    ISurface* surface = m_mask->m_texture->GetSurface();
    const float surfaceWidth = surface ? float(surface->GetWidth()) : 0.0f;
    const float surfaceHeight = surface ? float(surface->GetHeight()) : 0.0f;
    // The rectangle comes from corner 0, the surface size and the scale; the other corners are not
    // read. With offset (10, 20), corner (100, 50), a 64 x 32 surface and scale (2, 1) it runs
    // from (110, 70) to (238, 102).
    values.left = float(offset.x) + m_mask->projected[0].x;
    values.top = float(offset.y) + m_mask->projected[0].y;
    values.right = values.left + surfaceWidth * m_mask->scale[0];
    values.bottom = values.top + surfaceHeight * m_mask->scale[1];
    values.width = float(texture->GetWidth());
    values.height = float(texture->GetHeight());
    // Needs the unscaled texture height, so it comes before the scaling below.
    values.ratio = values.height > 0.0f ? surfaceHeight / values.height : 0.0f;
    values.width *= m_mask->scale[0];
    values.height *= m_mask->scale[1];
    return true;
}

bool SSpriteDrawSetup::SameAs(const SSpriteDrawSetup& other) const
{
    // Sixteen bytes at a time and the switches last, with no call to
    // memcmp and no branch per block.
    const auto* mine = reinterpret_cast<const unsigned char*>(this);
    const auto* theirs = reinterpret_cast<const unsigned char*>(&other);
    // The structure has 68 bytes: four blocks cover 64, and the four one-byte switches left over
    // are compared as one word.
    constexpr std::size_t kBlocks = sizeof(SSpriteDrawSetup) / sizeof(spritedrawing::Block);
    spritedrawing::Block differ = {};
    for (std::size_t i = 0; i < kBlocks; ++i) {
        const std::size_t offset = i * sizeof(spritedrawing::Block);
        differ |= spritedrawing::LoadBlock(mine + offset) ^ spritedrawing::LoadBlock(theirs + offset);
    }
    std::uint32_t switches[2];
    static_assert(offsetof(SSpriteDrawSetup, textureAlpha) == kBlocks * sizeof(spritedrawing::Block) &&
                  sizeof(SSpriteDrawSetup) == offsetof(SSpriteDrawSetup, textureAlpha) + sizeof(switches[0]));
    std::memcpy(&switches[0], &textureAlpha, sizeof(switches[0]));
    std::memcpy(&switches[1], &other.textureAlpha, sizeof(switches[1]));
    // Bits are compared, not numbers: 0.0 and -0.0 count as different, which costs only a repeated
    // setup.
    return (differ[0] | differ[1]) == 0 && switches[0] == switches[1];
}

bool CSprite::ShowsNothingIn(const SViewToClip& view) const
{
    // The corners in clip space as the vertex writer works them out; half
    // a pixel of the view in clip units, for each side.
    const float halfWidth = float(viewSize.cx) * 0.5f;
    const float halfHeight = float(viewSize.cy) * -0.5f;
    // A pixel is 2 / width in clip units, so half of one in a 640 wide view is 0.0015625.
    const float marginX = std::fabs(view.toClipX) * 0.5f;
    const float marginY = std::fabs(view.toClipY) * 0.5f;
    int left = 0, right = 0, above = 0, below = 0;
    for (const SCorner& corner : corners) {
        const float w = corner.w;
        // Written as a negation so that a NaN is caught too; such a sprite is never reported as
        // hidden.
        if (!(w > 0.0f))
            return false;
        const float x = (corner.x * halfWidth + view.offsetX * w) * view.toClipX - w;
        const float y = (corner.y * halfHeight + view.offsetY * w) * view.toClipY + w;
        // The limits are multiplied by w instead of dividing x by it. With w 1 and no offset in a
        // 640 wide view, a corner at pixel -1 gives -1.003125 and counts as left; one at pixel 0
        // gives -1 and does not.
        left += x < -w * (1.0f + marginX);
        right += x > w * (1.0f + marginX);
        above += y > w * (1.0f + marginY);
        below += y < -w * (1.0f + marginY);
    }
    // All four corners must be past the same edge; corners past different edges can still span the
    // view.
    return left == 4 || right == 4 || above == 4 || below == 4;
}

bool CSprite::SetupBatch(IGraphEngine* engine, const common::CRect& view, std::optional<SSpriteDrawSetup>& last)
{
    if (!m_surface || !engine || !m_texture || !m_texture->GetTexture()) {
        // After a failure the next batch must not rely on the earlier setup, so it is forgotten
        // and the next draw is handed over in full.
        last.reset();
        return false;
    }
    const bool clamp = tile == 0;
    // Bound before the comparison with last, which holds no textures: batches that differ only in
    // texture still get theirs while skipping the setup.
    if (!m_texture->GetTexture()->Bind(0, filter == 1 ? kLinearFilter : kPointFilter, m_texture->GetOption(), clamp)) {
        last.reset();
        return false;
    }
    SSpriteDrawSetup setup;
    // Most sprites have no mask: its values stay zero without a call.
    setup.hasMask = m_mask && SetupMask(view.pos, setup.mask);
    // Alpha comes from its own field and colour[3] is left out: alpha 128 on white gives
    // 0x80FFFFFF.
    setup.mulColour = PackColour(alpha, colour[0], colour[1], colour[2]);
    setup.addColour = PackColour(addColour[3], addColour[0], addColour[1], addColour[2]);
    setup.blendType = blendType;
    setup.textureAlpha = m_surface->HasAlpha();
    setup.yuv = yuv != 0;
    setup.clip = clip != 0;
    // Position and size become edges: (10, 20) with size 100 x 50 gives 10, 20, 110, 70. They are
    // filled in even while clip is 0, so a changed rectangle alone still makes a different draw.
    setup.clipRect[0] = float(clipRect.pos.x);
    setup.clipRect[1] = float(clipRect.pos.y);
    setup.clipRect[2] = setup.clipRect[0] + float(clipRect.size.cx);
    setup.clipRect[3] = setup.clipRect[1] + float(clipRect.size.cy);
    setup.viewWidth = view.size.cx;
    setup.viewHeight = view.size.cy;
    if (last && last->SameAs(setup))
        return true;
    const SMaskValues& mask = setup.mask;
    if (!engine->SetupSpriteDraw(1, true, setup.blendType, setup.textureAlpha, setup.mulColour, setup.addColour,
                                 setup.yuv, setup.hasMask, mask.left, mask.top, mask.right, mask.bottom, mask.width,
                                 mask.height, static_cast<int>(mask.ratio), setup.clip, setup.clipRect[0],
                                 setup.clipRect[1], setup.clipRect[2], setup.clipRect[3], setup.viewWidth,
                                 setup.viewHeight)) {
        last.reset();
        return usernotice::Error(kSetupFailed);
    }
    // Stored only after the engine accepted the draw, so last never describes one that failed.
    last = setup;
    return true;
}

} // namespace ririduri
