#pragma once

#include "foundation/common/RefCounter.h"
#include "foundation/common/ValueRecords.h"
#include "parts/sprites/Sprite.h"
#include "parts/sprites/SingleSurfaceSprite.h"
#include "parts/sprites/SpriteSurface.h"
#include "parts/sprites/construction/ConstructionProcessList.h"

#include <string>

namespace partsengine {

class CConstructionSurfaceMaker;

// A picture drawn from a construction program. Callers start a program
// with a create operation, append commands and then build it, at once or
// on the maker's worker; the program is kept, so that the sprite saves,
// loads and reads its EX text as a program and builds it again from there.
// Editing the program never builds it.
class CConstructionSprite final : public CSingleSurfaceSprite {
public:
    // The maker is the parts engine's, not owned; null makes every build
    // fail.
    explicit CConstructionSprite(CConstructionSurfaceMaker* maker) : m_maker(maker) {}

    void ClearProcesses() { m_program.Clear(); }
    // Each create clears the program first.
    bool CreateSurface(int width, int height);
    bool CreatePixelOnlySurface(int width, int height);
    // False, leaving the program empty, for a CG that is nowhere.
    bool CreateCGSurface(const std::string& name);
    // The fills and gradations start at (0, 0): their x and y are not used.
    bool AddFill(int x, int y, int width, int height, int red, int green, int blue);
    // Always at the full rate 255: the alpha is not used.
    bool AddBlendFill(int x, int y, int width, int height, int red, int green, int blue, int alpha);
    bool AddFillWithAlpha(int x, int y, int width, int height, int red, int green, int blue, int alpha);
    bool AddGradation(int x, int y, int width, int height, int red1, int green1, int blue1, int red2, int green2,
                      int blue2);
    bool AddRectangle(int x, int y, int width, int height, int red, int green, int blue);
    // Always opaque: the alpha is not used.
    bool AddLine(int x1, int y1, int x2, int y2, int red, int green, int blue, int alpha);
    // Rows from the top (x not used) and columns from the left (y not used).
    bool AddAlphaMapGradation(int x, int y, int width, int height, int alpha1, int alpha2);
    bool AddAlphaMapGradation2(int x, int y, int width, int height, int alpha1, int alpha2);
    // The CG's top-left width x height copied to (0, 0), unscaled; false
    // without appending for a CG that is nowhere.
    bool AddCGPartCopy(const std::string& name, int x, int y, int width, int height, int sourceX, int sourceY,
                       int sourceWidth, int sourceHeight, int interpolation);
    // Any record, as it is (the widgets' text commands).
    bool AddProcess(const CConstructionProcess& process);

    // Builds the program now: true for an empty program (the picture
    // stays), false when a command failed (the picture drawn so far shows)
    // or nothing was drawn. A program that creates a picture beyond one
    // picture's budget is refused with a log line, the picture staying.
    bool Build();
    // Hands the program to the maker's worker; the sprite is 0 x 0 until
    // the picture is built. Refuses as Build does.
    bool BuildOnWorker();

    // Ignored when any value is negative.
    void SetSurfaceArea(int x, int y, int width, int height);
    // A copy of the record, or a default record for an index out of range.
    CConstructionProcess GetProcess(int index) const;
    const CConstructionProcessList& GetProgram() const { return m_program; }
    const common::CRect& GetArea() const { return m_area; }

    int GetType() const override { return kSpriteConstruction; }
    void ApplyBlender(CPartsModelBlender& blender) override;
    bool IsBlenderApplied(const CPartsModelBlender& blender, bool shown) const override
    {
        return IsAppliedWithArea(blender, shown, m_area);
    }
    bool HitTest(float x, float y, const CPartsModelBlender& blender, bool alphaTest) override;
    bool GetHitBox(const CPartsModelBlender& blender, bool alphaTest, SQuadBox& box) override;
    int GetWidth() const override;
    int GetHeight() const override;
    bool Save(fileimage::CFileImageMaker& maker) const override;
    bool Load(int version, fileimage::CFileImageAnalyser& reader, bool textureSuspended) override;
    void DumpEX(std::vector<std::string>& lines) const override;
    bool ReadEX(int version, IEXTreeReader* node, bool textureSuspended) override;

private:
    // Clears the program and starts it with a create command of the size.
    bool StartProgram(int command, int width, int height);
    // Releases the picture and marks the sprite changed; false without a
    // maker.
    bool StartBuild();
    common::CRect GetShown() const;
    // Places the picture as the blender says for a hit test.
    void PlaceForTest(const CPartsModelBlender& blender);

    CConstructionSurfaceMaker* m_maker;
    CConstructionProcessList m_program;
    common::CRect m_area;
};

// A program as the construction sprite saves it: the record count, then
// each record's command and the values that command uses.
void WriteConstructionProgram(fileimage::CFileImageMaker& maker, const CConstructionProcessList& program);
// Reads what WriteConstructionProgram wrote into the (emptied) program;
// false on a short image, keeping the records read so far. Records are read
// from the bytes that are there: the count sizes nothing.
bool ReadConstructionProgram(fileimage::CFileImageAnalyser& reader, CConstructionProcessList& program);

} // namespace partsengine
