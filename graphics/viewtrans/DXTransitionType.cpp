/*
 * Carries the work common to the effects: keeping the size, making and releasing two vertex
 * buffers, and drawing one of them with one texture. The named drawing steps differ just in the
 * filter, blending, buffer and primitive they pass to DrawStep, which sets the state anew on each
 * call before it binds and draws. An effect must have made its buffers and filled them for the
 * frame before it calls a step.
 */
#include "graphics/viewtrans/DXTransitionType.h"

namespace viewtrans {

namespace {
constexpr int kPointFilter = 0;
constexpr int kLinearFilter = 1;
} // namespace

bool CDXTransitionType::ReleaseResources()
{
    // A released buffer forgets its pointer, so a repeated call has nothing left to do. The stored
    // size stays.
    m_first.Release();
    m_second.Release();
    return true;
}

void CDXTransitionType::SetSize(int width, int height)
{
    m_width = width;
    m_height = height;
}

bool CDXTransitionType::CreateBuffers(IGraphEngine* engine, int firstCapacity, int secondCapacity)
{
    // If the second buffer fails, the first stays made until ReleaseResources, another Create or
    // the destructor frees it.
    return m_first.Create(engine, firstCapacity) && m_second.Create(engine, secondCapacity);
}

bool CDXTransitionType::DrawSecondStrip(IGraphEngine* engine, ITexture* texture)
{
    return DrawStep(engine, texture, false, false, m_second, EPrimitive::Strip);
}

bool CDXTransitionType::DrawFirstTriangles(IGraphEngine* engine, ITexture* texture)
{
    return DrawStep(engine, texture, false, false, m_first, EPrimitive::Triangles);
}

bool CDXTransitionType::DrawFirstStrip(IGraphEngine* engine, ITexture* texture)
{
    return DrawStep(engine, texture, false, false, m_first, EPrimitive::Strip);
}

bool CDXTransitionType::DrawSecondStripLinear(IGraphEngine* engine, ITexture* texture)
{
    return DrawStep(engine, texture, true, false, m_second, EPrimitive::Strip);
}

bool CDXTransitionType::DrawFirstStripLinear(IGraphEngine* engine, ITexture* texture)
{
    return DrawStep(engine, texture, true, false, m_first, EPrimitive::Strip);
}

bool CDXTransitionType::DrawFirstStripBlended(IGraphEngine* engine, ITexture* texture)
{
    return DrawStep(engine, texture, false, true, m_first, EPrimitive::Strip);
}

bool CDXTransitionType::DrawSecondStripBlended(IGraphEngine* engine, ITexture* texture)
{
    // This blended step filters linearly, unlike the other two, which suits the enlarged picture
    // of the zoom fade.
    return DrawStep(engine, texture, true, true, m_second, EPrimitive::Strip);
}

bool CDXTransitionType::DrawTrianglesBlended(IGraphEngine* engine, ITexture* texture, CVertexBuffer& buffer)
{
    return DrawStep(engine, texture, false, true, buffer, EPrimitive::Triangles);
}

bool CDXTransitionType::DrawStep(IGraphEngine* engine, ITexture* texture, bool linear, bool vertexAlpha,
                                 CVertexBuffer& buffer, EPrimitive primitive)
{
    if (!engine || !texture)
        return false;
    if (!texture->Bind(0, linear ? kLinearFilter : kPointFilter, 0, true))
        return false;
    // Flat vertices share z 0.5, so the order of the draws has to decide which picture lies on
    // top.
    if (!engine->SetDepthTest(false) || !engine->SetDepthWrite(false))
        return false;
    // Positions are pixels of the view size, not of the back buffer.
    if (!engine->SetupTransformedSpriteDraw(true, false, vertexAlpha, false, false, kOpaque))
        return false;
    if (!buffer.Bind())
        return false;
    return primitive == EPrimitive::Strip ? buffer.DrawStrip() : buffer.DrawTriangles();
}

int ProgressAlpha(float progress)
{
    // Compared as a float first: a progress far outside 0-1 (or not a
    // number) must not reach the conversion.
    const float alpha = progress * 255.0f;
    // The negated comparison also catches not a number, for which "greater than" is false, and
    // gives 0.
    if (!(alpha > 0.0f))
        return 0;
    // Progress 0.5 gives 127.5 and so 127.
    return alpha >= 255.0f ? 255 : static_cast<int>(alpha);
}

} // namespace viewtrans
