/*
 * Keeps a table of embedded byte blocks, searched in order by name and type under one lock. The
 * bytes are not copied: the table stores the registrar's pointer, and FindResource hands that same
 * pointer out.
 */
#include "platform/Resources.h"

#include <strings.h>

#include <mutex>
#include <vector>

namespace platform {

namespace {

struct SResource {
    CResourceName name;
    CResourceName type;
    const std::uint8_t* data;
    std::size_t size;
};

// Filled by registrars before main and read afterwards; built on first use
// so that registrars in any translation unit find it ready.
struct STable {
    std::mutex lock;
    std::vector<SResource> resources;
};

STable& Table()
{
    // A function's static is built on the first call, so registrars running before main do not
    // depend on the order in which translation units are initialised.
    static STable table;
    return table;
}

} // namespace

bool CResourceName::operator==(const CResourceName& other) const
{
    // A text leaves the id at -1 and a number leaves the text empty, so 5 and "5" already differ
    // by id.
    return m_id == other.m_id && m_text.size() == other.m_text.size() &&
           ::strncasecmp(m_text.c_str(), other.m_text.c_str(), m_text.size()) == 0;
}

bool RegisterResource(const CResourceName& name, const CResourceName& type, const void* data,
                      std::size_t size)
{
    STable& table = Table();
    const std::lock_guard guard(table.lock);
    for (const SResource& resource : table.resources)
        if (resource.name == name && resource.type == type)
            return false;
    table.resources.push_back({name, type, static_cast<const std::uint8_t*>(data), size});
    return true;
}

bool FindResource(const CResourceName& name, const CResourceName& type, const std::uint8_t*& data,
                  std::size_t& size)
{
    STable& table = Table();
    const std::lock_guard guard(table.lock);
    for (const SResource& resource : table.resources) {
        if (resource.name == name && resource.type == type) {
            // The outputs are written only on a match; otherwise the caller's values stay as they
            // were.
            data = resource.data;
            size = resource.size;
            return true;
        }
    }
    return false;
}

} // namespace platform
