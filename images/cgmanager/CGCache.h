#pragma once

#include "foundation/common/RefCounter.h"
#include "foundation/thread/CriticalSection.h"
#include "images/decodecg/DecodeCGInterface.h"

#include <cstdint>
#include <list>
#include <string>

namespace cgmanager {

// Decoded CGs by exact name (case matters, extensions stay), the most
// recently used first, held within a byte budget of pixel memory. The lock
// is held only inside Lookup and Insert: decoding runs outside it.
class CCGCache : public common::SuicideRefCounter<IInterface> {
public:
    explicit CCGCache(std::uint64_t budget);

    // The cached CG with a reference for the caller, moved to the front; or
    // null.
    ICGSurface* Lookup(const std::string& name);
    // The CG the cache holds under the name afterwards, with a reference
    // for the caller: the one cached first when the name is already there
    // (the given one is then not kept), else the given one, put in front.
    // Older entries are dropped from the back while the total exceeds the
    // budget, never the one just inserted.
    ICGSurface* Insert(const std::string& name, ICGSurface* surface);

    // The bytes a surface counts for.
    static std::uint64_t GetCost(ISurface* surface);
    std::uint64_t GetTotal();
    // Names front to back (for tests and the log).
    std::list<std::string> GetNames();

protected:
    ~CCGCache() override;

private:
    struct SEntry {
        std::string name;
        ICGSurface* surface;
    };

    thread::CCriticalSection m_lock;
    std::list<SEntry> m_entries;
    std::uint64_t m_total = 0;
    const std::uint64_t m_budget;
};

} // namespace cgmanager
