#include "platform/SharedLibrary.h"

#include "platform/HostPath.h"
#include "platform/TextCodec.h"

#include <dlfcn.h>
#include <link.h>
#include <strings.h>

namespace platform {

namespace {

bool EndsWithIgnoringCase(std::string_view text, std::string_view suffix)
{
    return text.size() >= suffix.size() &&
           ::strncasecmp(text.data() + text.size() - suffix.size(), suffix.data(), suffix.size()) == 0;
}

struct SModuleSearch {
    std::string fileName; // host file name searched for
    std::string path;     // the loaded object's path, once found
};

int MatchModule(dl_phdr_info* info, std::size_t, void* data)
{
    auto* search = static_cast<SModuleSearch*>(data);
    const std::string_view path = info->dlpi_name ? info->dlpi_name : "";
    const std::size_t slash = path.rfind('/');
    const std::string_view name = slash == std::string_view::npos ? path : path.substr(slash + 1);
    if (name.empty() || name.size() != search->fileName.size() ||
        ::strncasecmp(name.data(), search->fileName.data(), name.size()) != 0)
        return 0;
    search->path = path;
    return 1;
}

} // namespace

std::string ToSharedObjectName(std::string_view dllName)
{
    if (!EndsWithIgnoringCase(dllName, ".dll"))
        return std::string(dllName);
    std::string name(dllName.substr(0, dllName.size() - 4));
    name += ".so";
    return name;
}

CSharedLibrary::~CSharedLibrary()
{
    Free();
}

void CSharedLibrary::Free()
{
    if (m_handle) {
        ::dlclose(m_handle);
        m_handle = nullptr;
    }
}

bool CSharedLibrary::Load(std::string_view enginePath)
{
    Free();
    const std::string host = ToHostPath(ToSharedObjectName(enginePath));
    if (host.empty())
        return false;
    m_handle = ::dlopen(host.c_str(), RTLD_NOW | RTLD_LOCAL);
    return m_handle != nullptr;
}

bool CSharedLibrary::Attach(std::string_view moduleName)
{
    Free();
    // Only the file name counts; in UTF-8 no separator hides in a trail byte.
    std::string host = Cp932ToUtf8(ToSharedObjectName(moduleName));
    if (const std::size_t slash = host.find_last_of("/\\"); slash != std::string::npos)
        host.erase(0, slash + 1);
    // As with a module-handle query by name: no extension means ".dll"
    // (here ".so"), and a trailing point means no extension at all.
    if (host.find('.') == std::string::npos)
        host += ".so";
    else if (host.back() == '.')
        host.pop_back();
    if (host.empty())
        return false;
    SModuleSearch search{host, {}};
    if (::dl_iterate_phdr(MatchModule, &search) == 0)
        return false;
    m_handle = ::dlopen(search.path.c_str(), RTLD_LAZY | RTLD_NOLOAD);
    return m_handle != nullptr;
}

void* CSharedLibrary::GetSymbol(const char* name) const
{
    return m_handle && name ? ::dlsym(m_handle, name) : nullptr;
}

} // namespace platform
