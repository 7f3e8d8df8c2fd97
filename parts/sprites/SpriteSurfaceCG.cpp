// Pictures from the CG manager put into a sprite surface.
#include "parts/sprites/SpriteSurface.h"

#include "foundation/debuglog/DebugLog.h"
#include "images/cgmanager/CGManager.h"
#include "images/cgmanager/ThreadSurface.h"

namespace partsengine {

namespace {

constexpr char kLoadFailed[] =
    "\x82\x62\x82\x66\x82\xcc\x93\xc7\x82\xdd\x8d\x9e\x82\xdd\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5"
    "\x82\xbd\x81\x79";
constexpr char kCloseBracket[] = "\x81\x7a";

// The CG by name, or from an image file by path; the caller's reference.
ICGSurface* GetCGSurface(const std::string& name, bool fromFile)
{
    cgmanager::CCGManager* manager = GetCGManager();
    // Without a CG manager the null reads as a missing CG, so callers fail the same way.
    if (!manager)
        return nullptr;
    return fromFile ? manager->LoadCGFromFile(name.c_str()) : manager->GetCG(name.c_str());
}

} // namespace

bool CSpriteSurface::LoadCGFrom(const std::string& name, bool fromFile, bool logMissing)
{
    // The empty name counts as success and leaves no engine sprite, so true does not promise a
    // surface.
    if (name.empty()) {
        ReleaseSprite();
        return true;
    }
    ICGSurface* cg = GetCGSurface(name, fromFile);
    // Returning before RenewSurface leaves the previous picture in place.
    if (!cg) {
        if (logMissing)
            WriteDebugLog(kLoadFailed + name + kCloseBracket);
        return false;
    }
    RenewSurface(cg);
    // GetCGSurface gave this function its own reference. It is dropped only once the surface has
    // gone to the engine sprite, or the surface could be freed too early.
    cg->Release();
    return true;
}

bool CSpriteSurface::LoadCG(const std::string& name) { return LoadCGFrom(name, false, true); }

bool CSpriteSurface::LoadCGFile(const std::string& path) { return LoadCGFrom(path, true, false); }

bool CSpriteSurface::LoadCGAsync(const std::string& name)
{
    if (name.empty()) {
        ReleaseSprite();
        return true;
    }
    cgmanager::CCGManager* manager = GetCGManager();
    cgmanager::CThreadSurface* surface = manager ? manager->LoadCGOnWorkerThread(name) : nullptr;
    if (!surface)
        return false;
    // The surface may still have no size here: true means that the load was handed to the worker,
    // not that it is finished (see IsLoading).
    RenewSurface(surface);
    surface->Release();
    return true;
}

bool CSpriteSurface::LoadCGPart(const std::string& name, const common::CRect& rect, bool fromFile)
{
    if (name.empty()) {
        ReleaseSprite();
        return true;
    }
    ICGSurface* cg = GetCGSurface(name, fromFile);
    if (!cg)
        return false;
    const bool loaded = LoadSurfacePart(cg, rect);
    // LoadSurfacePart works on a copy of the rectangle, so the CG can go whether that succeeded or
    // not.
    cg->Release();
    return loaded;
}

bool CSpriteSurface::LoadCGDeformed(const std::string& name, int deformation)
{
    // The empty name has just released the engine sprite, so there is nothing to deform.
    return LoadCG(name) && (name.empty() || Deform(deformation));
}

bool CSpriteSurface::LoadCGFileDeformed(const std::string& path, int deformation)
{
    return LoadCGFile(path) && (path.empty() || Deform(deformation));
}

} // namespace partsengine
