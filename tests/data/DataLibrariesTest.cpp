/*
 * Checks that the data libraries are wired up: the binder finds the right entry function by
 * library name, and the functions declared to the assembler match what the entry functions answer.
 * Both tests walk kLibraries, so a new library has to be added there to be covered.
 */
#include "data/DataLibraries.h"

#include "data/exfile/EXWriter.h"
#include "data/textfile/TextFile.h"
#include "tests/support/AinFixture.h"
#include "tests/support/LibraryCaller.h"
#include "vm/hllbinder/HLLBinder.h"
#include "vm/tarnvm/AinLoader.h"

#include <gtest/gtest.h>

namespace {

struct SLibrary {
    const char* name;
    tarnvm::HLLEntryFunc entry;
};

// The second test writes its library list in this order and pairs the loaded declarations with the
// entries by index.
constexpr SLibrary kLibraries[] = {
    {"VSFile", vsfile::VSFileDispatch},
    {"PassRegister", passregister::PassRegisterDispatch},
    {"CommonSystemData", commonsystemdata::CommonSystemDataDispatch},
    {"MsgSkip", msgskip::MsgSkipDispatch},
    {"OBKFactory", obkfactory::OBKFactoryDispatch},
    {"MainEXFile", mainexfile::MainEXFileDispatch},
    {"TextFile", textfile::TextFileDispatch},
    {"EXWriter", exfile::EXWriterDispatch},
};

TEST(DataLibraries, TheBinderServesEachLibraryWithItsEntryFunction)
{
    ASSERT_TRUE(data::RegisterHLLLibraries());
    for (const SLibrary& library : kLibraries)
        EXPECT_EQ(hllbinder::GetHLLDispatcher(hllbinder::CHLLBinder(library.name)), library.entry) << library.name;
}

// The assembler's declarations are what scripts are compiled against: each
// declared function answers with its declared return type (here with no
// arguments and none of the components, so with its neutral value), and
// the number after the last is unknown.
TEST(DataLibraries, EveryDeclaredFunctionAnswersWithItsDeclaredType)
{
    std::string declarations = "version 12\ncode { RETURN }\nlibraries {";
    for (const SLibrary& library : kLibraries)
        declarations += std::string(" \"") + library.name + "\",";
    declarations += " }\n";
    const std::vector<std::uint8_t> bytes = testsupport::AssembleAin(declarations);
    tarnvm::CAinFile program;
    tarnvm::CAinLoader loader(program, "libraries.ain");
    ASSERT_TRUE(loader.Load(bytes.data(), bytes.size())) << loader.Error();
    // The loop below indexes both lists with i, so their sizes have to agree first.
    ASSERT_EQ(program.Libraries().size(), std::size(kLibraries));

    ::testing::internal::CaptureStderr();
    for (std::size_t i = 0; i < std::size(kLibraries); ++i) {
        const tarnvm::SLibrary& declared = program.Libraries()[i];
        testsupport::CLibraryCaller caller(kLibraries[i].entry);
        for (const tarnvm::SLibraryFunction& function : declared.functions) {
            EXPECT_EQ(caller.Call(static_cast<unsigned>(function.number), {}).type, function.returnType)
                << declared.name << "." << function.name;
        }
        // Functions are numbered from 0, so their count is the first unused number; -1 is the type
        // of the answer for an unknown function.
        EXPECT_EQ(caller.Call(static_cast<unsigned>(declared.functions.size()), {}).type, -1) << declared.name;
    }
    // The loop has called every declared function, those that create writers included, and there's
    // no fixture here to release what they made.
    exfile::ReleaseEXWriters();
    DestroyTextFileWriter();
    ::testing::internal::GetCapturedStderr();
}

} // namespace
