/*
 * Works out on the CPU which colour each pixel of a 3-D layer should have, and which pixels are
 * fit to compare. Keys of a motion become bone matrices, these and the world matrix place the
 * vertices, and the view and projection carry them to pixels. Each face is then culled, outlined
 * and filled against a depth buffer shared by all models drawn into the same object. Draw every
 * model before reading pixels, since later faces can still change colours and judgements.
 */
#include "tests/support/FrameReference.h"

#include "foundation/math3d/Quaternion.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <map>

namespace testsupport {

namespace {

// Pixels nearer than this to a triangle's outline are not judged.
constexpr double kOutlineMargin = 0.75;
// Nor those whose sample point lies this near (in texels) to a texel of
// another colour, which a filter or a rounding may take.
constexpr double kTexelMargin = 0.6;

// With row vectors the left matrix acts first, so products here read in the order the steps happen
// to a point.
math3d::SMatrix Multiply(const math3d::SMatrix& a, const math3d::SMatrix& b)
{
    math3d::SMatrix out;
    math3d::MatrixMultiply(out, a, b);
    return out;
}

math3d::SMatrix Translation(const math3d::S3D& v)
{
    math3d::SMatrix out;
    math3d::MatrixTranslation(out, v);
    return out;
}

math3d::SMatrix Rotation(const math3d::SFloat4& q)
{
    math3d::SMatrix out;
    math3d::QuaternionToMatrix(out, q);
    return out;
}

// Gives the bone count when no bone has the id. PosedBones takes that as "no parent", while
// PlacedVertices indexes with the result directly, so vertex weights must name bones of the model.
std::size_t BoneIndex(const sealengine::SPOLFile& model, std::int32_t id)
{
    for (std::size_t i = 0; i < model.bones.size(); ++i)
        if (model.bones[i].boneId == id)
            return i;
    return model.bones.size();
}

double Channel(std::uint32_t colour, int shift)
{
    return double((colour >> shift) & 0xFF) / 255.0;
}

} // namespace

math3d::SMatrix LayerView(const SLayerCamera& camera)
{
    math3d::SMatrix turnY, turnX;
    math3d::MatrixRotationY(turnY, camera.angleY);
    math3d::MatrixRotationX(turnX, camera.angleX);
    // The world is moved so that the camera sits at the origin before it is turned; turning first
    // would swing the camera's position too.
    return Multiply(Multiply(Translation({-camera.position.x, -camera.position.y, -camera.position.z}), turnY),
                    turnX);
}

math3d::SMatrix LayerProjection(const SLayerCamera& camera)
{
    // The field of view is in degrees and spans the width: at 90 degrees t is 1, and a 640 x 480
    // layer gets 1 across and 1.333 down.
    const double t = std::tan(double(camera.fieldOfView) / 2.0 * 3.14159265358979323846 / 180.0);
    const double n = camera.nearClip;
    const double f = camera.farClip;
    math3d::SMatrix m;
    m(0, 0) = float(1.0 / t);
    m(1, 1) = float(camera.width / (camera.height * t));
    // Maps view depth so that clip z is 0 at nearClip and farClip at farClip: with 1 and 3 the
    // terms are 1.5 and -1.5, giving 0 and 3. The two clip distances must differ.
    m(2, 2) = float(f / (f - n));
    m(2, 3) = 1.0f;
    m(3, 2) = float(-f * n / (f - n));
    return m;
}

math3d::SMatrix InstanceWorld(float modelScale, const math3d::S3D& position)
{
    math3d::SMatrix scale;
    math3d::MatrixScaling(scale, {modelScale, modelScale, modelScale});
    // Scaling comes first so that the position itself is not scaled: at scale 2 and position (1,
    // 0, 0), a vertex at x = 1 lands at x = 3.
    return Multiply(scale, Translation(position));
}

// Motion bones are matched to model bones by index, not by id, so both must list them in the same
// order, and frame must lie within the keys.
std::vector<math3d::SMatrix> PosedBones(const sealengine::SPOLFile& model, const modeltool::SMOTFile& motion,
                                        int frame)
{
    // Each bone's key as a local matrix (the rotation, then the key's
    // position), carried through its parents.
    std::vector<math3d::SMatrix> world(model.bones.size());
    std::vector<bool> done(model.bones.size(), false);
    // Places a bone after its parent, whatever order the file lists them in, and keeps the result
    // so that shared ancestors are worked out once. The lambda receives itself as self in order to
    // recurse. Parent links must not form a loop, or the recursion would not end.
    const auto place = [&](std::size_t i, const auto& self) -> const math3d::SMatrix& {
        if (done[i])
            return world[i];
        const sealengine::SMotionKey& key = motion.bones[i].keys[std::size_t(frame)];
        math3d::SMatrix local = Rotation(key.rotation);
        local(3, 0) = key.position.x;
        local(3, 1) = key.position.y;
        local(3, 2) = key.position.z;
        const std::size_t parent = BoneIndex(model, model.bones[i].parentId);
        world[i] = parent < model.bones.size() ? Multiply(local, self(parent, self)) : local;
        done[i] = true;
        return world[i];
    };
    std::vector<math3d::SMatrix> bones;
    for (std::size_t i = 0; i < model.bones.size(); ++i) {
        const sealengine::SPOLBone& bone = model.bones[i];
        // The model's bone position and rotation already hold the inverse of the bind pose,
        // translation first, so they are used without inverting. This takes a vertex into the
        // bone's own space before the posed matrix takes it out again.
        const math3d::SMatrix inverseBind = Multiply(Translation(bone.position), Rotation(bone.rotation));
        bones.push_back(Multiply(inverseBind, place(i, place)));
    }
    return bones;
}

std::vector<math3d::S3D> PlacedVertices(const sealengine::SPOLFile& model, const sealengine::SPOLFileObject& object,
                                        const std::vector<math3d::SMatrix>& bones, const math3d::SMatrix& world)
{
    std::vector<math3d::S3D> placed;
    for (const sealengine::SPOLVertex& vertex : object.vertices) {
        math3d::S3D skinned = vertex.position;
        // With bones given, the position is built only from the weighted sum, so weights should
        // add up to 1: halves of x = 1 and x = 3 give 2. A vertex without weights ends at the
        // model's origin.
        if (!bones.empty()) {
            skinned = {0, 0, 0};
            for (const sealengine::SPOLBoneWeight& weight : vertex.weights) {
                math3d::S3D moved;
                math3d::TransformCoord(moved, vertex.position, bones[BoneIndex(model, weight.boneId)]);
                skinned.x += weight.weight * moved.x;
                skinned.y += weight.weight * moved.y;
                skinned.z += weight.weight * moved.z;
            }
        }
        math3d::TransformCoord(placed.emplace_back(), skinned, world);
    }
    return placed;
}

// Includes faces that DrawModel would cull, so an index here counts through the faces of all
// objects in file order.
std::vector<math3d::S3D> FaceCentres(const sealengine::SPOLFile& model, const std::vector<math3d::SMatrix>& bones,
                                     const math3d::SMatrix& world)
{
    std::vector<math3d::S3D> centres;
    for (const sealengine::SPOLFileObject& object : model.objects) {
        const std::vector<math3d::S3D> placed = PlacedVertices(model, object, bones, world);
        for (const sealengine::SPOLFileFace& face : object.faces) {
            math3d::S3D& centre = centres.emplace_back();
            for (const std::int32_t corner : face.vertices) {
                centre.x += placed[std::size_t(corner)].x / 3.0f;
                centre.y += placed[std::size_t(corner)].y / 3.0f;
                centre.z += placed[std::size_t(corner)].z / 3.0f;
            }
        }
    }
    return centres;
}

// m_depth and m_judged take their size from m_colour, so m_colour must stay declared before them.
// Depth starts at 1, the far plane, and the clear colour is made opaque.
CFrameReference::CFrameReference(const SLayerCamera& camera, std::uint32_t clearColour)
    : m_width(camera.width), m_height(camera.height),
      m_viewProjection(Multiply(LayerView(camera), LayerProjection(camera))),
      m_colour(std::size_t(m_width) * std::size_t(m_height), clearColour | 0xFF000000u),
      m_depth(m_colour.size(), 1.0), m_judged(m_colour.size(), true)
{
}

// Returns pixel x, pixel y, clip w and depth. Screen y is negated because rows run downwards; the
// centre of a 640 x 480 view is (320, 240). Nothing is clipped here, so points must lie in front
// of the camera.
std::array<double, 4> CFrameReference::Project(const math3d::S3D& world) const
{
    const math3d::SMatrix& m = m_viewProjection;
    double clip[4];
    for (int c = 0; c < 4; ++c)
        clip[c] = double(world.x) * m(0, c) + double(world.y) * m(1, c) + double(world.z) * m(2, c) + m(3, c);
    return {(clip[0] / clip[3] * 0.5 + 0.5) * m_width, (-clip[1] / clip[3] * 0.5 + 0.5) * m_height, clip[3],
            clip[2] / clip[3]};
}

std::array<double, 2> CFrameReference::OnScreen(const math3d::S3D& world) const
{
    const std::array<double, 4> p = Project(world);
    return {p[0], p[1]};
}

void CFrameReference::DrawModel(const sealengine::SPOLFile& model, const std::vector<math3d::SMatrix>& bones,
                                const math3d::SMatrix& world, const std::vector<figure::SPicture>& pictures)
{
    for (const sealengine::SPOLFileObject& object : model.objects) {
        const figure::SPicture* picture = nullptr;
        const auto& textures = model.materials[std::size_t(object.material)].textures;
        // If several pictures match the material's colour textures, the last one in pictures wins.
        // With no match the pointer stays null and the object shows its vertex colours alone.
        for (const figure::SPicture& candidate : pictures)
            for (const sealengine::SPOLTexture& texture : textures)
                if (texture.kind == sealengine::kPOLColourTexture && texture.name == candidate.name)
                    picture = &candidate;
        std::vector<std::array<double, 4>> screen;
        for (const math3d::S3D& placed : PlacedVertices(model, object, bones, world))
            screen.push_back(Project(placed));
        for (const sealengine::SPOLFileFace& face : object.faces) {
            std::array<std::array<double, 4>, 3> corners;
            std::array<math3d::SFloat2, 3> uv;
            std::array<std::uint32_t, 3> colours;
            for (std::size_t k = 0; k < 3; ++k) {
                corners[k] = screen[std::size_t(face.vertices[k])];
                // The engine reads v one more than the file holds.
                uv[k] = object.uv1[std::size_t(face.uv1[k])];
                // A file v of -0.25 becomes 0.75, which is row 6 of a picture 8 texels high.
                uv[k].y += 1.0f;
                colours[k] = object.colours[std::size_t(face.colours[k])];
            }
            Rasterise(corners, uv, colours, picture);
        }
    }
}

void CFrameReference::Rasterise(const std::array<std::array<double, 4>, 3>& screen,
                                const std::array<math3d::SFloat2, 3>& uv, const std::array<std::uint32_t, 3>& colours,
                                const figure::SPicture* picture)
{
    // The engine turns the file's corners around and culls what it then
    // sees counter-clockwise: a face whose file corners run clockwise on
    // the screen (y down) is not drawn.
    const double turn = (screen[1][0] - screen[0][0]) * (screen[2][1] - screen[0][1]) -
                        (screen[1][1] - screen[0][1]) * (screen[2][0] - screen[0][0]);
    // Corners (0, 0), (0, 10), (10, 0) give -100 and are drawn. Zero, a face seen edge-on, is
    // dropped as well, and a dropped face leaves no outline marks.
    if (turn >= 0)
        return;
    MarkOutline(screen);
    for (int y = 0; y < m_height; ++y)
        for (int x = 0; x < m_width; ++x) {
            const std::optional<STriangleCover> cover = CoverPixel(screen, x + 0.5, y + 0.5);
            // Only a strictly nearer face replaces a pixel, so at equal depth the one drawn first
            // stays.
            if (!cover || cover->inside < 0 || cover->depth < 0 || cover->depth >= m_depth[Index(x, y)])
                continue;
            const auto blend = [&](const auto& value) {
                double sum = 0;
                for (std::size_t k = 0; k < 3; ++k)
                    sum += cover->weights[k] * value(k);
                return sum;
            };
            double rgb[3];
            for (int c = 0; c < 3; ++c)
                rgb[c] = blend([&](std::size_t k) { return Channel(colours[k], 16 - 8 * c); });
            bool judged = true;
            if (picture) {
                const double u = blend([&](std::size_t k) { return double(uv[k].x); }) * picture->width;
                const double v = blend([&](std::size_t k) { return double(uv[k].y); }) * picture->height;
                // Texels outside the picture give no value: coordinates are neither wrapped nor
                // clamped.
                const auto texel = [&](double du, double dv) -> std::optional<std::uint32_t> {
                    const int tx = int(std::floor(u + du));
                    const int ty = int(std::floor(v + dv));
                    if (tx < 0 || ty < 0 || tx >= picture->width || ty >= picture->height)
                        return std::nullopt;
                    return picture->At(tx, ty);
                };
                const std::optional<std::uint32_t> nearest = texel(0, 0);
                // The samples span 1.2 texels each way, so even u = 2.5 reaches texels 1 and 3.
                // Only pixels well inside a block of one colour, and away from the picture's
                // border, stay judged.
                for (const double du : {-kTexelMargin, 0.0, kTexelMargin})
                    for (const double dv : {-kTexelMargin, 0.0, kTexelMargin})
                        judged = judged && nearest && texel(du, dv) == nearest;
                // The texel multiplies the vertex colour, so white vertices show the picture
                // unchanged.
                for (int c = 0; c < 3; ++c)
                    rgb[c] *= nearest ? Channel(*nearest, 16 - 8 * c) : 0.0;
            }
            std::uint32_t colour = 0xFF000000u;
            for (int c = 0; c < 3; ++c)
                colour |= std::uint32_t(std::lround(std::clamp(rgb[c], 0.0, 1.0) * 255.0)) << (16 - 8 * c);
            m_colour[Index(x, y)] = colour;
            m_depth[Index(x, y)] = cover->depth;
            // A judgement is only ever withdrawn: a pixel marked by an earlier face's outline
            // stays out even when a nearer face covers it.
            m_judged[Index(x, y)] = m_judged[Index(x, y)] && judged;
        }
}

void CFrameReference::MarkOutline(const std::array<std::array<double, 4>, 3>& screen)
{
    for (std::size_t k = 0; k < 3; ++k) {
        const auto& a = screen[k];
        const auto& b = screen[(k + 1) % 3];
        const double ex = b[0] - a[0];
        const double ey = b[1] - a[1];
        const double length2 = ex * ex + ey * ey;
        // An edge of no length would divide by zero below.
        if (length2 == 0)
            continue;
        for (int y = 0; y < m_height; ++y)
            for (int x = 0; x < m_width; ++x) {
                const double px = x + 0.5 - a[0];
                const double py = y + 0.5 - a[1];
                // Clamping keeps the nearest point on the edge itself. For an edge from (0, 0) to
                // (10, 0), pixel (12, 0) gives 1.25, held to 1, and lies about 2.55 away;
                // unclamped it would be 0.5 from the endless line and be marked.
                const double along = std::clamp((px * ex + py * ey) / length2, 0.0, 1.0);
                if (std::hypot(px - along * ex, py - along * ey) < kOutlineMargin)
                    m_judged[Index(x, y)] = false;
            }
    }
}

graphtest::SExpectedPixel CFrameReference::Expected(int x, int y) const
{
    // The fourth value separates the two cases: -1 for a pixel not judged, 1 for one that is.
    if (!Judged(x, y))
        return {0, 0, 0, -1};
    const std::uint32_t colour = Colour(x, y);
    return {Channel(colour, 16), Channel(colour, 8), Channel(colour, 0), 1};
}

} // namespace testsupport
