#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

// The seeds of the fuzz targets whose inputs are files the engine writes
// or requests a debugger program sends, made with the engine's own writers
// and the tools' (fuzz-seeds writes them into fuzz/corpus).
namespace fuzzseeds {

using Bytes = std::vector<std::uint8_t>;
using SeedList = std::vector<std::pair<std::string, Bytes>>;

inline Bytes BytesOf(const std::string& text)
{
    return Bytes(text.begin(), text.end());
}

// The bytes of a file the engine wrote into the fuzz folder.
Bytes WrittenFile(const std::string& name);

SeedList AdvLogImageSeeds();
SeedList Engine3DRecordsSeeds();
SeedList FileImageAnalyserSeeds();
SeedList FlatSpriteRecordsSeeds();
SeedList LogViewerPositionSeeds();
SeedList SaveStoresSeeds();
SeedList WindowSettingSeeds();

SeedList ApegPictureSeeds();
SeedList OBKArchiveV2Seeds();
SeedList ShaderArchiveSeeds();

SeedList DownloaderTextSeeds();
SeedList ScriptDebuggerMessagesSeeds();
SeedList VariableViewerRequestsSeeds();

} // namespace fuzzseeds
