#pragma once

namespace crayfish {

// What the user sets in the log viewer's menu: whether the window follows
// new text.
class CCrayfishSetting {
public:
    bool IsAutoScroll() const { return m_autoScroll; }
    void SetAutoScroll(bool on) { m_autoScroll = on; }

private:
    bool m_autoScroll = true;
};

} // namespace crayfish
