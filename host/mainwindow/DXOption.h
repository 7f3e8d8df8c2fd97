#pragma once

#include "foundation/graphics/GraphEngine.h"

namespace mainwindow {

class CMainView;

// The main view's device options: key 0 the anti-aliasing level, key 1
// vertical sync, both 0 at start. A new value rebuilds the device through
// the view, since the engine reads both only when it makes its device.
class CDXOption final : public IDXOption {
public:
    static constexpr int kAntiAlias = 0;
    static constexpr int kVerticalSync = 1;

    explicit CDXOption(CMainView& view) : m_view(view) {}

    int GetOption(int key) override;
    // An unchanged value is true at once and rebuilds nothing.
    bool Set(int key, int value) override;

private:
    CMainView& m_view;
    int m_values[2] = {0, 0};
};

} // namespace mainwindow
