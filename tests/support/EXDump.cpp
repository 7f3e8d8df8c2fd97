/*
 * Writes parsed EX definitions as plain text, one line per definition, so that tests can compare
 * them as strings. DumpEXText parses a source text and passes the result to DumpEXDefinitions,
 * which calls ValueText for each definition. ValueText, NodeText and TableText call one another to
 * follow nested arrays, tables and trees, which is why ValueText is declared ahead of the other
 * two. EXByteForm parses in the same way but gives the binary form instead.
 */
#include "tests/support/EXDump.h"

#include "data/exfile/DefineDataArray.h"
#include "data/exfile/DefineDataFactory.h"
#include "data/exfile/DefineDataTable.h"
#include "data/exfile/DefineDataTree.h"
#include "data/exfile/EXErrorLog.h"
#include "data/exfile/EXTextAnalyser.h"
#include "tools/ex/EXBinaryWriter.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <map>

namespace testsupport {

namespace {

// Nine significant digits are enough to tell any two floats apart: 0.1f gives "f:0.100000001". The
// prefix separates 1.0, written "f:1", from the int 1.
std::string FloatText(float value)
{
    char text[32];
    std::snprintf(text, sizeof text, "f:%.9g", static_cast<double>(value));
    return text;
}

// A definition's value or a table cell's.
template <class TValue>
std::string ValueText(const TValue& value);

// A node with a value is written as ": value", and its children are then not looked at. A child a
// holding 1 and a child b whose child c holds 2 give "{a: 1, b{c: 2}}".
std::string NodeText(const exfile::CDefineDataTree& node)
{
    if (const exfile::CDefineData* value = node.GetValue())
        return ": " + ValueText(*value);
    std::string text = "{";
    for (const auto& child : node.GetChildren()) {
        // The text starts as the brace alone, so more than one character means that a child has
        // been written before.
        if (text.size() > 1)
            text += ", ";
        text += child->GetName() + NodeText(*child);
    }
    return text + "}";
}

std::string TableText(const exfile::CDefineDataTable& table)
{
    static const char* kTypes[] = {"", "int ", "float ", "string "};
    std::string text = "(";
    for (const exfile::CFormatData& format : table.GetFormats().GetFormats()) {
        if (text.size() > 1)
            text += ", ";
        if (format.IsKey())
            text += "key ";
        // The range check guards the index into kTypes; a column with another type code is written
        // without a type word.
        if (format.GetType() >= 1 && format.GetType() <= 3)
            text += kTypes[format.GetType()];
        text += format.GetName();
        if (!format.GetToolVariableName().empty())
            text += "<" + format.GetToolVariableName() + ">";
        if (format.HasDefault()) {
            text += "=";
            if (format.GetType() == exfile::kEXInt)
                text += std::to_string(format.GetDefaultInt());
            else if (format.GetType() == exfile::kEXFloat)
                text += FloatText(format.GetDefaultFloat());
            else
                text += "\"" + format.GetDefaultString() + "\"";
        }
    }
    text += "){";
    bool firstRow = true;
    for (int row = 0; row < table.RowCount(); ++row) {
        if (!firstRow)
            text += "; ";
        firstRow = false;
        bool firstCell = true;
        // The cell count is asked for row by row, so a row with fewer cells shows as shorter and
        // is not filled up.
        for (int column = 0; column < table.RowSize(row); ++column) {
            if (!firstCell)
                text += ", ";
            firstCell = false;
            text += ValueText(*table.Cell(row, column));
        }
    }
    return text + "}";
}

// A template, because definitions and table cells need not be of one type as long as they offer
// the same getters. A tool variable name goes in front: "<HP>10" for the int 10.
template <class TValue>
std::string ValueText(const TValue& value)
{
    std::string tool = value.GetToolVariableName();
    std::string text = tool.empty() ? std::string() : "<" + tool + ">";
    switch (value.GetType()) {
    case exfile::kEXInt:
        return text + std::to_string(value.GetInt());
    case exfile::kEXFloat:
        return text + FloatText(value.GetFloat());
    case exfile::kEXString:
        return text + "\"" + value.GetStringValue() + "\"";
    case exfile::kEXArray: {
        text += "[";
        bool first = true;
        for (const exfile::CDefineData& element : value.GetArray().GetElements()) {
            if (!first)
                text += ", ";
            first = false;
            text += ValueText(element);
        }
        return text + "]";
    }
    case exfile::kEXTable:
        return text + TableText(value.GetTable());
    case exfile::kEXTree:
        // A tree value without a root is written "{?}", distinct from "{}" for a node that has no
        // children.
        return text + (value.GetTree() ? NodeText(*value.GetTree()) : "{?}");
    default:
        return text + "none";
    }
}

} // namespace

std::string DumpEXDefinitions(const exfile::CDefineDataFactory& definitions)
{
    // Sorting by name makes the output independent of the order in which the factory lists its
    // definitions. The "@" mark is not part of the key, so it does not affect the order.
    std::map<std::string, std::string> lines;
    for (const auto& [key, definition] : definitions.GetDefinitions()) {
        const std::string value = ValueText(definition);
        std::string line = definition.IsOpenForAdditions() ? "@" : "";
        line += definition.GetName() + ": " + value;
        lines.emplace(definition.GetName(), line);
    }
    std::string text;
    for (const auto& [name, line] : lines)
        text += line + "\n";
    return text;
}

// A failed parse is returned as text as well, so a test can compare the expected errors in the
// same way as a dump.
std::string DumpEXText(std::string_view text)
{
    exfile::CDefineDataFactory definitions;
    exfile::CEXErrorLog log;
    if (!exfile::CEXTextAnalyser(log).AnalyseText(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                                                  definitions, nullptr))
        return "error:\n" + log.GetText();
    return DumpEXDefinitions(definitions);
}

std::string EXByteForm(std::string_view text)
{
    exfile::CDefineDataFactory definitions;
    exfile::CEXErrorLog log;
    // EXPECT and not ASSERT, since ASSERT needs a function returning void. After a failure the
    // code goes on and still returns a string, with the test marked as failed.
    EXPECT_TRUE(exfile::CEXTextAnalyser(log).AnalyseText(reinterpret_cast<const std::uint8_t*>(text.data()),
                                                         text.size(), definitions, nullptr))
        << log.GetText();
    std::vector<std::uint8_t> image;
    std::string error;
    EXPECT_TRUE(ex::WriteEXBinary(definitions, image, error)) << error;
    // The string is used as a byte buffer and may contain NUL bytes, so compare it by its size and
    // not as a C string.
    return std::string(image.begin(), image.end());
}

} // namespace testsupport
