#pragma once

#include <array>
#include <string>

class IEXTreeReader;

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
} // namespace fileimage

namespace partsengine {

// A form's properties: the close handshake's step, its size and limits,
// whether it may be resized, its title bar, icon, title and colours, and
// whether it is folded to its title bar. Values from saves and EX text are
// kept as read; the setters keep the size within the limits. Sizes beyond
// the surface limit are never taken: a record or EX text holding one is
// damaged.
class CGUIFormModel {
public:
    static constexpr int kFoldedHeight = 24;
    static constexpr int kLowestMinimumWidth = 50;
    static constexpr int kLowestMinimumHeight = 24;
    static constexpr int kHighestMaximum = 2000;

    int GetCloseStep() const { return m_closeStep; }
    void SetCloseStep(int step) { m_closeStep = step; }

    int GetWidth() const { return m_width; }
    // The stored height, whether folded or not.
    int GetHeight() const { return m_height; }
    // 24 while folded, else the height.
    int GetShownHeight() const { return m_folded ? kFoldedHeight : m_height; }
    int GetFoldedHeight() const { return m_foldedHeight; }
    // Held within the limits, the lower one last; marks changed only when a
    // value differs.
    void SetSize(int width, int height);
    int GetMinimumWidth() const { return m_minimum[0]; }
    int GetMinimumHeight() const { return m_minimum[1]; }
    int GetMaximumWidth() const { return m_maximum[0]; }
    int GetMaximumHeight() const { return m_maximum[1]; }
    // At least 50 x 24 and at most the maximum; the size is held to the new
    // limits.
    void SetMinimumSize(int width, int height);
    // At most 2000 x 2000 and at least the minimum; the size is held to the
    // new limits.
    void SetMaximumSize(int width, int height);

    bool IsResizable() const { return m_resizable; }
    // Changes no picture.
    void SetResizable(bool on) { m_resizable = on; }
    int GetTitleBarGrowth() const { return m_titleBarGrowth; }
    // A growth beyond the surface limit either way is not taken.
    void SetTitleBarGrowth(int growth);
    const std::string& GetIcon() const { return m_icon; }
    void SetIcon(const std::string& name);
    const std::string& GetTitle() const { return m_title; }
    void SetTitle(const std::string& title);
    const std::array<int, 3>& GetCaptionColor() const { return m_captionColor; }
    void SetCaptionColor(int red, int green, int blue);
    const std::array<int, 3>& GetClientColor() const { return m_clientColor; }
    void SetClientColor(int red, int green, int blue);
    bool IsFolded() const { return m_folded; }
    // Folding keeps the height to give back on unfolding; the value already
    // stored changes nothing.
    void SetFolded(bool folded);
    bool IsCloseButtonEnabled() const { return m_closeButtonEnabled; }
    void SetCloseButtonEnabled(bool enabled);

    bool IsChanged() const { return m_changed; }
    void SetChanged(bool changed) { m_changed = changed; }

    bool Save(fileimage::CFileImageMaker& maker) const;
    // Older versions lack the limits and the resizable flag (below 19), the
    // folding (below 22), the client colour (below 23) and the title bar
    // growth (below 28): those keep their values. False as soon as a field
    // is missing, keeping those read so far, and for a size beyond the
    // surface limit.
    bool Load(int version, fileimage::CFileImageAnalyser& reader);
    bool WriteEX(const std::string& indent, std::string& out) const;
    bool ReadEX(IEXTreeReader* node);

private:
    static bool IsGrowthWithinLimit(int growth);
    // The size, its limits, the folded height and the title bar growth.
    bool AreSizesWithinLimit() const;

    int m_closeStep = 0;
    int m_width = 200;
    int m_height = 200;
    int m_foldedHeight = 200;
    std::array<int, 2> m_minimum{kLowestMinimumWidth, kLowestMinimumHeight};
    std::array<int, 2> m_maximum{kHighestMaximum, kHighestMaximum};
    bool m_resizable = false;
    int m_titleBarGrowth = 0;
    std::string m_icon;
    std::string m_title;
    std::array<int, 3> m_captionColor{50, 50, 50};
    std::array<int, 3> m_clientColor{120, 120, 120};
    bool m_folded = false;
    bool m_closeButtonEnabled = true;
    bool m_changed = true;
};

} // namespace partsengine
