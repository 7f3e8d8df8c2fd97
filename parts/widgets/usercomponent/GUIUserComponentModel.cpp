/*
 * Keeps a component's name and key-value texts and moves them between two forms: the binary record
 * of Save and Load, and the EX text of WriteEX and ReadEX. Both writers walk the map, so pairs
 * come out in key order, whatever order they were set in. Both readers empty the map before
 * reading, so a failed read leaves no pairs of the earlier state behind.
 */
#include "parts/widgets/usercomponent/GUIUserComponentModel.h"

#include "data/exfile/EXTextSerializer.h"
#include "foundation/common/EXReader.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/core/EXLineWriter.h"

namespace partsengine {

namespace {

// "ユーザコンポーネント名"
constexpr char kKeyComponentName[] = "\x83\x86\x81\x5B\x83\x55\x83\x52\x83\x93\x83\x7C\x81\x5B\x83\x6C\x83\x93\x83\x67"
                                     "\x96\xBC";
// "データ"
constexpr char kKeyData[] = "\x83\x66\x81\x5B\x83\x5E";

} // namespace

std::string CGUIUserComponentModel::GetData(const std::string& key) const
{
    const auto found = m_data.find(key);
    return found == m_data.end() ? std::string() : found->second;
}

// Load reads in exactly this order: name, count, then key and value in turn. A change here needs
// the same change there.
bool CGUIUserComponentModel::Save(fileimage::CFileImageMaker& maker) const
{
    maker.WriteString(m_name);
    maker.WriteInt32(int(m_data.size()));
    for (const auto& [key, value] : m_data) {
        maker.WriteString(key);
        maker.WriteString(value);
    }
    return true;
}

bool CGUIUserComponentModel::Load(fileimage::CFileImageAnalyser& reader)
{
    m_data.clear();
    // A count of zero or less runs the loop no times, and the load succeeds without pairs.
    std::int32_t count = 0;
    if (!reader.ReadCString(m_name) || !reader.ReadInt32(count))
        return false;
    // Each pair takes at least two bytes: a damaged count ends with the
    // record, not before.
    for (std::int32_t i = 0; i < count; ++i) {
        std::string key;
        std::string value;
        if (!reader.ReadCString(key) || !reader.ReadCString(value))
            return false;
        m_data.emplace(std::move(key), std::move(value));
    }
    return true;
}

bool CGUIUserComponentModel::WriteEX(const std::string& indent, std::string& out) const
{
    CEXLineWriter lines(indent, out);
    // The name is quoted and escaped as every EX string, so that a quote or
    // a backslash in it cannot break the text.
    lines.Text(kKeyComponentName, m_name);
    // Without pairs the data line is left out altogether.
    if (m_data.empty())
        return true;
    std::string items = "[";
    // Every string is followed by a comma, the last one too, so two pairs give four strings and a
    // comma before the closing bracket.
    for (const auto& [key, value] : m_data)
        items += exfile::QuoteEXString(key) + ", " + exfile::QuoteEXString(value) + ", ";
    lines.Line(kKeyData, items + "]");
    return true;
}

bool CGUIUserComponentModel::ReadEX(IEXTreeReader* node)
{
    m_data.clear();
    const common::CEXTreeReader tree(node);
    m_name = tree.GetString(kKeyComponentName, "");
    const common::CEXArrayReader data(tree.GetArray(kKeyData));
    // The array is flat, with keys at even and values at odd indexes: a count of 4 gives the pairs
    // (0, 1) and (2, 3).
    const int count = data.GetCount();
    if (count % 2 != 0)
        return false;
    for (int i = 0; i + 1 < count; i += 2)
        m_data.emplace(data.GetString(i, ""), data.GetString(i + 1, ""));
    return true;
}

} // namespace partsengine
