#pragma once

#include "engine3d/core/vuza/App.h"
#include "engine3d/core/vuza/LayerScene.h"
#include "engine3d/core/vuza/VuzaEngineLibrary.h"
#include "engine3d/core/zudodo/ZudodoModelEngine.h"
#include "host/mainsystem/ComponentSupplier.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIPartsView.h"
#include "parts/core/GUIScene.h"
#include "parts/core/LLParts.h"
#include "parts/script/PartsEngineLibrary.h"
#include "parts/sprites/3DLayerSprite.h"
#include "tests/support/LibraryCaller.h"
#include "tests/support/PartsFrameFixture.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace layertest {

using Result = testsupport::CLibraryCaller::SResult;
using testsupport::CLibraryCaller;

inline const Result kTrue = Result::Bool(true);
inline const Result kFalse = Result::Bool(false);

// A parts frame with the two 3-D components made as the component list
// makes them: the model engine, the application object reaching the rest
// through the real component supplier. Scripts' calls go to "VuzaEngine"
// (Call) and "PartsEngine" (Parts) on one set of variables.
class LayerAppTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto options = FrameOptions();
        m_frame = std::make_unique<testsupport::CPartsFrameFixture>(options);
        if (options.gl && !m_frame->IsStarted())
            GTEST_SKIP() << "no OpenGL 4.5 context can be made on this machine";
        ASSERT_TRUE(m_frame->IsStarted());
        ASSERT_TRUE(CreateZudodoModelEngine());
        m_supplier = new mainsystem::CComponentSupplier;
        ASSERT_TRUE(CreateVuzaEngineApp(m_supplier));
    }
    // The component list's order: the parts give their layers back first.
    void TearDown() override
    {
        if (!m_supplier)
            return;
        m_frame->RunObjects().ReleaseAll();
        DestroyPartsEngine();
        DestroyVuzaEngineApp();
        DestroyZudodoModelEngine();
        m_supplier->Release();
        m_frame.reset();
    }

    virtual testsupport::CPartsFrameFixture::SOptions FrameOptions()
    {
        // "a" for CG parts around the layers.
        auto options = testsupport::CPartsFrameFixture::WithPatterns({{"a", 8, 8}});
        options.width = 64;
        options.height = 48;
        return options;
    }

    sealengine::CApp& App() { return *sealengine::GetApp(); }
    sealengine::CLayerScene& Scene(int layer) { return *App().GetScene(layer); }
    int LiveLayers()
    {
        int live = 0;
        for (int i = 0; i < App().GetLayerSlotCount(); ++i)
            live += App().GetScene(i) ? 1 : 0;
        return live;
    }
    // The texts of the boxes shown so far.
    std::vector<std::string> Notices()
    {
        // Each notice stands between its two banner lines among the log's
        // other texts.
        const std::vector<std::string>& texts = m_frame->MainSystem().outputLog.texts;
        std::vector<std::string> notices;
        for (std::size_t i = 0; i + 2 < texts.size(); ++i) {
            if (texts[i].rfind(".==", 0) == 0 && texts[i + 2].rfind(".==", 0) == 0) {
                const std::string& text = texts[i + 1];
                notices.push_back(text.substr(0, text.size() - (!text.empty() && text.back() == '\n')));
                i += 2;
            }
        }
        return notices;
    }

    Result Call(unsigned function, std::vector<tarnvm::CHLLArg> arguments = {})
    {
        return m_caller.Call(function, std::move(arguments));
    }
    Result Parts(unsigned function, std::vector<tarnvm::CHLLArg> arguments = {})
    {
        return m_caller.CallEntry(partsengine::PartsEngineDispatch, function, std::move(arguments));
    }
    // The answer of a call given `count` float references after the leading
    // arguments, and what they hold after it (-9 before).
    std::pair<Result, std::vector<float>> CallFloats(unsigned function, std::vector<tarnvm::CHLLArg> leading,
                                                     int count)
    {
        std::vector<std::int32_t> variables;
        for (int i = 0; i < count; ++i) {
            variables.push_back(m_caller.NewFloat(-9.0f));
            leading.push_back(m_caller.RefFloat(variables.back()));
        }
        const Result result = Call(function, std::move(leading));
        std::vector<float> values;
        for (const std::int32_t variable : variables)
            values.push_back(m_caller.FloatOf(variable));
        return {result, values};
    }
    static tarnvm::CHLLArg I(int value) { return CLibraryCaller::Int(value); }
    static tarnvm::CHLLArg F(float value) { return CLibraryCaller::Float(value); }
    static tarnvm::CHLLArg B(bool value) { return CLibraryCaller::Bool(value); }

    // Part `number` made a plain part showing a 3-D layer in state 1, with
    // its layer; the layer's number.
    int LayerPart(int number)
    {
        EXPECT_EQ(Parts(778, {I(number), I(1)}), Result::Bool(true));
        return Parts(779, {I(number), I(1)}).value;
    }
    partsengine::C3DLayerSprite* LayerSprite(int number)
    {
        partsengine::CGUIComponent* part = partsengine::GetGUIEngine()->GetMainScene().GetComponent(number);
        return static_cast<partsengine::C3DLayerSprite*>(part->GetPartsView()->GetLLParts().GetSprite(1));
    }

    std::unique_ptr<testsupport::CPartsFrameFixture> m_frame;
    mainsystem::CComponentSupplier* m_supplier = nullptr;
    CLibraryCaller m_caller{sealengine::VuzaEngineDispatch};
};

} // namespace layertest
