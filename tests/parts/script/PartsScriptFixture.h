#pragma once

#include "parts/core/EventArgs.h"
#include "parts/core/GUIComponent.h"
#include "parts/core/GUIEngine.h"
#include "parts/core/GUIScene.h"
#include "parts/script/PartsEngineLibrary.h"
#include "parts/widgets/WidgetKeys.h"
#include "tests/images/ImageFixture.h"
#include "tests/support/LibraryCaller.h"
#include "tests/support/PartsFrameFixture.h"
#include "tools/cg/CGWriters.h"
#include "vm/tarnvm/ArrayPage.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <memory>
#include <string>
#include <type_traits>
#include <utility>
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
        if (options.gl && !m_frame->IsStarted())
            GTEST_SKIP() << "no OpenGL context can be made on this machine";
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

    // Calls the function with `count` int references (holding -9) between
    // the leading and the trailing arguments; what they hold afterwards.
    std::vector<int> IntsThrough(unsigned function, std::vector<tarnvm::CHLLArg> leading, int count,
                                 const std::vector<tarnvm::CHLLArg>& trailing)
    {
        std::vector<std::int32_t> variables;
        for (int i = 0; i < count; ++i) {
            variables.push_back(m_caller.NewInt(-9));
            leading.push_back(m_caller.RefInt(variables.back()));
        }
        leading.insert(leading.end(), trailing.begin(), trailing.end());
        Call(function, std::move(leading));
        std::vector<int> values;
        for (const std::int32_t variable : variables)
            values.push_back(m_caller.IntOf(variable));
        return values;
    }

    // A font read through its ten references (ints holding -1, the weights
    // floats holding -1.0), as numbers; the reference at `dangling` names
    // no variable.
    std::vector<float> FontThrough(unsigned function, int part, int state, int dangling = -1)
    {
        const auto isWeight = [](int i) { return i == 5 || i == 9; };
        std::vector<std::int32_t> variables;
        std::vector<tarnvm::CHLLArg> arguments{I(part)};
        for (int i = 0; i < 10; ++i) {
            variables.push_back(isWeight(i) ? m_caller.NewFloat(-1.0f) : m_caller.NewInt(-1));
            if (i == dangling)
                arguments.push_back(
                    CLibraryCaller::Dangling(isWeight(i) ? tarnvm::typecode::RefFloat : tarnvm::typecode::RefInt));
            else
                arguments.push_back(isWeight(i) ? m_caller.RefFloat(variables.back())
                                                : m_caller.RefInt(variables.back()));
        }
        arguments.push_back(I(state));
        Call(function, std::move(arguments));
        std::vector<float> values;
        for (int i = 0; i < 10; ++i)
            values.push_back(isWeight(i) ? m_caller.FloatOf(variables[std::size_t(i)])
                                         : float(m_caller.IntOf(variables[std::size_t(i)])));
        return values;
    }

    // A construction command as scripts pass it: 32 ints, 2 floats, 2
    // strings, each array of its own kind unless told otherwise.
    struct SCommand {
        std::vector<int> ints = std::vector<int>(32, 0);
        std::vector<float> floats = {0.0f, 0.0f};
        std::vector<std::string> strings = {"", ""};
    };
    template <class T>
    std::int32_t NewArray(const std::vector<T>& values)
    {
        const std::int32_t array =
            m_caller.NewArray(std::is_same_v<T, float> ? tarnvm::typecode::Float : tarnvm::typecode::Int);
        tarnvm::CArrayPage* page = m_caller.Table().GetArrayPage(array);
        page->Realloc(int(values.size()));
        for (std::size_t i = 0; i < values.size(); ++i) {
            if constexpr (std::is_same_v<T, float>)
                page->SetFloat(int(i), values[i]);
            else
                page->SetInt(int(i), values[i]);
        }
        return array;
    }
    std::int32_t IntArray(const std::vector<int>& values) { return NewArray(values); }
    std::int32_t FloatArray(const std::vector<float>& values) { return NewArray(values); }
    // AddPartsConstructionProcess with the command's arrays.
    void AddConstruction(int part, const SCommand& command, int state = 1)
    {
        Call(776, {I(part), m_caller.RefArray(IntArray(command.ints)), m_caller.RefArray(FloatArray(command.floats)),
                   m_caller.RefArray(m_caller.NewStringArray(command.strings)), I(state)});
    }
    // A create command (0, a picture with alpha; 1, colour only) of the size.
    static SCommand CreateCommand(int width, int height, int command = 0)
    {
        SCommand record;
        record.ints[0] = command;
        record.ints[10] = width;
        record.ints[11] = height;
        return record;
    }

    partsengine::CGUIEngine& Engine() { return *partsengine::GetGUIEngine(); }
    bool Exists(int number) { return Engine().GetMainScene().PartExists(number); }

    std::unique_ptr<testsupport::CPartsFrameFixture> m_frame;
    CLibraryCaller m_caller{partsengine::PartsEngineDispatch};
};

// The same with the widget views registered, and the check box pictures
// "c／通常" (24 x 12) and "o／通常" (30 x 14).
class WidgetScriptTest : public PartsScriptTest {
protected:
    void Configure(testsupport::CPartsFrameFixture::SOptions& options) override
    {
        options.widgets = true;
        for (const auto& [name, width, height] : {std::tuple{"c", 24, 12}, std::tuple{"o", 30, 14}}) {
            ISurface* picture = imagetest::Pattern(width, height);
            options.cgs.emplace_back(std::string(name) + partsengine::kSuffixNormal, cgtool::WriteQNT(picture));
            picture->Release();
        }
    }
    // The Changed and ChangedFlg messages of the queue as "part Changed ()"
    // or "part ChangedFlg (state)", read through the library; the queue is
    // emptied.
    std::vector<std::string> TakeChanges()
    {
        std::vector<std::string> changes;
        for (int type; (type = Call(58).value) != -1; Call(54)) {
            if (type == partsengine::kEventChanged)
                changes.push_back(std::to_string(Call(55).value) + " Changed ()");
            if (type == partsengine::kEventChangedFlg)
                changes.push_back(std::to_string(Call(55).value) + " ChangedFlg (" +
                                  std::to_string(Call(63, {I(0)}).value) + ")");
        }
        return changes;
    }
    // The Selected messages of the queue as (part, index); the queue is
    // emptied.
    std::vector<std::pair<int, int>> TakeSelected()
    {
        std::vector<std::pair<int, int>> selected;
        for (int type; (type = Call(58).value) != -1; Call(54)) {
            if (type == partsengine::kEventSelected)
                selected.emplace_back(Call(55).value, Call(61, {I(0)}).value);
        }
        return selected;
    }
    // The widget view of a part, or null.
    template <class View>
    View* ViewOf(int number)
    {
        if (!Exists(number))
            return nullptr;
        return dynamic_cast<View*>(Engine().GetMainScene().GetComponent(number)->GetView());
    }
};

} // namespace partsscripttest
