#pragma once

#include "data/exfile/DefineDataFactory.h"
#include "data/exfile/EXBinaryAnalyser.h"
#include "data/exfile/EXErrorLog.h"
#include "data/exfile/EXReader.h"
#include "data/exfile/EXTextAnalyser.h"
#include "data/exfile/EXTextSerializer.h"
#include "foundation/common/EXReaderInterface.h"
#include "foundation/common/StringWrapper.h"
#include "tools/ex/EXBinaryWriter.h"

#include <cstdlib>
#include <string>
#include <vector>

// What both EX fuzz targets do with a set they have read: ask the reader
// faces about every name, write the set as text and as the byte form, and
// check that the engine reads back what its own writers wrote.
namespace exfuzz {

inline void WalkTree(IEXTreeReader& tree, int depth)
{
    common::CStringWrapper name;
    for (int i = 0; tree.GetTreeName(&name, i) && depth < 8; ++i) {
        if (IEXTreeReader* child = tree.GetTree(name.Get()))
            WalkTree(*child, depth + 1);
    }
    for (int i = 0; tree.GetDataName(&name, i); ++i) {
        const std::string key = name.Str();
        tree.GetType(key.c_str());
        tree.GetInt(key.c_str(), 0);
        tree.GetFloat(key.c_str(), 0.0f);
        common::CStringWrapper text;
        tree.GetString(&text, key.c_str(), "");
        if (IEXTableReader* table = tree.GetTable(key.c_str())) {
            for (int row = 0; row < table->GetRowCount() && row < 64; ++row)
                for (int column = -1; column <= table->GetColumnCount(); ++column)
                    table->GetInt(row, column, table->GetType(row, column));
            table->FindRowByIntKey(0);
            table->FindRowByStringKey("");
        }
        if (IEXArrayReader* array = tree.GetArray(key.c_str()))
            for (int i2 = -1; i2 <= array->GetCount() && i2 < 64; ++i2)
                array->GetString(&text, i2, "");
    }
}

inline void Check(exfile::CEXReader& reader)
{
    WalkTree(reader, 0);
    const exfile::CDefineDataFactory& set = reader.GetDefinitions();

    std::string text;
    exfile::CEXErrorLog log;
    exfile::SerializeReadableEXText(set, text, log);

    std::vector<std::uint8_t> image;
    std::string error;
    if (ex::WriteEXBinary(set, image, error)) {
        exfile::CDefineDataFactory again;
        if (!exfile::CEXBinaryAnalyser(again, log).Analyse(image.data(), image.size()))
            std::abort();
    }
}

// A new reader over the input as the byte form of EX data, or null when it
// does not analyse. An input whose first byte is odd is taken as the
// unpacked entries instead (its next byte the entry count) and packed
// properly first, so that the entry reader is reached by more than what
// survives the packing.
inline exfile::CEXReader* ReadBinaryInput(const std::uint8_t* data, std::size_t size)
{
    std::vector<std::uint8_t> image;
    if (size >= 2 && (data[0] & 1) != 0) {
        image = ex::PackEXImage(std::vector<std::uint8_t>(data + 2, data + size), data[1]);
        data = image.data();
        size = image.size();
    }
    auto* reader = new exfile::CEXReader;
    exfile::CEXErrorLog log;
    if (exfile::CEXBinaryAnalyser(reader->GetDefinitions(), log).Analyse(data, size))
        return reader;
    reader->Release();
    return nullptr;
}

} // namespace exfuzz
