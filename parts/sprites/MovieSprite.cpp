/*
 * Plays a movie on two surfaces used in turn. Open creates the player and the surfaces and fills
 * the first picture with a plain colour; each Update with a player switches to the other surface
 * and asks for a frame there; Stop lets everything go. Load and ReadEX collect the saved values in
 * one record and pass it to Restore, which stops, opens and plays again in that order.
 */
#include "parts/sprites/MovieSprite.h"

#include "data/exfile/EXTextSerializer.h"
#include "foundation/common/EXReader.h"
#include "foundation/debuglog/DebugLog.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/formatter/FormatString.h"
#include "foundation/graphics/Graph.h"
#include "foundation/graphics/Surface.h"
#include "foundation/graphics/SurfaceFactory.h"
#include "graphics/graph/GraphImplement.h"
#include "graphics/ririduri/Sprite.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "images/apeg/ApegPlayer.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/sprites/SpriteKeys.h"

#include <algorithm>
#include <cmath>

namespace partsengine {

namespace {

// "【ムービーパーツ】プレイヤーの作成に失敗しました。"
constexpr char kPlayerFailed[] = "\x81\x79\x83\x80\x81\x5b\x83\x72\x81\x5b\x83\x70\x81\x5b\x83\x63\x81\x7a\x83\x76"
                                 "\x83\x8c\x83\x43\x83\x84\x81\x5b\x82\xcc\x8d\xec\x90\xac\x82\xc9\x8e\xb8\x94\x73"
                                 "\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42\n";
// "【ムービーパーツ】スプライトの作成に失敗しました。"
constexpr char kSpriteFailed[] = "\x81\x79\x83\x80\x81\x5b\x83\x72\x81\x5b\x83\x70\x81\x5b\x83\x63\x81\x7a\x83\x58"
                                 "\x83\x76\x83\x89\x83\x43\x83\x67\x82\xcc\x8d\xec\x90\xac\x82\xc9\x8e\xb8\x94\x73"
                                 "\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42\n";
// "【ムービーパーツ】スプライトの塗りつぶしに失敗しました。"
constexpr char kFillFailed[] = "\x81\x79\x83\x80\x81\x5b\x83\x72\x81\x5b\x83\x70\x81\x5b\x83\x63\x81\x7a\x83\x58"
                               "\x83\x76\x83\x89\x83\x43\x83\x67\x82\xcc\x93\x68\x82\xe8\x82\xc2\x82\xd4\x82\xb5"
                               "\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82\xbd\x81\x42\n";

// The bounds are long because lround returns long; clamping comes before the narrowing to int.
int ToByte(double value) { return int(std::clamp(std::lround(value), 0L, 255L)); }

} // namespace

// Uses the BT.601 weights in their limited range: white gives 235, 128, 128, black 16, 128, 128
// and pure red 81, 90, 240. Inputs outside 0 to 255 are clamped first.
SPackedYCbCr ColorToPackedYCbCr(int red, int green, int blue)
{
    const double r = std::clamp(red, 0, 255) / 255.0;
    const double g = std::clamp(green, 0, 255) / 255.0;
    const double b = std::clamp(blue, 0, 255) / 255.0;
    return {ToByte(16.0 + 65.481 * r + 128.553 * g + 24.966 * b),
            ToByte(128.0 - 37.797 * r - 74.203 * g + 112.0 * b),
            ToByte(128.0 + 112.0 * r - 93.786 * g - 18.214 * b)};
}

CMovieSprite::CMovieSprite() = default;

CMovieSprite::~CMovieSprite() { Stop(); }

// Returns false, with nothing written, when there is no graph or no target.
bool CMovieSprite::FillWithColor(ISurface* target) const
{
    IGraph* graph = graph::GetGraph();
    if (!graph || !target)
        return false;
    // The engine sprite reads movie pictures as packed luma and chroma, so
    // the colour is written in that form to show as itself.
    const SPackedYCbCr packed = ColorToPackedYCbCr(m_red, m_green, m_blue);
    graph->FillColor(target, 0, 0, target->GetWidth(), target->GetHeight(), packed.y, packed.cb, packed.cr);
    return true;
}

// The movie already open is only rewound and filled again; any other name builds a new player and
// new surfaces. Each failure ends in Stop, so a false result means that no movie is left, not even
// the previous one.
bool CMovieSprite::Open(const std::string& name, int soundId, int soundGroup, int red, int green, int blue)
{
    if (m_player && name == m_name) {
        m_player->SetClock(0);
    } else {
        m_player.reset();
        auto player = std::make_unique<apeg::CApegPlayer>();
        if (!player->Open(name, soundId, soundGroup)) {
            WriteDebugLog(kPlayerFailed);
            Stop();
            return false;
        }
        const int width = player->GetHeader().width;
        const int height = player->GetHeader().height;
        ISurfaceFactory* factory = GetSurfaceFactory();
        if (m_surfaceA)
            m_surfaceA->Release();
        if (m_surfaceB)
            m_surfaceB->Release();
        // Without a factory both stay null and the check below reports the failure.
        m_surfaceA = factory ? factory->CreateColorOnly(width, height, 32) : nullptr;
        m_surfaceB = factory ? factory->CreateColorOnly(width, height, 32) : nullptr;
        if (factory)
            factory->Release();
        m_player = std::move(player);
        // One missing surface is enough to give up; Stop releases whichever of the two was made.
        if (!m_surfaceA || !m_surfaceB) {
            WriteDebugLog(kSpriteFailed);
            Stop();
            return false;
        }
        m_surface.SetSurface(m_surfaceA);
        m_name = name;
    }
    // The colour must be stored before the fill, which reads it from these members. Update uses it
    // again later.
    m_red = red;
    m_green = green;
    m_blue = blue;
    if (!FillWithColor(m_surface.GetSurface())) {
        WriteDebugLog(kFillFailed);
        Stop();
        return false;
    }
    // The surface's pixels changed: the texture is made again.
    m_surface.SetSurface(m_surface.GetSurface());
    // Marks the sprite's pixels as luma and chroma, the form FillWithColor has just written.
    m_surface.GetSprite()->yuv = 1;
    m_soundId = soundId;
    m_soundGroup = soundGroup;
    m_changed = true;
    return true;
}

// The sprite lets go of its picture before the surfaces are released. May be called repeatedly,
// and is: by failed opens, by Restore and by the destructor.
bool CMovieSprite::Stop()
{
    m_player.reset();
    m_surface.ReleaseSprite();
    if (m_surfaceA)
        m_surfaceA->Release();
    if (m_surfaceB)
        m_surfaceB->Release();
    // Cleared so that another Stop cannot release the same surfaces twice.
    m_surfaceA = m_surfaceB = nullptr;
    m_name.clear();
    m_soundId = m_soundGroup = 0;
    m_red = m_green = m_blue = 0;
    return true;
}

// The size comes from the movie's header, so it is 0 while nothing is open.
int CMovieSprite::GetWidth() const { return m_player ? m_player->GetHeader().width : 0; }

int CMovieSprite::GetHeight() const { return m_player ? m_player->GetHeader().height : 0; }

bool CMovieSprite::HitTest(float x, float y, const CPartsModelBlender& blender, bool alphaTest)
{
    // The blender is applied to a copy, which keeps the caller's as it was.
    CPartsModelBlender copy = blender;
    ApplyBlender(copy);
    return m_surface.HitTest(x, y, alphaTest);
}

// The elapsed time is not used; which picture is due is left to the player.
void CMovieSprite::Update(int)
{
    if (!m_player)
        return;
    // Takes the surface not shown at the moment. Open shows the first one, so the first update
    // goes to the second.
    ISurface* target = m_surface.GetSurface() == m_surfaceA ? m_surfaceB : m_surfaceA;
    m_surface.SetSurface(target);
    // Without a frame the target would still hold an older picture, so it gets the plain colour
    // instead.
    if (!m_player->GetFrame(target))
        FillWithColor(target);
}

// Answers -1 both without a movie and at its end; in a saved record the created flag tells the two
// apart.
int CMovieSprite::GetPlayTime() const
{
    if (!m_player || m_player->IsEnd())
        return -1;
    return m_player->GetTime();
}

bool CMovieSprite::Save(fileimage::CFileImageMaker& maker) const
{
    // Load reads in this very order: the flag, the name, then six integers with the play time
    // last.
    maker.WriteBool(m_surface.GetSprite() != nullptr);
    maker.WriteString(m_name);
    maker.WriteInt32(m_soundId);
    maker.WriteInt32(m_soundGroup);
    maker.WriteInt32(m_red);
    maker.WriteInt32(m_green);
    maker.WriteInt32(m_blue);
    maker.WriteInt32(GetPlayTime());
    return true;
}

bool CMovieSprite::Restore(const SSaved& saved, bool textureSuspended)
{
    // Clearing the player and the name makes Open take its full path even for the movie that was
    // already playing.
    Stop();
    textureSuspended ? SuspendTexture() : ResumeTexture();
    bool restored = true;
    // A record without a movie leaves the sprite stopped and counts as restored. A play time of -1
    // starts the player and then sets its clock to the full duration; 5000 would resume at 5000.
    if (saved.created && Open(saved.name, saved.soundId, saved.soundGroup, saved.red, saved.green, saved.blue)) {
        // An ended movie stands at its end.
        if (saved.playTime < 0)
            restored = m_player->Play(0) && m_player->SetClock(m_player->GetHeader().duration);
        else
            restored = m_player->Play(saved.playTime);
    } else if (saved.created) {
        restored = false;
    }
    // Set here in every case, because Stop takes the picture away without marking the change.
    m_changed = true;
    return restored;
}

bool CMovieSprite::Load(int, fileimage::CFileImageAnalyser& reader, bool textureSuspended)
{
    SSaved saved;
    std::int32_t values[6] = {};
    if (!reader.ReadBool(saved.created) || !reader.ReadCString(saved.name))
        return false;
    // Nothing is touched until all values are in, so a short record leaves the current movie as it
    // is.
    for (std::int32_t& value : values)
        if (!reader.ReadInt32(value))
            return false;
    saved.soundId = values[0];
    saved.soundGroup = values[1];
    saved.red = values[2];
    saved.green = values[3];
    saved.blue = values[4];
    saved.playTime = values[5];
    return Restore(saved, textureSuspended);
}

void CMovieSprite::DumpEX(std::vector<std::string>& lines) const
{
    // The flag tells whether a sprite exists, as in Save; ReadEX opens the movie only if it is
    // exactly 1.
    lines.push_back(FormatString("%s = %d", kKeyCreated, m_surface.GetSprite() ? 1 : 0));
    lines.push_back(std::string(kKeyFileName) + " = " + exfile::QuoteEXString(m_name));
    lines.push_back(FormatString("%s = %d", kKeySoundId, m_soundId));
    lines.push_back(FormatString("%s = %d", kKeySoundGroup, m_soundGroup));
    lines.push_back(FormatString("%s = [%d, %d, %d]", kKeyColor, m_red, m_green, m_blue));
    lines.push_back(FormatString("%s = %d", kKeyPlayTime, GetPlayTime()));
}

bool CMovieSprite::ReadEX(int, IEXTreeReader* node, bool textureSuspended)
{
    const common::CEXTreeReader tree(node);
    // Red, green and blue in this order; a missing entry counts as 0.
    const common::CEXArrayReader color(tree.GetArray(kKeyColor));
    SSaved saved;
    saved.created = tree.GetInt(kKeyCreated, 0) == 1;
    saved.name = tree.GetString(kKeyFileName, "");
    saved.soundId = tree.GetInt(kKeySoundId, 0);
    saved.soundGroup = tree.GetInt(kKeySoundGroup, 0);
    saved.red = color.GetInt(0, 0);
    saved.green = color.GetInt(1, 0);
    saved.blue = color.GetInt(2, 0);
    // A missing play time reads as 0, so the movie starts from the beginning instead of standing
    // at its end.
    saved.playTime = tree.GetInt(kKeyPlayTime, 0);
    // The result is dropped, so a movie that cannot be opened leaves a stopped sprite and the node
    // still counts as read.
    Restore(saved, textureSuspended);
    return true;
}

} // namespace partsengine
