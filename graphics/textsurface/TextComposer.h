#pragma once

#include "foundation/common/ValueRecords.h"
#include "foundation/graphics/Graph.h"
#include "foundation/graphics/SurfaceFactory.h"
#include "foundation/win32only/DIBSurface.h"
#include "graphics/textsurface/TextBoldBuf.h"

#include <cstdint>

namespace textsurface {

// What both text renderers share: the surface factory and pixel operations
// they were given, the drawing buffer a glyph is drawn into at four times
// its size, the bold and edge buffers, and the composing of a 32-bit
// character surface from them. Buffers grow up to what the largest
// character needs and are kept; larger ones (long dash bars) are freed
// again.
class CTextComposer {
public:
    static constexpr int kScale = 4;
    static constexpr int kShift = 4;
    // The side of the pages text runs pack their characters into. A
    // character whose surface could never fit one is not rendered, and
    // buffers grown past what such a page needs are given back after the
    // drawing that grew them.
    static constexpr int kPackPage = 2048;

    CTextComposer() = default;
    virtual ~CTextComposer();
    CTextComposer(const CTextComposer&) = delete;
    CTextComposer& operator=(const CTextComposer&) = delete;

    // Each keeps a reference of its own to the new object and releases the
    // old one.
    void SetSurfaceFactory(ISurfaceFactory* factory);
    void SetGraph(IGraph* graph);
    ISurfaceFactory* GetSurfaceFactory() const { return m_factory; }
    IGraph* GetGraph() const { return m_graph; }

protected:
    // The glyph's colours and thickenings, as Render takes them.
    struct SLook {
        SColor color;
        SColor edgeColor;
        float weight = 0.0f;
        float edgeWeight = 0.0f;
        int bold = 0;
        int edge = 0;
        int margin = 0;
    };

    // Sets the drawing buffer's used area to w4 x h4 (making it larger
    // when needed) and clears it. An empty area needs no buffer.
    bool PrepareDrawingBuffer(int w4, int h4);
    std::uint8_t* GetDrawingRow(int y);
    win32only::CDIBSurface& GetDrawingBuffer() { return m_drawing; }

    // From the glyph in the drawing buffer (w x h character pixels): the
    // bold and edge buffers, then a new 32-bit surface of the given size
    // composed from them. Null on any failure.
    ISurface* Render(int w, int h, const SLook& look, int surfaceWidth, int surfaceHeight);

private:
    ISurface* RenderFromBuffers(int w, int h, const SLook& look, int surfaceWidth, int surfaceHeight);
    bool Compose(ISurface* result, const SLook& look);
    void FreeBuffersBeyondPage();
    // Byte 3 of every pixel of the destination that the source covers :=
    // the mean of the 4 x 4 source bytes under it.
    static void ReduceIntoAlpha(ISurface* destination, const std::uint8_t* source, int pitch, int width,
                                int height);

    ISurfaceFactory* m_factory = nullptr;
    IGraph* m_graph = nullptr;
    win32only::CDIBSurface m_drawing;
    int m_usedWidth = 0;
    int m_usedHeight = 0;
    CTextBoldBuf m_bold;
    CTextBoldBuf m_edge;
};

} // namespace textsurface
