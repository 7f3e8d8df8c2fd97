/*
 * Turns debugger values and their types into readable text. ValueText puts a pointer prefix before
 * the value part, and the struct and array blocks call ValueText again for their children with the
 * depth raised by one. The limit is handed down unchanged and stops structs and arrays from
 * opening further. Describe builds its single entry from the origin, the type name, the variable
 * name and that value text. No state is kept between calls.
 */
#include "debug/dpanalysis/ValueText.h"

#include <algorithm>
#include <vector>

namespace dpanalysis {

namespace {

std::string Spaces(int count)
{
    // A negative count becomes 0; cast directly to size_t it would ask for an enormous string.
    return std::string(static_cast<std::size_t>(count > 0 ? count : 0), ' ');
}

std::string NamedOr(const SValueType& type, const char* fallback)
{
    return type.name.empty() ? fallback : type.name;
}

std::string ElementTypeText(const SValueType& type)
{
    // front() on an empty vector is undefined, so an array type without an element type is named
    // after a default SValueType.
    return TypeNameText(type.subTypes.empty() ? SValueType{} : type.subTypes.front());
}

std::string StructBlock(const CTokenResult& result, int limit, int depth)
{
    const std::vector<CTokenResult>& children = result.Children();
    if (children.empty())
        return "{ }";
    // The heads are built in a first pass to find the widest, so that the colons line up: beside
    // "string name" (11 characters), "int a" gets 6 spaces of padding.
    std::vector<std::string> heads;
    std::size_t width = 0;
    for (const CTokenResult& child : children) {
        heads.push_back(TypeNameText(child.type) + " " + child.name);
        width = std::max(width, heads.back().size());
    }
    std::string text = "{\n";
    for (std::size_t i = 0; i < children.size(); ++i) {
        text += Spaces(4 * depth) + heads[i] + std::string(width - heads[i].size(), ' ') + " : " +
                ValueText(children[i], limit, depth + 1) + "\n";
    }
    // The brace sits one level left of the members, in line with the row that opened the block: at
    // depth 1 members start at column 4 and the brace at column 0.
    return text + (depth > 0 ? Spaces(4 * depth - 4) : "") + "}";
}

std::string ArrayBlock(const CTokenResult& result, int limit, int depth)
{
    const std::vector<CTokenResult>& children = result.Children();
    if (children.empty())
        return "{ }";
    std::vector<std::string> texts;
    std::size_t width = 0;
    for (const CTokenResult& child : children) {
        texts.push_back(ValueText(child, limit, depth + 1));
        width = std::max(width, texts.back().size());
    }
    // Rows are indented one level more than the closing brace: at depth 1, 8 spaces against 4.
    const std::string rowStart = "\n" + Spaces(4 * depth + 4);
    std::string text = "{" + rowStart;
    // Ten values to a row.
    for (std::size_t i = 0; i < texts.size(); ++i) {
        // The extra 1 leaves a space after the comma even behind the widest value.
        text += texts[i] + "," + std::string(width - texts[i].size() + 1, ' ');
        if ((i + 1) % 10 == 0)
            text += rowStart;
    }
    return text + "\n" + Spaces(4 * depth) + "}";
}

std::string Prefix(const CTokenResult& result)
{
    // The first group is located by page and slot, the second by page alone, as in "Pointer(3, 7)
    // -> " and "Pointer(3) -> ".
    switch (result.type.code) {
    case 18: case 19: case 51: case 82: case 93:
        return "Pointer(" + std::to_string(result.page) + ", " + std::to_string(result.slot) + ") -> ";
    case 20: case 21: case 67: case 80: case 89:
        return "Pointer(" + std::to_string(result.page) + ") -> ";
    default:
        return {};
    }
}

std::string ValuePart(const CTokenResult& result, int limit, int depth)
{
    switch (result.type.code) {
    case 2: case 10: case 18: case 3: case 11: case 19: case 47: case 48: case 51: case 91: case 92: case 93:
        return result.ToText();
    case 4: case 12: case 20:
        return "\"" + result.stringValue + "\"";
    case 63: case 67:
        // A negative value shows as empty brackets; 12 shows as "[12]".
        return result.intValue < 0 ? "[]" : "[" + std::to_string(result.intValue) + "]";
    case 82: {
        // Shows what it refers to, held as the first child, and this step counts as a level of
        // depth.
        const std::vector<CTokenResult>& children = result.Children();
        return children.empty() ? "?" : ValueText(children.front(), limit, depth + 1);
    }
    case 5: case 13: case 21: case 89:
        // With the default limit of 1, the value at depth 0 and structs directly inside it are
        // opened; at depth 2 the test 1 < 2 gives "{...}".
        return limit < depth ? "{...}" : StructBlock(result, limit, depth);
    case 79: case 80:
        return limit < depth ? "{...}" : ArrayBlock(result, limit, depth);
    default:
        return "?";
    }
}

} // namespace

std::string ValueText(const CTokenResult& result, int limit, int depth)
{
    // Comes before the prefix, so an invalid reference shows no page or slot.
    if (!result.valid)
        return "?";
    return Prefix(result) + ValuePart(result, limit, depth);
}

std::string TypeNameText(const SValueType& type)
{
    switch (type.code) {
    case 0: return "void";
    case 2: case 10: return "int";
    case 3: case 11: return "float";
    case 4: case 12: return "string";
    case 47: case 48: return "bool";
    case 5: case 13: return NamedOr(type, "struct");
    case 18: return "ref int";
    case 19: return "ref float";
    case 20: return "ref string";
    case 51: return "ref bool";
    case 21: return "ref " + NamedOr(type, "struct");
    case 34: return "this";
    case 63: case 64: return NamedOr(type, "delegate");
    case 67: return "ref " + NamedOr(type, "delegate");
    case 89: return "ref " + NamedOr(type, "interface");
    case 91: case 92: return NamedOr(type, "enum");
    case 93: return "ref " + NamedOr(type, "enum");
    case 79: return "array<" + ElementTypeText(type) + ">";
    case 80: return "ref array<" + ElementTypeText(type) + ">";
    case 82: return ElementTypeText(type) + "&";
    default: return "???";
    }
}

std::string Describe(const CTokenResult& result)
{
    // "ｸﾞﾛｰﾊﾞﾙ", "ﾛｰｶﾙ", "const", "ﾒﾝﾊﾞ" in code page 932.
    static const char* const kOrigins[] = {"\xb8\xde\xdb\xb0\xca\xde\xd9", "\xdb\xb0\xb6\xd9", "const",
                                           "\xd2\xdd\xca\xde"};
    // The bound of 4 is the size of kOrigins and must change with it. An origin out of range
    // leaves the name empty, and the line then starts with the space.
    const char* origin = result.origin >= 0 && result.origin < 4 ? kOrigins[result.origin] : "";
    return std::string(origin) + " " + TypeNameText(result.type) + " " + result.name + " = " + ValueText(result);
}

} // namespace dpanalysis
