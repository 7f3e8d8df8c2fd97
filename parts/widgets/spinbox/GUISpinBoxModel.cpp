/*
 * Holds the state of a number entry box with an up and a down button, and moves it to and from a
 * binary record and a keyed text tree. Sizes, whether set, grown or read, are checked against the
 * cost of the pictures they imply. Incoming floats pass through Taken, so a NaN never replaces a
 * stored number, and Clamp then brings the value within its limits when a limit changes or a whole
 * record has been read. The shared m_changed flag records that something differs; both readers
 * raise it on success without comparing.
 */
#include "parts/widgets/spinbox/GUISpinBoxModel.h"

#include "foundation/common/EXReader.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/formatter/FormatString.h"
#include "foundation/graphics/SurfaceLimit.h"
#include "parts/core/EXLineWriter.h"
#include "parts/sprites/text/TextDecoration.h"
#include "parts/widgets/ChangedField.h"
#include "parts/widgets/WidgetKeys.h"
#include "parts/widgets/button/GUIButtonModel.h"
#include "parts/widgets/textedit/TextEditKeys.h"

#include <algorithm>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <vector>

namespace partsengine {

namespace {

// "値", "デフォルト値", "最大値", "最小値", "増分値", "小数点以下の表示桁数"
constexpr char kKeySpinValue[] = "\x92\x6c";
constexpr char kKeyDefault[] = "\x83\x66\x83\x74\x83\x48\x83\x8b\x83\x67\x92\x6c";
constexpr char kKeyMaximum[] = "\x8d\xc5\x91\xe5\x92\x6c";
constexpr char kKeyMinimum[] = "\x8d\xc5\x8f\xac\x92\x6c";
constexpr char kKeyIncrement[] = "\x91\x9d\x95\xaa\x92\x6c";
constexpr char kKeyDecimals[] = "\x8f\xac\x90\x94\x93\x5f\x88\xc8\x89\xba\x82\xcc\x95\x5c\x8e\xa6\x8c\x85\x90\x94";
// "／上ボタン", "／下ボタン"
constexpr char kSuffixUpButton[] = "\x81\x5e\x8f\xe3\x83\x7b\x83\x5e\x83\x93";
constexpr char kSuffixDownButton[] = "\x81\x5e\x89\xba\x83\x7b\x83\x5e\x83\x93";
constexpr int kMaxShownDecimals = 1000;

// What a spin box of the size draws of it (the glyphs of its value and
// marks aside): its text box's background of (w - h + 2) x h and caret of
// 1 x (h - 6), and its two buttons of h x h / 2 and h x (h - h / 2), each
// with a picture in each state. Their cost grows with the square of the
// height: a spin box of 100 x 8192 draws six pictures of 128 MiB.
std::int64_t SpinBoxPicturePixels(int width, int height)
{
    // Widened before any arithmetic, so that the differences and products below can't overflow an
    // int.
    const std::int64_t w = width, h = height;
    std::int64_t pixels = 0;
    bool each = true;
    const auto add = [&](std::int64_t across, std::int64_t down, int count) {
        // A piece without area costs nothing: at a height of 6 the caret would be 1 x 0 and is
        // left out.
        if (across < 1 || down < 1)
            return;
        // One oversized picture spoils the whole answer, however small the total is, and the
        // function then returns -1 in place of a sum.
        each = each && graphics::IsWithinSurfaceLimit(across, down);
        pixels += count * across * down;
    };
    add(w - h + 2, h, 1);
    add(1, h - 6, 1);
    add(h, h / 2, CGUIButtonModel::kStatePictures);
    // Takes the rest of the height, so an odd one loses no row: 31 splits into 15 and 16.
    add(h, h - h / 2, CGUIButtonModel::kStatePictures);
    return each ? pixels : -1;
}

// Shared by SetSize, Grow, Load and ReadEX, so that all four judge a size by the same cost.
constexpr SSizedPictures kSpinBoxPictures{"spin box", SpinBoxPicturePixels};

// A NaN keeps what was there.
float Taken(float value, float previous)
{
    return std::isnan(value) ? previous : value;
}

} // namespace

// Reads the number at the start of the text and ignores what follows it, so " 12abc" gives 12. On
// false, value is left untouched.
bool ReadSpinBoxNumber(const std::string& text, float& value)
{
    std::size_t at = text.find_first_not_of(" \t\n\v\f\r");
    if (at == std::string::npos)
        return false;
    // from_chars accepts no plus sign, so one is stepped over here. "+5" reads as 5, while "+-5"
    // keeps its plus and is refused.
    if (text[at] == '+' && at + 1 < text.size() && text[at + 1] != '-')
        ++at;
    float read = 0.0f;
    const auto [end, error] = std::from_chars(text.data() + at, text.data() + text.size(), read);
    // An overflowing number still moves end past its digits, so it gets through this test and is
    // handled below. The text "nan" parses but is refused.
    if (end == text.data() + at || std::isnan(read))
        return false;
    // Out of range reads as the infinity of its sign, as the C reader does.
    if (error == std::errc::result_out_of_range)
        read = text[at] == '-' ? -HUGE_VALF : HUGE_VALF;
    value = read;
    return true;
}

CGUISpinBoxModel::CGUISpinBoxModel()
    : m_font(0, 16, 0, 0, 0, 0.0f, 0.0f, 0, 0, 0), m_maximum(FLT_MAX), m_minimum(-FLT_MAX)
{
}

// A NaN fails both value comparisons and would come back unchanged with ordered limits, which is
// why callers filter with Taken first.
float CGUISpinBoxModel::Clamp(float value) const
{
    // A minimum above the maximum wins for every value.
    if (value < m_minimum || m_minimum > m_maximum)
        return m_minimum;
    if (value > m_maximum)
        return m_maximum;
    return value;
}

// Caps only what is shown: m_decimals itself is saved and written out uncapped.
int CGUISpinBoxModel::GetShownDecimals() const
{
    return std::min(m_decimals, kMaxShownDecimals);
}

void CGUISpinBoxModel::SetSize(int width, int height)
{
    SetChangedSize(m_width, m_height, width, height, m_changed, &kSpinBoxPictures);
}

void CGUISpinBoxModel::Grow(int dx, int dy)
{
    GrowChangedSize(m_width, m_height, dx, dy, m_changed, &kSpinBoxPictures);
}

void CGUISpinBoxModel::SetTextProperty(const textsurface::CTextSurfaceProperty& font)
{
    if (!SameTextProperty(m_font, font)) {
        m_font = font;
        m_changed = true;
    }
}

// Stores the value without clamping it; the limits act on it in SetMaximum, SetMinimum, Load and
// ReadEX.
void CGUISpinBoxModel::SetValue(float value)
{
    Set(m_value, Taken(value, m_value));
}

void CGUISpinBoxModel::SetDefaultValue(float value)
{
    Set(m_default, Taken(value, m_default));
}

void CGUISpinBoxModel::SetMaximum(float value)
{
    Set(m_maximum, Taken(value, m_maximum));
    // Must follow the new limit. With a value of 80, a maximum of 50 makes it 50, and raising the
    // maximum again doesn't bring 80 back.
    Set(m_value, Clamp(m_value));
}

void CGUISpinBoxModel::SetMinimum(float value)
{
    Set(m_minimum, Taken(value, m_minimum));
    // Moving a range of 0 to 10 up to 20 to 30 may cross the limits for a moment: a minimum of 20
    // puts the value at 20, where it stays once the maximum becomes 30.
    Set(m_value, Clamp(m_value));
}

void CGUISpinBoxModel::SetIncrement(float value)
{
    Set(m_increment, Taken(value, m_increment));
}

std::string CGUISpinBoxModel::Suffixed(const char* suffix) const
{
    // Without a base name the result stays empty, rather than being a suffix alone that looks like
    // a real name.
    return m_cgName.empty() ? std::string() : m_cgName + suffix;
}

std::string CGUISpinBoxModel::GetBackgroundCGName() const
{
    return Suffixed(texteditkeys::kSuffixBackground);
}

std::string CGUISpinBoxModel::GetUpButtonCGName() const
{
    return Suffixed(kSuffixUpButton);
}

std::string CGUISpinBoxModel::GetDownButtonCGName() const
{
    return Suffixed(kSuffixDownButton);
}

// The order of the fields is the format: Load reads them back in this same sequence, so a change
// here needs the same change there.
bool CGUISpinBoxModel::Save(fileimage::CFileImageMaker& maker) const
{
    maker.WriteInt32(m_width);
    maker.WriteInt32(m_height);
    SaveTextProperty(maker, m_font);
    maker.WriteBool(m_readOnly);
    for (float value : {m_value, m_default, m_maximum, m_minimum, m_increment})
        maker.WriteFloat(value);
    maker.WriteInt32(m_decimals);
    m_colors.Save(maker);
    maker.WriteString(m_cgName);
    maker.WriteInt32(m_charSpacing);
    return true;
}

// Fields are replaced as they are read, so after a false the model may hold a mix of old and new
// ones.
bool CGUISpinBoxModel::Load(int version, fileimage::CFileImageAnalyser& reader)
{
    (void)version;
    std::int32_t width = 0, height = 0;
    // A size whose pictures would pass a picture's budget is damage; the
    // part's loader names the record it refuses.
    if (!reader.ReadInt32(width) || !reader.ReadInt32(height) ||
        !IsWidgetSizeWithinLimit(width, height, &kSpinBoxPictures) || !LoadTextProperty(reader, m_font) ||
        !reader.ReadBool(m_readOnly))
        return false;
    m_width = width;
    m_height = height;
    // Same order as the list in Save. A NaN in the record leaves that member as it was.
    for (float* value : {&m_value, &m_default, &m_maximum, &m_minimum, &m_increment}) {
        float read = 0.0f;
        if (!reader.ReadFloat(read))
            return false;
        *value = Taken(read, *value);
    }
    std::int32_t decimals = 0, spacing = 0;
    if (!reader.ReadInt32(decimals))
        return false;
    m_decimals = decimals;
    if (!m_colors.Load(reader) || !reader.ReadCString(m_cgName) || !reader.ReadInt32(spacing))
        return false;
    m_charSpacing = spacing;
    // The value comes before its limits in the record, so it can be clamped only once they are all
    // in.
    m_value = Clamp(m_value);
    m_changed = true;
    return true;
}

bool CGUISpinBoxModel::WriteEX(const std::string& indent, std::string& out) const
{
    CEXLineWriter w(indent, out);
    w.Line(kKeySize, FormatString("[%d, %d]", m_width, m_height));
    std::vector<std::string> fontLines;
    AppendTextPropertyLines(m_font, fontLines);
    for (const std::string& line : fontLines)
        w.Append(line);
    w.Int(texteditkeys::kReadOnly, m_readOnly ? 1 : 0);
    w.Float(kKeySpinValue, m_value);
    w.Float(kKeyDefault, m_default);
    w.Float(kKeyMaximum, m_maximum);
    w.Float(kKeyMinimum, m_minimum);
    w.Float(kKeyIncrement, m_increment);
    w.Int(kKeyDecimals, m_decimals);
    m_colors.WriteEX(w);
    w.Text(kKeyCGName, m_cgName);
    w.Int(kKeyTextSpacing, m_charSpacing);
    return true;
}

bool CGUISpinBoxModel::ReadEX(IEXTreeReader* node)
{
    const common::CEXTreeReader tree(node);
    const common::CEXArrayReader size(tree.GetArray(kKeySize));
    const int width = size.GetInt(0, 200);
    const int height = size.GetInt(1, 30);
    // Checked before any member is assigned, so a refused size leaves the model as it was.
    if (!AcceptWidgetSize(width, height, &kSpinBoxPictures))
        return false;
    m_width = width;
    m_height = height;
    m_font = ReadTextPropertyEX(tree, textsurface::CTextSurfaceProperty(0, 16, 0, 0, 0, 0.0f, 0.0f, 0, 0, 0));
    // Only 1 means read-only; any other number reads as false.
    m_readOnly = tree.GetInt(texteditkeys::kReadOnly, 0) == 1;
    // A NaN gets the same fallback as a missing key, not the member's earlier value as in Load.
    m_value = Taken(tree.GetFloat(kKeySpinValue, 0.0f), 0.0f);
    m_default = Taken(tree.GetFloat(kKeyDefault, 0.0f), 0.0f);
    m_maximum = Taken(tree.GetFloat(kKeyMaximum, FLT_MAX), FLT_MAX);
    m_minimum = Taken(tree.GetFloat(kKeyMinimum, -FLT_MAX), -FLT_MAX);
    m_increment = Taken(tree.GetFloat(kKeyIncrement, 1.0f), 1.0f);
    m_decimals = tree.GetInt(kKeyDecimals, 0);
    m_colors.ReadEX(tree);
    SetCGName(tree.GetString(kKeyCGName, ""));
    m_charSpacing = tree.GetInt(kKeyTextSpacing, 0);
    // Waits for both limits: a value of 7 with a maximum of 5 and a minimum of 0 ends as 5.
    m_value = Clamp(m_value);
    m_changed = true;
    return true;
}

} // namespace partsengine
