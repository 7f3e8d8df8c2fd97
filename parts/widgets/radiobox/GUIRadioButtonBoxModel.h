#pragma once

#include "parts/core/GUIModel.h"

#include <string>
#include <vector>

class IEXTreeReader;

namespace fileimage {
class CFileImageAnalyser;
class CFileImageMaker;
} // namespace fileimage

namespace partsengine {

// The part numbers of a radio-button box's check boxes, in the order they
// were added, each once.
class CGUIRadioButtonBoxModel {
public:
    virtual ~CGUIRadioButtonBoxModel() = default;

    // A number already there moves to the end.
    void AddCheckBox(int number);
    // Each in turn, as AddCheckBox does.
    void AddCheckBoxes(const std::vector<int>& numbers);
    // False when it was not there.
    bool RemoveCheckBox(int number);
    void Clear();
    const std::vector<int>& GetCheckBoxes() const { return m_checkBoxes; }
    bool Contains(int number) const;
    int GetCount() const { return int(m_checkBoxes.size()); }
    // 0 outside the list.
    int GetAt(int index) const;
    // Drops a number whose part is gone, without marking a change.
    void Forget(int number);

    bool IsChanged() const { return m_changed; }

    bool Save(fileimage::CFileImageMaker& maker) const;
    // False as soon as the record ends early; the numbers read so far stay.
    bool Load(fileimage::CFileImageAnalyser& reader);
    // One line with the parts' EX names, nothing for an empty list.
    bool WriteEX(const std::string& indent, std::string& out, const CGUIModel::NumberToName& nameOf) const;
    bool ReadEX(IEXTreeReader* node, const CGUIModel::NameToNumber& numberOf);

private:
    std::vector<int> m_checkBoxes;
    bool m_changed = true;
};

} // namespace partsengine
