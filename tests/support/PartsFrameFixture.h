#pragma once

#include "foundation/graphics/GraphEngine.h"
#include "foundation/host/MainSystem.h"
#include "parts/core/ViewCreators.h"
#include "platform/WindowHandle.h"
#include "tests/support/FakeGpuDevice.h"
#include "tests/support/FakeMainSystem.h"
#include "tests/support/RunObjects.h"
#include "tests/support/StartFolder.h"
#include "tests/support/TempFolder.h"
#include "tests/support/TestSurface.h"

#include <array>
#include <cstdint>
#include <memory>
#include <string>
#include <tuple>
#include <utility>
#include <vector>

class IGraphEngine;

namespace partsengine {
class CGUIEngine;
}

namespace testsupport {

using CPartsRunObjects = CRunObjects;

// Everything one frame of parts needs, made and started in the main
// system's order: a game folder with the CG archive "CG.obk" packed from
// the test's pictures (archive 2), the main EX data, the surface factory,
// the pixel operations, the image decoder, the CG manager, the sprite
// engine and the parts engine with its second set-up step. With gl set the
// graph engine draws on the GL device (Mesa's llvmpipe without a GPU);
// otherwise on the counting fake device, and the frame's result is the
// building list.
class CPartsFrameFixture {
public:
    struct SOptions {
        int width = 128;
        int height = 96;
        bool gl = false;
        bool debugMode = false;
        // The text-surface manager on the system's faces, for text parts.
        bool text = false;
        // The widget kinds built so far, registered for the fixture's life.
        bool widgets = false;
        // The main EX data as EX text in UTF-8 ("" for none).
        std::string mainEX;
        // Picture files by CG name.
        std::vector<std::pair<std::string, std::vector<std::uint8_t>>> cgs;
    };

    // Options whose CG archive holds a test pattern (imagetest::Pattern) of
    // the size under each name.
    static SOptions WithPatterns(const std::vector<std::tuple<std::string, int, int>>& cgs);

    explicit CPartsFrameFixture(const SOptions& options);
    ~CPartsFrameFixture();
    CPartsFrameFixture(const CPartsFrameFixture&) = delete;
    CPartsFrameFixture& operator=(const CPartsFrameFixture&) = delete;

    // Whether every component started; false also when GL was asked for
    // and no context can be made.
    bool IsStarted() const { return m_started; }
    partsengine::CGUIEngine& Engine() const;
    CFakeMainSystem& MainSystem() { return m_mainSystem; }
    CPartsRunObjects& RunObjects() { return m_runObjects; }
    const CTempFolder& Folder() const { return m_folder; }

    // The script's frame: the parts update with the elapsed time, then the
    // sprite engine builds its view from the building list.
    void Update(int elapsed);
    // Draws the built view as the graph engine's frame does, into a target
    // cleared to the colour (0xAARRGGBB), and reads it back; false without
    // GL.
    bool Draw(CTestSurface& frame, std::uint32_t clearColour = 0xFF000000);

private:
    CTempFolder m_folder;
    CStartFolder m_start;
    CFakeMainSystem m_mainSystem;
    CPartsRunObjects m_runObjects;
    platform::WindowHandle m_window = nullptr;
    IGraphEngine* m_graphEngine = nullptr;
    CFakeGpuDevice::SRecord m_gpuRecord;
    bool m_gl = false;
    bool m_text = false;
    // The view creators the widgets replaced, put back at the end.
    std::array<partsengine::ViewCreator, 16> m_savedCreators{};
    bool m_widgets = false;
    // The view settings the main window hands out.
    class CViewOptions final : public IDXOption {
    public:
        int GetOption(int key) override
        {
            (void)key;
            return 0;
        }
    };
    CViewOptions m_dxOption;
    bool m_started = false;
    int m_width;
    int m_height;
};

} // namespace testsupport
