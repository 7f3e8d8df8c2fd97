#pragma once

#include "foundation/common/RefCounter.h"
#include "foundation/host/MainSystem.h"

namespace mainsystem {

// What plug-ins may reach of the engine: new zlib codecs, the surface
// factory, the pixel operations, the image decoder, the parts engine's 3-D
// plug-in manager and the model engine.
// A new one is made for every creation of the components.
class CComponentSupplier : public common::SuicideRefCounter<IComponentSupplier> {
public:
    IMainSystem* GetMainSystem() override;
    // Null for identifiers it does not offer.
    void* QueryInterface(const GUID& iid) override;
};

} // namespace mainsystem
