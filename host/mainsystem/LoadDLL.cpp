/*
 * Checks a list of plug-in names for repeats, frees the plug-ins of an earlier load, then loads
 * each name in list order and passes it the component supplier. The vector of libraries is the one
 * piece of shared state: Load appends to it and Free empties it from the back.
 */
#include "host/mainsystem/LoadDLL.h"

#include "foundation/common/PathString.h"
#include "foundation/formatter/FormatString.h"
#include "foundation/host/MainSystem.h"
#include "foundation/usernotice/UserNotice.h"

namespace mainsystem {

namespace {

// "DLL【 %s 】は重複してロードされています"
constexpr const char* kDuplicate =
    "DLL\x81\x79 %s \x81\x7a\x82\xcd\x8f\x64\x95\xa1\x82\xb5\x82\xc4\x83\x8d\x81\x5b\x83\x68\x82\xb3\x82\xea\x82\xc4\x82"
    "\xa2\x82\xdc\x82\xb7";
// "DLL【 %s 】の読み込みに失敗しました"
constexpr const char* kLoadFailed =
    "DLL\x81\x79 %s \x81\x7a\x82\xcc\x93\xc7\x82\xdd\x8d\x9e\x82\xdd\x82\xc9\x8e\xb8\x94\x73\x82\xb5\x82\xdc\x82\xb5\x82"
    "\xbd";

using SetComponentSupplierFunction = void (*)(IComponentSupplier*);

bool LoadFrom(platform::CSharedLibrary& library, const std::string& folder, const std::string& entry)
{
    return !folder.empty() && library.Load(AddBackslash(folder) + entry);
}

} // namespace

bool CLoadDLL::Load(const std::vector<std::string>& entries, const std::string& pluginFolder,
                    const std::string& dllFolder, IComponentSupplier* supplier)
{
    // Each equal pair is reported and loading then goes on, so a name listed three times gives
    // three messages.
    for (std::size_t i = 0; i < entries.size(); ++i) {
        for (std::size_t j = i + 1; j < entries.size(); ++j) {
            if (entries[i] == entries[j])
                usernotice::Error(FormatString(kDuplicate, entries[i].c_str()));
        }
    }
    Free();
    for (const std::string& entry : entries) {
        auto library = std::make_unique<platform::CSharedLibrary>();
        // A name from the ini is a file in one of the folders, never a way
        // out of them.
        const bool safe = IsPathInsideFolder(entry);
        if (!safe || (!LoadFrom(*library, pluginFolder, entry) && !LoadFrom(*library, dllFolder, entry) &&
                      !library->Load(entry)))
            return usernotice::Error(FormatString(kLoadFailed, entry.c_str()));
        // The export is optional: a library without it is kept like the others. It is called
        // before the next entry is loaded.
        if (auto set = reinterpret_cast<SetComponentSupplierFunction>(library->GetSymbol("SetComponentSupplier")))
            set(supplier);
        m_libraries.push_back(std::move(library));
    }
    return true;
}

void CLoadDLL::Free()
{
    // Popped one by one because clear() promises no order of destruction.
    while (!m_libraries.empty())
        m_libraries.pop_back();
}

std::size_t CLoadDLL::GetLoadedCount() const
{
    return m_libraries.size();
}

} // namespace mainsystem
