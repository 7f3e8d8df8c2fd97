/*
 * Each test gets a fresh surface factory and pixel operations, created in the constructor and
 * destroyed in reverse order once a derived fixture's members are gone.
 */
#include "tests/graphics/textsurface/TextSurfaceFixture.h"

#include "graphics/graph/GraphImplement.h"
#include "graphics/surfacefactory/SurfaceFactory.h"

namespace texttest {

CTextSurfaceTest::CTextSurfaceTest()
{
    CreateSurfaceFactory();
    CreateGraphImplement();
}

CTextSurfaceTest::~CTextSurfaceTest()
{
    DestroyGraphImplement();
    DestroySurfaceFactory();
}

void CTextSurfaceTest::WritePack(const std::vector<fontpack::SFont>& fonts)
{
    m_temp.WriteHostFile(kPackName, testsupport::FontPackBytes(fonts));
}

void CTextSurfaceTest::Attach(textsurface::CTextComposer& renderer)
{
    ISurfaceFactory* factory = GetSurfaceFactory();
    renderer.SetSurfaceFactory(factory);
    // GetSurfaceFactory hands out a counted reference, which is given back only after the renderer
    // has received the factory.
    factory->Release();
    renderer.SetGraph(graph::GetGraph());
}

void CTextSurfaceTest::AttachManager(textsurface::CTextSurfaceManager& manager)
{
    ISurfaceFactory* factory = GetSurfaceFactory();
    manager.SetSurfaceFactory(factory);
    factory->Release();
    manager.SetGraph(graph::GetGraph());
}

} // namespace texttest
