// Reads arbitrary bytes as the definitions of a 3-D model: the input is a
// companion's byte form (after a 2-byte length), a run-time definition text
// (after another) and names to look up, one a line. The companion goes into
// an archive beside a model, the text into a run-time reader, and every name
// is asked of both readers and of the main EX file's reader 1.
#include "engine3d/core/VuzaEXReader.h"
#include "foundation/common/StringWrapper.h"
#include "fuzz/Engine3DFuzz.h"

#include <algorithm>

namespace {

// The next part of the input: a 2-byte little-endian length, then that many
// bytes (fewer when the input ends).
engine3dfuzz::Bytes TakePart(const std::uint8_t*& data, std::size_t& size)
{
    if (size < 2) {
        size = 0;
        return {};
    }
    const std::size_t length = std::min<std::size_t>(data[0] | data[1] << 8, size - 2);
    engine3dfuzz::Bytes part(data + 2, data + 2 + length);
    data += 2 + length;
    size -= 2 + length;
    return part;
}

void Ask(IEXTreeReader& reader, const std::string& name)
{
    common::CStringWrapper text;
    reader.GetType(name.c_str());
    reader.Exists(name.c_str());
    reader.GetInt(name.c_str(), 1);
    reader.GetFloat(name.c_str(), 1.0f);
    reader.GetString(&text, name.c_str(), "d");
    reader.GetTable(name.c_str());
    reader.GetArray(name.c_str());
    if (IEXTreeReader* tree = reader.GetTree(name.c_str())) {
        tree->GetTreeCount();
        tree->GetTreeName(&text, 0);
        tree->GetDataName(&text, 0);
    }
    for (int i = -1; i <= reader.GetTreeCount(); ++i)
        reader.GetTreeName(&text, i);
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    if (size > 1 << 16)
        return 0;
    const engine3dfuzz::Bytes companion = TakePart(data, size);
    const engine3dfuzz::Bytes text = TakePart(data, size);
    const std::string names(reinterpret_cast<const char*>(data), size);

    auto manager = engine3dfuzz::MakeManager(
        {{"chara\\hero\\hero.pol.zlb", {0}}, {"chara\\hero\\hero.txt.ex", companion}}, false);
    auto* runtime = new sealengine::CVuzaEXReader;
    runtime->AddFromText("chara\\hero", std::string(text.begin(), text.end()));
    IEXReader* definitions = FindMainEXReader(1);

    std::size_t start = 0;
    while (start <= names.size()) {
        std::size_t end = names.find('\n', start);
        if (end == std::string::npos)
            end = names.size();
        const std::string name = names.substr(start, end - start);
        Ask(*runtime, name);
        if (manager) {
            if (sealengine::SEXTree tree = manager->GetEXTree(name))
                Ask(*tree.tree, "");
            if (definitions)
                Ask(*definitions, name);
        }
        start = end + 1;
    }
    runtime->Release();
    engine3dfuzz::ForgetBoxes();
    return 0;
}
