/*
 * Checks that call 0 of the dispatch steps the registered models in list order and stops at the
 * first whose Update returns false. The test models append their letter to a shared string, so
 * that string records the order of the calls. The engine has to be created first, because a call
 * without one yields Invalid.
 */
#include "engine3d/core/zudodo/ZudodoModelEngine.h"
#include "tests/support/LibraryCaller.h"

#include <gtest/gtest.h>

#include <string>

namespace {

using Result = testsupport::CLibraryCaller::SResult;

class CModel final : public IZudodoModel {
public:
    CModel(std::string& trace, char name, bool answer = true) : m_trace(trace), m_name(name), m_answer(answer) {}
    bool Update() override
    {
        // Written before the answer is returned, so a model that fails still leaves its letter.
        m_trace += m_name;
        return m_answer;
    }

private:
    std::string& m_trace;
    char m_name;
    bool m_answer;
};

TEST(ZudodoModelEngine, ModelsAreSteppedInTheOrderTheyLastRegistered)
{
    ASSERT_TRUE(CreateZudodoModelEngine());
    zudodo::CZudodoModelEngine& engine = *GetZudodoModelEngine();
    testsupport::CLibraryCaller caller(zudodo::ZudodoModelEngineDispatch);
    EXPECT_EQ(caller.Call(0, {}), Result::Bool(true)) << "no model";
    EXPECT_EQ(caller.Call(1, {}), Result::Invalid());

    std::string trace;
    CModel a(trace, 'a'), b(trace, 'b'), failing(trace, 'f', false), c(trace, 'c');
    EXPECT_TRUE(engine.AddModel(&a));
    EXPECT_TRUE(engine.AddModel(&b));
    EXPECT_TRUE(engine.AddModel(&a)) << "registered again: moved to the end";
    EXPECT_EQ(engine.GetModels(), (std::vector<IZudodoModel*>{&b, &a}));
    EXPECT_EQ(caller.Call(0, {}), Result::Bool(true));
    EXPECT_EQ(trace, "ba");
    EXPECT_FALSE(engine.RemoveModel(&c));
    EXPECT_EQ(engine.GetModels().size(), 2u);
    // The first that fails ends the frame.
    engine.AddModel(&failing);
    engine.AddModel(&c);
    trace.clear();
    EXPECT_EQ(caller.Call(0, {}), Result::Bool(false));
    EXPECT_EQ(trace, "baf");
    EXPECT_TRUE(engine.RemoveModel(&failing));
    EXPECT_EQ(engine.GetModels(), (std::vector<IZudodoModel*>{&b, &a, &c}));
    // The engine's list still points at models on this stack, so the engine goes before they do.
    DestroyZudodoModelEngine();
    EXPECT_EQ(caller.Call(0, {}), Result::Invalid()) << "no engine";
}

} // namespace
