/*
 * Holds a scroll bar's numbers and picture names, and turns them into a range, a position and a
 * rate. SetScrollPosition and SetScrollRate each derive the other value from the range, so a
 * change of total or visible needs one of them called again to bring the pair back in line. The
 * changed flag is raised when a setter really alters something, and at the end of a full Load or a
 * ReadEX. Save and Load share one fixed field order, while WriteEX and ReadEX go by key and turn
 * the links from part numbers into names and back.
 */
#include "parts/widgets/scrollbar/GUIScrollbarModel.h"

#include "foundation/common/EXReader.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "parts/core/EXLineWriter.h"
#include "parts/widgets/scrollbar/ScrollbarKeys.h"

#include <algorithm>
#include <climits>
#include <cmath>

namespace partsengine {

namespace keys = scrollbarkeys;

namespace {

// 0..1, a NaN counting as the top.
float LimitRate(float rate)
{
    // The NaN test cannot be left to the comparisons: they are false for a NaN, so std::max would
    // hand it back. A NaN stored as the rate would also differ from itself and mark the model
    // changed at each call.
    if (std::isnan(rate) || rate > 1.0f)
        rate = 1.0f;
    return std::max(rate, 0.0f);
}

} // namespace

int CGUIScrollbarModel::GetRange() const
{
    // The default total of 100 and visible of 1 give 99; a total of 5 with 8 visible gives 0,
    // which means nothing to scroll.
    const std::int64_t range = std::int64_t(total) - std::int64_t(visible);
    return int(std::clamp<std::int64_t>(range, 0, INT_MAX));
}

void CGUIScrollbarModel::SetScrollPosition(int position)
{
    const int range = GetRange();
    // The lower limit is applied last and the range is never negative, so the result lies in
    // 0..range: with a range of 99, 150 becomes 99 and -5 becomes 0.
    position = std::max(std::min(position, range), 0);
    // 0 / 0 for a range of 0 is a NaN: the rate of an empty range is 1.
    const float rate = LimitRate(float(position) / float(range));
    // Setting the same place again leaves the flag alone, which spares the view a rebuild.
    if (position != m_position || rate != m_rate) {
        m_position = position;
        m_rate = rate;
        m_changed = true;
    }
}

void CGUIScrollbarModel::SetScrollRate(float rate)
{
    rate = LimitRate(rate);
    const int range = GetRange();
    // In double and limited before it becomes an int: a range near INT_MAX
    // times a rate of 1 must not round past it.
    const double exact = std::trunc(double(range) * double(rate));
    const int position = int(std::clamp(exact, 0.0, double(range)));
    // The rate can move while the position stands still: with a range of 99, rates of 0.5 and
    // 0.503 both truncate to 49. Both are compared so that such a small step is kept.
    if (position != m_position || rate != m_rate) {
        m_position = position;
        m_rate = rate;
        m_changed = true;
    }
}

// The base name switches the whole set on: an override without a base still gives an empty name.
std::string CGUIScrollbarModel::Resolve(const std::string& base, const std::string& override,
                                        const std::string& part)
{
    if (base.empty())
        return {};
    if (!override.empty())
        return override;
    return base + part;
}

// The button's part is the separator and the name given to SetPrevButtonName, so the same base
// leads to other pictures once the bar is turned. The bar and the background have fixed suffixes
// instead.
std::string CGUIScrollbarModel::GetPrevButtonCGName() const
{
    return Resolve(m_cgName, m_overridePrevCG, keys::kSeparator + m_prevButtonName);
}

std::string CGUIScrollbarModel::GetNextButtonCGName() const
{
    return Resolve(m_cgName, m_overrideNextCG, keys::kSeparator + m_nextButtonName);
}

std::string CGUIScrollbarModel::GetBarCGName() const
{
    return Resolve(m_cgName, m_overrideBarCG, keys::kBarSuffix);
}

std::string CGUIScrollbarModel::GetBackgroundCGName() const
{
    return Resolve(m_cgName, m_overrideBackgroundCG, keys::kBackgroundSuffix);
}

std::string CGUIScrollbarModel::GetPrevButtonFlatName() const
{
    return Resolve(m_flatName, m_overridePrevFlat, keys::kSeparator + m_prevButtonName);
}

std::string CGUIScrollbarModel::GetNextButtonFlatName() const
{
    return Resolve(m_flatName, m_overrideNextFlat, keys::kSeparator + m_nextButtonName);
}

std::string CGUIScrollbarModel::GetBarFlatName() const
{
    return Resolve(m_flatName, m_overrideBarFlat, keys::kBarSuffix);
}

std::string CGUIScrollbarModel::GetBackgroundFlatName() const
{
    return Resolve(m_flatName, m_overrideBackgroundFlat, keys::kBackgroundSuffix);
}

// The order is the file format: Load reads the fields in just this sequence, so a new field needs
// a version test there. The two button names are not written, as the view sets them from its
// direction.
bool CGUIScrollbarModel::Save(fileimage::CFileImageMaker& maker) const
{
    for (int value : {length, width, prevSize, nextSize, total, visible, m_position})
        maker.WriteInt32(value);
    maker.WriteFloat(m_rate);
    maker.WriteInt32(clickAmount);
    for (const std::string* name : {&m_cgName, &m_overridePrevCG, &m_overrideNextCG, &m_overrideBarCG,
                                    &m_overrideBackgroundCG, &m_flatName, &m_overridePrevFlat, &m_overrideNextFlat,
                                    &m_overrideBarFlat, &m_overrideBackgroundFlat})
        maker.WriteString(*name);
    maker.WriteInt32(totalLink);
    maker.WriteInt32(visibleLink);
    return true;
}

// A version 20 record, for example, has the Flat name and the links but no overrides. Names an
// older record lacks keep what the model held before, while its links are set to 0.
bool CGUIScrollbarModel::Load(int version, fileimage::CFileImageAnalyser& reader)
{
    for (std::int32_t* value : {&length, &width, &prevSize, &nextSize, &total, &visible, &m_position}) {
        if (!reader.ReadInt32(*value))
            return false;
    }
    if (!reader.ReadFloat(m_rate) || !reader.ReadInt32(clickAmount) || !reader.ReadCString(m_cgName))
        return false;
    if (version >= 37) {
        for (std::string* name : {&m_overridePrevCG, &m_overrideNextCG, &m_overrideBarCG, &m_overrideBackgroundCG}) {
            if (!reader.ReadCString(*name))
                return false;
        }
    }
    if (version >= 2 && !reader.ReadCString(m_flatName))
        return false;
    if (version >= 37) {
        for (std::string* name :
             {&m_overridePrevFlat, &m_overrideNextFlat, &m_overrideBarFlat, &m_overrideBackgroundFlat}) {
            if (!reader.ReadCString(*name))
                return false;
        }
    }
    if (version >= 13) {
        if (!reader.ReadInt32(totalLink) || !reader.ReadInt32(visibleLink))
            return false;
    } else {
        totalLink = 0;
        visibleLink = 0;
    }
    // Reached by a complete record only; a read that ends early leaves the flag as it was.
    m_changed = true;
    return true;
}

bool CGUIScrollbarModel::WriteEX(const std::string& indent, std::string& out,
                                 const CGUIModel::NumberToName& nameOf) const
{
    CEXLineWriter w(indent, out);
    w.Int(keys::kLength, length);
    w.Int(keys::kWidth, width);
    w.Int(keys::kPrevSize, prevSize);
    w.Int(keys::kNextSize, nextSize);
    w.Int(keys::kTotal, total);
    w.Int(keys::kVisible, visible);
    w.Int(keys::kPosition, m_position);
    w.Float(keys::kRate, m_rate);
    w.Int(keys::kClickAmount, clickAmount);
    w.Text(keys::kCGName, m_cgName);
    w.Text(keys::kOverridePrevCG, m_overridePrevCG);
    w.Text(keys::kOverrideNextCG, m_overrideNextCG);
    w.Text(keys::kOverrideBarCG, m_overrideBarCG);
    w.Text(keys::kOverrideBackgroundCG, m_overrideBackgroundCG);
    w.Text(keys::kFlatName, m_flatName);
    w.Text(keys::kOverridePrevFlat, m_overridePrevFlat);
    w.Text(keys::kOverrideNextFlat, m_overrideNextFlat);
    w.Text(keys::kOverrideBarFlat, m_overrideBarFlat);
    w.Text(keys::kOverrideBackgroundFlat, m_overrideBackgroundFlat);
    // Links are written as names because numbers need not be the same when the text is read back.
    // Without a nameOf the text is empty, which ReadEX turns into 0, no link.
    w.Text(keys::kTotalLink, nameOf ? nameOf(totalLink) : std::string());
    w.Text(keys::kVisibleLink, nameOf ? nameOf(visibleLink) : std::string());
    return true;
}

void CGUIScrollbarModel::ReadEX(IEXTreeReader* node, const CGUIModel::NameToNumber& numberOf)
{
    const common::CEXTreeReader tree(node);
    // An empty name never reaches numberOf; it gives 0, as does a missing numberOf.
    const auto link = [&](const char* key) {
        const std::string name = tree.GetString(key, "");
        return !name.empty() && numberOf ? numberOf(name) : 0;
    };
    length = tree.GetInt(keys::kLength, 0);
    width = tree.GetInt(keys::kWidth, 0);
    prevSize = tree.GetInt(keys::kPrevSize, 0);
    nextSize = tree.GetInt(keys::kNextSize, 0);
    total = tree.GetInt(keys::kTotal, 0);
    visible = tree.GetInt(keys::kVisible, 0);
    // Position and rate are taken separately and not checked against each other or the range; the
    // next call of a setter brings them together.
    m_position = tree.GetInt(keys::kPosition, 0);
    m_rate = tree.GetFloat(keys::kRate, 0.0f);
    clickAmount = tree.GetInt(keys::kClickAmount, 0);
    m_cgName = tree.GetString(keys::kCGName, "");
    m_overridePrevCG = tree.GetString(keys::kOverridePrevCG, "");
    m_overrideNextCG = tree.GetString(keys::kOverrideNextCG, "");
    m_overrideBarCG = tree.GetString(keys::kOverrideBarCG, "");
    m_overrideBackgroundCG = tree.GetString(keys::kOverrideBackgroundCG, "");
    m_flatName = tree.GetString(keys::kFlatName, "");
    m_overridePrevFlat = tree.GetString(keys::kOverridePrevFlat, "");
    m_overrideNextFlat = tree.GetString(keys::kOverrideNextFlat, "");
    m_overrideBarFlat = tree.GetString(keys::kOverrideBarFlat, "");
    m_overrideBackgroundFlat = tree.GetString(keys::kOverrideBackgroundFlat, "");
    totalLink = link(keys::kTotalLink);
    visibleLink = link(keys::kVisibleLink);
    m_changed = true;
}

} // namespace partsengine
