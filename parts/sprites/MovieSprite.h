#pragma once

#include "foundation/common/RefCounter.h"
#include "parts/sprites/Sprite.h"
#include "parts/sprites/SpriteSurface.h"

#include <memory>
#include <string>

class ISurface;

namespace apeg {
class CApegPlayer;
}

namespace partsengine {

// An APEG movie on a part. Each update writes the picture due by the
// player's clock (its sound channel, or the timer) into one of two surfaces
// used in turn, so the surface written is never the one the last texture
// was made from; where there is no picture it shows a plain colour.
class CMovieSprite final : public common::SuicideRefCounter<CSprite> {
public:
    CMovieSprite();

    // Opens the movie (the file opened last keeps its player and only goes
    // back to time 0); it does not play yet. A failure is logged and leaves
    // the sprite empty.
    bool Open(const std::string& name, int soundId, int soundGroup, int red, int green, int blue);
    // Back to empty: no player, surfaces or engine sprite.
    bool Stop();
    // Null without a movie.
    apeg::CApegPlayer* GetPlayer() const { return m_player.get(); }

    const std::string& GetFileName() const { return m_name; }
    CSpriteSurface& GetSpriteSurface() { return m_surface; }
    ISurface* GetSurfaceA() const { return m_surfaceA; }
    ISurface* GetSurfaceB() const { return m_surfaceB; }

    int GetType() const override { return kSpriteMovie; }
    bool IsChanged() const override { return m_changed; }
    void ClearChanged() override { m_changed = false; }
    void AddToDrawList() override { m_surface.AddToDrawList(); }
    void ApplyBlender(CPartsModelBlender& blender) override { m_surface.ApplyBlender(blender); }
    void SetMipmap(bool on) override { m_surface.SetMipmap(on); }
    bool HasSprite() const override { return m_surface.GetSprite() != nullptr; }
    bool HitTest(float x, float y, const CPartsModelBlender& blender, bool alphaTest) override;
    int GetWidth() const override;
    int GetHeight() const override;
    void SuspendTexture() override { m_surface.SuspendTexture(); }
    void ResumeTexture() override { m_surface.ResumeTexture(); }
    // Shows the picture due now; the elapsed time is not used, the
    // player's clock decides.
    void Update(int elapsed) override;
    bool Save(fileimage::CFileImageMaker& maker) const override;
    bool Load(int version, fileimage::CFileImageAnalyser& reader, bool textureSuspended) override;
    void DumpEX(std::vector<std::string>& lines) const override;
    bool ReadEX(int version, IEXTreeReader* node, bool textureSuspended) override;
    void CollectSprites(std::vector<CSpriteSurface*>& list) override { list.push_back(&m_surface); }

private:
    // What a save keeps of the sprite.
    struct SSaved {
        bool created = false;
        std::string name;
        int soundId = 0;
        int soundGroup = 0;
        int red = 0, green = 0, blue = 0;
        int playTime = -1;
    };

    ~CMovieSprite() override;

    // Stops, then opens and plays as saved; false when that fails.
    bool Restore(const SSaved& saved, bool textureSuspended);
    // The colour written as the packed luma and chroma the engine sprite
    // reads for movie pictures.
    bool FillWithColor(ISurface* target) const;
    // -1 without a player or once it has ended.
    int GetPlayTime() const;

    ISurface* m_surfaceA = nullptr;
    ISurface* m_surfaceB = nullptr;
    CSpriteSurface m_surface;
    std::string m_name;
    std::unique_ptr<apeg::CApegPlayer> m_player;
    int m_soundId = 0;
    int m_soundGroup = 0;
    int m_red = 0, m_green = 0, m_blue = 0;
    bool m_changed = true;
};

// The studio-range YCbCr of a colour (components clamped to 0..255), in the
// byte order packed movie pictures use: luma, blue chroma, red chroma.
struct SPackedYCbCr {
    int y, cb, cr;
};
SPackedYCbCr ColorToPackedYCbCr(int red, int green, int blue);

} // namespace partsengine
