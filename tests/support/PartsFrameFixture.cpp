/*
 * Builds the whole chain from a packed picture archive to a drawn frame of parts, and takes it
 * down again. The constructor prepares the folder, window and graph engine, creates the components
 * in order, then starts them in a second phase; any failure returns early and leaves the fixture
 * not started. After that a test calls Update to advance the parts and build the sprite view, then
 * Draw to render that view and read it back. The components are reached through global accessors,
 * so two fixtures must not be alive at once.
 */
#include "tests/support/PartsFrameFixture.h"

#include "data/mainexfile/MainEXFile.h"
#include "data/obkfactory/OBKFactory.h"
#include "foundation/common/InterfaceIds.h"
#include "foundation/usernotice/UserNotice.h"
#include "graphics/graph/GraphImplement.h"
#include "graphics/graphengined3d11/GraphEngine.h"
#include "graphics/ririduri/SpriteEngine.h"
#include "graphics/surfacefactory/SurfaceFactory.h"
#include "graphics/textsurface/TextSurfaceManager.h"
#include "images/cgmanager/CGManager.h"
#include "images/decodecg/DecodeCG.h"
#include "parts/core/GUIEngine.h"
#include "parts/flat/FlatEngine.h"
#include "parts/flat/activity/ActivityEngine.h"
#include "parts/widgets/WidgetViews.h"
#include "platform/GpuDevice.h"
#include "platform/TextCodec.h"
#include "tests/support/EXDump.h"
#include "tests/images/ImageFixture.h"
#include "tests/support/FakeGpuDevice.h"
#include "platform/Window.h"
#include "tools/cg/CGWriters.h"
#include "tools/pack/OBKWriter.h"

#include <map>

