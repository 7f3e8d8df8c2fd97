#pragma once

#include <cstdint>
#include <string>
#include <vector>

class IEXTreeReader;

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
} // namespace fileimage

namespace partsengine {

class CPartsModelBlender;
class CSpriteSurface;
struct SQuadBox;

// The type numbers of the sprite kinds; they equal the part type ids.
enum ESpriteType {
    kSpriteCG = 17,
    kSpriteLoopCG = 18,
    kSpriteText = 19,
    kSpriteHGauge = 20,
    kSpriteVGauge = 21,
    kSpriteNumeral = 22,
    kSpriteRectangleDetection = 23,
    kSpriteConstruction = 24,
    kSpriteCGDetection = 25,
    kSpriteFlat = 26,
    kSprite3DLayer = 27,
    kSpriteMovie = 28,
};

// What a plain part shows in one of its states. Every sprite kind implements
// this table; the plain part talks to its sprites only through it. Counted:
// a kind derives from common::SuicideRefCounter<CSprite>. Operations a kind
// has nothing to do for keep the defaults here (nothing, false or 0).
class CSprite {
public:
    virtual int AddRef() = 0;
    virtual int Release() = 0;

    virtual int GetType() const = 0;
    // Set by every setter that alters what is shown, and at construction.
    virtual bool IsChanged() const { return false; }
    virtual void ClearChanged() {}
    // Appends each owned engine sprite that can be seen (shown, with a
    // surface, alpha above 0) to the sprite engine's building list.
    virtual void AddToDrawList() {}
    // Brings the engine sprites up to date with the blended state; kinds
    // with an area write it into the blender's display area first.
    virtual void ApplyBlender(CPartsModelBlender& blender) { (void)blender; }
    // For the kinds whose ApplyBlender only reads the blender: the same
    // with a blender they may not write, which spares the caller a copy.
    // False (nothing done) for the kinds that write into it.
    virtual bool ApplyBlenderAsIs(const CPartsModelBlender& blender)
    {
        (void)blender;
        return false;
    }
    // Whether the engine sprites already hold what ApplyBlender would give
    // them for the blender with its visibility replaced by shown, so that
    // the call may be left out. Kinds that cannot tell answer false.
    virtual bool IsBlenderApplied(const CPartsModelBlender& blender, bool shown) const
    {
        (void)blender, (void)shown;
        return false;
    }
    virtual void SetMipmap(bool on) { (void)on; }
    virtual bool HasSprite() const { return false; }
    // Whether the screen point hits what the part shows through the
    // blender; the blender itself is left as it is.
    virtual bool HitTest(float x, float y, const CPartsModelBlender& blender, bool alphaTest)
    {
        (void)x, (void)y, (void)blender, (void)alphaTest;
        return false;
    }
    // When HitTest is the part's rectangle test (IsPointInPartRect) of a
    // width and height, those; false when it tests anything else.
    virtual bool GetHitRectangle(bool alphaTest, int& width, int& height)
    {
        (void)alphaTest, (void)width, (void)height;
        return false;
    }
    // When HitTest is the test of the drawn picture's box on screen
    // (SQuadBox) through the blender, that box, which then holds while the
    // blender and the hit-shape serial (GetHitShapeSerial) stay; false when
    // it tests anything else.
    virtual bool GetHitBox(const CPartsModelBlender& blender, bool alphaTest, SQuadBox& box)
    {
        (void)blender, (void)alphaTest, (void)box;
        return false;
    }
    // The picture's size as shown (after the area).
    virtual int GetWidth() const { return 0; }
    virtual int GetHeight() const { return 0; }
    virtual void SuspendTexture() {}
    virtual void ResumeTexture() {}
    // Time step in milliseconds.
    virtual void Update(int elapsed) { (void)elapsed; }
    // Whether Update has anything to do for the kind; a kind that answers
    // false is not given the time every frame. Fixed for a sprite's life.
    virtual bool KeepsTime() const { return true; }
    virtual void Restart() {}
    // From now on every change of what the sprite shows bumps the counter
    // (null stops it; the watcher ends the watch before it goes). False
    // when the kind cannot tell every change: its part is then brought up
    // to date in full every frame.
    virtual bool WatchChanges(std::uint32_t* counter)
    {
        (void)counter;
        return false;
    }
    // Something it shows changes by itself, without a call (a picture the
    // CG manager's worker is still loading).
    virtual bool IsLoading() const { return false; }
    virtual bool Save(fileimage::CFileImageMaker& maker) const
    {
        (void)maker;
        return true;
    }
    // False on a short or bad record.
    virtual bool Load(int version, fileimage::CFileImageAnalyser& reader, bool textureSuspended)
    {
        (void)version, (void)reader, (void)textureSuspended;
        return true;
    }
    // Appends the settings as EX text lines ("key = value", no line end).
    virtual void DumpEX(std::vector<std::string>& lines) const { (void)lines; }
    virtual bool ReadEX(int version, IEXTreeReader* node, bool textureSuspended)
    {
        (void)version, (void)node, (void)textureSuspended;
        return true;
    }
    // Appends each owned sprite surface.
    virtual void CollectSprites(std::vector<CSpriteSurface*>& list) { (void)list; }
    // Each owned sprite surface lets go of the clipper picture its engine
    // sprite was masked with.
    virtual void ReleaseMasks();

protected:
    CSprite() = default;
    virtual ~CSprite() = default;
    CSprite(const CSprite&) = delete;
    CSprite& operator=(const CSprite&) = delete;
};

} // namespace partsengine
