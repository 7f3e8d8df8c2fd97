/*
 * Keeps an ordered list of part numbers without duplicates, and carries it to and from a binary
 * record and an EX text. Both loaders empty the list, gather the numbers into a temporary vector
 * and pass it to the bulk add, so loaded data obeys the same ordering rule as single adds. EX text
 * holds names when the caller supplies a lookup, and decimal numbers otherwise.
 */
#include "parts/widgets/radiobox/GUIRadioButtonBoxModel.h"

#include "data/exfile/EXTextSerializer.h"
#include "foundation/common/EXReader.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/widgets/WidgetKeys.h"

#include <algorithm>
#include <cstdlib>
#include <unordered_map>

namespace partsengine {

void CGUIRadioButtonBoxModel::AddCheckBox(int number)
{
    // Dropping the number first keeps the list unique and moves a repeated one to the end.
    Forget(number);
    m_checkBoxes.push_back(number);
    m_changed = true;
}

void CGUIRadioButtonBoxModel::AddCheckBoxes(const std::vector<int>& numbers)
{
    // As AddCheckBox for each in turn: a number keeps the place of its last
    // add. Worked in one pass, since a damaged record may list a great many.
    std::unordered_map<int, std::size_t> last;
    // Later positions overwrite earlier ones. With [1, 2, 3] held and [2, 4, 2] added, 2 maps to
    // position 2 and 4 to position 1; 2 is erased from the list, then 4 and 2 are appended, giving
    // [1, 3, 4, 2].
    for (std::size_t i = 0; i < numbers.size(); ++i)
        last[numbers[i]] = i;
    std::erase_if(m_checkBoxes, [&last](int number) { return last.count(number) != 0; });
    for (std::size_t i = 0; i < numbers.size(); ++i) {
        if (last[numbers[i]] == i)
            m_checkBoxes.push_back(numbers[i]);
    }
    if (!numbers.empty())
        m_changed = true;
}

bool CGUIRadioButtonBoxModel::RemoveCheckBox(int number)
{
    const auto found = std::find(m_checkBoxes.begin(), m_checkBoxes.end(), number);
    if (found == m_checkBoxes.end())
        return false;
    m_checkBoxes.erase(found);
    m_changed = true;
    return true;
}

void CGUIRadioButtonBoxModel::Clear()
{
    // Tested before the list is emptied, so clearing an empty one raises no change.
    if (!m_checkBoxes.empty())
        m_changed = true;
    m_checkBoxes.clear();
}

bool CGUIRadioButtonBoxModel::Contains(int number) const
{
    return std::find(m_checkBoxes.begin(), m_checkBoxes.end(), number) != m_checkBoxes.end();
}

int CGUIRadioButtonBoxModel::GetAt(int index) const
{
    return index >= 0 && index < GetCount() ? m_checkBoxes[std::size_t(index)] : 0;
}

// Leaves the changed flag alone, unlike RemoveCheckBox; a caller that needs it raised must do so
// itself.
void CGUIRadioButtonBoxModel::Forget(int number)
{
    std::erase(m_checkBoxes, number);
}

bool CGUIRadioButtonBoxModel::Save(fileimage::CFileImageMaker& maker) const
{
    // The count leads because Load reads it to know how many numbers follow.
    maker.WriteInt32(GetCount());
    for (int number : m_checkBoxes)
        maker.WriteInt32(number);
    return true;
}

bool CGUIRadioButtonBoxModel::Load(fileimage::CFileImageAnalyser& reader)
{
    Clear();
    std::int32_t count = 0;
    if (!reader.ReadInt32(count))
        return false;
    // Each number takes four bytes: a damaged count cannot make the loop
    // run past the record.
    std::vector<int> numbers;
    bool whole = true;
    for (std::int32_t i = 0; i < count; ++i) {
        std::int32_t number = 0;
        if (!reader.ReadInt32(number)) {
            whole = false;
            break;
        }
        numbers.push_back(number);
    }
    // Numbers read before a record broke off are still added, even though the load then reports
    // failure.
    AddCheckBoxes(numbers);
    if (!whole)
        return false;
    m_changed = true;
    return true;
}

bool CGUIRadioButtonBoxModel::WriteEX(const std::string& indent, std::string& out,
                                      const CGUIModel::NumberToName& nameOf) const
{
    if (m_checkBoxes.empty())
        return true;
    out += indent;
    out += kKeyCheckBoxList;
    out += " = [";
    for (int number : m_checkBoxes) {
        // Each entry, the last included, is followed by a comma and a space.
        out += exfile::QuoteEXString(nameOf ? nameOf(number) : std::to_string(number));
        out += ", ";
    }
    out += "]\r\n";
    return true;
}

bool CGUIRadioButtonBoxModel::ReadEX(IEXTreeReader* node, const CGUIModel::NameToNumber& numberOf)
{
    Clear();
    const common::CEXArrayReader list(common::CEXTreeReader(node).GetArray(kKeyCheckBoxList));
    const int count = list.GetCount();
    std::vector<int> numbers;
    for (int i = 0; i < count; ++i) {
        const std::string name = list.GetString(i, "");
        // Without a lookup the text goes through atoi, so an entry that does not start with a
        // number becomes 0.
        numbers.push_back(numberOf ? numberOf(name) : std::atoi(name.c_str()));
    }
    AddCheckBoxes(numbers);
    m_changed = true;
    return true;
}

} // namespace partsengine
