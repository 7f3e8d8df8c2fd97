#pragma once

#include "foundation/common/RefCounter.h"
#include "foundation/common/ValueRecords.h"
#include "parts/sprites/Sprite.h"
#include "parts/sprites/SpriteSurfaceList.h"

#include <string>
#include <vector>

namespace partsengine {

// A numbered run of CGs played as a looping flip-book: frame i shows the CG
// named by the pattern formatted with first + i. Every frame is decoded
// when the sequence is set; stepping only changes which one is shown.
class CLoopCGSprite final : public common::SuicideRefCounter<CSprite> {
public:
    CLoopCGSprite() = default;

    // Loads the frames unless the four values are the current ones; either
    // way the loop starts again at frame 0. The first frame that does not
    // load ends the call with false, keeping the frames before it and the
    // old values. A pattern without exactly one integer conversion fails
    // before anything changes.
    bool SetCGSequence(const std::string& pattern, int firstNumber, int frameCount, int milliseconds);
    void SetArea(const common::CRect& area);

    const std::string& GetPattern() const { return m_pattern; }
    int GetFirstNumber() const { return m_firstNumber; }
    // The count asked for, which a failed load leaves as it was.
    int GetRequestedCount() const { return m_frameCount; }
    int GetMilliseconds() const { return m_milliseconds; }
    const common::CRect& GetArea() const { return m_area; }
    int GetFrameCount() const { return m_frames.GetCount(); }
    int GetCurrentFrame() const { return m_current; }
    int GetAccumulated() const { return m_accumulated; }
    CSpriteSurface& GetFrame(int index) { return m_frames[index]; }

    int GetType() const override { return kSpriteLoopCG; }
    bool IsChanged() const override { return m_changed; }
    void ClearChanged() override { m_changed = false; }
    void AddToDrawList() override { m_frames.AddToDrawList(); }
    void ApplyBlender(CPartsModelBlender& blender) override;
    void SetMipmap(bool on) override { m_frames.SetMipmap(on); }
    bool HasSprite() const override { return m_frames.HasSprite(); }
    bool HitTest(float x, float y, const CPartsModelBlender& blender, bool alphaTest) override;
    int GetWidth() const override;
    int GetHeight() const override;
    void SuspendTexture() override { m_frames.SetTextureSuspended(true); }
    void ResumeTexture() override { m_frames.SetTextureSuspended(false); }
    void Update(int elapsed) override;
    void Restart() override;
    bool Save(fileimage::CFileImageMaker& maker) const override;
    bool Load(int version, fileimage::CFileImageAnalyser& reader, bool textureSuspended) override;
    void DumpEX(std::vector<std::string>& lines) const override;
    bool ReadEX(int version, IEXTreeReader* node, bool textureSuspended) override;
    void CollectSprites(std::vector<CSpriteSurface*>& list) override { m_frames.CollectSprites(list); }

private:
    // Null while the index lies outside the frames (a failed load can
    // leave fewer frames than the index).
    CSpriteSurface* CurrentFrame();
    const CSpriteSurface* CurrentFrame() const;
    common::CRect GetShown() const;

    CSpriteSurfaceList m_frames;
    std::string m_pattern;
    int m_firstNumber = 0;
    int m_frameCount = 0;
    int m_milliseconds = 0;
    bool m_firstStepPending = true;
    int m_accumulated = 0;
    int m_current = 0;
    common::CRect m_area;
    bool m_changed = true;
};

} // namespace partsengine