namespace testsupport {

CPartsFrameFixture::SOptions CPartsFrameFixture::WithPatterns(const std::vector<std::tuple<std::string, int, int>>& cgs)
{
    SOptions options;
    for (const auto& [name, width, height] : cgs) {
        ISurface* picture = imagetest::Pattern(width, height);
        // The encoded bytes are held by the options, so the picture can be released at once.
        options.cgs.emplace_back(name, cgtool::WriteQNT(picture));
        picture->Release();
    }
    return options;
}

namespace {

constexpr int kCGArchiveId = 2;

} // namespace

// A failed step returns instead of throwing, so the destructor still runs and clears up a partial
// start. Tests must check IsStarted before they use the engine.
CPartsFrameFixture::CPartsFrameFixture(const SOptions& options)
    : m_start(m_folder.Engine()), m_width(options.width), m_height(options.height)
{
    // Holds for the whole process until the destructor switches it back.
    usernotice::SetNoBoxes(true);
    m_mainSystem.viewWidth = options.width;
    m_mainSystem.viewHeight = options.height;
    m_mainSystem.debugMode = options.debugMode;
    m_mainSystem.hasOutputLog = true;
    m_mainSystem.provided.push_back({IID_ISetCallback, static_cast<ISetCallback*>(&m_runObjects)});
    m_mainSystem.dxOption = &m_dxOption;

    std::vector<obkpack::SPackEntry> entries;
    for (const auto& [name, bytes] : options.cgs)
        entries.push_back({name, bytes});
    std::vector<std::uint8_t> image;
    std::string error;
    obkpack::SPackOptions pack;
    pack.version = 3;
    if (!obkpack::BuildOBKImage(entries, pack, image, error))
        return;
    // The archive must be in the folder before the second phase, which opens it by this name.
    m_folder.WriteHostFile("CG.obk", std::string(image.begin(), image.end()));
    // The options hold UTF-8, but the EX data is made from code page 932 text, so the conversion
    // comes first.
    if (!options.mainEX.empty())
        m_folder.WriteHostFile("codeEX.ex", EXByteForm(platform::Utf8ToCp932(options.mainEX)));

    platform::RegisterWindowClass("MerelPartsFrame", platform::DefaultWindowProc);
    platform::SWindowCreate create;
    create.className = "MerelPartsFrame";
    create.title = "parts frame";
    create.width = options.width;
    create.height = options.height;
    create.openGl = true;
    m_window = platform::CreateHostWindow(create);
    if (!m_window)
        return;
    std::unique_ptr<platform::IGpuDevice> device;
    if (options.gl)
        device = platform::CreateGlDevice();
    else
        device = std::make_unique<CFakeGpuDevice>(m_gpuRecord);
    auto* engine = new graphengined3d11::CGraphEngine({options.width, options.height}, {options.width, options.height},
                                                      m_window, nullptr, &m_dxOption, false, std::move(device));
    if (!engine->CreateIfNeeded()) {
        // m_graphEngine is still null here, so the destructor will not release the engine a second
        // time.
        engine->Release();
        return;
    }
    m_graphEngine = engine;
    m_gl = options.gl;
    m_mainSystem.graphEngine = m_graphEngine;

    // Component creation, in the main system's order; the parts engine
    // with what the host registers with it.
    m_text = options.text;
    partsengine::RegisterFlatEngine();
    partsengine::RegisterActivityEngine();
    if (options.widgets) {
        // The creators are saved before RegisterWidgetViews can replace them. The flag is set
        // here, so they are put back even if a later step fails.
        m_widgets = true;
        for (int kind = 0; kind < int(m_savedCreators.size()); ++kind)
            m_savedCreators[kind] = partsengine::FindViewCreator(kind);
        partsengine::RegisterWidgetViews();
    }
    // The chain stops at the first component that fails, and the order matters: the destructor
    // takes the components down in exactly the reverse order. The text manager is made only when
    // asked for.
    if (!CreateMainEXFile() || !CreateSurfaceFactory() || !CreateGraphImplement() || !CreateOBKFactory() ||
        !CreateDecodeCG() || (m_text && !CreateTextSurfaceManager()) || !CreateCGManager() ||
        !CreateSpriteEngine() || !CreatePartsEngine())
        return;
    // The second set-up phase.
    if (!LoadMainEXFile(m_mainSystem))
        return;
    // A failed open passes a null archive on to StartCGManager.
    IOBKFile* archive = obkfactory::GetOBKFactory()->Open(kCGArchiveId, "CG.obk")
                            ? obkfactory::GetOBKFactory()->Get(kCGArchiveId)
                            : nullptr;
    if (!StartCGManager(archive, false) || (m_text && !AttachTextSurfaceRenderers()) || !StartSpriteEngine() ||
        !InitPartsEngine())
        return;
    if (ririduri::CSpriteEngine* sprites = ririduri::GetSpriteEngine())
        sprites->GetFrameSkipper().SetSleepFunction([](std::uint32_t) {});
    m_started = true;
}

CPartsFrameFixture::~CPartsFrameFixture()
{
    // The end of the run, then the components' destruction.
    m_runObjects.ReleaseAll();
    DestroyPartsEngine();
    DestroySpriteEngine();
    DestroyCGManager();
    if (m_text)
        DestroyTextSurfaceManager();
    DestroyDecodeCG();
    DestroyOBKFactory();
    DestroyGraphImplement();
    DestroySurfaceFactory();
    DestroyMainEXFile();
    // Puts the creators back only after the parts engine is gone, so later tests find the
    // registrations that stood before the widgets.
    if (m_widgets) {
        for (int kind = 0; kind < int(m_savedCreators.size()); ++kind)
            partsengine::RegisterViewCreator(kind, m_savedCreators[kind]);
    }
    // The engine was created on the window, so it is released before the window is destroyed.
    if (m_graphEngine)
        m_graphEngine->Release();
    if (m_window)
        platform::DestroyHostWindow(m_window);
    usernotice::SetNoBoxes(false);
}

// Valid only while the parts engine exists, since the pointer is not checked.
partsengine::CGUIEngine& CPartsFrameFixture::Engine() const
{
    return *partsengine::GetGUIEngine();
}

void CPartsFrameFixture::Update(int elapsed)
{
    // The parts update comes first because the sprite engine's frame update builds its view from
    // what it leaves.
    Engine().UpdateParts(elapsed, elapsed, false, 1.0f, 1.0f);
    if (ririduri::CSpriteEngine* sprites = ririduri::GetSpriteEngine())
        sprites->FrameUpdate();
}

bool CPartsFrameFixture::Draw(CTestSurface& frame, std::uint32_t clearColour)
{
    if (!m_gl)
        return false;
    IRenderTexture* target = m_graphEngine->CreateRenderTexture();
    // Each step runs only if the one before it succeeded. The clear follows target->Begin, so it
    // acts on the render texture and not on the back buffer.
    bool drawn = target && target->Create(m_width, m_height, 1, 1, 0, true) && m_graphEngine->BeginFrame() &&
                 m_graphEngine->SetBackBufferTarget() && target->Begin() && m_graphEngine->Clear(clearColour);
    drawn = drawn && m_graphEngine->DrawPlugins();
    // Reading back comes after End, when drawing into the target is finished. The frame is filled
    // only in this last step, so its contents mean nothing when the result is false.
    drawn = drawn && target->End() && target->CopyToSurface(&frame);
    // Released on success and failure alike; only a target that was never made is skipped.
    if (target)
        target->Release();
    return drawn;
}

} // namespace testsupport
