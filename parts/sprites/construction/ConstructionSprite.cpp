/*
 * Records drawing commands in a program and turns that program into the picture a sprite shows. A
 * create call clears the program and begins a new one, the add calls append to it, and nothing is
 * drawn until Build or BuildOnWorker passes the program to the maker and its surface to the sprite
 * holder. Saving and dumping store the program and the shown area, not the pixels, so Load and
 * ReadEX restore the records, build the picture and then set the area. Changes of picture or area
 * are noted so that hit shapes are worked out anew.
 */
#include "parts/sprites/construction/ConstructionSprite.h"

#include "foundation/common/EXReader.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/formatter/FormatString.h"
#include "foundation/graphics/SurfaceLimit.h"
#include "graphics/ririduri/Sprite.h"
#include "images/cgmanager/CGManager.h"
#include "parts/core/PartHitRecord.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/sprites/SaveFolderFile.h"
#include "parts/sprites/SpriteArea.h"
#include "parts/sprites/SpriteRecords.h"
#include "parts/sprites/construction/ConstructionKeys.h"
#include "parts/sprites/construction/ConstructionSurfaceMaker.h"
#include "parts/sprites/construction/ConstructionThreadSurface.h"

namespace partsengine {

namespace {

// A CG the manager knows, or a "<save>" file that is there.
bool CGIsThere(const std::string& name)
{
    std::string path;
    if (HasSaveFolderPrefix(name))
        return SaveFolderFileExists(name, path);
    // Without a manager a CG counts as missing.
    cgmanager::CCGManager* manager = GetCGManager();
    return manager && manager->CGExists(name.c_str());
}

// Whether every picture the program's create commands ask for keeps to one
// picture's budget; `accept` tells of the first that does not
// (AcceptPicture) or keeps quiet (graphics::IsWithinSurfaceLimit).
bool CreatesPicturesWithinLimit(const CConstructionProcessList& program, bool (*accept)(std::int64_t, std::int64_t))
{
    for (const CConstructionProcess& process : program.GetAll()) {
        // These two commands carry their own size in the record. A picture created from a CG does
        // not, so it passes this check unmeasured. Each size is judged alone; they are not added
        // up.
        const bool creates = process.command == kCommandCreate || process.command == kCommandCreateColorOnly;
        if (creates && !accept(process.destination.width, process.destination.height))
            return false;
    }
    return true;
}

// graphics::AcceptSurfaceSize for a picture.
bool AcceptPicture(std::int64_t width, std::int64_t height)
{
    return graphics::AcceptSurfaceSize(width, height);
}

} // namespace

bool CConstructionSprite::StartProgram(int command, int width, int height)
{
    // The create record has to come first, because the drawing commands after it need a picture to
    // work on.
    m_program.Clear();
    CConstructionProcess process;
    process.command = command;
    process.SetPlace(0, 0, width, height);
    return AddProcess(process);
}

bool CConstructionSprite::CreateSurface(int width, int height) { return StartProgram(kCommandCreate, width, height); }

bool CConstructionSprite::CreatePixelOnlySurface(int width, int height)
{
    return StartProgram(kCommandCreateColorOnly, width, height);
}

bool CConstructionSprite::CreateCGSurface(const std::string& name)
{
    // The program is emptied before the name is checked. With an unknown name it stays empty, and
    // a following Build returns true and leaves the shown picture as it is.
    m_program.Clear();
    if (!CGIsThere(name))
        return false;
    CConstructionProcess process;
    process.SetCreateCGSurface(name);
    return AddProcess(process);
}

// The place is not used and the fill starts at the corner: a call with (10, 20, 100, 50) records
// the rectangle (0, 0, 100, 50).
bool CConstructionSprite::AddFill(int, int, int width, int height, int red, int green, int blue)
{
    CConstructionProcess process;
    process.SetFill(0, 0, width, height, red, green, blue);
    return AddProcess(process);
}

bool CConstructionSprite::AddBlendFill(int, int, int width, int height, int red, int green, int blue, int)
{
    CConstructionProcess process;
    process.SetBlendFill(0, 0, width, height, red, green, blue, 255);
    return AddProcess(process);
}

bool CConstructionSprite::AddFillWithAlpha(int, int, int width, int height, int red, int green, int blue, int alpha)
{
    CConstructionProcess process;
    process.SetFillWithAlpha(0, 0, width, height, red, green, blue, alpha);
    return AddProcess(process);
}

bool CConstructionSprite::AddGradation(int, int, int width, int height, int red1, int green1, int blue1, int red2,
                                       int green2, int blue2)
{
    CConstructionProcess process;
    process.SetGradation(0, 0, width, height, red1, green1, blue1, red2, green2, blue2);
    return AddProcess(process);
}

bool CConstructionSprite::AddRectangle(int x, int y, int width, int height, int red, int green, int blue)
{
    CConstructionProcess process;
    process.SetRectangle(x, y, width, height, red, green, blue);
    return AddProcess(process);
}

bool CConstructionSprite::AddLine(int x1, int y1, int x2, int y2, int red, int green, int blue, int)
{
    CConstructionProcess process;
    process.SetLine(x1, y1, x2, y2, red, green, blue, 255);
    return AddProcess(process);
}

// The y is kept and x is recorded as 0; AddAlphaMapGradation2 does the reverse.
bool CConstructionSprite::AddAlphaMapGradation(int, int y, int width, int height, int alpha1, int alpha2)
{
    CConstructionProcess process;
    process.SetAlphaMapGradation(0, y, width, height, alpha1, alpha2);
    return AddProcess(process);
}

bool CConstructionSprite::AddAlphaMapGradation2(int x, int, int width, int height, int alpha1, int alpha2)
{
    CConstructionProcess process;
    process.SetAlphaMapGradation2(x, 0, width, height, alpha1, alpha2);
    return AddProcess(process);
}

bool CConstructionSprite::AddCGPartCopy(const std::string& name, int, int, int width, int height, int, int, int, int,
                                        int)
{
    if (!CGIsThere(name))
        return false;
    CConstructionProcess process;
    // The name and size are what is used of the arguments: source and destination become the same
    // rectangle at (0, 0), with interpolation 1.
    process.SetCGPartCopy(name, 0, 0, width, height, 0, 0, width, height, 1);
    return AddProcess(process);
}

// Appends without checking the record or touching the picture. The change shows after the next
// build.
bool CConstructionSprite::AddProcess(const CConstructionProcess& process)
{
    m_program.Add(process);
    return true;
}

bool CConstructionSprite::StartBuild()
{
    // The old picture is let go even if there is no maker, so a false result leaves the sprite
    // without one. Checks that should keep the old picture belong before this call.
    m_surface.ReleaseSprite();
    MarkChanged();
    // The picture's box goes with the picture (see GetHitBox).
    NoteHitShapeChange();
    return m_maker != nullptr;
}

bool CConstructionSprite::Build()
{
    // An empty program counts as built and the current picture stays.
    if (m_program.IsEmpty())
        return true;
    // Refused before the shown picture is let go: the screen stays.
    if (!CreatesPicturesWithinLimit(m_program, AcceptPicture))
        return false;
    // The program built again (a widget redraws itself on every change)
    // finds in the maker's cache the very picture the sprite shows: the
    // engine sprite keeps it, its texture and its placed corners, and is
    // only given its look again.
    if (m_maker && m_surface.GetSprite()) {
        if (ISurface* cached = m_maker->FindCachedSurface(m_program)) {
            // The lookup hands over a reference, so the pointers are compared first and the
            // reference is released whatever the outcome. If the cached picture is not the shown
            // one, the normal build below goes on.
            const bool shown = cached == m_surface.GetSurface();
            cached->Release();
            if (shown) {
                MarkChanged();
                m_surface.SetShown(true);
                m_surface.ForgetApplied();
                return true;
            }
        }
    }
    if (!StartBuild())
        return false;
    bool failed = false;
    // A picture and a failure can come together: the picture is then shown all the same, and the
    // function returns false. Without a picture the sprite stays empty, as StartBuild has already
    // released the old one.
    ISurface* surface = m_maker->Execute(m_program, failed);
    if (!surface)
        return false;
    m_surface.SetSurface(surface);
    surface->Release();
    // StartBuild noted the loss of the old box; this notes the arrival of the new picture.
    NoteHitShapeChange();
    return !failed;
}

bool CConstructionSprite::BuildOnWorker()
{
    if (m_program.IsEmpty())
        return true;
    if (!CreatesPicturesWithinLimit(m_program, AcceptPicture))
        return false;
    if (!StartBuild())
        return false;
    // There is no cached shortcut and no failure flag on this path: true means that a surface was
    // made for the program, not that its commands succeeded.
    CConstructionThreadSurface* surface = m_maker->MakeThreadSurface(m_program);
    if (!surface)
        return false;
    m_surface.SetSurface(surface);
    surface->Release();
    NoteHitShapeChange();
    return true;
}

void CConstructionSprite::SetSurfaceArea(int x, int y, int width, int height)
{
    // A negative value refuses the whole call and the former area stays.
    if (x < 0 || y < 0 || width < 0 || height < 0)
        return;
    m_area = common::CRect(x, y, width, height);
    MarkChanged();
    NoteHitShapeChange();
}

// Returns a copy, so changing it does not alter the program. An index out of range gives a fresh
// record, whose command is -1.
CConstructionProcess CConstructionSprite::GetProcess(int index) const
{
    if (index < 0 || index >= m_program.GetCount())
        return CConstructionProcess();
    return m_program.Get(index);
}

common::CRect CConstructionSprite::GetShown() const
{
    // The size is derived from both the area and the current picture, so the width and height can
    // change after a build as well as after SetSurfaceArea.
    return CutArea(m_area, m_surface.GetWidth(), m_surface.GetHeight(), EEmptyArea::kWholeOnlyWhenBothEmpty);
}

int CConstructionSprite::GetWidth() const { return GetShown().size.cx; }

int CConstructionSprite::GetHeight() const { return GetShown().size.cy; }

void CConstructionSprite::ApplyBlender(CPartsModelBlender& blender)
{
    if (!m_surface.GetSprite())
        return;
    // This writes into the caller's blender, replacing any display area it held with this sprite's
    // own.
    blender.displayArea = {m_area.pos.x, m_area.pos.y, m_area.size.cx, m_area.size.cy};
    m_surface.ApplyBlender(blender);
}

void CConstructionSprite::PlaceForTest(const CPartsModelBlender& blender)
{
    // The picture is placed as the blender says, but stays shown or hidden
    // as the last update left it: a look the part does not show must not
    // appear because it was tested (an update-locked part is drawn as it
    // is). A picture that holds that already (the update placed it with
    // this blender) is tested as it stands.
    const ririduri::CSprite* sprite = m_surface.GetSprite();
    const bool shown = sprite && sprite->shown != 0;
    if (!IsBlenderApplied(blender, shown)) {
        // A copy is needed because the caller's blender is const here, while ApplyBlender writes
        // the display area into the one it gets.
        CPartsModelBlender copy = blender;
        copy.shown = shown;
        ApplyBlender(copy);
    }
}

bool CConstructionSprite::HitTest(float x, float y, const CPartsModelBlender& blender, bool alphaTest)
{
    PlaceForTest(blender);
    return m_surface.HitTest(x, y, alphaTest);
}

bool CConstructionSprite::GetHitBox(const CPartsModelBlender& blender, bool alphaTest, SQuadBox& box)
{
    // A box cannot tell which pixels are transparent, so an alpha test gets no box. It is refused
    // before the picture is placed.
    if (alphaTest)
        return false;
    PlaceForTest(blender);
    return m_surface.GetHitBox(box);
}

bool CConstructionSprite::Save(fileimage::CFileImageMaker& maker) const
{
    // Load reads the program and the area in this same order.
    WriteConstructionProgram(maker, m_program);
    WriteRect(maker, m_area);
    return true;
}

bool CConstructionSprite::Load(int, fileimage::CFileImageAnalyser& reader, bool textureSuspended)
{
    // Set before the build further down, and it stays in effect even if the read fails.
    textureSuspended ? SuspendTexture() : ResumeTexture();
    common::CRect area;
    // The program is read straight into the member and the area into a local, so a failed read may
    // leave a partial program but does not change the area.
    if (!ReadConstructionProgram(reader, m_program) || !ReadRect(reader, area))
        return false;
    // A picture beyond the budget is a damaged record; the loader that
    // refuses it says so.
    if (!CreatesPicturesWithinLimit(m_program, graphics::IsWithinSurfaceLimit))
        return false;
    // The result is not passed on: a record that was read whole counts as loaded even if its
    // picture could not be drawn.
    Build();
    SetSurfaceArea(area.pos.x, area.pos.y, area.size.cx, area.size.cy);
    return true;
}

void CConstructionSprite::DumpEX(std::vector<std::string>& lines) const
{
    lines.push_back(kKeyProcessList);
    std::vector<std::string> record;
    for (int i = 0; i < m_program.GetCount(); ++i) {
        // The number, counted from 1, keeps the names distinct. ReadEX needs that, as it fetches
        // each record by its name.
        lines.push_back(FormatString("*\t%s%d", kKeyProcess, i + 1));
        record.clear();
        m_program.Get(i).DumpEX(record);
        for (const std::string& line : record)
            lines.push_back("*\t*\t" + line);
    }
    // Without the leading tab marks this line stands beside the list, not inside it, and ReadEX
    // takes the area from the outer tree.
    lines.push_back(AreaLine(m_area));
}

bool CConstructionSprite::ReadEX(int, IEXTreeReader* node, bool textureSuspended)
{
    textureSuspended ? SuspendTexture() : ResumeTexture();
    m_program.Clear();
    const common::CEXTreeReader tree(node);
    const common::CEXTreeReader list(tree.GetTree(kKeyProcessList));
    const int count = list.GetTreeCount();
    for (int i = 0; i < count; ++i) {
        CConstructionProcess process;
        process.ReadEX(list.GetTree(list.GetTreeName(i)));
        m_program.Add(process);
    }
    // Build itself checks the picture sizes and refuses those beyond the budget. ReadEX still
    // returns true then, with the records and the area in place.
    Build();
    const common::CRect area = ReadAreaArray(tree, nullptr);
    SetSurfaceArea(area.pos.x, area.pos.y, area.size.cx, area.size.cy);
    return true;
}

} // namespace partsengine
