// fuzz-seeds <corpus folder>: writes the seeds of the targets below, one
// folder per target, replacing files of the same names.
#include "fuzz/FuzzFolder.h"
#include "fuzz/seeds/Seeds.h"

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>

namespace fuzzseeds {

Bytes WrittenFile(const std::string& name)
{
    std::ifstream file(fuzzsupport::HostFolder() + "/" + name, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>());
}

} // namespace fuzzseeds

int main(int argc, char** argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: fuzz-seeds <corpus folder>\n");
        return 2;
    }
    // The engine's writers save into the fuzz folder; offscreen, a window
    // position has a screen to lie on.
    setenv("SDL_VIDEODRIVER", "offscreen", 1);
    fuzzsupport::HostFolder();
    using namespace fuzzseeds;
    const std::pair<const char*, SeedList (*)()> targets[] = {
        {"AdvLogImage", AdvLogImageSeeds},
        {"ApegPicture", ApegPictureSeeds},
        {"DownloaderText", DownloaderTextSeeds},
        {"Engine3DRecords", Engine3DRecordsSeeds},
        {"FileImageAnalyser", FileImageAnalyserSeeds},
        {"FlatSpriteRecords", FlatSpriteRecordsSeeds},
        {"LogViewerPosition", LogViewerPositionSeeds},
        {"OBKArchiveV2", OBKArchiveV2Seeds},
        {"SaveStores", SaveStoresSeeds},
        {"ScriptDebuggerMessages", ScriptDebuggerMessagesSeeds},
        {"ShaderArchive", ShaderArchiveSeeds},
        {"VariableViewerRequests", VariableViewerRequestsSeeds},
        {"WindowSetting", WindowSettingSeeds},
    };
    for (const auto& [target, make] : targets) {
        const std::filesystem::path folder = std::filesystem::path(argv[1]) / target;
        std::filesystem::create_directories(folder);
        for (const auto& [name, bytes] : make()) {
            if (bytes.empty()) {
                std::fprintf(stderr, "%s/%s: the writer wrote nothing\n", target, name.c_str());
                return 1;
            }
            std::ofstream(folder / name, std::ios::binary)
                .write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
        }
    }
    return 0;
}
