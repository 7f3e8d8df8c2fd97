#pragma once

#include "parts/core/GUIComponent.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIScene.h"
#include "parts/script/PartsEngineLibrary.h"
#include "tests/images/ImageFixture.h"
#include "tests/support/LibraryCaller.h"
#include "tests/support/PartsFrameFixture.h"
#include "tools/cg/CGWriters.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace partsscripttest {

using Result = testsupport::CLibraryCaller::SResult;
using testsupport::CLibraryCaller;

// The components of a parts frame on a 640 x 480 view, the CG archive
// holding "bg" (100 x 50), "small" (20 x 10) and the run "loop1", "loop2"
// (8 x 8), and the library called as
// the machine calls it.
class PartsScriptTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::CPartsFrameFixture::SOptions options;
        options.width = 640;
        options.height = 480;
        for (const auto& [name, width, height] : {std::tuple{"bg", 100, 50}, std::tuple{"small", 20, 10},
                                                  std::tuple{"loop1", 8, 8}, std::tuple{"loop2", 8, 8}}) {
            ISurface* picture = imagetest::Pattern(width, height);
            options.cgs.emplace_back(name, cgtool::WriteQNT(picture));
            picture->Release();
        }
        Configure(options);
        m_frame = std::make_unique<testsupport::CPartsFrameFixture>(options);
        ASSERT_TRUE(m_frame->IsStarted());
    }
    void TearDown() override { m_frame.reset(); }
    // A test's own main EX data, debug mode and the like.
    virtual void Configure(testsupport::CPartsFrameFixture::SOptions&) {}

    Result Call(unsigned function, std::vector<tarnvm::CHLLArg> arguments = {})
    {
        return m_caller.Call(function, std::move(arguments));
    }
    static tarnvm::CHLLArg I(int value) { return CLibraryCaller::Int(value); }
    static tarnvm::CHLLArg F(float value) { return CLibraryCaller::Float(value); }
    static tarnvm::CHLLArg B(bool value) { return CLibraryCaller::Bool(value); }
    tarnvm::CHLLArg S(const std::string& text) { return m_caller.String(text); }

    partsengine::CGUIEngine& Engine() { return *partsengine::GetGUIEngine(); }
    bool Exists(int number) { return Engine().GetMainScene().PartExists(number); }

    std::unique_ptr<testsupport::CPartsFrameFixture> m_frame;
    CLibraryCaller m_caller{partsengine::PartsEngineDispatch};
};

} // namespace partsscripttest
