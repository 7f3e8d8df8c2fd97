#pragma once

#include "foundation/common/CountedRef.h"
#include "parts/flat/FlatData.h"
#include "parts/sprites/SpriteSurface.h"

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace partsengine {

class CFlatProxyData;
class CPartsModelBlender;

// The pictures of one graphic layer whose item is a CG or a stop motion:
// one picture holder per picture, the one the frame chooses shown with the
// layer's folded draw state. A picture cut from an atlas keeps its place in
// the atlas as the holder's area, so that a key's area is taken inside it.
class CFlatSpriteView {
public:
    static constexpr std::int32_t kHoldLast = CFlatStopMotionData::kHoldLast;
    static constexpr std::int32_t kLoop = CFlatStopMotionData::kLoop;
    static constexpr std::int32_t kBackAndForth = CFlatStopMotionData::kBackAndForth;
    static constexpr std::int32_t kFirstOnly = CFlatStopMotionData::kFirstOnly;

    // The proxy data may be null (no replacements).
    explicit CFlatSpriteView(const CFlatProxyData* proxy) : m_proxy(proxy) {}
    CFlatSpriteView(const CFlatSpriteView&) = delete;
    CFlatSpriteView& operator=(const CFlatSpriteView&) = delete;

    // A CG item is (name, 0, kFirstOnly): one picture even without a
    // texture. A stop motion is its first picture and the numbered ones
    // after it ("walk.png", "walk_01.png", ...) up to the first missing.
    void SetCG(CFlatData* data, const std::string& name, std::int32_t framesPerPicture, std::int32_t playMode);
    void Clear();

    // Shows the picture the frame offset chooses with the draw state.
    void Update(std::int32_t frameOffset, const CPartsModelBlender& state);
    // Always a picture inside the list for any offset and mode; null only
    // without pictures.
    CSpriteSurface* ChoosePicture(std::int32_t frameOffset) const;
    void SetShown(bool shown);
    void PutIntoDrawList();
    // Pictures made from the name take their CG again (a replacement set
    // or removed).
    void RefreshCG(std::string_view name);
    // False while the name has a replacement: a replacement is a whole
    // picture, never a place in the Flat's atlas.
    bool GetAtlasRect(std::string_view name, common::CRect& rect) const;
    void SuspendTextures();
    void ResumeTextures();

    // The picture the last update chose, while shown, tested at the point.
    bool HitTest(float x, float y, bool alphaTest) const;
    bool HasPictures() const { return !m_pictures.empty(); }
    void CollectSurfaces(std::vector<CSpriteSurface*>& surfaces) const;

    int GetPictureCount() const { return static_cast<int>(m_pictures.size()); }
    CSpriteSurface& GetPicture(int index) const { return *m_pictures[static_cast<std::size_t>(index)]; }
    const std::string& GetPictureName(int index) const { return m_names[static_cast<std::size_t>(index)]; }
    std::int32_t GetLastFrameOffset() const { return m_lastFrameOffset; }
    std::int32_t GetFramesPerPicture() const { return m_framesPerPicture; }
    std::int32_t GetPlayMode() const { return m_playMode; }

private:
    // The replacement's CG while the name has one (none when the CG
    // manager lacked it), else the Flat's own.
    ICGSurface* FindTexture(std::string_view name) const;
    void AddPicture(const std::string& name, ICGSurface* texture);
    // The holder shows the texture, cut to the atlas place the name has.
    void ShowTexture(CSpriteSurface& picture, std::string_view name, ICGSurface* texture) const;

    common::CCountedRef<CFlatData> m_data;
    const CFlatProxyData* m_proxy;
    std::vector<std::unique_ptr<CSpriteSurface>> m_pictures;
    std::vector<std::string> m_names;
    std::int32_t m_framesPerPicture = 1;
    std::int32_t m_lastFrameOffset = 0;
    std::int32_t m_playMode = kFirstOnly;
    bool m_texturesSuspended = false;
};

} // namespace partsengine
