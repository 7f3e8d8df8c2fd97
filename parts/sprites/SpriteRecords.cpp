/*
 * Converts floats, rectangles and names between their in-memory form and the binary records or EX
 * text lines, with defined results for values those forms cannot hold.
 */
#include "parts/sprites/SpriteRecords.h"

#include "data/exfile/EXTextSerializer.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/formatter/FormatString.h"
#include "parts/sprites/SpriteKeys.h"

#include <climits>
#include <cmath>
#include <cstdint>

namespace partsengine {

int TruncateToInt(float value)
{
    if (std::isnan(value))
        return 0;
    // As a float this limit is 2147483648, so everything that passes both tests fits an int;
    // converting a larger value would be undefined.
    if (value >= 2147483647.0f)
        return INT_MAX;
    if (value <= -2147483648.0f)
        return INT_MIN;
    return int(value);
}

float FiniteOrZero(float value) { return std::isfinite(value) ? value : 0.0f; }

void WriteRect(fileimage::CFileImageMaker& maker, const common::CRect& rect)
{
    maker.WriteInt32(rect.pos.x);
    maker.WriteInt32(rect.pos.y);
    maker.WriteInt32(rect.size.cx);
    maker.WriteInt32(rect.size.cy);
}

bool ReadRect(fileimage::CFileImageAnalyser& reader, common::CRect& rect)
{
    // The values are gathered first so that a failed read leaves rect unchanged, although the
    // reader may already have moved on. The order has to match WriteRect.
    std::int32_t values[4] = {};
    for (std::int32_t& value : values)
        if (!reader.ReadInt32(value))
            return false;
    rect = common::CRect(values[0], values[1], values[2], values[3]);
    return true;
}

std::string CGNameLine(const std::string& name)
{
    return std::string(kKeyCGName) + " = " + exfile::QuoteEXString(name);
}

std::string AreaLine(const common::CRect& area)
{
    return FormatString("%s = [%d, %d, %d, %d]", kKeySurfaceArea, area.pos.x, area.pos.y, area.size.cx,
                        area.size.cy);
}

common::CRect ReadAreaArray(const common::CEXTreeReader& tree, bool* present)
{
    const common::CEXArrayReader array(tree.GetArray(kKeySurfaceArea));
    // The flag separates a missing array from one that really holds four zeros, since both give
    // the same rectangle.
    if (present)
        *present = array.Get() != nullptr;
    return common::CRect(array.GetInt(0, 0), array.GetInt(1, 0), array.GetInt(2, 0), array.GetInt(3, 0));
}

} // namespace partsengine
