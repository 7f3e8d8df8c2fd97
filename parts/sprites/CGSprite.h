#pragma once

#include "foundation/common/RecycledBlocks.h"
#include "foundation/common/RefCounter.h"
#include "foundation/common/ValueRecords.h"
#include "parts/sprites/Sprite.h"
#include "parts/sprites/SingleSurfaceSprite.h"
#include "parts/sprites/SpriteSurface.h"

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

namespace partsengine {

// One CG, optionally mirrored and cut to an area: what a plain part shows
// most often.
class CCGSprite final : public CSingleSurfaceSprite {
public:
    CCGSprite() = default;
    // Made and let go of by the thousand on every parts-state load.
    static void* operator new(std::size_t size) { return common::TRecycledBlocks<CCGSprite>::Take(size); }
    static void operator delete(void* block, std::size_t size)
    {
        common::TRecycledBlocks<CCGSprite>::Give(block, size);
    }

    // Loads the CG unless name and deformation are the current ones; the
    // empty name clears the picture. A missing CG is logged, and the old
    // picture stays.
    bool SetCG(const std::string& name, int deformation);
    // The same without deformation, loaded on the CG manager's worker.
    bool SetCGName(const std::string& name);
    // Ignored when any value is negative.
    void SetArea(const common::CRect& area);

    const std::string& GetCGName() const { return m_name; }
    int GetDeformation() const { return m_deformation; }
    const common::CRect& GetArea() const { return m_area; }

    int GetType() const override { return kSpriteCG; }
    void ApplyBlender(CPartsModelBlender& blender) override;
    bool IsBlenderApplied(const CPartsModelBlender& blender, bool shown) const override
    {
        return IsAppliedWithArea(blender, shown, m_area);
    }
    bool HitTest(float x, float y, const CPartsModelBlender& blender, bool alphaTest) override;
    int GetWidth() const override;
    int GetHeight() const override;
    bool Save(fileimage::CFileImageMaker& maker) const override;
    bool Load(int version, fileimage::CFileImageAnalyser& reader, bool textureSuspended) override;
    void DumpEX(std::vector<std::string>& lines) const override;
    bool ReadEX(int version, IEXTreeReader* node, bool textureSuspended) override;

    // The record a fresh sprite saves (no name, no deformation, no area),
    // for an owner that has not made the sprite.
    static void WriteEmptyRecord(fileimage::CFileImageMaker& maker);
    // Its size: the empty name's NUL, the deformation and the area's four
    // ints.
    static constexpr std::size_t kEmptyRecordSize = 1 + 4 + 16;
    // True, with the reader past it, when the next record is that one:
    // loaded into a fresh sprite whose texture is not suspended, it would
    // leave the sprite as it is.
    static bool SkipEmptyRecord(fileimage::CFileImageAnalyser& reader);

private:
    static void WriteRecord(fileimage::CFileImageMaker& maker, const std::string& name, int deformation,
                            const common::CRect& area);
    static const std::vector<std::uint8_t>& EmptyRecord();
    bool Set(const std::string& name, int deformation, bool async);
    // A "<save>" name: a file inside the game's save folder.
    bool SetCGSpecial(const std::string& name, int deformation);
    common::CRect GetShown() const;

    std::string m_name;
    int m_deformation = 0;
    common::CRect m_area;
};

// Logs the missing-CG line for the name.
void LogMissingCG(const std::string& name);

} // namespace partsengine
