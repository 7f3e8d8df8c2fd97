#pragma once

#include "data/obkfactory/OBKInterface.h"
#include "foundation/common/RefCounter.h"
#include "foundation/thread/WorkerThreadManager.h"
#include "images/cgmanager/DebugCGLoader.h"
#include "images/decodecg/DecodeCGInterface.h"

#include <cstdint>
#include <string>

namespace cgmanager {

class CCGCache;
class CThreadSurface;

// Turns CG names into decoded, cached pictures: the cache first, then the
// first debug folder, the CG archive and the last debug folder. Any thread
// may ask; decoding runs outside the cache's lock.
class CCGManager : public common::SuicideRefCounter<IInterface> {
public:
    static constexpr std::uint64_t kCacheBudget = 134217728;

    CCGManager();

    // Rebuilds everything from scratch on the archive (not referenced; may
    // be null) and the image decoder; false without a decoder.
    bool Start(IOBKFile* archive, bool debugMode);

    // The CG with a reference for the caller, or null.
    ICGSurface* GetCG(const char* name);
    // A surface at once (count 1, the caller's) that the worker fills; null
    // when the manager has not started or the worker cannot.
    CThreadSurface* LoadCGOnWorkerThread(const std::string& name);
    // A file decoded on its own, neither cached nor composed; count 1.
    ICGSurface* LoadCGFromFile(const char* path);
    bool CGExists(const char* name);
    // The size from the first 200 bytes of the CG; false (outputs kept)
    // when it cannot be told.
    bool GetCGSize(const char* name, int* width, int* height);
    // Jobs of the worker are queued or running.
    bool IsBusy();

    // The decoder with a reference for the caller, or null.
    IDecodeCG2* GetDecoder();
    CCGCache* GetCache() { return m_cache; }

protected:
    ~CCGManager() override;

private:
    // Decodes (composing difference CGs) and caches; releases the memory.
    ICGSurface* DecodeAndInsert(const std::string& name, IMemory* memory);
    bool GetDebugJPEGSize(const std::string& name, int* width, int* height);
    void Reset();

    bool m_debugMode = false;
    thread::CWorkerThreadManager m_worker;
    IOBKFile* m_archive = nullptr;
    IDecodeCG2* m_decoder = nullptr;
    CCGCache* m_cache = nullptr;
    CDebugCGLoader m_firstFolder;
    CDebugCGLoader m_lastFolder;
};

} // namespace cgmanager

bool CreateCGManager();
void DestroyCGManager();
// Borrowed; null before CreateCGManager.
cgmanager::CCGManager* GetCGManager();
bool StartCGManager(IOBKFile* archive, bool debugMode);
