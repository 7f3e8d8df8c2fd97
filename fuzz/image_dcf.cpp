// Feeds the difference-CG decoder over a fixed base: a CG manager whose
// cache holds "base" (32 x 32, colour and alpha) and whose archive is
// empty, so that every other base name misses. Seeds in corpus/image_dcf:
// made by merel-cg seeds.
#include "data/obkfactory/OBKFactory.h"
#include "fuzz/ImageFuzz.h"
#include "images/cgmanager/CGCache.h"
#include "images/cgmanager/CGManager.h"
#include "images/cgmanager/DCFDecoder.h"

namespace {

cgmanager::CCGManager* Manager()
{
    static cgmanager::CCGManager* manager = [] {
        ISurfaceFactory* factory = imagefuzz::Factory();
        CreateOBKFactory();
        CreateCGManager();
        StartCGManager(obkfactory::GetOBKFactory()->Get(2), false);
        auto* base = new decodecg::CCGSurface;
        base->SetSurface(factory->Create(32, 32, 32));
        ICGSurface* held = GetCGManager()->GetCache()->Insert("base", base);
        held->Release();
        base->Release();
        return GetCGManager();
    }();
    return manager;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 22)
        return 0;
    cgmanager::CCGManager* manager = Manager();
    auto* memory = new common::CIMemory(data, static_cast<int>(size));
    ICGSurface* composed = cgmanager::DecodeDCF(manager, memory);
    memory->Release();
    imagefuzz::Touch(composed);
    if (composed)
        composed->Release();
    int width = 0;
    int height = 0;
    cgmanager::GetDCFSize(data, size, &width, &height);
    return 0;
}
