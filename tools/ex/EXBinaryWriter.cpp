/*
 * Turns a set of parsed definitions into one packed byte image, or stops with a reason at the
 * first thing the format cannot carry. WriteEXBinary walks the set and lets CBinaryWriter lay out
 * one entry after another, by recursion over values, tables and tree nodes with a depth that
 * bounds the nesting. The entries gather in one buffer, which PackEXImage compresses, scrambles
 * and frames. A failure puts its reason in the caller's error string and travels up as false, so
 * the image is assigned only once the entries are complete.
 */
#include "tools/ex/EXBinaryWriter.h"

#include "data/exfile/DefineDataArray.h"
#include "data/exfile/DefineDataFactory.h"
#include "data/exfile/DefineDataTable.h"
#include "data/exfile/DefineDataTree.h"
#include "data/exfile/EXFormat.h"
#include "data/exfile/EXPath.h"
#include "foundation/common/Memory.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/nutria/ZlibCodec.h"

#include <string_view>

namespace ex {

namespace {

using exfile::CDefineData;
using exfile::CDefineDataTree;
using fileimage::CFileImageMaker;

// The length goes first and counts bytes, so a reader knows how much text follows. NUL bytes are
// not looked for here; WriteText does that before it calls this.
void WriteLengthString(CFileImageMaker& out, std::string_view text)
{
    out.WriteInt32(static_cast<int>(text.size()));
    out.WriteRawString(text);
}

// The reader keeps a text up to its first NUL byte.
bool HasNul(std::string_view text)
{
    return text.find('\0') != std::string_view::npos;
}

// Serialises entries into buffers its callers pass in. It keeps a reference to the caller's error
// string, which must outlive it, and the name of the entry in progress, so that a failure deep
// inside a tree can still say which definition it belongs to.
class CBinaryWriter {
public:
    explicit CBinaryWriter(std::string& error) : m_error(error) {}

    bool WriteEntry(const CDefineData& definition, CFileImageMaker& out);

private:
    // Returns false so that a failing step can record its reason and leave in one return
    // statement.
    bool Fail(std::string reason)
    {
        m_error = std::move(reason);
        return false;
    }
    bool WriteText(CFileImageMaker& out, std::string_view text)
    {
        // Tested before anything is written, so a refused text adds nothing to the buffer.
        if (HasNul(text))
            return Fail("a NUL byte in a name or string: " + m_entryName);
        WriteLengthString(out, text);
        return true;
    }
    // A definition's value or a table cell's.
    template <class TValue>
    bool WriteValue(const TValue& value, CFileImageMaker& out, int depth);
    bool WriteTable(const exfile::CDefineDataTable& table, CFileImageMaker& out, int depth);
    bool WriteNode(const CDefineDataTree& node, CFileImageMaker& out, int depth);

