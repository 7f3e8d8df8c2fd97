/*
 * Shows one CG, or a picture file from the save folder, cut to a display area. SetCG and SetCGName
 * meet in Set, which picks the source, loads the surface and only then stores the name and
 * deformation. The area is kept apart from the picture: it is cut to the picture's size when the
 * shown size is asked for, and handed to the blender when the sprite is placed. The same three
 * values travel through Save and Load as a binary record and through DumpEX and ReadEX as text,
 * with a ready-made record for the empty state.
 */
#include "parts/sprites/CGSprite.h"

#include "foundation/common/EXReader.h"
#include "foundation/debuglog/DebugLog.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/formatter/FormatString.h"
#include "graphics/ririduri/Sprite.h"
#include "images/cgmanager/CGManager.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/sprites/SaveFolderFile.h"
#include "parts/sprites/SpriteArea.h"
#include "parts/sprites/SpriteKeys.h"
#include "parts/sprites/SpriteRecords.h"

#include <cstring>

namespace partsengine {

namespace {

constexpr char kMissingCG[] = "\x82\x62\x82\x66\x83\x74\x83\x40\x83\x43\x83\x8b\x82\xaa\x91\xb6\x8d\xdd\x82\xb5"
                              "\x82\xdc\x82\xb9\x82\xf1\x82\xc5\x82\xb5\x82\xbd\x81\x42\x81\x79%s\x81\x7a\n\n";

// Zero passes, so an empty area is valid; {-1, 0, 10, 10} is not.
bool IsAreaValid(const common::CRect& area)
{
    return area.pos.x >= 0 && area.pos.y >= 0 && area.size.cx >= 0 && area.size.cy >= 0;
}

} // namespace

void LogMissingCG(const std::string& name) { WriteDebugLog(FormatString(kMissingCG, name.c_str())); }

bool CCGSprite::SetCG(const std::string& name, int deformation) { return Set(name, deformation, false); }

bool CCGSprite::SetCGName(const std::string& name) { return Set(name, 0, true); }

// Name and deformation together decide whether there is work: after SetCG("a", 2), SetCGName("a")
// asks for deformation 0 and loads again. An empty name drops the sprite and succeeds.
bool CCGSprite::Set(const std::string& name, int deformation, bool async)
{
    if (name == m_name && deformation == m_deformation)
        return true;
    if (name.empty()) {
        m_surface.ReleaseSprite();
    } else if (HasSaveFolderPrefix(name)) {
        // The async wish is not passed on here: a save folder picture goes through the same load
        // for both callers.
        if (!SetCGSpecial(name, deformation))
            return false;
    } else {
        cgmanager::CCGManager* manager = GetCGManager();
        // Checked before the surface is touched, so a missing CG keeps the old picture, name and
        // deformation.
        if (!manager || !manager->CGExists(name.c_str())) {
            LogMissingCG(name);
            return false;
        }
        // The async load takes no deformation; none is lost, since SetCGName, which asks for it,
        // passes 0.
        if (!(async ? m_surface.LoadCGAsync(name) : m_surface.LoadCGDeformed(name, deformation)))
            return false;
    }
    m_name = name;
    m_deformation = deformation;
    MarkChanged();
    return true;
}

bool CCGSprite::SetCGSpecial(const std::string& name, int deformation)
{
    std::string path;
    if (!SaveFolderFileExists(name, path)) {
        LogMissingCG(name);
        return false;
    }
    return m_surface.LoadCGFileDeformed(path, deformation);
}

void CCGSprite::SetArea(const common::CRect& area)
{
    // A refused area leaves the earlier one in force and marks nothing.
    if (!IsAreaValid(area))
        return;
    m_area = area;
    MarkChanged();
}

common::CRect CCGSprite::GetShown() const
{
    return CutArea(m_area, m_surface.GetWidth(), m_surface.GetHeight(), EEmptyArea::kWholePicture);
}

int CCGSprite::GetWidth() const { return GetShown().size.cx; }

int CCGSprite::GetHeight() const { return GetShown().size.cy; }

void CCGSprite::ApplyBlender(CPartsModelBlender& blender)
{
    // Written into the caller's blender, uncut, before the surface reads it. HitTest hands in a
    // copy because its own blender is const.
    blender.displayArea = {m_area.pos.x, m_area.pos.y, m_area.size.cx, m_area.size.cy};
    m_surface.ApplyBlender(blender);
}

bool CCGSprite::HitTest(float x, float y, const CPartsModelBlender& blender, bool alphaTest)
{
    // The picture is placed as the blender says, but stays shown or hidden
    // as the last update left it: a look the part does not show must not
    // appear because it was tested (an update-locked part is drawn as it
    // is).
    CPartsModelBlender copy = blender;
    // Without an engine sprite the copy counts as hidden.
    const ririduri::CSprite* sprite = m_surface.GetSprite();
    copy.shown = sprite && sprite->shown != 0;
    ApplyBlender(copy);
    return m_surface.HitTest(x, y, alphaTest);
}

// Shared by Save and EmptyRecord so that their bytes agree; the order of the fields must stay the
// one Load reads.
void CCGSprite::WriteRecord(fileimage::CFileImageMaker& maker, const std::string& name, int deformation,
                            const common::CRect& area)
{
    maker.WriteString(name);
    maker.WriteInt32(deformation);
    WriteRect(maker, area);
}

bool CCGSprite::Save(fileimage::CFileImageMaker& maker) const
{
    WriteRecord(maker, m_name, m_deformation, m_area);
    return true;
}

const std::vector<std::uint8_t>& CCGSprite::EmptyRecord()
{
    // Built once and never let go of: parts saved or loaded while the
    // program ends still find it.
    static const auto* record = [] {
        fileimage::CFileImageMaker maker;
        WriteRecord(maker, {}, 0, {});
        return new std::vector<std::uint8_t>(maker.TakeImage());
    }();
    return *record;
}

// Relies on kEmptyRecordSize being exactly the size of the built record, so a change to
// WriteRecord's layout must change the constant too.
void CCGSprite::WriteEmptyRecord(fileimage::CFileImageMaker& maker)
{
    // Written for nearly every state of a saved scene: one room check and
    // a copy of a known size.
    std::memcpy(maker.AppendRoom(kEmptyRecordSize), EmptyRecord().data(), kEmptyRecordSize);
}

bool CCGSprite::SkipEmptyRecord(fileimage::CFileImageAnalyser& reader)
{
    const std::vector<std::uint8_t>& record = EmptyRecord();
    // The length is tested first so the comparison stays inside the image. The reader moves only
    // on a match, so after false the record can still be read by Load from the same place.
    return reader.Remaining() >= record.size() &&
           std::memcmp(reader.GetCursor(), record.data(), record.size()) == 0 && reader.Skip(int(record.size()));
}

bool CCGSprite::Load(int, fileimage::CFileImageAnalyser& reader, bool textureSuspended)
{
    // Settled before SetCG, which may load a picture.
    textureSuspended ? SuspendTexture() : ResumeTexture();
    std::string name;
    std::int32_t deformation = 0;
    common::CRect area;
    if (!reader.ReadCString(name) || !reader.ReadInt32(deformation) || !ReadRect(reader, area))
        return false;
    // The whole record has been read by now, but a picture that cannot be set still fails the load
    // and leaves the area alone.
    if (!SetCG(name, deformation))
        return false;
    SetArea(area);
    // Needed because SetCG marks nothing for an unchanged name and deformation, and SetArea
    // nothing for a refused area.
    MarkChanged();
    return true;
}

void CCGSprite::DumpEX(std::vector<std::string>& lines) const
{
    lines.push_back(CGNameLine(m_name));
    lines.push_back(FormatString("%s = %d", kKeyDeformation, m_deformation));
    lines.push_back(AreaLine(m_area));
}

bool CCGSprite::ReadEX(int, IEXTreeReader* node, bool textureSuspended)
{
    textureSuspended ? SuspendTexture() : ResumeTexture();
    const common::CEXTreeReader tree(node);
    // A failure here keeps the old picture and the reading goes on with the area.
    SetCG(tree.GetString(kKeyCGName, ""), tree.GetInt(kKeyDeformation, 0));
    bool present = false;
    // Three outcomes: an absent area resets to the default, a valid one is taken, and one with a
    // negative value leaves the old area in place.
    const common::CRect area = ReadAreaArray(tree, &present);
    if (!present)
        m_area = common::CRect();
    else if (IsAreaValid(area))
        m_area = area;
    // The area was written directly, without SetArea, so the change is marked here.
    MarkChanged();
    return true;
}

} // namespace partsengine
