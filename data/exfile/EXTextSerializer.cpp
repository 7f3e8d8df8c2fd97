#include "data/exfile/EXTextSerializer.h"

#include "data/exfile/DefineDataArray.h"
#include "data/exfile/DefineDataFactory.h"
#include "data/exfile/DefineDataTable.h"
#include "data/exfile/DefineDataTree.h"
#include "data/exfile/EXErrorLog.h"
#include "data/exfile/EXMessages.h"
#include "data/exfile/EXTextAnalyser.h"
#include "foundation/common/PathString.h"
#include "foundation/common/StringConversion.h"
#include "foundation/filesystem/WholeFile.h"
#include "foundation/formatter/FormatString.h"

#include <cstdlib>
#include <vector>

namespace exfile {

namespace {

constexpr const char* kLineEnd = "\r\n";

bool IsNameByte(std::uint8_t c, bool first)
{
    return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || c == '_' || (!first && c >= '0' && c <= '9') ||
           (c >= 0xA1 && c <= 0xDF);
}

// Words the tokenizer makes into keywords or numbers, not names.
bool IsReservedWord(std::string_view name)
{
    return name == "const" || name == "int" || name == "float" || name == "string" || name == "key" ||
           name == "true" || name == "false";
}

bool IsPlainName(std::string_view name)
{
    if (name.empty() || IsReservedWord(name))
        return false;
    for (std::size_t i = 0; i < name.size(); ++i) {
        const auto c = static_cast<std::uint8_t>(name[i]);
        if (IsShiftJISLeadByte(c)) {
            if (i + 1 >= name.size() || (c == 0x81 && static_cast<std::uint8_t>(name[i + 1]) == 0x40))
                return false;
            ++i;
        } else if (!IsNameByte(c, i == 0)) {
            return false;
        }
    }
    return true;
}

// Writes a definition set; remembers whether the text ends in a table
// without rows, which needs a token after it.
class CTextWriter {
public:
    std::string Write(const CDefineDataFactory& definitions);

private:
    void Definition(const CDefineData& definition);
    void Value(const CDefineData& value);
    // A definition's value or a table cell's.
    template <class TValue>
    std::string Scalar(const TValue& value) const;
    void Table(const CDefineDataTable& table);
    void TreeNode(const CDefineDataTree& node, const std::string& prefix);
    void Name(std::string_view name);

