/*
 * Turns assembler text into script file bytes for tests, with or without debug information. Both
 * entry points share one assembling step that reports errors to the running test.
 */
#include "tests/support/AinFixture.h"

#include "tools/ainasm/AinWriter.h"
#include "tools/ainasm/Assembler.h"
#include "tools/ainasm/DebugImageMaker.h"
#include "tools/ainasm/DebugWriter.h"

#include <gtest/gtest.h>

namespace testsupport {

namespace {

bool Assemble(std::string_view text, ainasm::SAinImage& image)
{
    ainasm::CAssembler assembler;
    if (assembler.Assemble(text, image))
        return true;
    // Records a failure without ending the test, so callers still get a result to handle.
    ADD_FAILURE() << "assembler: " << assembler.Error();
    return false;
}

} // namespace

std::vector<std::uint8_t> AssembleAin(std::string_view text)
{
    ainasm::SAinImage image;
    return Assemble(text, image) ? ainasm::CAinWriter::WriteFile(image) : std::vector<std::uint8_t>{};
}

SAssembledScript AssembleAinWithDebug(std::string_view text, std::int32_t version)
{
    ainasm::SAinImage image;
    // Leaves both byte vectors empty, so a failed script is never paired with debug data.
    if (!Assemble(text, image))
        return {};
    return {ainasm::CAinWriter::WriteFile(image),
            ainasm::CDebugWriter::WriteFile(ainasm::MakeDebugImage(image, "code.asm", text, version))};
}

} // namespace testsupport
