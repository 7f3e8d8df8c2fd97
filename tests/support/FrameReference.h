#pragma once

#include "engine3d/core/POLWriter.h"
#include "foundation/math3d/Matrix.h"
#include "tests/graphics/FrameCompare.h"
#include "tests/support/FigureModel.h"
#include "tests/support/TriangleCover.h"
#include "tools/model/MotionFiles.h"

#include <array>
#include <cstdint>
#include <optional>
#include <vector>

// A CPU model of what a 3-D layer shows: the layer's camera and projection,
// models skinned by the pose of a motion (linear blend of their bones'
// matrices), placed by the instance's world matrix and rasterised with
// nearest texels and perspective-correct vertex colours, unlit, back faces
// culled. Pixels it cannot judge (near a triangle's outline, or where a
// neighbouring texel of another colour may be sampled) are left out of
// comparisons.
namespace testsupport {

// A layer's camera placement and projection as the script sets them.
struct SLayerCamera {
    math3d::S3D position;
    float angleY = 0.0f;
    float angleX = 0.0f;
    int width = 0;
    int height = 0;
    float nearClip = 0.0f;
    float farClip = 0.0f;
    float fieldOfView = 0.0f;
};

// The layer's view and projection matrices (row vectors).
math3d::SMatrix LayerView(const SLayerCamera& camera);
math3d::SMatrix LayerProjection(const SLayerCamera& camera);

// An instance's world matrix: the model's uniform scale from its
// definition, then its position.
math3d::SMatrix InstanceWorld(float modelScale, const math3d::S3D& position);

// The bone matrices (bind pose undone) that a motion's keys at a whole
// frame give the model's bones, in bone order.
std::vector<math3d::SMatrix> PosedBones(const sealengine::SPOLFile& model, const modeltool::SMOTFile& motion,
                                        int frame);

// An object's vertices skinned with the bone matrices (none: unskinned)
// and placed by world.
std::vector<math3d::S3D> PlacedVertices(const sealengine::SPOLFile& model, const sealengine::SPOLFileObject& object,
                                        const std::vector<math3d::SMatrix>& bones, const math3d::SMatrix& world);
// The centre of every face of the model, placed so, object by object.
std::vector<math3d::S3D> FaceCentres(const sealengine::SPOLFile& model, const std::vector<math3d::SMatrix>& bones,
                                     const math3d::SMatrix& world);

class CFrameReference {
public:
    CFrameReference(const SLayerCamera& camera, std::uint32_t clearColour);

    // The model's triangles skinned with the bone matrices (none: unskinned)
    // and placed by world; textures by their names in the model's materials.
    void DrawModel(const sealengine::SPOLFile& model, const std::vector<math3d::SMatrix>& bones,
                   const math3d::SMatrix& world, const std::vector<figure::SPicture>& pictures);

    // Where a world point shows, in pixels (fractions kept).
    std::array<double, 2> OnScreen(const math3d::S3D& world) const;

    // 0xFFRRGGBB.
    std::uint32_t Colour(int x, int y) const { return m_colour[Index(x, y)]; }
    bool Judged(int x, int y) const { return m_judged[Index(x, y)]; }
    graphtest::SExpectedPixel Expected(int x, int y) const;

private:
    std::size_t Index(int x, int y) const { return std::size_t(y) * std::size_t(m_width) + std::size_t(x); }
    std::array<double, 4> Project(const math3d::S3D& world) const;
    void Rasterise(const std::array<std::array<double, 4>, 3>& screen, const std::array<math3d::SFloat2, 3>& uv,
                   const std::array<std::uint32_t, 3>& colours, const figure::SPicture* picture);
    void MarkOutline(const std::array<std::array<double, 4>, 3>& screen);

    int m_width;
    int m_height;
    math3d::SMatrix m_viewProjection;
    std::vector<std::uint32_t> m_colour;
    std::vector<double> m_depth;
    std::vector<bool> m_judged;
};

} // namespace testsupport
