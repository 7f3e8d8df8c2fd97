#pragma once

// The frame components, the model engine and the 3-D engine with layer 0,
// made and dropped in the component list's order, for the benchmarks of
// 3-D layers.
#include "engine3d/core/vuza/App.h"
#include "engine3d/core/vuza/VuzaEngineLibrary.h"
#include "engine3d/core/zudodo/ZudodoModelEngine.h"
#include "host/mainsystem/ComponentSupplier.h"
#include "parts/core/GUIEngine.h"
#include "tests/support/PartsFrameFixture.h"

#include <memory>

namespace benchlayer {

class CLayerFrame {
public:
    explicit CLayerFrame(const testsupport::CPartsFrameFixture::SOptions& options)
    {
        m_frame = std::make_unique<testsupport::CPartsFrameFixture>(options);
        m_supplier = new mainsystem::CComponentSupplier;
        m_ready = m_frame->IsStarted() && CreateZudodoModelEngine() && CreateVuzaEngineApp(m_supplier) &&
                  sealengine::GetApp()->CreateLayer() == 0 && sealengine::RegisterHLLLibrary() &&
                  zudodo::RegisterHLLLibrary();
    }
    ~CLayerFrame()
    {
        m_frame->RunObjects().ReleaseAll();
        DestroyPartsEngine();
        DestroyVuzaEngineApp();
        DestroyZudodoModelEngine();
        m_supplier->Release();
    }
    CLayerFrame(const CLayerFrame&) = delete;
    CLayerFrame& operator=(const CLayerFrame&) = delete;

    bool IsReady() const { return m_ready; }
    testsupport::CPartsFrameFixture& Frame() { return *m_frame; }
    static sealengine::CLayerScene& Scene() { return *sealengine::GetApp()->GetScene(0); }

private:
    std::unique_ptr<testsupport::CPartsFrameFixture> m_frame;
    mainsystem::CComponentSupplier* m_supplier;
    bool m_ready = false;
};

} // namespace benchlayer
