/*
 * Answers script calls on CGs by function number, 0 to 4, reading the name from argument 0 and
 * writing results through the reference arguments or the result value. Calls go to the global
 * manager, and without one they report false, 0 or leave the outputs alone. Function 1 gets the
 * whole CG, decoded and cached, while 2 to 4 ask only for the size.
 */
#include "images/ImagesLibraries.h"
#include "images/cgmanager/CGManager.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

#include <cstring>
#include <string>

namespace cgmanager {

namespace {

// A bool goes into the low byte of the script's slot; the other three
// bytes keep what they held.
void WriteFlag(std::int32_t* slot, bool value)
{
    if (!slot)
        return;
    const std::uint8_t byte = value ? 1 : 0;
    std::memcpy(slot, &byte, 1);
}

bool GetCGInfo(const std::string& name, const tarnvm::CHLLArgs& a)
{
    CCGManager* manager = GetCGManager();
    ICGSurface* surface = manager ? manager->GetCG(name.c_str()) : nullptr;
    // A CG that cannot be had leaves all five outputs as they were.
    if (!surface)
        return false;
    // An output without a slot is skipped; the others are still filled.
    if (std::int32_t* width = a[1].GetRefInt())
        *width = surface->GetWidth();
    if (std::int32_t* height = a[2].GetRefInt())
        *height = surface->GetHeight();
    if (std::int32_t* bits = a[3].GetRefInt())
        *bits = surface->GetBitsPerPixel();
    WriteFlag(a[4].GetRefInt(), surface->HasColor());
    WriteFlag(a[5].GetRefInt(), surface->HasAlpha());
    // GetCG's reference must be given back on this path, once the last property is read.
    surface->Release();
    return true;
}

// The width (first) or height of the CG, 0 when its size is not found.
int GetCGSide(const std::string& name, bool width)
{
    CCGManager* manager = GetCGManager();
    int w = 0;
    int h = 0;
    if (!manager || !manager->GetCGSize(name.c_str(), &w, &h))
        return 0;
    return width ? w : h;
}

} // namespace

tarnvm::CHLLValue* CGManagerDispatch(tarnvm::CHLLValue* result, unsigned function,
                                     std::vector<tarnvm::CHLLArg>* arguments)
{
    const tarnvm::CHLLArgs a(arguments);
    CCGManager* manager = GetCGManager();
    switch (function) {
    case 0:
        result->SetBool(manager && manager->CGExists(a[0].GetString().c_str()));
        break;
    case 1:
        result->SetBool(GetCGInfo(a[0].GetString(), a));
        break;
    case 2: {
        std::int32_t* width = a[1].GetRefInt();
        std::int32_t* height = a[2].GetRefInt();
        // The outcome of the query is dropped, since this function returns void.
        if (manager && width && height)
            manager->GetCGSize(a[0].GetString().c_str(), width, height);
        result->SetVoid();
        break;
    }
    case 3:
        result->SetInt(GetCGSide(a[0].GetString(), true));
        break;
    case 4:
        result->SetInt(GetCGSide(a[0].GetString(), false));
        break;
    default:
        result->SetInvalid();
        break;
    }
    return result;
}

} // namespace cgmanager
