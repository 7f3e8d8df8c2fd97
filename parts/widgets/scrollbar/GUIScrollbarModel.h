#pragma once

#include "parts/core/GUIModel.h"

#include <cstdint>
#include <string>

class IEXTreeReader;

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
} // namespace fileimage

namespace partsengine {

// What a scroll bar scrolls and how it looks. The position runs from 0 to
// the range (total minus visible, never below 0) and the rate is the
// position as a fraction of the range; the two setters keep them together.
// The sizes, amounts, click amount and links are plain values the script
// and the owning widgets set directly (marking the model changed where it
// matters). Values from saves and EX text are kept as read.
class CGUIScrollbarModel {
public:
    // total - visible, at least 0, worked in 64 bits and held to the int
    // range (a saved total of INT_MAX and visible of -1 overflows nothing).
    int GetRange() const;
    // Limits p to 0..range and derives the rate (1.0 for a range of 0).
    void SetScrollPosition(int position);
    // Limits r to 0..1 (a NaN counts as 1.0) and derives the position from
    // it; the rate is stored as given, not from the truncated position.
    void SetScrollRate(float rate);
    int GetScrollPosition() const { return m_position; }
    float GetScrollRate() const { return m_rate; }

    void SetCGName(const std::string& name) { Set(m_cgName, name); }
    void SetOverridePrevCGName(const std::string& name) { Set(m_overridePrevCG, name); }
    void SetOverrideNextCGName(const std::string& name) { Set(m_overrideNextCG, name); }
    void SetOverrideBarCGName(const std::string& name) { Set(m_overrideBarCG, name); }
    void SetOverrideBackgroundCGName(const std::string& name) { Set(m_overrideBackgroundCG, name); }
    void SetFlatName(const std::string& name) { Set(m_flatName, name); }
    void SetOverridePrevFlatName(const std::string& name) { Set(m_overridePrevFlat, name); }
    void SetOverrideNextFlatName(const std::string& name) { Set(m_overrideNextFlat, name); }
    void SetOverrideBarFlatName(const std::string& name) { Set(m_overrideBarFlat, name); }
    void SetOverrideBackgroundFlatName(const std::string& name) { Set(m_overrideBackgroundFlat, name); }
    void SetPrevButtonName(const std::string& name) { Set(m_prevButtonName, name); }
    void SetNextButtonName(const std::string& name) { Set(m_nextButtonName, name); }

    // The stored names, as the script reads them back.
    const std::string& GetCGName() const { return m_cgName; }
    const std::string& GetOverridePrevCGName() const { return m_overridePrevCG; }
    const std::string& GetOverrideNextCGName() const { return m_overrideNextCG; }
    const std::string& GetOverrideBarCGName() const { return m_overrideBarCG; }
    const std::string& GetOverrideBackgroundCGName() const { return m_overrideBackgroundCG; }
    const std::string& GetFlatName() const { return m_flatName; }
    const std::string& GetOverridePrevFlatName() const { return m_overridePrevFlat; }
    const std::string& GetOverrideNextFlatName() const { return m_overrideNextFlat; }
    const std::string& GetOverrideBarFlatName() const { return m_overrideBarFlat; }
    const std::string& GetOverrideBackgroundFlatName() const { return m_overrideBackgroundFlat; }

    // The pictures' names, resolved now: empty without a base name, else
    // the override when there is one, else the base name and the element's
    // part.
    std::string GetPrevButtonCGName() const;
    std::string GetNextButtonCGName() const;
    std::string GetBarCGName() const;
    std::string GetBackgroundCGName() const;
    std::string GetPrevButtonFlatName() const;
    std::string GetNextButtonFlatName() const;
    std::string GetBarFlatName() const;
    std::string GetBackgroundFlatName() const;

    // Always true.
    bool Save(fileimage::CFileImageMaker& maker) const;
    // False as soon as the record ends (the fields read so far keep their
    // values). Older versions lack the overrides (below 37), the Flat name
    // (below 2) and the links (below 13; then both 0). Marks changed.
    bool Load(int version, fileimage::CFileImageAnalyser& reader);
    // The links are written through nameOf. Always true.
    bool WriteEX(const std::string& indent, std::string& out, const CGUIModel::NumberToName& nameOf) const;
    // A missing key reads as 0, 0.0 or an empty text. Marks changed.
    void ReadEX(IEXTreeReader* node, const CGUIModel::NameToNumber& numberOf);

    bool IsChanged() const { return m_changed; }
    void SetChanged() { m_changed = true; }
    void ClearChanged() { m_changed = false; }

    std::int32_t length = 256;
    std::int32_t width = 24;
    std::int32_t prevSize = 24;
    std::int32_t nextSize = 24;
    std::int32_t total = 100;
    std::int32_t visible = 1;
    std::int32_t clickAmount = 1;
    std::int32_t totalLink = 0;
    std::int32_t visibleLink = 0;

private:
    void Set(std::string& field, const std::string& value)
    {
        if (field != value) {
            field = value;
            m_changed = true;
        }
    }
    static std::string Resolve(const std::string& base, const std::string& override, const std::string& part);

    std::string m_prevButtonName;
    std::string m_nextButtonName;
    std::int32_t m_position = 0;
    float m_rate = 0.0f;
    std::string m_cgName;
    std::string m_overridePrevCG;
    std::string m_overrideNextCG;
    std::string m_overrideBarCG;
    std::string m_overrideBackgroundCG;
    std::string m_flatName;
    std::string m_overridePrevFlat;
    std::string m_overrideNextFlat;
    std::string m_overrideBarFlat;
    std::string m_overrideBackgroundFlat;
    bool m_changed = true;
};

} // namespace partsengine
