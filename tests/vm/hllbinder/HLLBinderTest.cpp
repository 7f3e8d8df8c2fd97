/*
 * Loads small assembled programs whose library declarations are bound while the loader runs, then
 * inspects the resulting library records. A built-in library gets a single entry that dispatches
 * by function number, whereas a shared object gets one address per declared function. Names that
 * cannot be resolved make the load fail and are gathered into one message box. The last test swaps
 * the entry of a built-in library, which is state shared by the process, and puts it back at the
 * end.
 */
#include "vm/hllbinder/HLLBinder.h"

#include "platform/Headless.h"
#include "tests/support/AinFixture.h"
#include "tests/vm/hllbinder/HllFixture.h"
#include "vm/tarnvm/AinLoader.h"
#include "vm/tarnvm/HLLArg.h"
#include "vm/tarnvm/HLLValue.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

using platform::CHeadlessUi;
using tarnvm::CAinFile;

// "以下のHLL関数アドレス取得に失敗しました\n\n"
const std::string kFailureHead =
    "\x88\xC8\x89\xBA\x82\xCCHLL\x8A\xD6\x90\x94\x83" "A\x83h\x83\x8C\x83X\x8E\xE6\x93\xBE\x82\xC9\x8E\xB8\x94s\x82\xB5"
    "\x82\xDC\x82\xB5\x82\xBD\n\n";

class HLLBinder : public ::testing::Test {
protected:
    void SetUp() override { CHeadlessUi::Instance().Reset(); }

    // Loads a script declaring the libraries, bound as the machine binds.
    bool Load(const std::string& libraries)
    {
        // The binder has to be set before Load runs, because binding happens during loading and
        // its failure becomes the result of Load.
        m_file.SetLibraryBinder(hllbinder::BindHLLLibraries);
        // The fixed part is a minimal program with one function; the caller's text fills the
        // libraries block, and its order there gives the indexes used by Library().
        const auto bytes = testsupport::AssembleAin(
            "version 12 code { main: RETURN } functions { \"main\" void () at main } libraries { " + libraries + " }");
        tarnvm::CAinLoader loader(m_file, "test.ain");
        return loader.Load(bytes.data(), bytes.size());
    }

    std::vector<std::string> Boxes() const
    {
        std::vector<std::string> texts;
        for (const auto& box : CHeadlessUi::Instance().GetMessageBoxes())
            texts.push_back(box.text);
        return texts;
    }

    const tarnvm::SLibrary& Library(int i) const { return m_file.Libraries()[static_cast<std::size_t>(i)]; }

    // Loaded before the test body, so the binder finds "MerelHllFixture" among the modules already
    // present. Being declared before m_file it is also destroyed after it, so the addresses kept
    // there do not outlive the module.
    testsupport::CHllFixtureLibrary m_fixture;
    CAinFile m_file;
};

TEST_F(HLLBinder, BuiltInNamesInTheirFixedOrder)
{
    // A set drops duplicates, so a repeated name would lower the count.
    std::set<std::string_view> names;
    for (int i = 0; i < hllbinder::kBuiltInLibraryCount; ++i)
        names.insert(hllbinder::GetBuiltInLibraryName(i));
    EXPECT_EQ(names.size(), 35u) << "all names differ";
    EXPECT_EQ(hllbinder::GetBuiltInLibraryName(0), "system");
    EXPECT_EQ(hllbinder::GetBuiltInLibraryName(6), "Math");
    EXPECT_EQ(hllbinder::GetBuiltInLibraryName(29), "TarnVM");
    EXPECT_EQ(hllbinder::GetBuiltInLibraryName(34), "EXWriter");
    // The last valid index is 34; one past it gives an empty name instead of failing.
    EXPECT_EQ(hllbinder::GetBuiltInLibraryName(35), "");
}

TEST_F(HLLBinder, BuiltInAndSharedObjectLibrariesBind)
{
    // The fixture library is declared twice, once with two functions and once with none, to show
    // that each declaration is bound on its own.
    ASSERT_TRUE(Load("\"system\", \"Math\", \"MerelHllFixture\" { int Increment(ref int), void Nothing() },"
                     "\"MerelHllFixture\" { }"));
    EXPECT_TRUE(Boxes().empty());
    EXPECT_NE(Library(0).entry, nullptr);
    EXPECT_NE(Library(1).entry, nullptr);
    EXPECT_EQ(Library(0).functions.front().address, nullptr) << "built-in functions are not looked up";

    EXPECT_EQ(Library(2).entry, nullptr);
    EXPECT_EQ(Library(2).functions[0].address, m_fixture.Get<void>("Increment"));
    EXPECT_EQ(Library(2).functions[1].address, m_fixture.Get<void>("Nothing"));
    EXPECT_EQ(Library(3).entry, nullptr) << "a loaded module without declared functions binds too";
}

TEST_F(HLLBinder, NamesMatchByExactBytesAndFailuresShareOneBox)
{
    // "System" and "system " are no built-in names: both are looked up as
    // shared objects, which are not loaded.
    EXPECT_FALSE(Load("\"System\" { void Peek() }, \"MerelHllFixture\" { void Nothing(), int Missing(int) },"
                      "\"system \" { }, \"system\""));
    // Failures are listed in declaration order. A library that is not loaded appears once by its
    // bare name, without its functions; a loaded one is listed per missing function. Nothing() was
    // found and the final "system" is built in, so neither appears.
    EXPECT_EQ(Boxes(), std::vector<std::string>{kFailureHead + "System\nMerelHllFixture.Missing()\nsystem \n"});
}

TEST_F(HLLBinder, RegisteredEntriesAndLibrariesNotBuiltYet)
{
    // The lambda captures nothing, so it converts to a plain function pointer; the unary plus
    // below forces that conversion for the comparison. It returns the function number plus 100, so
    // function 3 gives 103.
    const auto entry = [](tarnvm::CHLLValue* result, unsigned function, std::vector<tarnvm::CHLLArg>*) {
        result->SetInt(static_cast<std::int32_t>(function) + 100);
        return result;
    };
    EXPECT_FALSE(hllbinder::RegisterHLLLibrary("NoSuchLibrary", entry));

    // A library whose subsystem is missing binds, and answers every call as
    // one of an unknown function.
    ASSERT_TRUE(Load("\"ZureSoundEngine\" { void Play() }"));
    // Filled with an int first, so the type of -1 seen afterwards must have been set by the call.
    tarnvm::CHLLValue result;
    result.SetInt(5);
    EXPECT_EQ(Library(0).entry(&result, 0, nullptr)->type, -1);

    ASSERT_TRUE(hllbinder::RegisterHLLLibrary("ZureSoundEngine", entry));
    const hllbinder::CHLLBinder binder("ZureSoundEngine");
    EXPECT_EQ(hllbinder::GetHLLDispatcher(binder), +entry);
    EXPECT_EQ(hllbinder::GetHLLDispatcher(binder)(&result, 3, nullptr)->value, 103);
    // Registering null removes the replacement. The registration is not tied to this fixture, so
    // leaving it in place would affect later tests.
    ASSERT_TRUE(hllbinder::RegisterHLLLibrary("ZureSoundEngine", nullptr));
    EXPECT_NE(hllbinder::GetHLLDispatcher(binder), +entry);
}

} // namespace
