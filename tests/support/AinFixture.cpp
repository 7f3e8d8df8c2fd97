#include "tests/support/AinFixture.h"

#include "tools/ainasm/AinWriter.h"
#include "tools/ainasm/Assembler.h"

#include <gtest/gtest.h>

namespace testsupport {

std::vector<std::uint8_t> AssembleAin(std::string_view text)
{
    ainasm::SAinImage image;
    ainasm::CAssembler assembler;
    if (!assembler.Assemble(text, image)) {
        ADD_FAILURE() << "assembler: " << assembler.Error();
        return {};
    }
    return ainasm::CAinWriter::WriteFile(image);
}

} // namespace testsupport
