/*
 * Owns the log text, its settings and the window that shows them, and keeps one such viewer for
 * the program. New text goes into m_log first and the window is then refreshed from it, so the log
 * grows whether or not a window is open. Open also hands m_finalizer to the main system, whose
 * release of it leads to Finalize and closes the window.
 */
#include "debug/crayfish/CrayfishLogViewer.h"

#include "debug/crayfish/CrayfishTexts.h"
#include "foundation/common/InterfaceIds.h"
#include "foundation/host/MainSystem.h"

namespace crayfish {

namespace {

std::unique_ptr<CCrayfishLogViewer> g_viewer;

} // namespace

CCrayfishLogViewer::CCrayfishLogViewer(void* instance)
    : m_title(texts::kDefaultTitle), m_window(std::make_unique<CLogViewerWindow>(m_log, m_setting)),
      m_instance(instance)
{
}

CCrayfishLogViewer::~CCrayfishLogViewer()
{
    // The owner is cleared first, so a later release finds nothing to call. The window goes next,
    // while the log and the setting it refers to still live.
    m_finalizer.Set(nullptr);
    m_window.reset();
}

bool CCrayfishLogViewer::Open()
{
    auto* callbacks = host::QueryMainSystem<ISetCallback>(IID_ISetCallback);
    if (!callbacks)
        return false;
    // Each open registers again; the first release at the end of the run
    // closes the window, the others find nothing left to do.
    m_finalizer.Set(this);
    callbacks->Add(&m_finalizer);
    return m_window->Open(m_instance, m_title, m_positionFolder);
}

bool CCrayfishLogViewer::Close()
{
    return m_window->Close();
}

void CCrayfishLogViewer::SetTitle(std::string_view title)
{
    if (m_title != title)
        m_title = title;
}

bool CCrayfishLogViewer::AddText(std::string_view text)
{
    m_log.AddText(text);
    m_window->Refresh();
    return true;
}

bool CCrayfishLogViewer::Clear()
{
    m_log.Clear();
    m_window->Refresh();
    return true;
}

void CCrayfishLogViewer::Finalize()
{
    m_window->Close();
}

CCrayfishLogViewer* GetCrayfishLogViewer()
{
    return g_viewer.get();
}

bool CreateCrayfishLogViewer(void* instance)
{
    g_viewer.reset();
    g_viewer = std::make_unique<CCrayfishLogViewer>(instance);
    return true;
}

void DestroyCrayfishLogViewer()
{
    g_viewer.reset();
}

} // namespace crayfish