    std::string& m_error;
    std::string m_entryName;
};

// The body is laid out in a buffer of its own because its size has to stand ahead of it. This also
// means that an entry which fails halfway leaves no bytes in out.
bool CBinaryWriter::WriteEntry(const CDefineData& definition, CFileImageMaker& out)
{
    m_entryName = definition.GetName();
    CFileImageMaker body;
    if (!WriteText(body, m_entryName) || !WriteValue(definition, body, 0))
        return false;
    // Type and size stand outside the body: the size covers the name and the value, but not these
    // two numbers.
    out.WriteInt32(definition.GetType());
    out.WriteInt32(body.GetSize());
    out.WriteBytes(body.GetData(), body.GetSize());
    return true;
}

// Writes a value without its type. The callers put the type down first, since the entry, array
// element, table cell and tree node forms place different things between type and value.
template <class TValue>
bool CBinaryWriter::WriteValue(const TValue& value, CFileImageMaker& out, int depth)
{
    const int type = value.GetType();
    // The range from kEXTable to kEXTree is treated as the types that open a further level. A
    // number or a string at the limit still passes, since it nests nothing.
    if (type >= exfile::kEXTable && type <= exfile::kEXTree && depth >= exfile::kMaxEXNestingDepth)
        return Fail("nested too deeply: " + m_entryName);
    switch (type) {
    case exfile::kEXInt:
        out.WriteInt32(value.GetInt());
        return true;
    case exfile::kEXFloat:
        out.WriteFloat(value.GetFloat());
        return true;
    case exfile::kEXString:
        return WriteText(out, value.GetStringValue());
    case exfile::kEXTable:
        return WriteTable(value.GetTable(), out, depth + 1);
    // The count comes first, then type, a zero and value for an element. An array of the ints 7
    // and 9 gives seven numbers: 2, type, 0, 7, type, 0, 9.
    case exfile::kEXArray: {
        const auto& elements = value.GetArray().GetElements();
        out.WriteInt32(static_cast<int>(elements.size()));
        for (const CDefineData& element : elements) {
            out.WriteInt32(element.GetType());
            out.WriteInt32(0);
            if (!WriteValue(element, out, depth + 1))
                return false;
        }
        return true;
    }
    // The name is part of a tree's value here. A tree that is itself an entry therefore carries
    // its name twice, once from WriteEntry and once from this line.
    case exfile::kEXTree:
        if (!WriteText(out, value.GetName()))
            return false;
        return value.GetTree() ? WriteNode(*value.GetTree(), out, depth + 1) : Fail("tree without root: " + m_entryName);
    default:
        return Fail("a value without a type: " + m_entryName);
    }
}

// Lays out the columns, then the row and cell counts, then the cells row by row. The depth passed
// in already counts this table, so the cells go on with it unchanged.
bool CBinaryWriter::WriteTable(const exfile::CDefineDataTable& table, CFileImageMaker& out, int depth)
{
    const auto& formats = table.GetFormats().GetFormats();
    out.WriteInt32(static_cast<int>(formats.size()));
    for (const exfile::CFormatData& format : formats) {
        out.WriteInt32(format.GetType());
        if (!WriteText(out, format.GetName()))
            return false;
        out.WriteInt32(format.HasDefault() ? 1 : 0);
        out.WriteInt32(format.IsKey() ? 1 : 0);
        // The flag written above tells the reader whether a default follows, so a column without
        // one ends here.
        if (!format.HasDefault())
            continue;
        if (format.GetType() == exfile::kEXInt)
            out.WriteInt32(format.GetDefaultInt());
        else if (format.GetType() == exfile::kEXFloat)
            out.WriteFloat(format.GetDefaultFloat());
        else if (format.GetType() == exfile::kEXString) {
            if (!WriteText(out, format.GetDefaultString()))
                return false;
        } else
            return Fail("a column default of no type: " + m_entryName);
    }
    const int rows = table.RowCount();
    // The first row sets the length that the loop below holds the other rows to.
    const int cells = table.RowSize(0);
    // Rows without cells take no bytes, so the reader takes no more of them
    // than bytes follow; the text form never makes them.
    if (rows > 0 && cells == 0)
        return Fail("table rows without cells: " + m_entryName);
    out.WriteInt32(rows);
    out.WriteInt32(cells);
    for (int row = 0; row < rows; ++row) {
        // The byte form gives every row the same number of cells.
        if (table.RowSize(row) != cells)
            return Fail("table rows of different lengths: " + m_entryName);
        for (int column = 0; column < cells; ++column) {
            // The result is dereferenced without a test because column stays below the row length
            // just compared. The cell's own type is written, not the column's, so the two may
            // differ.
            const exfile::CTableCell cell = *table.Cell(row, column);
            out.WriteInt32(cell.GetType());
            if (!WriteValue(cell, out, depth))
                return false;
        }
    }
    return true;
}

// A node with a value writes its own name beside it; a node without one writes a single 0 instead.
// The parent has already written the name as the child's key, so a child with a value has its name
// in the bytes twice.
bool CBinaryWriter::WriteNode(const CDefineDataTree& node, CFileImageMaker& out, int depth)
{
    if (const CDefineData* value = node.GetValue()) {
        out.WriteInt32(1);
        out.WriteInt32(value->GetType());
        out.WriteInt32(1);
        if (!WriteText(out, node.GetName()) || !WriteValue(*value, out, depth))
            return false;
    } else {
        out.WriteInt32(0);
    }
    out.WriteInt32(static_cast<int>(node.GetChildren().size()));
    for (const auto& child : node.GetChildren()) {
        if (!WriteText(out, child->GetName()))
            return false;
        // Child nodes do not pass through the depth test in WriteValue, so the limit is applied
        // again here. A node at the limit may hold a plain value but no children.
        if (depth >= exfile::kMaxEXNestingDepth)
            return Fail("nested too deeply: " + m_entryName);
        if (!WriteNode(*child, out, depth + 1))
            return false;
    }
    return true;
}

} // namespace

// The image stays as it was when a definition is refused or the data is too large, and becomes
// empty when packing fails.
bool WriteEXBinary(const exfile::CDefineDataFactory& definitions, std::vector<std::uint8_t>& image,
                   std::string& error)
{
    CFileImageMaker entries;
    CBinaryWriter writer(error);
    // The reader refuses an entry whose name it already finds, and it finds
    // names with their quotes removed, or as paths when they hold a dot.
    exfile::CDefineDataFactory written;
    int count = 0;
    for (const auto& [key, definition] : definitions.GetDefinitions()) {
        const std::string name = definition.GetName();
        if (exfile::IsEXPath(name) || written.Exists(name)) {
            error = "a name the reader would take for another: " + name;
            return false;
        }
        // This set serves name lookups alone; the values are written from the original
        // definitions.
        written.GetOrCreate(name, -1);
        if (!writer.WriteEntry(definition, entries))
            return false;
        ++count;
    }
    // The limit concerns unpacked data, so the entries are measured before compression.
    if (static_cast<std::uint32_t>(entries.GetSize()) > exfile::kMaxEXUnpackedSize) {
        error = "more data than the reader unpacks";
        return false;
    }
    image = PackEXImage(entries.GetImage(), count);
    // A packed image has at least its header chunk, so empty can only mean failure.
    if (image.empty()) {
        error = "the data cannot be packed";
        return false;
    }
    return true;
}

// Compression comes before scrambling, so a reader has to undo the two in the opposite order.
std::vector<std::uint8_t> PackEXImage(const std::vector<std::uint8_t>& entries, int count)
{
    nutria::CZlibCompressor compressor(nutria::CZlibCompressor::kBestLevel);
    IMemory* packed = compressor.Compress(entries.data(), static_cast<int>(entries.size()));
    if (!packed)
        return {};
    // The bytes are copied out before Release, because the buffer belongs to the memory object.
    // The scrambling then works in place on the copy.
    std::vector<std::uint8_t> stream(packed->GetBuffer(), packed->GetBuffer() + packed->GetSize());
    packed->Release();
    exfile::ScrambleEXData(stream.data(), stream.size());

    CFileImageMaker image;
    image.WriteRawString("HEAD");
    // The header fields after this number come to 12 bytes: four for the tag, four for the version
    // and four for the count.
    image.WriteInt32(12);
    image.WriteRawString("EXTF");
    image.WriteInt32(1);
    image.WriteInt32(count);
    image.WriteRawString("DATA");
    // The packed size gives the length of the stream that follows; the second size is what it
    // unpacks to.
    image.WriteInt32(static_cast<int>(stream.size()));
    image.WriteInt32(static_cast<int>(entries.size()));
    image.WriteBytes(stream.data(), static_cast<int>(stream.size()));
    return image.GetImage();
}

} // namespace ex
