/*
 * Ties the machine's debug views to the breakpoints and the debug information. Breakpoints live
 * twice: m_breakPoints holds them by file index and code offset, m_file by file name. Toggling
 * updates both, while ReloadBreakPoints rebuilds the first from the second.
 */
#include "debug/dpanalysis/Model.h"

#include "foundation/common/InterfaceIds.h"
#include "foundation/host/DebugServices.h"
#include "foundation/host/MainSystem.h"
#include "vm/tarnvm/VMInterfaces.h"

#include <string_view>
#include <unordered_map>
#include <vector>

namespace dpanalysis {

bool CModel::Initialize()
{
    IVM* vm = host::QueryMainSystem<IVM>(IID_IVM);
    m_debug = vm ? static_cast<IVMDebug*>(vm->QueryInterface(IID_IVMDebug)) : nullptr;
    m_pages = vm ? static_cast<IVMDebugPage*>(vm->QueryInterface(IID_IVMDebugPage)) : nullptr;
    auto* ainFile = vm ? static_cast<IVMDebugAinFile*>(vm->QueryInterface(IID_IVMDebugAinFile)) : nullptr;
    // The stack gets the views even when some are null; its refresh then lists no frames.
    m_stack.SetViews(m_pages, ainFile);
    return m_debug && m_pages && ainFile;
}

std::string CModel::GetFileName(int file) const
{
    const char* name = m_debugFile ? m_debugFile->GetFileName(file) : nullptr;
    return name ? name : "";
}

int CModel::IndexOfFile(const std::string& name) const
{
    const int count = m_debugFile ? m_debugFile->GetFileCount() : 0;
    for (int file = 0; file < count; ++file) {
        const char* found = m_debugFile->GetFileName(file);
        // The comparison is exact, and the first of several equal names wins.
        if (found && name == found)
            return file;
    }
    return -1;
}

void CModel::ReloadBreakPoints()
{
    // A file refused for its size changes nothing.
    if (!m_file.Load())
        return;
    // Each name is looked up once, whatever the number of records.
    std::unordered_map<std::string_view, int> files;
    // Running from the last file down lets the lowest index overwrite the others, as in
    // IndexOfFile: a name at 2 and 5 ends up as 2. The keys point into the debug file's own names,
    // which must stay in place until the lookups are done.
    for (int file = m_debugFile ? m_debugFile->GetFileCount() - 1 : -1; file >= 0; --file) {
        if (const char* name = m_debugFile->GetFileName(file))
            files[name] = file;
    }
    std::vector<CBreakPointList::SPlacement> placements;
    for (const CBreakPointFile::SPoint& point : m_file.GetPoints()) {
        const auto found = files.find(point.fileName);
        const int file = found != files.end() ? found->second : -1;
        int offset = -1;
        // A point on a line without code is left out of the placed list, but its record in m_file
        // is not touched.
        if (m_debugFile && m_debugFile->GetLineCodeOffset(file, point.line, offset))
            placements.push_back({file, point.line, offset, point.enabled, point.condition, point.kind});
    }
    m_breakPoints.Replace(placements);
}

void CModel::ToggleBreakPoint(int file, int line)
{
    const std::string name = GetFileName(file);
    // Removal is tried first, so it works without asking for a code offset; only a new point needs
    // a line with code.
    if (m_breakPoints.Remove(file, line)) {
        m_file.Remove(name, line);
        return;
    }
    int offset = -1;
    if (!m_debugFile || !m_debugFile->GetLineCodeOffset(file, line, offset))
        return;
    m_breakPoints.Add(file, line, offset, true, "", 0);
    m_file.Add(name, line);
}

void CModel::ToggleEnabled(int file, int line)
{
    const int index = m_breakPoints.IndexOf(file, line);
    if (index < 0)
        return;
    // The new state is worked out once and given to both stores, so they cannot drift apart here.
    const bool enabled = !m_breakPoints.Get(index).enabled;
    m_breakPoints.SetEnabled(index, enabled);
    m_file.SetEnabled(GetFileName(file), line, enabled);
}

} // namespace dpanalysis
