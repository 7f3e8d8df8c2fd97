/*
 * Runs the main window's debug plug-ins from creation to closing. Creators are registered in a
 * process-wide list kept in rank order; CreateAll walks that list and Load fills one table entry
 * for each, with a counted reference, the name and a message hook. Dispatch, Lookup and the open
 * and close calls then work on the table, where entries may be empty. Plug-in code can call back
 * into this class, so the loops that create, close and dispatch work on copies.
 */
#include "host/mainwindow/DebugPlugin.h"

#include "foundation/usernotice/UserNotice.h"

#include <algorithm>

namespace mainwindow {

namespace {

// "【 "
constexpr const char* kNameOpen = "\x81y ";
// " 】のGetPlugin関数が失敗しました"
constexpr const char* kCannotBeHad =
    " \x81z\x82\xccGetPlugin\x8a\xd6\x90\x94\x82\xaa\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82\xbd";
// " 】不明なデバッグプラグインです"
constexpr const char* kUnknown = " \x81z\x95s\x96\xbe\x82\xc8\x83" "f\x83o\x83" "b\x83O\x83v\x83\x89\x83O\x83"
                                 "C\x83\x93\x82\xc5\x82\xb7";
// " 】の初期化に失敗しました"
constexpr const char* kInitializeFailed =
    " \x81z\x82\xcc\x8f\x89\x8a\xfa\x89\xbb\x82\xc9\x8e\xb8\x94s\x82\xb5\x82\xdc\x82\xb5\x82\xbd";
// "%d個以上のデバッグプラグインＤＬＬは読み込めません"
constexpr const char* kTableFull = "\x8c\xc2\x88\xc8\x8f\xe3\x82\xcc\x83" "f\x83o\x83" "b\x83O\x83v\x83\x89\x83O\x83"
                                   "C\x83\x93\x82" "c\x82k\x82k\x82\xcd\x93\xc7\x82\xdd\x8d\x9e\x82\xdf\x82\xdc\x82\xb9"
                                   "\x82\xf1";

// The debugger plug-ins in their fixed order.
constexpr const char* kKnownNames[] = {"DPAnalysis", "DPVariable", "DPParts", "DPLogViewer", "DPSound"};

struct SCreator {
    std::string name;
    DebugPluginCreator creator;
};

// A local static is built at first use, so creators can be registered even from the constructors
// of other static objects.
std::vector<SCreator>& Creators()
{
    static std::vector<SCreator> creators;
    return creators;
}

// A name that is not in the list ranks as 5, behind the known ones: "DPParts" gives 2, "Other"
// gives 5.
std::size_t Rank(const std::string& name)
{
    const auto known = std::find(std::begin(kKnownNames), std::end(kKnownNames), name);
    return static_cast<std::size_t>(known - std::begin(kKnownNames));
}

DebugPluginCreator FindCreator(const std::string& name)
{
    for (const SCreator& entry : Creators()) {
        if (entry.name == name)
            return entry.creator;
    }
    return nullptr;
}

} // namespace

void AddDebugPluginCreator(const std::string& name, DebugPluginCreator creator)
{
    RemoveDebugPluginCreator(name);
    auto& creators = Creators();
    // Goes before the first entry of higher rank, so equal ranks keep the order they were added
    // in. With DPAnalysis (0) and DPSound (4) listed, DPParts (2) lands between them.
    const auto after = std::find_if(creators.begin(), creators.end(),
                                    [&](const SCreator& entry) { return Rank(entry.name) > Rank(name); });
    creators.insert(after, {name, creator});
}

void RemoveDebugPluginCreator(const std::string& name)
{
    auto& creators = Creators();
    creators.erase(std::remove_if(creators.begin(), creators.end(), [&](const SCreator& entry) { return entry.name == name; }),
                   creators.end());
}

void CDebugPlugin::Reset()
{
    for (SEntry& entry : m_entries)
        entry = SEntry();
    m_count = 0;
}

void CDebugPlugin::CreateAll(platform::WindowHandle window, void* instance)
{
    Reset();
    m_window = window;
    m_instance = instance;
    // A copy: a creator may change the list.
    const std::vector<SCreator> creators = Creators();
    for (const SCreator& entry : creators) {
        // The debugger plug-ins keep their own index, which the menu and
        // the saved list of open plug-ins go by, even while one of those
        // before them is not there: its entry stays empty.
        const std::size_t rank = Rank(entry.name);
        // With DPVariable absent, the count is 1 when DPParts (rank 2) comes up; it is raised to
        // 2, and entry 1 stays empty. Other names skip this and take the next entry.
        while (rank < std::size(kKnownNames) && static_cast<std::size_t>(m_count) < rank)
            ++m_count;
        if (!Load(entry.name))
            break;
    }
}

bool CDebugPlugin::Load(const std::string& name)
{
    if (m_count >= kTableSize)
        return usernotice::Error(std::to_string(m_count) + kTableFull);
    // The entry is counted before anything can fail, so a failed plug-in still uses up its index.
    SEntry& entry = m_entries[static_cast<std::size_t>(m_count++)];
    entry.name = name;
    const DebugPluginCreator creator = FindCreator(name);
    if (!creator)
        return usernotice::Error(kNameOpen + name + kUnknown);
    // Attach takes over the reference the creator returned instead of adding another.
    entry.plugin = common::CInterfacePtr<IJaffaDebugPlugin>::Attach(creator(m_window, m_instance));
    IJaffaDebugPlugin* plugin = entry.plugin.Get();
    if (!plugin)
        return usernotice::Error(kNameOpen + name + kCannotBeHad);
    // The hook holds a plain pointer and keeps nothing alive; the counted reference in the same
    // entry has to outlast each call. It is set before Initialize, so messages arriving during
    // that call can already be dispatched.
    entry.hook = [plugin](platform::WindowHandle window, std::uint32_t message, platform::WParam wParam,
                          platform::LParam lParam) { plugin->OnWindowMessage(window, message, wParam, lParam); };
    if (!plugin->Initialize())
        return usernotice::Error(kNameOpen + name + kInitializeFailed);
    return true;
}

IJaffaDebugPlugin* CDebugPlugin::Get(int index) const
{
    // Checked against the table size, not the count, so an index that was skipped or not yet taken
    // gives null from its empty entry.
    return index >= 0 && index < kTableSize ? m_entries[static_cast<std::size_t>(index)].plugin.Get() : nullptr;
}

int CDebugPlugin::FindIndex(const std::string& name) const
{
    // Skipped entries have an empty name, so looking up an empty name can find one of them.
    for (int index = 0; index < m_count; ++index) {
        if (m_entries[static_cast<std::size_t>(index)].name == name)
            return index;
    }
    return -1;
}

bool CDebugPlugin::Open(int index)
{
    IJaffaDebugPlugin* plugin = Get(index);
    return plugin && plugin->Open();
}

std::vector<int> CDebugPlugin::GetOpenIndices() const
{
    std::vector<int> open;
    for (int index = 0; index < kTableSize; ++index) {
        if (IJaffaDebugPlugin* plugin = Get(index); plugin && plugin->IsOpen())
            open.push_back(index);
    }
    return open;
}

void CDebugPlugin::CloseAll()
{
    for (SEntry& entry : m_entries) {
        // Taken out first: a plug-in's close may send messages that would
        // otherwise reach it again.
        const common::CInterfacePtr<IJaffaDebugPlugin> plugin = entry.plugin;
        // The local reference keeps the plug-in alive through its Close after the entry has let go
        // of it.
        entry = SEntry();
        if (plugin.Get())
            plugin.Get()->Close();
    }
}

void CDebugPlugin::Dispatch(platform::WindowHandle window, std::uint32_t message, platform::WParam wParam,
                            platform::LParam lParam)
{
    // Goes by index and reads each entry afresh, so a plug-in closed by an earlier hook is passed
    // over for the same message.
    for (std::size_t index = 0; index < m_entries.size(); ++index) {
        // A copy: a hook may close the plug-ins and empty its own entry.
        const Hook hook = m_entries[index].hook;
        const common::CInterfacePtr<IJaffaDebugPlugin> plugin = m_entries[index].plugin;
        if (plugin.Get() && hook)
            hook(window, message, wParam, lParam);
    }
}

void* CDebugPlugin::Lookup(const GUID& iid) const
{
    for (const SEntry& entry : m_entries) {
        if (IJaffaDebugPlugin* plugin = entry.plugin.Get()) {
            if (void* found = plugin->QueryInterface(iid))
                return found;
        }
    }
    return nullptr;
}

} // namespace mainwindow
