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

    partsengine::CGUIMessageList messages;
    partsengine::CLLPartsFactory factory;
    std::optional<partsengine::CGUIControllerStack> m_stack;
};

} // namespace partstest
