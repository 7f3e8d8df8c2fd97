#pragma once

#include "foundation/common/ValueRecords.h"
#include "foundation/graphics/GraphEngine.h"
#include "platform/WindowHandle.h"

#include <functional>

namespace mainwindow {

// The only place the graph engine is made. It keeps the engine from the
// first request until it is released or the factory goes.
class CGraphEngineFactory {
public:
    struct SParams {
        common::CSize viewSize;
        common::CSize outputSize;
        platform::WindowHandle window = nullptr;
        void* instance = nullptr;
        IDXOption* options = nullptr;
        bool debugMode = false;
    };
    // Makes an engine with one reference, or null. Tests hand in engines
    // on their own devices.
    using Creator = std::function<IGraphEngine*(const SParams&)>;

    // The engine on the OpenGL device.
    CGraphEngineFactory();
    explicit CGraphEngineFactory(Creator creator);
    ~CGraphEngineFactory();
    CGraphEngineFactory(const CGraphEngineFactory&) = delete;
    CGraphEngineFactory& operator=(const CGraphEngineFactory&) = delete;

    // The engine with a reference added, made first when there is none;
    // null when it cannot be made.
    IGraphEngine* Create(const SParams& params);
    // Borrowed; null while there is none.
    IGraphEngine* Get() const { return m_engine; }
    // The plug-ins let go of their resources, then the engine goes.
    void Release();

private:
    Creator m_creator;
    IGraphEngine* m_engine = nullptr;
};

} // namespace mainwindow
