/*
 * Gives each test a fresh log viewer without a real screen. Construction offers the run objects to
 * the main system, clears the headless UI and then creates the viewer; destruction takes the
 * viewer down first, while the members still live. Tests drive the viewer through numbered library
 * functions, let waiting messages run with Pump, and read the outcome from the window or the log.
 */
#pragma once

#include "debug/crayfish/CrayfishLogViewer.h"
#include "foundation/common/InterfaceIds.h"
#include "platform/Headless.h"
#include "platform/Window.h"
#include "tests/support/FakeDisplay.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/LibraryCaller.h"
#include "tests/support/RunObjects.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

namespace crayfishtest {

// A log viewer made as the components make it, its library called as the
// machine calls it, with the main system's run objects and a screen of
// 1920 x 1200.
class LogViewer : public testing::Test {
protected:
    using SResult = testsupport::CLibraryCaller::SResult;

    LogViewer()
    {
        system.provided.push_back({IID_ISetCallback, static_cast<ISetCallback*>(&runObjects)});
        // The UI is one shared instance, so answers and boxes left by an earlier test must not
        // reach this one.
        platform::CHeadlessUi::Instance().Reset();
        crayfish::CreateCrayfishLogViewer(nullptr);
    }
    ~LogViewer() override
    {
        crayfish::DestroyCrayfishLogViewer();
        platform::CHeadlessUi::Instance().Reset();
    }

    SResult Call(unsigned function) { return caller.Call(function, {}); }
    SResult Call(unsigned function, std::string_view text) { return caller.Call(function, {caller.String(text)}); }

    crayfish::CCrayfishLogViewer& Viewer() { return *crayfish::GetCrayfishLogViewer(); }
    platform::WindowHandle Window() { return Viewer().GetWindow().GetHandle(); }

    // Copies the text, so the result stays as it was when later calls change the log.
    std::vector<std::string> Lines()
    {
        std::vector<std::string> lines;
        const crayfish::CLogList& log = Viewer().GetLog();
        for (int i = 0; i < log.GetLineCount(); ++i)
            lines.push_back(log.GetLine(i)->GetText());
        return lines;
    }

    // Hands out every message waiting, paints included.
    static void Pump()
    {
        platform::SMessage message;
        // Ends only on an empty queue, so a message posted by a handler is handed out in the same
        // call.
        while (platform::PeekWindowMessage(message))
            platform::DispatchWindowMessage(message);
    }

    testsupport::CFakeDisplay display;
    testsupport::CFakeMainSystem system;
    testsupport::CRunObjects runObjects;
    testsupport::CLibraryCaller caller{crayfish::CrayfishLogViewerDispatch};
};

} // namespace crayfishtest
