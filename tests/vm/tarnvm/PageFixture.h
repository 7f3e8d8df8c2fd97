/*
 * Gives page tests a machine with a page table, built from one small program whose structs,
 * functions and globals supply the slots the tests look at. Message boxes land in a headless UI
 * shared by the whole process, so SetUp empties it and Notices returns only what the current test
 * caused. SaveImage turns the table into bytes that can be compared or loaded into another table.
 */
#pragma once

#include "platform/Headless.h"
#include "tests/support/FakePageMachine.h"
#include "vm/tarnvm/MemoryFile.h"
#include "vm/tarnvm/PageTable.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace pagetest {

// Structs of every member kind, functions to put into delegates (0 is never
// one: delegates take numbers from 1), and globals of every initial value.
inline constexpr const char* kProgram = R"(
    version 12
    code {
        RETURN
    }
    delegates { "Handler" void () }
    structs {
        "Node" ctor "Node@0" dtor "Node@1" { int n, string s, delegate Handler d, array<int> values },
        "Plain" { int a, string s, delegate Handler d },
        "Holder" { struct Plain inner, ref string alias, array<delegate Handler> handlers, delegate Handler own },
        "Refs" { ref int r, void, ref struct Plain p, float f },
    }
    functions {
        "unused" void (),
        "Node@0" void (),
        "Node@1" void (),
        "f" void (),
        "g" void (),
        "nested" void () parentpage,
        "call" void (int a, string s, ref int r, void, array<int> arr) { struct Plain p, string local, delegate Handler d },
    }
    globals {
        int count, string name, struct Plain plain, array<int> numbers, array<array<string>> grid, ref int alias, void,
    }
)";

// GoogleTest makes a new fixture object for each test, so every test starts with its own machine
// and table.
class PageTest : public testing::Test {
protected:
    void SetUp() override { platform::CHeadlessUi::Instance().Reset(); }

    tarnvm::CPageTable& Table() { return machine.table; }

    // The texts of the user-notice boxes shown so far.
    std::vector<std::string> Notices() const
    {
        std::vector<std::string> texts;
        for (const auto& box : platform::CHeadlessUi::Instance().GetMessageBoxes())
            texts.push_back(box.text);
        return texts;
    }

    std::vector<std::uint8_t> SaveImage()
    {
        tarnvm::CWriteFile writer;
        EXPECT_TRUE(Table().Save(writer));
        // The bytes are copied out because the writer that holds them ends with this call.
        return {writer.Data(), writer.Data() + writer.GetSize()};
    }

    testsupport::CFakePageMachine machine{kProgram};
};

// "データ範囲外のアクセス【 <class> 】"
inline std::string RangeMessage(const char* pageClass)
{
    // The text is spelled as CP932 bytes, so the encoding of the source does not matter. The
    // spaces around the class name belong to the message.
    return std::string("\x83\x66\x81\x5b\x83\x5e\x94\xcd\x88\xcd\x8a\x4f\x82\xcc\x83\x41\x83\x4e\x83\x5a\x83\x58\x81\x79 ") +
           pageClass + " \x81\x7a";
}

} // namespace pagetest
