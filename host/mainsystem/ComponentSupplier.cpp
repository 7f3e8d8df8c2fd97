#include "host/mainsystem/ComponentSupplier.h"

#include "engine3d/core/zudodo/ZudodoModelEngine.h"
#include "foundation/common/InterfaceIds.h"
#include "foundation/host/ProcessGlobals.h"
#include "foundation/nutria/ZlibCodec.h"
#include "graphics/graph/GraphImplement.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "images/decodecg/DecodeCG.h"
#include "parts/script/PartsEngineLibrary.h"

namespace mainsystem {

IMainSystem* CComponentSupplier::GetMainSystem()
{
    return host::GetMainSystem();
}

void* CComponentSupplier::QueryInterface(const GUID& iid)
{
    if (IsSameGUID(iid, IID_ISurfaceFactory))
        return GetSurfaceFactory();
    // Borrowed: the pixel operations count no references.
    if (IsSameGUID(iid, IID_IGraph))
        return graph::GetGraph();
    // One decoder answers both, with a reference added.
    if (IsSameGUID(iid, IID_IDecodeCG))
        return static_cast<IDecodeCG*>(GetDecodeCG());
    if (IsSameGUID(iid, IID_IDecodeCG2))
        return GetDecodeCG();
    // The parts engine answers for its own manager, with a reference added.
    if (IsSameGUID(iid, IID_IDrawD3DPluginManager))
        return partsengine::QueryDrawD3DPluginManager(iid);
    // Borrowed: the model engine counts no references.
    if (IsSameGUID(iid, IID_IZudodoModelEngine))
        return static_cast<IZudodoModelEngine*>(GetZudodoModelEngine());
    if (IsSameGUID(iid, IID_IDecompressor))
        return static_cast<IDecompressor*>(CreateZlibCodec(iid));
    for (const GUID& compressor : {IID_ICompressor, IID_ICompressorFast, IID_ICompressorBest, IID_ICompressorStored}) {
        if (IsSameGUID(iid, compressor))
            return static_cast<ICompressor*>(CreateZlibCodec(iid));
    }
    return nullptr;
}

} // namespace mainsystem
