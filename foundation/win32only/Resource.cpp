/*
 * Finds the resource through the platform layer and copies its bytes, replacing whatever out held
 * before on success.
 */
#include "foundation/win32only/Resource.h"

bool LoadResourceBytes(const void*, const platform::CResourceName& name, const platform::CResourceName& type,
                       std::vector<std::uint8_t>& out)
{
    const std::uint8_t* data = nullptr;
    std::size_t size = 0;
    if (!platform::FindResource(name, type, data, size) || size == 0)
        return false;
    out.assign(data, data + size);
    return true;
}
