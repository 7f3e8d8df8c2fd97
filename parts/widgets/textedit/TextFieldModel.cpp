/*
 * Keeps the settings and text of a text field and moves them to and from two forms, the binary
 * file image and the EX text. The setters raise m_changed when a value really differs, while
 * LoadHead and ReadEXHead assign the fields directly. The text is cut to m_maxChars when it or the
 * limit is set. In the binary form values are known by their position alone, so each save and its
 * load must keep the same order.
 */
#include "parts/widgets/textedit/TextFieldModel.h"

#include "foundation/common/EXReader.h"
#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/formatter/FormatString.h"
#include "parts/core/EXLineWriter.h"
#include "parts/sprites/text/TextDecoration.h"
#include "parts/widgets/WidgetKeys.h"
#include "parts/widgets/textedit/SJISText.h"
#include "parts/widgets/textedit/TextEditKeys.h"

#include <algorithm>
#include <climits>
#include <cstdint>
#include <vector>

namespace partsengine {

namespace {

// Gives the array form that ReadColor takes apart again, such as "[255, 0, 10]".
std::string ColorText(const STextFieldColor& c)
{
    return FormatString("[%d, %d, %d]", c.r, c.g, c.b);
}

// One fallback serves all three components, so a colour that is absent comes out as a grey: 150
// gives {150, 150, 150}.
STextFieldColor ReadColor(const common::CEXTreeReader& tree, const char* key, int missing)
{
    const common::CEXArrayReader array(tree.GetArray(key));
    return {array.GetInt(0, missing), array.GetInt(1, missing), array.GetInt(2, missing)};
}

} // namespace

// Twelve integers without keys, in the order that Load walks through; a change to either list must
// be made in both.
void STextFieldColors::Save(fileimage::CFileImageMaker& maker) const
{
    for (const STextFieldColor* c : {&background, &readOnlyBackground, &frame, &selection}) {
        maker.WriteInt32(c->r);
        maker.WriteInt32(c->g);
        maker.WriteInt32(c->b);
    }
}

bool STextFieldColors::Load(fileimage::CFileImageAnalyser& reader)
{
    for (STextFieldColor* c : {&background, &readOnlyBackground, &frame, &selection}) {
        std::int32_t r = 0, g = 0, b = 0;
        // A colour is assigned once its three parts are read. On failure the colours before it
        // already have their new values, while this one and those after it keep the old.
        if (!reader.ReadInt32(r) || !reader.ReadInt32(g) || !reader.ReadInt32(b))
            return false;
        *c = {r, g, b};
    }
    return true;
}

void STextFieldColors::WriteEX(CEXLineWriter& w) const
{
    w.Line(texteditkeys::kBackground, ColorText(background));
    w.Line(texteditkeys::kReadOnlyBackground, ColorText(readOnlyBackground));
    w.Line(texteditkeys::kFrame, ColorText(frame));
    w.Line(texteditkeys::kSelection, ColorText(selection));
}

void STextFieldColors::ReadEX(const common::CEXTreeReader& tree)
{
    background = ReadColor(tree, texteditkeys::kBackground, 255);
    readOnlyBackground = ReadColor(tree, texteditkeys::kReadOnlyBackground, 150);
    frame = ReadColor(tree, texteditkeys::kFrame, 100);
    selection = ReadColor(tree, texteditkeys::kSelection, 200);
}

CTextFieldModel::CTextFieldModel(int width, int height, int fontSize)
    : m_width(width), m_height(height), m_font(0, fontSize, 0, 0, 0, 0.0f, 0.0f, 0, 0, 0)
{
}

void CTextFieldModel::SetSize(int width, int height)
{
    SetChangedSize(m_width, m_height, width, height, m_changed);
}

void CTextFieldModel::Grow(int dx, int dy)
{
    GrowChangedSize(m_width, m_height, dx, dy, m_changed);
}

// Setting an equal font leaves m_changed alone.
void CTextFieldModel::SetTextProperty(const textsurface::CTextSurfaceProperty& font)
{
    if (!SameTextProperty(m_font, font)) {
        m_font = font;
        m_changed = true;
    }
}

// The stored text can be shorter than the one given: with a limit of 5, "abcdefg" is kept as
// "abcde". CTextEditCore::InsertText trims beforehand so that its own halves match what is stored.
void CTextFieldModel::SetText(const std::string& text)
{
    if (m_text == text)
        return;
    m_text = text;
    TruncateSJISText(m_text, m_maxChars);
    m_changed = true;
}

void CTextFieldModel::SetMaxChars(int count)
{
    Set(m_maxChars, count);
    // Truncation can only shorten, so comparing the byte lengths is enough to tell whether
    // anything was cut. A limit of 0 or less empties the text.
    const std::size_t before = m_text.size();
    TruncateSJISText(m_text, m_maxChars);
    if (m_text.size() != before)
        m_changed = true;
}

// The maximum characters and the colours are not part of this head.
void CTextFieldModel::SaveHead(fileimage::CFileImageMaker& maker) const
{
    maker.WriteInt32(m_width);
    maker.WriteInt32(m_height);
    SaveTextProperty(maker, m_font);
    maker.WriteBool(m_readOnly);
    maker.WriteString(m_text);
}

bool CTextFieldModel::LoadHead(fileimage::CFileImageAnalyser& reader)
{
    std::int32_t width = 0, height = 0;
    if (!reader.ReadInt32(width) || !reader.ReadInt32(height))
        return false;
    m_width = width;
    m_height = height;
    // The chain reads in the order SaveHead wrote and stops at the first failure, so a false
    // result can leave the model partly loaded, with the size already replaced.
    return LoadTextProperty(reader, m_font) && reader.ReadBool(m_readOnly) && reader.ReadCString(m_text);
}

void CTextFieldModel::WriteEXHead(CEXLineWriter& w) const
{
    w.Line(kKeySize, FormatString("[%d, %d]", m_width, m_height));
    std::vector<std::string> fontLines;
    AppendTextPropertyLines(m_font, fontLines);
    for (const std::string& line : fontLines)
        w.Append(line);
    w.Int(texteditkeys::kReadOnly, m_readOnly ? 1 : 0);
    w.Text(kKeyText, m_text);
    w.Int(texteditkeys::kMaxChars, m_maxChars);
    m_colors.WriteEX(w);
}

// Missing keys fall back to defaults, so a sparse tree still fills the whole head. With truncate
// unset, a text longer than the maximum is kept as read.
void CTextFieldModel::ReadEXHead(const common::CEXTreeReader& tree, int defaultWidth, int defaultHeight,
                                 int missingFontSize, bool truncate)
{
    const common::CEXArrayReader size(tree.GetArray(kKeySize));
    m_width = size.GetInt(0, defaultWidth);
    m_height = size.GetInt(1, defaultHeight);
    // Needs m_height, so the size is read first. With kFontSizeFromHeight a height of 30 gives a
    // font size of 24; the subtraction runs in 64 bits because a height near INT_MIN would
    // overflow.
    const int fontSize =
        missingFontSize == kFontSizeFromHeight ? int(std::max<std::int64_t>(std::int64_t(m_height) - 6, INT_MIN))
                                               : missingFontSize;
    m_font = ReadTextPropertyEX(tree, textsurface::CTextSurfaceProperty(0, fontSize, 0, 0, 0, 0.0f, 0.0f, 0, 0, 0));
    // Exactly 1 means read only; a missing key or another number leaves the field editable.
    m_readOnly = tree.GetInt(texteditkeys::kReadOnly, 0) == 1;
    m_text = tree.GetString(kKeyText, "");
    m_maxChars = tree.GetInt(texteditkeys::kMaxChars, 2000);
    m_colors.ReadEX(tree);
    // Has to follow the reading of the limit, or the text would be cut to the previous one.
    if (truncate)
        TruncateSJISText(m_text, m_maxChars);
}

} // namespace partsengine
