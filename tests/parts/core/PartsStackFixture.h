#pragma once

#include "parts/core/GUIComponent.h"
#include "parts/core/GUIControllerStack.h"
#include "parts/core/GUIMessageList.h"
#include "parts/core/LLPartsFactory.h"
#include "foundation/usernotice/UserNotice.h"
#include "tests/parts/sprites/SpriteFixture.h"

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

namespace partstest {

// One scene's layers and parts without the rest of the engine: the surface
// factory, the pixel operations and a 640 x 480 camera, a message list and
// a controller stack.
class PartsStackTest : public spritetest::CSpriteTest {
protected:
    void SetUp() override
    {
        spritetest::CSpriteTest::SetUp();
        m_stack.emplace(&messages, &factory);
    }
    void TearDown() override
    {
        m_stack.reset();
        spritetest::CSpriteTest::TearDown();
    }

    partsengine::CGUIControllerStack& Stack() { return *m_stack; }
    partsengine::CGUIComponentList& List() { return m_stack->GetList(); }
    partsengine::CGUIComponent* Part(int number) { return List().GetComponent(number); }

    // What the run wrote to the developer log and the user notices, in
    // UTF-8.
    static std::string Logged(const std::function<void()>& run)
    {
        usernotice::SetNoBoxes(true);
        testing::internal::CaptureStderr();
        run();
        const std::string log = testing::internal::GetCapturedStderr();
        usernotice::SetNoBoxes(false);
        return log;
    }

    // A change of a rest test, applied to a scene.
    struct SRestStep {
        const char* name;
        std::function<void(partsengine::CGUIControllerStack&)> change;
    };
    using SceneCheck =
        std::function<void(partsengine::CGUIControllerStack& live, partsengine::CGUIControllerStack& fresh, int frame)>;

    // Builds the stack and updates it, then takes the steps in turn: after
    // each, a scene built afresh with every step so far is updated once, and
    // `check` compares the stack with it on the frame of the change and on a
    // frame at rest.
    void ExpectEachStepRestsAsAFreshScene(const std::vector<SRestStep>& steps,
                                          const std::function<void(partsengine::CGUIControllerStack&)>& build,
                                          const SceneCheck& check)
    {
        build(Stack());
        UpdateFrame(Stack());
        for (std::size_t step = 0; step < steps.size(); ++step) {
            SCOPED_TRACE(steps[step].name);
            steps[step].change(Stack());
            partsengine::CGUIMessageList freshMessages;
            partsengine::CGUIControllerStack fresh(&freshMessages, &factory);
            build(fresh);
            for (std::size_t i = 0; i <= step; ++i)
                steps[i].change(fresh);
            UpdateFrame(fresh);
            for (int frame = 0; frame < 2; ++frame) {
                UpdateFrame(Stack());
                check(Stack(), fresh, frame);
            }
        }
    }
    static void UpdateFrame(partsengine::CGUIControllerStack& stack) { stack.Update(16, 16, true, 1.0f, 1.0f); }

    partsengine::CGUIMessageList messages;
    partsengine::CLLPartsFactory factory;
    std::optional<partsengine::CGUIControllerStack> m_stack;
};

} // namespace partstest
