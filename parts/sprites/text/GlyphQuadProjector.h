#pragma once

#include "parts/core/PartsMatrix.h"
#include "parts/sprites/SpriteQuad.h"

#include <cstdint>
#include <memory>

namespace partsengine {

class CPartsModelBlender;
class CProjection;

// Projects the quads of a run's glyphs, each the run's blender moved by
// the glyph's place, with what the run's glyphs share worked out once: the
// moved matrix's unchanging rows, the camera values and the depth. For a
// run that is neither turned nor flipped and whose matrix keeps x and y
// apart and the plane flat, a glyph's quad then needs one x per side and
// one y per edge; the results are bit for bit those of ProjectSpriteQuad
// with the moved blender. Every other run (and every glyph whose move would
// leave the plane) is refused and takes the full projection.
class CGlyphQuadProjector final : public IQuadProjector {
public:
    explicit CGlyphQuadProjector(const CPartsModelBlender& blender);

    // Whether the run's glyphs can be placed here at all.
    bool IsUsable() const { return m_usable; }
    // Takes the next glyph's move (view pixels); false when that glyph
    // needs the full projection.
    bool SetMove(float x, float y);
    // Takes the vertical part of the next glyph's move alone, for MoveEdges
    // of a glyph whose sideways move is the one it had when the sides it
    // keeps were made; false when that glyph needs the full projection.
    bool SetMoveY(float y);

    // The quad of the glyph moved as SetMove said, as the blender's origin
    // mode places it.
    void Project(const CPartsModelBlender& blender, int width, int height, float u, float v,
                 ririduri::SCorner (&pixels)[4], ririduri::STexCoord (&texture)[4],
                 ririduri::SCorner (&clip)[4]) override;

    // Whether the blender is the one this projector was made of but for
    // the line's vertical place (entry (3, 1) of its matrix), taking that
    // place when it is: then its glyphs keep the very sides, depth and w
    // they were given, and a new projector of the blender would be this
    // one. False (nothing taken) for a projector that is not usable.
    bool TakeLineMove(const CPartsModelBlender& blender);
    // For a quad of the height placed from its top left by this projector
    // before it took a line move, at the same move but for its vertical
    // part: only its top and bottom edges change, and they are written as
    // Project would write them.
    void MoveEdges(int height, ririduri::SCorner (&pixels)[4], ririduri::SCorner (&clip)[4])
    {
        PutEdges(EdgesOf(height), pixels, clip);
    }

    // The top and bottom edges MoveEdges gives a quad of the height: the
    // glyphs of one height on a line share them, worked out once.
    struct SQuadEdges {
        float clipTop = 0.0f;
        float clipBottom = 0.0f;
        float pixelTop = 0.0f;
        float pixelBottom = 0.0f;
    };
    SQuadEdges EdgesOf(int height);
    // SetMoveY(top) and then, when it is true, the edges EdgesOf(height)
    // would give, worked out afresh: a moved line asks once for each height
    // of its glyphs, and never for the same move twice.
    bool MoveEdgesTo(float top, int height, SQuadEdges& edges);
    static void PutEdges(const SQuadEdges& edges, ririduri::SCorner (&pixels)[4], ririduri::SCorner (&clip)[4])
    {
        clip[0].y = clip[1].y = edges.clipTop;
        clip[2].y = clip[3].y = edges.clipBottom;
        pixels[0].y = pixels[1].y = edges.pixelTop;
        pixels[2].y = pixels[3].y = edges.pixelBottom;
    }

private:
    // One screen side: its clip coordinate (before the division by w) and
    // its pixel.
    struct SSide {
        float clip = 0.0f;
        float pixel = 0.0f;
    };
    SSide SideX(float x) const;
    SSide SideY(float y) const;
    // The top and bottom of a glyph at the current move.
    const SSide (&Edges(float top, float height))[2];

    // The top and bottom edges of the last glyph, kept for the next one
    // with the same bits of moved y, top and height (on a line, most).
    struct SEdges {
        bool known = false;
        double movedY = 0.0;
        float top = 0.0f;
        float height = 0.0f;
        SSide sides[2];
    };

    // What the glyphs share besides the line's matrix, from the blender's
    // centre and projection: plane units per pixel, the centre in plane
    // units and in device units times w, the camera's scales, the view's
    // half size, the corners' shared clip z and w, the divisor and their
    // z after the division.
    struct SShared {
        double unitsX = 0.0;
        double unitsY = 0.0;
        double centreUnitsX = 0.0;
        double centreUnitsY = 0.0;
        double centreDeviceX = 0.0;
        double centreDeviceY = 0.0;
        double w = 1.0;
        float cameraX = 0.0f;
        float cameraY = 0.0f;
        float halfWidth = 0.0f;
        float halfHeight = 0.0f;
        float clipZ = 0.0f;
        float clipW = 1.0f;
        float divisor = 1.0f;
        float z = 0.0f;
    };
    static SShared Share(const CPartsModelBlender& blender);

    // Whether the blender's camera and centre are those the shared values
    // were worked from: then it shares them.
    bool SharesWith(const CPartsModelBlender& blender) const;

    bool m_usable = false;
    // The camera the shared values were worked from: the blender's own
    // (held, so that no other camera comes to its address), or else the
    // default camera of the serial; and the centre they were worked with.
    std::shared_ptr<const CProjection> m_camera;
    std::uint64_t m_defaultCamera = 0;
    float m_centreX = 0.0f;
    float m_centreY = 0.0f;
    SEdges m_edges;
    SPartsMatrix m_line;
    // The moved matrix as the glyphs read it: rows 0 and 1 are the same for
    // every move; entries 0 and 1 of row 3 are the current glyph's.
    SPartsMatrix m_moved;
    SShared m_shared;
};

} // namespace partsengine
