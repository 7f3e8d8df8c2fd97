/*
 * Decides whether a state picture comes from a Flat, a CG or the plain look, answers the size that
 * goes with the choice, and loads a Flat into a state's sprite. The size query goes through
 * ChoosePictureSource too, so both follow one order of preference.
 */
#include "parts/widgets/StatePicture.h"

#include "images/cgmanager/CGManager.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/LLPartsFactory.h"
#include "parts/flat/FlatData.h"
#include "parts/flat/FlatEngine.h"
#include "parts/flat/FlatSprite.h"
#include "parts/sprites/Sprite.h"

namespace partsengine {

namespace {

bool FlatExists(const CLLPartsFactory* factory, const std::string& name)
{
    // A null factory, or one that answers no engine, counts as no Flat, which moves the choice on
    // to the CG.
    CFlatEngine* engine = factory ? factory->GetFlatEngine() : nullptr;
    return engine && !name.empty() && engine->ExistsFlat(name);
}

bool CGExists(const std::string& name)
{
    cgmanager::CCGManager* manager = ::GetCGManager();
    return manager && !name.empty() && manager->CGExists(name.c_str());
}

} // namespace

EPictureSource ChoosePictureSource(const CLLPartsFactory* factory, const std::string& flatName,
                                   const std::string& cgName)
{
    if (FlatExists(factory, flatName))
        return EPictureSource::kFlat;
    if (CGExists(cgName))
        return EPictureSource::kCG;
    return EPictureSource::kPlain;
}

void GetPictureSourceSize(const CLLPartsFactory* factory, const std::string& flatName, const std::string& cgName,
                          int fallbackWidth, int fallbackHeight, int& width, int& height)
{
    // Set first so that a path that reads no size keeps the fallback: with a fallback of 120 by
    // 30, a CG of 64 by 48 gives 64 by 48, and a CG whose size cannot be read gives 120 by 30.
    width = fallbackWidth;
    height = fallbackHeight;
    switch (ChoosePictureSource(factory, flatName, cgName)) {
    case EPictureSource::kFlat:
        // Factory and engine are not checked again, because kFlat is chosen only after FlatExists
        // has found both.
        if (CFlatData* data = factory->GetFlatEngine()->GetFlatData(flatName)) {
            width = data->GetPartWidth();
            height = data->GetPartHeight();
            // Gives back the reference once both sizes are copied out; data must not be used after
            // this.
            data->Release();
        }
        break;
    case EPictureSource::kCG: {
        int cgWidth = 0, cgHeight = 0;
        if (::GetCGManager()->GetCGSize(cgName.c_str(), &cgWidth, &cgHeight)) {
            width = cgWidth;
            height = cgHeight;
        }
        break;
    }
    case EPictureSource::kPlain: break;
    }
}

bool ShowFlatPicture(CGUIPartsView& view, int state, const std::string& name)
{
    CSprite* sprite = view.EnsureSprite(kSpriteFlat, state);
    if (!sprite || sprite->GetType() != kSpriteFlat)
        return false;
    return static_cast<CFlatSprite*>(sprite)->LoadFlat(name);
}

} // namespace partsengine
