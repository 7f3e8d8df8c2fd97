// merel-scenario: compiles scenario text files into the scenario archive a
// game carries ("<code name>SF.obk"), one entry per function.
//
//   merel-scenario compile OUT IN...
//   merel-scenario seeds FOLDER

#include "foundation/filesystem/WholeFile.h"
#include "platform/HostPath.h"
#include "tools/scenario/ScenarioWriter.h"

#include <cstdio>
#include <filesystem>
#include <string>

namespace {

using scenariotool::Bytes;

// Exit code 2 marks a wrong command line, as against the 1 that Fail returns for a failed run.
int Usage()
{
    std::fputs("usage: merel-scenario compile OUT IN... (every function of the texts IN into the archive OUT)\n"
               "       merel-scenario seeds FOLDER      (fuzz seeds into FOLDER/<target>/)\n",
               stderr);
    return 2;
}

int Fail(const std::string& error)
{
    std::fprintf(stderr, "merel-scenario: %s\n", error.c_str());
    return 1;
}

// Takes a pointer and a size because its callers hold both byte vectors and strings. The size is
// narrowed to an int, so it must stay below 2 GiB.
bool WriteFile(const std::string& path, const void* bytes, std::size_t size)
{
    return WriteWholeFile(platform::ToEnginePath(path), bytes, static_cast<int>(size));
}

int Compile(int argc, char** argv)
{
    // Declared outside the loop because CompileText receives the same list for each text, which
    // gathers the functions of the inputs for one archive. The order of the IN arguments is the
    // order of compilation.
    std::vector<scenariotool::SCompiledFunction> functions;
    for (int i = 3; i < argc; ++i) {
        Bytes text;
        std::string error;
        // A scenario's text as the game takes it.
        constexpr std::uint32_t kMaxInputBytes = 64u << 20;
        if (ReadWholeFile(platform::ToEnginePath(argv[i]), kMaxInputBytes, text) != EBoundedRead::Read)
            return Fail(std::string("cannot read ") + argv[i]);
        if (!scenariotool::CompileText(std::string_view(reinterpret_cast<const char*>(text.data()), text.size()),
                                       functions, error))
            return Fail(std::string(argv[i]) + ": " + error);
    }
    // Packing starts after the last text has compiled, so an error in one input ends the run with
    // OUT unwritten.
    Bytes archive;
    std::string error;
    if (!scenariotool::PackScenarioArchive(functions, archive, error))
        return Fail(error);
    if (!WriteFile(argv[2], archive.data(), archive.size()))
        return Fail(std::string("cannot write ") + argv[2]);
    return 0;
}

int Seeds(const std::string& folder)
{
    std::error_code failure;
    const std::filesystem::path images = std::filesystem::path(folder) / "ScenarioImage";
    const std::filesystem::path texts = std::filesystem::path(folder) / "ScenarioText";
    // A failure to create either folder is left to show up as a failed write below.
    std::filesystem::create_directories(images, failure);
    std::filesystem::create_directories(texts, failure);
    // The counter runs on across both folders: if there were 3 image seeds, they would be seed-0
    // to seed-2 and the first text seed would be seed-3.
    int n = 0;
    for (const Bytes& seed : scenariotool::MakeImageSeeds())
        if (!WriteFile((images / ("seed-" + std::to_string(n++))).string(), seed.data(), seed.size()))
            return Fail("cannot write the seeds");
    for (const std::string& seed : scenariotool::MakeTextSeeds())
        if (!WriteFile((texts / ("seed-" + std::to_string(n++))).string(), seed.data(), seed.size()))
            return Fail("cannot write the seeds");
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    // Without arguments the command is empty, matches neither branch and leads to Usage.
    const std::string command = argc > 1 ? argv[1] : "";
    // An argc of 4 means one IN at argv[3], the index where the loop in Compile starts.
    if (command == "compile" && argc >= 4)
        return Compile(argc, argv);
    if (command == "seeds" && argc == 3)
        return Seeds(argv[2]);
    return Usage();
}