    std::string m_text;
    bool m_endsInTableWithoutRows = false;
};

std::string CTextWriter::Write(const CDefineDataFactory& definitions)
{
    std::vector<const CDefineData*> groups[4];
    for (const auto& [key, definition] : definitions.GetDefinitions()) {
        switch (definition.GetType()) {
        case kEXInt:
        case kEXFloat:
        case kEXString:
            groups[0].push_back(&definition);
            break;
        case kEXArray:
            groups[1].push_back(&definition);
            break;
        case kEXTable:
            groups[2].push_back(&definition);
            break;
        case kEXTree:
            groups[3].push_back(&definition);
            break;
        default:
            break;
        }
    }
    for (const auto& group : groups) {
        for (const CDefineData* definition : group)
            Definition(*definition);
    }
    // "#EOF" is passed over by the reader; a table at the very end needs it
    // to see that no row block follows.
    if (m_endsInTableWithoutRows)
        m_text += std::string("#EOF") + kLineEnd;
    return std::move(m_text);
}

void CTextWriter::Definition(const CDefineData& definition)
{
    const std::string name = definition.GetName();
    // A name read as "db" right after a number would be taken for its unit;
    // a directive in between is passed over.
    if (ToLowerASCII(name) == "db")
        m_text += std::string("#EX") + kLineEnd;
    if (definition.IsOpenForAdditions() && (definition.GetType() == kEXTable || definition.GetType() == kEXTree))
        m_text += '@';
    Name(name);
    Value(definition);
    m_text += kLineEnd;
}

void CTextWriter::Name(std::string_view name)
{
    m_text += QuoteEXName(name);
    m_endsInTableWithoutRows = false;
}

void CTextWriter::Value(const CDefineData& value)
{
    switch (value.GetType()) {
    case kEXInt:
    case kEXFloat:
    case kEXString:
    case kEXArray:
        m_text += " = ";
        m_text += Scalar(value);
        m_text += kLineEnd;
        break;
    case kEXTable:
        Table(value.GetTable());
        break;
    case kEXTree:
        if (const CDefineDataTree* root = value.GetTree())
            TreeNode(*root, std::string());
        break;
    default:
        break;
    }
}

template <class TValue>
std::string CTextWriter::Scalar(const TValue& value) const
{
    switch (value.GetType()) {
    case kEXInt:
        return IntToString(value.GetInt());
    case kEXFloat:
        return FormatEXFloat(value.GetFloat());
    case kEXString:
        return QuoteEXString(value.GetStringValue());
    case kEXArray: {
        std::string text = "[";
        const auto& elements = value.GetArray().GetElements();
        for (std::size_t i = 0; i < elements.size(); ++i) {
            if (i > 0)
                text += ", ";
            text += Scalar(elements[i]);
        }
        return text + "]";
    }
    default:
        return std::string();
    }
}

void CTextWriter::Table(const CDefineDataTable& table)
{
    m_text += '(';
    const auto& formats = table.GetFormats().GetFormats();
    for (std::size_t i = 0; i < formats.size(); ++i) {
        const CFormatData& format = formats[i];
        if (i > 0)
            m_text += ", ";
        if (format.IsKey())
            m_text += "key ";
        static constexpr const char* kTypeWords[] = {"", "int ", "float ", "string "};
        if (format.GetType() >= kEXInt && format.GetType() <= kEXString)
            m_text += kTypeWords[format.GetType()];
        m_text += QuoteEXName(format.GetName());
    }
    m_text += ')';
    m_text += kLineEnd;
    // The reader refuses an empty row block, but takes a table without one.
    if (table.RowCount() == 0) {
        m_endsInTableWithoutRows = true;
        return;
    }
    m_text += '{';
    m_text += kLineEnd;
    for (int row = 0; row < table.RowCount(); ++row) {
        m_text += '\t';
        for (int i = 0; i < table.RowSize(row); ++i) {
            if (i > 0)
                m_text += ", ";
            m_text += Scalar(*table.Cell(row, i));
        }
        m_text += ';';
        m_text += kLineEnd;
    }
    m_text += '}';
    m_text += kLineEnd;
    m_endsInTableWithoutRows = false;
}

void CTextWriter::TreeNode(const CDefineDataTree& node, const std::string& prefix)
{
    if (const CDefineData* value = node.GetValue()) {
        Value(*value);
        return;
    }
    m_text += kLineEnd;
    const std::string deeper = "*\t" + prefix;
    for (const auto& child : node.GetChildren()) {
        m_text += deeper;
        Name(child->GetName());
        TreeNode(*child, deeper);
    }
}

} // namespace

std::string SerializeEXText(const CDefineDataFactory& definitions)
{
    return CTextWriter().Write(definitions);
}

bool SerializeReadableEXText(const CDefineDataFactory& definitions, std::string& text, CEXErrorLog& log)
{
    text = SerializeEXText(definitions);
    CDefineDataFactory readBack;
    log.AddLine(kMsgTextNotWritable);
    if (!CEXTextAnalyser(log).AnalyseText(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                                          readBack, nullptr))
        return false;
    log.Clear();
    return true;
}

bool SaveEXTextFile(const CDefineDataFactory& definitions, std::string_view path)
{
    std::string text;
    CEXErrorLog log;
    if (!SerializeReadableEXText(definitions, text, log)) {
        log.Flush();
        return false;
    }
    return WriteWholeFile(path, text.data(), static_cast<int>(text.size()));
}

std::string QuoteEXName(std::string_view name)
{
    return IsPlainName(name) ? std::string(name) : QuoteEXString(name);
}

std::string QuoteEXString(std::string_view text)
{
    std::string out = "\"";
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (IsShiftJISLeadByte(static_cast<std::uint8_t>(c)) && i + 1 < text.size()) {
            out += text.substr(i, 2);
            ++i;
        } else if (IsShiftJISLeadByte(static_cast<std::uint8_t>(c))) {
            // A lead byte that ends the text has no partner: written, it
            // would take the closing quote with it and leave the whole text
            // unreadable, so it is left out.
        } else if (c == '\n') {
            out += "\\n";
        } else if (c == '\\' && i + 1 < text.size() && text[i + 1] == '\r') {
            // A text holds a carriage return only behind a backslash (the
            // reader keeps an escape it does not know whole): escaping the
            // backslash would leave the carriage return bare, which ends the
            // line and the text.
            out += "\\\r";
            ++i;
        } else if (c == '"' || c == '\\') {
            out += '\\';
            out += c;
        } else {
            out += c;
        }
    }
    return out + '"';
}

std::string FormatEXFloat(float value)
{
    std::string text = FloatToString(value);
    // Some floats need more than six decimals; the text form has no
    // exponent, so more decimals it is.
    for (int decimals = 7; decimals <= 150 && std::strtof(text.c_str(), nullptr) != value; ++decimals)
        text = FormatString("%.*f", decimals, static_cast<double>(value));
    return text;
}

} // namespace exfile
