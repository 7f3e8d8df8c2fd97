/*
 * Holds the two device options and has the view rebuild its device when one changes; other keys
 * read as 0 and are refused.
 */
#include "host/mainwindow/DXOption.h"

#include "host/mainwindow/MainView.h"

namespace mainwindow {

int CDXOption::GetOption(int key)
{
    return key == kAntiAlias || key == kVerticalSync ? m_values[key] : 0;
}

bool CDXOption::Set(int key, int value)
{
    if (key != kAntiAlias && key != kVerticalSync)
        return false;
    if (m_values[key] == value)
        return true;
    // Stored before the rebuild, so that code reading the options during it gets the new value.
    m_values[key] = value;
    return m_view.RebuildDevice();
}

} // namespace mainwindow
