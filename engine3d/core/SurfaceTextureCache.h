#pragma once

#include "engine3d/core/SurfaceTexture.h"
#include "foundation/common/InterfacePtr.h"
#include "foundation/thread/CriticalSection.h"

#include <map>
#include <memory>

namespace sealengine {

// One GPU texture per distinct surface: materials take their entry before
// it is built, the layer's renderer builds what is missing once a frame
// and drops what no material holds any more. Every operation holds the
// lock throughout, GPU uploads included.
class CSurfaceTextureCache {
public:
    CSurfaceTextureCache() = default;
    CSurfaceTextureCache(const CSurfaceTextureCache&) = delete;
    CSurfaceTextureCache& operator=(const CSurfaceTextureCache&) = delete;

    // The surface's entry, made empty when missing.
    std::shared_ptr<CSurfaceTexture> GetSurfaceTexture(ISurface* surface);
    // Builds the entries not built, in order; false at the first failure
    // (later entries wait for the next call). With oneOnly, stops after
    // the first build.
    bool BuildAll(IGraphEngine* engine, bool oneOnly);
    bool IsAllBuilt();
    void PurgeUnused();
    std::size_t GetCount();

private:
    struct SEntry {
        common::CInterfacePtr<ISurface> surface;
        std::shared_ptr<CSurfaceTexture> texture;
    };

    // By the surface's address, which the entry keeps alive.
    std::map<ISurface*, SEntry> m_entries;
    thread::CCriticalSection m_lock;
};

} // namespace sealengine
