/*
 * Turns a glyph drawn at four times its size into a 32-bit surface whose alpha is the averaged
 * coverage. A derived class calls PrepareDrawingBuffer, draws into the rows and then calls Render.
 * That thickens the glyph into the bold and edge buffers where needed, has the factory make the
 * surface, lets Compose put in colours and alpha, and finally gives back oversized buffers.
 * Without both a factory and a graph, Render returns null.
 */
#include "graphics/textsurface/TextComposer.h"

#include <algorithm>
#include <cstring>

namespace textsurface {

CTextComposer::~CTextComposer()
{
    SetSurfaceFactory(nullptr);
    SetGraph(nullptr);
}

void CTextComposer::SetSurfaceFactory(ISurfaceFactory* factory)
{
    // The new object is referenced before the old one is released, so setting the same object
    // again cannot drop its last reference.
    if (factory)
        factory->AddRef();
    if (m_factory)
        m_factory->Release();
    m_factory = factory;
}

void CTextComposer::SetGraph(IGraph* graph)
{
    // Same order as in SetSurfaceFactory, for the same reason.
    if (graph)
        graph->AddRef();
    if (m_graph)
        m_graph->Release();
    m_graph = graph;
}

bool CTextComposer::PrepareDrawingBuffer(int w4, int h4)
{
    if (w4 < 0 || h4 < 0)
        return false;
    // Growing one side keeps the other at its old extent, so a wide glyph followed by a tall one
    // does not make the buffer trade one side for the other.
    if (w4 > 0 && h4 > 0 && (m_drawing.GetWidth() < w4 || m_drawing.GetHeight() < h4)) {
        // An 8-bit top-down DIB with a grey palette, made for the desktop.
        if (!m_drawing.Create(nullptr, std::max(w4, m_drawing.GetWidth()), std::max(h4, m_drawing.GetHeight()), 8))
            return false;
    }
    m_usedWidth = w4;
    m_usedHeight = h4;
    for (int y = 0; y < h4; ++y)
        std::memset(GetDrawingRow(y), 0, static_cast<std::size_t>(w4));
    return true;
}

std::uint8_t* CTextComposer::GetDrawingRow(int y)
{
    return m_drawing.GetPixelAddress(0, 0) + static_cast<std::ptrdiff_t>(y) * m_drawing.GetPitch();
}

ISurface* CTextComposer::Render(int w, int h, const SLook& look, int surfaceWidth, int surfaceHeight)
{
    ISurface* result = RenderFromBuffers(w, h, look, surfaceWidth, surfaceHeight);
    // Runs after a failed rendering too, and only once nothing reads the buffers any more.
    FreeBuffersBeyondPage();
    return result;
}

void CTextComposer::FreeBuffersBeyondPage()
{
    // 4 * 2048 is 8192 a side, so a buffer of up to 67108864 bytes is kept.
    constexpr std::int64_t kPageSide = std::int64_t(kScale) * kPackPage;
    constexpr std::int64_t kPageBytes = kPageSide * kPageSide;
    if (std::int64_t(m_drawing.GetPitch()) * m_drawing.GetHeight() > kPageBytes) {
        m_drawing.Destroy();
        // With no used area, later calls take no row from the destroyed buffer.
        m_usedWidth = 0;
        m_usedHeight = 0;
    }
    m_bold.FreeBeyond(kPageBytes);
    m_edge.FreeBeyond(kPageBytes);
}

ISurface* CTextComposer::RenderFromBuffers(int w, int h, const SLook& look, int surfaceWidth, int surfaceHeight)
{
    // Null stands for an empty drawing: the buffers below are still prepared, and stay blank.
    const std::uint8_t* glyph = m_usedWidth > 0 && m_usedHeight > 0 ? GetDrawingRow(0) : nullptr;
    const int glyphPitch = m_drawing.GetPitch();
    if (look.bold > 0) {
        if (!m_bold.Prepare(w, h, look.bold))
            return nullptr;
        // The weight is held to the margin, so that the disc, rounded up to whole pixels, stays
        // inside the plane.
        if (glyph)
            m_bold.Dilate(glyph, glyphPitch, std::min(look.weight, static_cast<float>(look.bold)));
    }
    // An edge no wider than the bold stays hidden under it, so its buffer
    // is not needed.
    if (look.edge > 0 && look.edge > look.bold) {
        // Compose tests the exact opposite of this condition. The two must change together, or it
        // would read an edge buffer left by another glyph.
        if (!m_edge.Prepare(w, h, look.edge))
            return nullptr;
        if (glyph)
            m_edge.Dilate(glyph, glyphPitch, std::min(look.edgeWeight, static_cast<float>(look.edge)));
    }
    if (!m_factory)
        return nullptr;
    ISurface* result = m_factory->Create(surfaceWidth, surfaceHeight, 32);
    if (!result)
        return nullptr;
    if (!Compose(result, look)) {
        result->Release();
        return nullptr;
    }
    // The reference that came with the new surface passes to the caller.
    return result;
}

bool CTextComposer::Compose(ISurface* result, const SLook& look)
{
    if (!m_graph)
        return false;
    const int width = result->GetWidth();
    const int height = result->GetHeight();
    const std::uint8_t* drawing = m_usedWidth > 0 && m_usedHeight > 0 ? GetDrawingRow(0) : nullptr;
    if (look.edge < 1 || look.bold >= look.edge) {
        // No outline shows: the character's colour, its coverage as alpha.
        m_graph->FillColorAlpha(result, 0, 0, width, height, look.color.r, look.color.g, look.color.b, 0);
        // The bold buffer already contains the glyph, so it takes the place of the drawing as the
        // source.
        if (look.bold > 0)
            ReduceIntoAlpha(result, m_bold.GetData(), m_bold.GetPitch(), m_bold.GetUsedWidth(),
                            m_bold.GetUsedHeight());
        else if (drawing)
            ReduceIntoAlpha(result, drawing, m_drawing.GetPitch(), m_usedWidth, m_usedHeight);
        return true;
    }
    // The outline's colour everywhere, the character's colour laid over it
    // through the character's own coverage, and the coverage of the whole
    // outlined shape as alpha.
    m_graph->FillColorAlpha(result, 0, 0, width, height, look.edgeColor.r, look.edgeColor.g, look.edgeColor.b, 0);
    const bool bold = look.bold >= 1;
    const std::uint8_t* source = bold ? m_bold.GetData() : drawing;
    const int sourcePitch = bold ? m_bold.GetPitch() : m_drawing.GetPitch();
    const int sourceWidth = bold ? m_bold.GetUsedWidth() : m_usedWidth;
    const int sourceHeight = bold ? m_bold.GetUsedHeight() : m_usedHeight;
    ISurface* character = m_factory ? m_factory->Create(sourceWidth / kScale, sourceHeight / kScale, 32) : nullptr;
    // An empty drawing without bold has no source, so an outlined one ends here and Render returns
    // null.
    if (!character || !source) {
        if (character)
            character->Release();
        return false;
    }
    ReduceIntoAlpha(character, source, sourcePitch, sourceWidth, sourceHeight);
    // Each thickened buffer carries its own margin around the glyph. With a margin of 3 and a bold
    // of 1 the bold buffer goes to 2, and the glyph inside it starts at 3. A bare drawing has no
    // margin, so it goes to where the edge buffer has its glyph.
    const int at = bold ? look.margin - look.bold : look.edge;
    m_graph->BlendColorByAlpha(result, at, at, character, 0, 0, character->GetWidth(), character->GetHeight(),
                               look.color.r, look.color.g, look.color.b);
    character->Release();
    // Comes after the blend, so that the edge coverage decides the final alpha.
    ReduceIntoAlpha(result, m_edge.GetData(), m_edge.GetPitch(), m_edge.GetUsedWidth(), m_edge.GetUsedHeight());
    return true;
}

void CTextComposer::ReduceIntoAlpha(ISurface* destination, const std::uint8_t* source, int pitch, int width,
                                    int height)
{
    if (!source)
        return;
    // A destination larger than the source (margins that are negative) is
    // filled only as far as the source reaches.
    const int w = std::min(destination->GetWidth(), width / kScale);
    const int h = std::min(destination->GetHeight(), height / kScale);
    for (int y = 0; y < h; ++y) {
        // The four row pointers are written out for a kScale of 4, and kShift divides by the 16
        // bytes of a block, so neither constant can change alone.
        const std::uint8_t* r0 = source + static_cast<std::ptrdiff_t>(y) * kScale * pitch;
        const std::uint8_t* r1 = r0 + pitch;
        const std::uint8_t* r2 = r1 + pitch;
        const std::uint8_t* r3 = r2 + pitch;
        std::uint8_t* out = destination->GetPixelAddress(0, y) + 3;
        for (int x = 0; x < w; ++x) {
            int sum = 0;
            for (int i = 0; i < kScale; ++i)
                sum += r0[i] + r1[i] + r2[i] + r3[i];
            // Sixteen bytes of 255 add up to 4080, and 4080 >> 4 is 255, so the sum always fits
            // the byte. A half covered block gives 2040 >> 4 = 127.
            out[static_cast<std::ptrdiff_t>(x) * 4] = static_cast<std::uint8_t>(sum >> kShift);
            r0 += kScale;
            r1 += kScale;
            r2 += kScale;
            r3 += kScale;
        }
    }
}

} // namespace textsurface
