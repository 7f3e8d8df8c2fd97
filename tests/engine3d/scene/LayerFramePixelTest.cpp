// A whole 3-D layer drawn by its renderer on the GL device (Mesa's llvmpipe
// where there is no GPU) at render levels 2 and 1, each frame kept as a PNG
// file: a lit box standing on a floor that receives its shadow, fog that
// thickens toward the far end of the floor, the box's outline from the
// edge pass, a particle effect's billboard blended over the floor and the
// floor's collision lines on top. Every region is compared with the CPU
// models of the lit shaders', line lists' and particles' pixel tests.

#include "engine3d/scene/2DDetection.h"
#include "engine3d/scene/SceneTexts.h"
#include "tests/engine3d/scene/LayerRendererFixture.h"
#include "tests/engine3d/scene/LitShaderFixture.h"
#include "tests/support/SurfacePng.h"

#include <array>
#include <cmath>
#include <memory>
#include <utility>

namespace instancetest {
namespace {

using graphtest::SExpectedPixel;
using scenetest::SQuad;
using scenetest::SQuadHit;
using scenetest::SVec3;

constexpr int kWidth = 64;
constexpr int kHeight = 48;
constexpr double kFloorY = -4.0;
// The camera looks down on the floor.
constexpr float kPitch = -28.0f;
// The floor's near and far edges lie on the centres of these rows, so that
// their collision lines are exact rows of pixels.
constexpr int kNearRow = 47;
constexpr int kFarRow = 4;
constexpr double kEdgeWidth = 1.2;
// How far from the edge of the box's shadow, in world units, the blur of
// the shadow map may reach.
constexpr double kPenumbra = 0.2;

// What a pixel of the frame shows, for the counts of judged pixels.
enum Region { kLitBox, kLitFloor, kShadowedFloor, kFoggedFloor, kOutline, kCollisionLine, kParticle, kRegions };

// A quad of the scene in the world and as the camera sees it.
struct SSurface {
    SQuad world;
    SQuad view;
    Region kind;
};

class LayerFramePixelTest : public CLayerRendererFixture {
protected:
    LayerFramePixelTest() : CLayerRendererFixture(true) {}

    void SetUp() override
    {
        CLayerRendererFixture::SetUp();
        if (IsSkipped() || HasFatalFailure())
            return;
        m_layer->SetProjection(kWidth, kHeight, 0.5f, 100.0f, 60.0f);
        Settings().viewport = {0, 0, kWidth, kHeight};
        Settings().camera = sealengine::CCamera({0.0f, 0.0f, 0.0f}, 0.0f, kPitch);
        m_view = Settings().camera.GetViewMatrix();
        m_lit = std::make_unique<scenetest::CLitScene>(kWidth, kHeight, Settings().projection.matrix);
        m_target = m_engine->CreateRenderTexture();
        ASSERT_TRUE(m_target->Create(kWidth, kHeight, 1, 1, 0, false));
    }
    void TearDown() override
    {
        if (m_target)
            m_target->Release();
        CLayerRendererFixture::TearDown();
    }
    SLayerSettings& Settings() const { return m_layer->Settings(); }

    SVec3 ToView(SVec3 world) const
    {
        math3d::S3D out;
        math3d::TransformCoord(out, {float(world.x), float(world.y), float(world.z)}, m_view);
        return {out.x, out.y, out.z};
    }
    SSurface Surface(const SQuad& world, Region kind) const
    {
        SSurface surface{world, world, kind};
        for (scenetest::SCorner& corner : surface.view.corners)
            corner.position = ToView(corner.position);
        return surface;
    }
    // Where a world point shows, in pixels.
    std::pair<double, double> OnScreen(SVec3 world) const
    {
        const SVec3 view = ToView(world);
        math3d::S3D clip;
        math3d::TransformCoord(clip, {float(view.x), float(view.y), float(view.z)}, Settings().projection.matrix);
        return {(clip.x + 1) / 2 * kWidth, (1 - clip.y) / 2 * kHeight};
    }
    // The depth at which the floor shows on the centre of the row.
    double FloorDepthAtRow(int row) const
    {
        double nearer = 0.5;
        double farther = 1000.0;
        for (int i = 0; i < 80; ++i) {
            const double middle = (nearer + farther) / 2;
            (OnScreen({0, kFloorY, middle}).second > row + 0.5 ? nearer : farther) = middle;
        }
        return (nearer + farther) / 2;
    }

    // Lit by the lights with fog, one shadow map of the light, edges of
    // the colour and the collision lines shown.
    void SwitchEverythingOn(const std::vector<float>& lights, SVec3 light, SVec3 edgeColour)
    {
        SLayerSettings& s = Settings();
        for (std::size_t i = 0; i < lights.size(); ++i)
            s.lights.Set(int(i), lights[i]);
        s.switches.Map[1] = 1;
        s.renderA.A0 = 1;
        s.switches.ExtraValues[3] = 1;
        s.shadow.Enabled = 1;
        s.shadow.SizeLevel = 3;
        s.shadow.ShadowFactor = 0.5f;
        const float direction[3] = {float(light.x), float(light.y), float(light.z)};
        std::copy(std::begin(direction), std::end(direction), s.shadow.LightDirection);
        s.switches.Map[0] = 1;
        s.edge.EdgeWidth = float(kEdgeWidth);
        s.edge.EdgeParam = 0.0f;
        const float colour[4] = {float(edgeColour.x), float(edgeColour.y), float(edgeColour.z), 1.0f};
        std::copy(std::begin(colour), std::end(colour), s.edge.EdgeColor);
        m_layer->Words()[1] = 1;
    }

    // The quads as one model of triangles, each quad's two in the order the
    // lit scene interpolates them, wound so that the outside is the front.
    std::shared_ptr<CInstance> AddModel(const std::vector<SQuad>& quads, SVec3 colour, bool collision = false)
    {
        std::vector<math3d::S3D> corners;
        for (const SQuad& quad : quads)
            for (const int i : {0, 2, 1, 1, 2, 3}) {
                const SVec3& p = quad.corners[std::size_t(i)].position;
                corners.push_back({float(p.x), float(p.y), float(p.z)});
            }
        const auto instance = m_layer->GetInstances().Get(m_layer->GetInstances().Create(&m_layer->GetDetection()));
        instance->SetType(CInstance::kPolygonModel);
        const math3d::SFloat4 rgba{float(colour.x), float(colour.y), float(colour.z), 1.0f};
        EXPECT_TRUE(instance->BuildPolyData(corners, std::vector<math3d::SFloat4>(corners.size(), rgba), collision));
        return instance;
    }

    // The layer's frame drawn into a target of the frame's size, the view's
    // size, over the colour (0xAARRGGBB) and read back.
    void DrawFrame(testsupport::CTestSurface& frame, std::uint32_t under = 0xFF000000)
    {
        if (m_target->GetWidth() != frame.GetWidth() || m_target->GetHeight() != frame.GetHeight()) {
            ASSERT_TRUE(m_target->Create(frame.GetWidth(), frame.GetHeight(), 1, 1, 0, false));
            m_engine->SetViewSize(frame.GetWidth(), frame.GetHeight());
        }
        ASSERT_TRUE(m_layer->BuildView());
        ASSERT_TRUE(m_layer->BuildView());
        m_engine->ResetDrawState();
        ASSERT_TRUE(m_target->Begin());
        ASSERT_TRUE(m_engine->ClearWithDepth(under, 1.0f));
        ASSERT_TRUE(m_layer->Draw());
        ASSERT_TRUE(m_target->End());
        ASSERT_TRUE(m_engine->EndFrame());
        ASSERT_TRUE(m_target->CopyToSurface(&frame));
    }

    // Flat colours: no lighting, no fog.
    void Unlit() { Settings().switches.Map[1] = 0; }
    // Depth of field at mode 1 with the three values, or off.
    void DepthOfField(bool on, float focus = 0.0f, float second = 0.0f, float third = 0.0f)
    {
        Settings().switches.Map[2] = on ? 1 : 0;
        Settings().depthOfField = {on, {focus, second, third}};
    }
    // A level floor of the colour at the height, from nearZ to farZ and
    // halfWidth to either side.
    std::shared_ptr<CInstance> AddFloor(double y, double nearZ, double farZ, double halfWidth, SVec3 colour)
    {
        SQuad floor;
        const SVec3 corners[4] = {
            {-halfWidth, y, farZ}, {halfWidth, y, farZ}, {-halfWidth, y, nearZ}, {halfWidth, y, nearZ}};
        for (int i = 0; i < 4; ++i)
            floor.corners[std::size_t(i)].position = corners[i];
        floor.normal = {0, 1, 0};
        return AddModel({floor}, colour);
    }
    // Unlit, with the occlusion of the nine values, alone (debug view 5)
    // or laid in its colour.
    void Occlusion(const std::vector<float>& nine, bool alone)
    {
        Unlit();
        Settings().switches.ExtraValues[7] = 1;
        Settings().nineValues = nine;
        m_layer->Words()[5] = alone ? 5 : 0;
    }
    // A square of the colour across the view axis at the depth.
    std::shared_ptr<CInstance> AddSquare(double halfWidth, double depth, SVec3 colour)
    {
        SQuad square;
        const SVec3 corners[4] = {{-halfWidth, halfWidth, depth},
                                  {halfWidth, halfWidth, depth},
                                  {-halfWidth, -halfWidth, depth},
                                  {halfWidth, -halfWidth, depth}};
        for (int i = 0; i < 4; ++i)
            square.corners[std::size_t(i)].position = corners[i];
        square.normal = {0, 0, -1};
        return AddModel({square}, colour);
    }

    // A quad of the colour from its corners as seen from its front: top
    // left, top right, bottom left, bottom right.
    static SQuad Quad(SVec3 topLeft, SVec3 topRight, SVec3 bottomLeft, SVec3 bottomRight)
    {
        SQuad quad;
        const SVec3 corners[4] = {topLeft, topRight, bottomLeft, bottomRight};
        for (int i = 0; i < 4; ++i)
            quad.corners[std::size_t(i)].position = corners[i];
        return quad;
    }
    // A square viewport of the side at (x, y) of the frame, its projection
    // times as large, the field of view growing with the projection so that
    // a pixel spans the same angle at every side: the middle of a larger one
    // is a smaller one's picture.
    void SquareView(int side, int times = 1, int x = 0, int y = 0)
    {
        const int projection = side * times;
        const double fieldOfView = 2.0 * std::atan(projection / (200.0 * times)) * 180.0 / 3.14159265358979;
        ASSERT_TRUE(m_layer->SetProjection(projection, projection, 0.5f, 100.0f, float(fieldOfView)));
        Settings().viewport = {x, y, side, side};
    }

    math3d::SMatrix m_view;
    std::unique_ptr<scenetest::CLitScene> m_lit;
    IRenderTexture* m_target = nullptr;
};

// The occlusion of the probe games: a light-blue colour, strength 6, three
// turns of samples 0.2 to 0.6 away, differences to 3.
const std::vector<float> kProbeOcclusion{0.5f, 0.75f, 1.0f, 6.0f, 3.0f, 0.2f, 0.6f, 0.0f, 3.0f};

// The distance from a point to a segment, in pixels.
double DistanceToSegment(double x, double y, double ax, double ay, double bx, double by)
{
    const double dx = bx - ax;
    const double dy = by - ay;
    const double length2 = dx * dx + dy * dy;
    const double t = length2 > 0 ? std::clamp(((x - ax) * dx + (y - ay) * dy) / length2, 0.0, 1.0) : 0.0;
    return std::hypot(x - (ax + t * dx), y - (ay + t * dy));
}

// The largest difference of a colour channel between two frames of the
// same size.
int WorstDifference(testsupport::CTestSurface& a, testsupport::CTestSurface& b)
{
    int worst = 0;
    for (int y = 0; y < a.GetHeight(); ++y)
        for (int x = 0; x < a.GetWidth(); ++x)
            for (int c = 0; c < 3; ++c)
                worst = std::max(worst, std::abs(a.GetPixelAddress(x, y)[c] - b.GetPixelAddress(x, y)[c]));
    return worst;
}

SExpectedPixel Argb(std::uint32_t colour)
{
    return scenetest::Pixel({((colour >> 16) & 0xFF) / 255.0, ((colour >> 8) & 0xFF) / 255.0, (colour & 0xFF) / 255.0});
}

TEST_F(LayerFramePixelTest, ALitBoxWithShadowFogEdgesAndCollisionLinesAtLevels2And1)
{
    // The lights of the lit shaders' tests, the light low from the left so
    // that the box's shadow falls across the floor, and their fog.
    std::vector<float> lights = scenetest::TestLights();
    const SVec3 light = scenetest::Normalized({1.0, -0.5, 0.3});
    lights[8] = float(light.x);
    lights[9] = float(light.y);
    lights[10] = float(light.z);
    const float fog[] = {0.02f, 0.01f, 0.5f, 1.0f, 0.6f, -0.3f, 1.0f, 1.0f, 0.9f, 0.7f, 0.8f, 0.8f, 0.8f};
    std::copy(std::begin(fog), std::end(fog), lights.begin() + 20);
    const SVec3 edgeColour{1.0, 0.25, 0.125};
    SwitchEverythingOn(lights, light, edgeColour);

    // A box standing on the floor, outlined, casting its shadow; the floor
    // receives it and holds the collision polygons.
    const SVec3 lo{-2.5, kFloorY, 6.0};
    const SVec3 hi{-0.5, -2.0, 8.0};
    const std::vector<SQuad> box = scenetest::Box(lo, hi);
    const SVec3 boxColour{0x50 / 255.0, 0x80 / 255.0, 0xC0 / 255.0};
    const auto boxModel = AddModel(box, boxColour);
    boxModel->castsShadow = true;
    boxModel->switches[2] = 1;
    SQuad floor;
    const double nearZ = FloorDepthAtRow(kNearRow);
    const double farZ = FloorDepthAtRow(kFarRow);
    const SVec3 floorCorners[4] = {
        {-10, kFloorY, farZ}, {10, kFloorY, farZ}, {-10, kFloorY, nearZ}, {10, kFloorY, nearZ}};
    for (int i = 0; i < 4; ++i)
        floor.corners[std::size_t(i)].position = floorCorners[i];
    floor.normal = {0, 1, 0};
    const SVec3 floorColour{0xB0 / 255.0, 0xB0 / 255.0, 0xB0 / 255.0};
    AddModel({floor}, floorColour, true)->receivesShadow = true;
    // A glowing billboard over the floor in front of the box, drawn by the
    // layer's own effect view: a square 1.5 wide of (200, 100, 0) at alpha 0.8.
    const SVec3 glowAt{2.5, -3.0, 5.0};
    const auto glow = Add(CInstance::kParticleEffect, "fx\\glow");
    glow->SetMotionClock({sealengine::SMotionClock::kLoop, 0.0f, 0.0f, 10.0f, 0.0f, 10.0f});
    ASSERT_TRUE(glow->SetPosition({float(glowAt.x), float(glowAt.y), float(glowAt.z)}));
    const SVec3 glowCentre = ToView(glowAt);
    const SQuad glowQuad = scenetest::FacingQuad(glowCentre.x, glowCentre.y, glowCentre.z, 0.75, 0.75);
    const SVec3 glowColour{200 / 255.0, 100 / 255.0, 0.0};
    const double glowAlpha = 204 / 255.0;

    // What the eye sees: the box's faces toward it, the outline (the faces
    // pushed out along their normals by the edge width that then turn
    // away from the eye) and the floor.
    std::vector<SSurface> surfaces;
    for (const SQuad& face : box) {
        SQuad pushed = face;
        for (scenetest::SCorner& corner : pushed.corners)
            corner.position = corner.position + face.normal * kEdgeWidth;
        const auto centre = [](const SQuad& q) { return (q.corners[0].position + q.corners[3].position) * 0.5; };
        if (scenetest::Dot(face.normal, centre(face)) < 0)
            surfaces.push_back(Surface(face, kLitBox));
        if (scenetest::Dot(face.normal, centre(pushed)) > 0)
            surfaces.push_back(Surface(pushed, kOutline));
    }
    surfaces.push_back(Surface(floor, kLitFloor));

    // The collision lines as the layer makes them, on the screen.
    std::vector<sealengine::SDebugLine> lines;
    m_layer->GetDetection().AppendDebugLines(lines);
    ASSERT_FALSE(lines.empty());
    struct SScreenLine {
        std::pair<double, double> a, b;
        std::uint32_t colour;
    };
    std::vector<SScreenLine> screenLines;
    for (const sealengine::SDebugLine& line : lines)
        screenLines.push_back({OnScreen({line.start.x, line.start.y, line.start.z}),
                               OnScreen({line.end.x, line.end.y, line.end.z}), line.startColour});

    // A floor point is in the box's shadow (1) or not (0), or too near the
    // shadow's edge to tell (-1).
    const auto shade = [&](SVec3 point) {
        const SVec3 margin{kPenumbra, kPenumbra, kPenumbra};
        const bool outer = scenetest::RayMeetsBox(point, light * -1.0, lo - margin, hi + margin);
        const bool inner = scenetest::RayMeetsBox(point, light * -1.0, lo + margin, hi - margin);
        return outer == inner ? int(inner) : -1;
    };
    const auto extinction = [&](const SQuadHit& hit, const SQuad& world) {
        return hit.Interpolate(world,
                               [&](const scenetest::SCorner& c) { return scenetest::Extinction(lights, c.position); });
    };
    const auto fogged = [&](const SQuadHit& hit, const SQuad& world, SVec3 colour) {
        const SVec3 in = hit.Interpolate(world, [&](const scenetest::SCorner& c) {
            return scenetest::InScattering(lights, c.position, 1 - scenetest::Extinction(lights, c.position));
        });
        return colour * extinction(hit, world) + in;
    };

    for (const int level : {2, 1}) {
        SCOPED_TRACE(level);
        sealengine::CLayerRenderer& renderer = Shows(level);
        testsupport::CTestSurface frame(kWidth, kHeight);
        DrawFrame(frame);
        ASSERT_EQ(renderer.GetRenderLevel(), level);
        // Level 1 draws without shadow maps.
        const bool shadows = level >= 2;
        EXPECT_EQ(renderer.AreShadowMapsReady(), shadows);
        EXPECT_EQ(TakeQueuedReports(), std::vector<std::string>{});

        std::array<int, kRegions> judged{};
        // What the layer shows under its effects; overlay tells a pixel of
        // the lines drawn over them.
        const auto scene = [&](int x, int y, bool& overlay) {
            // The collision lines lie over everything: rows of pixels where
            // they run along a row's centre; near the others and near the
            // ends, where the screen cuts them, nothing is judged.
            const SScreenLine* row = nullptr;
            for (const SScreenLine& line : screenLines) {
                const double px = x + 0.5;
                const auto [left, right] = std::minmax(line.a.first, line.b.first);
                if (std::abs(line.a.second - line.b.second) < 1e-3 && int(std::floor(line.a.second)) == y &&
                    px > left - 1.5 && px < right + 1.5) {
                    for (const double end : {line.a.first, line.b.first})
                        if (std::abs(px - std::clamp(end, 0.0, double(kWidth))) < 1.5)
                            return SExpectedPixel{0, 0, 0, -1};
                    row = &line;
                } else if (DistanceToSegment(px, y + 0.5, line.a.first, line.a.second, line.b.first,
                                           line.b.second) < 1.5)
                    return SExpectedPixel{0, 0, 0, -1};
            }
            if (row) {
                overlay = true;
                ++judged[kCollisionLine];
                return Argb(row->colour);
            }
            const SSurface* nearest = nullptr;
            SQuadHit nearestHit;
            for (const SSurface& surface : surfaces) {
                const SQuadHit hit = m_lit->Hit(surface.view, x, y);
                if (hit.nearEdge)
                    return SExpectedPixel{0, 0, 0, -1};
                if (hit.inside && (!nearest || hit.position.z < nearestHit.position.z)) {
                    nearest = &surface;
                    nearestHit = hit;
                }
            }
            if (!nearest)
                return SExpectedPixel{0, 0, 0, 1};
            if (nearest->kind == kOutline) {
                ++judged[kOutline];
                return scenetest::Pixel(edgeColour);
            }
            const SVec3 lit = scenetest::LightTerm(lights, nearest->world.normal);
            if (nearest->kind == kLitBox) {
                ++judged[kLitBox];
                return scenetest::Pixel(fogged(nearestHit, nearest->world, boxColour * lit));
            }
            const int dark =
                shadows ? shade(nearestHit.Interpolate(floor, [](const scenetest::SCorner& c) { return c.position; }))
                        : 0;
            if (dark < 0)
                return SExpectedPixel{0, 0, 0, -1};
            ++judged[dark ? kShadowedFloor : extinction(nearestHit, floor) < 0.6 ? kFoggedFloor : kLitFloor];
            const double shadow = dark ? 1.0 - Settings().shadow.ShadowFactor : 1.0;
            return scenetest::Pixel(fogged(nearestHit, floor, floorColour * lit * shadow));
        };
        // The billboard is blended over the scene; the lines lie over it.
        const auto reference = [&](int x, int y) {
            bool overlay = false;
            const SExpectedPixel under = scene(x, y, overlay);
            const SQuadHit hit = m_lit->Hit(glowQuad, x, y);
            if (under.a < 0 || overlay || !(hit.inside || hit.nearEdge))
                return under;
            if (hit.nearEdge)
                return SExpectedPixel{0, 0, 0, -1};
            ++judged[kParticle];
            const SVec3 behind{under.r, under.g, under.b};
            return scenetest::Pixel(glowColour * glowAlpha + behind * (1 - glowAlpha), glowAlpha);
        };
        graphtest::CompareFrame("layer-frame-level-" + std::to_string(level), frame, reference, 2);
        EXPECT_GT(judged[kLitBox], 60);
        EXPECT_GT(judged[kLitFloor], 500);
        EXPECT_GT(judged[kFoggedFloor], 100);
        EXPECT_GT(judged[kOutline], 20);
        EXPECT_GT(judged[kCollisionLine], 60);
        EXPECT_GT(judged[kParticle], 30);
        EXPECT_EQ(judged[kShadowedFloor] > 50, shadows) << judged[kShadowedFloor];
    }
}

// Ambient occlusion alone (debug view 5) of a box standing on the floor,
// seen from above: dark in the crease where the box's front face meets the
// floor, white on the open floor and on the box's front face, whatever
// their slant to the camera; the sky beyond the floor's far corners, where
// nothing was drawn, is left as it was.
TEST_F(LayerFramePixelTest, OcclusionDarkensTheCreaseOfABoxOnTheFloorAndLeavesOpenFacesWhite)
{
    const SVec3 lo{-1.5, kFloorY, 8.0};
    const SVec3 hi{1.5, -1.0, 10.0};
    AddModel(scenetest::Box(lo, hi), {0.3, 0.5, 0.8});
    AddFloor(kFloorY, 3, 40, 12, {0.6, 0.6, 0.6});
    Occlusion({0.0f, 0.0f, 0.0f, 6.0f, 3.0f, 0.2f, 0.6f, 0.0f, 3.0f}, true);
    Shows(2);
    testsupport::CTestSurface frame(kWidth, kHeight);
    DrawFrame(frame);
    EXPECT_FALSE(testsupport::SaveSurfacePng(&frame, "engine3d_layer_occlusion_box_on_floor").empty());
    EXPECT_EQ(TakeQueuedReports(), std::vector<std::string>{});
    const auto grey = [&](SVec3 world, double rows) {
        const auto [x, y] = OnScreen(world);
        const std::uint8_t* p = frame.GetPixelAddress(int(x), int(std::floor(y + rows)));
        EXPECT_EQ(p[0], p[1]);
        EXPECT_EQ(p[1], p[2]);
        return int(p[0]);
    };
    const SVec3 crease{0.0, kFloorY, lo.z};
    EXPECT_LT(grey(crease, -1.0), 128) << "the box's face at the crease";
    EXPECT_LT(grey(crease, 1.0), 128) << "the floor at the crease";
    EXPECT_GE(grey({0.0, (lo.y + hi.y) / 2, lo.z}, 0.0), 250) << "the box's front face";
    for (const SVec3 open : {SVec3{-4.0, kFloorY, 7.0}, SVec3{4.0, kFloorY, 6.0}, SVec3{-6.0, kFloorY, 20.0},
                             SVec3{0.0, kFloorY, 5.0}})
        EXPECT_GE(grey(open, 0.0), 250) << "the floor at " << open.x << ", " << open.z;
    const std::uint8_t* sky = frame.GetPixelAddress(0, 0);
    EXPECT_EQ(sky[0] + sky[1] + sky[2], 0) << "the sky";
}

// A floor that fills the viewport, seen from above at two slants, its
// occlusion alone (debug view 5): the open floor stays white up to every
// edge of the viewport, where the samples reach past the picture; a box
// then standing on it still darkens the crease at its foot.
TEST_F(LayerFramePixelTest, OcclusionLeavesAFloorThatFillsTheViewportWhiteUpToEveryEdge)
{
    AddFloor(0, -50, 50, 50, {0.6, 0.6, 0.6});
    Occlusion(kProbeOcclusion, true);
    Shows(2);
    const auto look = [&](float pitch, const std::string& name, testsupport::CTestSurface& frame) {
        Settings().camera = sealengine::CCamera({0.0f, 1.1f, -2.1f}, 0.0f, pitch);
        m_view = Settings().camera.GetViewMatrix();
        DrawFrame(frame);
        EXPECT_FALSE(testsupport::SaveSurfacePng(&frame, "engine3d_layer_occlusion_" + name).empty());
        EXPECT_EQ(TakeQueuedReports(), std::vector<std::string>{});
    };
    for (const float pitch : {-60.0f, -35.0f}) {
        SCOPED_TRACE(pitch);
        testsupport::CTestSurface frame(kWidth, kHeight);
        look(pitch, "floor_to_the_edges_" + std::to_string(int(-pitch)), frame);
        // Two rings of pixels along the viewport's edges, and the rest.
        int edges = 255;
        int inside = 255;
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x) {
                int& darkest = std::min({x, y, kWidth - 1 - x, kHeight - 1 - y}) < 2 ? edges : inside;
                darkest = std::min(darkest, int(frame.GetPixelAddress(x, y)[0]));
            }
        EXPECT_GE(edges, 200);
        EXPECT_GE(inside, 200);
    }
    // A box where the view's centre meets the floor.
    const SVec3 lo{-0.1, 0.0, -0.6};
    const SVec3 hi{0.1, 0.15, -0.4};
    AddModel(scenetest::Box(lo, hi), {0.3, 0.5, 0.8});
    testsupport::CTestSurface frame(kWidth, kHeight);
    look(-35.0f, "box_on_a_floor_to_the_edges", frame);
    const auto [x, y] = OnScreen({0.0, 0.0, lo.z});
    ASSERT_TRUE(x > 0 && x < kWidth && y > 1 && y < kHeight - 1);
    EXPECT_LT(int(frame.GetPixelAddress(int(x), int(std::floor(y + 1.0)))[0]), 128) << "the floor at the crease";
}

// A red square at half alpha before a grey wall, both far out of focus:
// where the square stands, each channel of the blurred picture lies
// between the wall's and the sharp square's, and nothing of what lies
// under the layer (green) shows through the wall. An added effect over an
// empty viewport, out of focus, brightens what lies under the layer and
// darkens none of it.
TEST_F(LayerFramePixelTest, DepthOfFieldKeepsTranslucentAndAddedSurfacesBetweenTheColoursDrawnThere)
{
    Unlit();
    Settings().camera = sealengine::CCamera({0.0f, 0.0f, 0.0f}, 0.0f, 0.0f);
    AddSquare(40.0, 20.0, {0.5, 0.5, 0.5});
    AddSquare(2.0, 10.0, {1.0, 0.0, 0.0})->alpha = 0.5f;
    Shows(2);
    constexpr std::uint32_t kGreen = 0xFF00FF00;
    testsupport::CTestSurface sharp(kWidth, kHeight);
    DrawFrame(sharp, kGreen);
    EXPECT_FALSE(testsupport::SaveSurfacePng(&sharp, "engine3d_layer_translucent_square_sharp").empty());
    const std::uint8_t* wall = sharp.GetPixelAddress(1, 1);
    const std::uint8_t* square = sharp.GetPixelAddress(kWidth / 2, kHeight / 2);
    ASSERT_GT(square[0], wall[0] + 40);
    ASSERT_LT(square[1], wall[1] - 40);

    DepthOfField(true, 1.0f, 1.0f, 60.0f);
    testsupport::CTestSurface blurred(kWidth, kHeight);
    DrawFrame(blurred, kGreen);
    EXPECT_FALSE(testsupport::SaveSurfacePng(&blurred, "engine3d_layer_translucent_square_out_of_focus").empty());
    EXPECT_EQ(TakeQueuedReports(), std::vector<std::string>{});
    std::array<double, 3> mean{};
    int count = 0;
    int worst = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t* p = blurred.GetPixelAddress(x, y);
            for (int c = 0; c < 3; ++c) {
                const int low = std::min(wall[c], square[c]);
                const int high = std::max(wall[c], square[c]);
                worst = std::max({worst, low - p[c], p[c] - high});
            }
            if (std::equal(square, square + 3, sharp.GetPixelAddress(x, y))) {
                ++count;
                for (int c = 0; c < 3; ++c)
                    mean[std::size_t(c)] += p[c];
            }
        }
    ASSERT_GT(count, 100);
    EXPECT_LE(worst, 2) << "every pixel between the wall's colour and the square's";
    for (int c = 0; c < 3; ++c) {
        mean[std::size_t(c)] /= count;
        EXPECT_GE(mean[std::size_t(c)], std::min(wall[c], square[c])) << c;
        EXPECT_LE(mean[std::size_t(c)], std::max(wall[c], square[c])) << c;
    }
    // The square's place is blurred toward the wall.
    EXPECT_LT(mean[0], square[0] - 4.0);

    m_layer->GetInstances().ReleaseAll();
    const auto flare = Add(CInstance::kParticleEffect, "fx\\flare");
    flare->SetMotionClock({sealengine::SMotionClock::kLoop, 0.0f, 0.0f, 10.0f, 0.0f, 10.0f});
    ASSERT_TRUE(flare->SetPosition({0.0f, 0.0f, 5.0f}));
    constexpr std::uint32_t kUnder = 0xFF808080;
    testsupport::CTestSurface added(kWidth, kHeight);
    DrawFrame(added, kUnder);
    EXPECT_FALSE(testsupport::SaveSurfacePng(&added, "engine3d_layer_added_effect_out_of_focus").empty());
    EXPECT_EQ(TakeQueuedReports(), std::vector<std::string>{});
    int darkened = 0;
    int brightened = 0;
    for (int y = 0; y < kHeight; ++y)
        for (int x = 0; x < kWidth; ++x) {
            const std::uint8_t* p = added.GetPixelAddress(x, y);
            darkened += *std::min_element(p, p + 3) < 0x80 - 1;
            brightened += p[0] >= 0xF0;
        }
    EXPECT_EQ(darkened, 0);
    EXPECT_GT(brightened, 50);
}

// A red square at half alpha over the crease where a box meets the floor,
// the occlusion laid in its colour: the frame with depth of field at k = 0
// is the frame without the effect, the square over the darkened crease.
TEST_F(LayerFramePixelTest, TheOcclusionLiesUnderTranslucentSurfacesWithDepthOfFieldAsWithout)
{
    Settings().camera = sealengine::CCamera({0.0f, 1.1f, -2.1f}, 0.0f, -35.0f);
    const SVec3 lo{-0.6, 0.0, -0.2};
    const SVec3 hi{0.6, 0.5, 0.4};
    AddModel(scenetest::Box(lo, hi), {0.3, 0.5, 0.8});
    AddFloor(0, -50, 50, 50, {0.6, 0.6, 0.6});
    // Upright before the box's front face, across the crease.
    SQuad pane;
    const SVec3 paneCorners[4] = {{-0.3, 0.3, -0.4}, {0.3, 0.3, -0.4}, {-0.3, 0.02, -0.4}, {0.3, 0.02, -0.4}};
    for (int i = 0; i < 4; ++i)
        pane.corners[std::size_t(i)].position = paneCorners[i];
    AddModel({pane}, {1.0, 0.0, 0.0})->alpha = 0.5f;
    Occlusion(kProbeOcclusion, false);
    Shows(2);
    testsupport::CTestSurface without(kWidth, kHeight);
    DrawFrame(without);
    EXPECT_FALSE(testsupport::SaveSurfacePng(&without, "engine3d_layer_occluded_crease_under_a_pane").empty());
    DepthOfField(true, 1.0f, 1.0f, 0.0f);
    testsupport::CTestSurface with(kWidth, kHeight);
    DrawFrame(with);
    EXPECT_FALSE(
        testsupport::SaveSurfacePng(&with, "engine3d_layer_occluded_crease_under_a_pane_depth_of_field").empty());
    EXPECT_EQ(TakeQueuedReports(), std::vector<std::string>{});
    EXPECT_LE(WorstDifference(with, without), 2);
}

// The occlusion draws the depth picture with a band around the view; what
// else reads that picture reads the view's part of it as before. A wall
// over the right of the view, a glowing particle across its left edge,
// faded by its soft fog edge where the wall lies just behind it, and a
// small square nearer at the top left, out of focus under depth of field:
// the frame with the occlusion on at strength 0, which darkens nothing, is
// the frame without it.
TEST_F(LayerFramePixelTest, TheOcclusionsDepthBandChangesNothingDepthOfFieldOrSoftFogEdgesShow)
{
    Unlit();
    Settings().camera = sealengine::CCamera({0.0f, 0.0f, 0.0f}, 0.0f, 0.0f);
    m_view = Settings().camera.GetViewMatrix();
    AddModel({Quad({0.5, 20, 6}, {20, 20, 6}, {0.5, -20, 6}, {20, -20, 6})}, {0.5, 0.5, 0.5});
    AddModel({Quad({-1.1, 0.8, 3}, {-0.5, 0.8, 3}, {-1.1, 0.2, 3}, {-0.5, 0.2, 3})}, {0.2, 0.3, 0.9});
    const auto glow = Add(CInstance::kParticleEffect, "fx\\soft");
    glow->SetMotionClock({sealengine::SMotionClock::kLoop, 0.0f, 0.0f, 10.0f, 0.0f, 10.0f});
    ASSERT_TRUE(glow->SetPosition({0.6f, -0.5f, 5.5f}));
    Settings().switches.ExtraValues[6] = 1;
    Settings().renderA.A3 = 1.5f;
    DepthOfField(true, 2.0f, 1.0f, 20.0f);
    Shows(2);
    testsupport::CTestSurface without(kWidth, kHeight);
    DrawFrame(without);
    EXPECT_FALSE(testsupport::SaveSurfacePng(&without, "engine3d_layer_soft_edge_out_of_focus").empty());
    std::vector<float> nothing = kProbeOcclusion;
    nothing[3] = 0.0f;
    Occlusion(nothing, false);
    testsupport::CTestSurface with(kWidth, kHeight);
    DrawFrame(with);
    EXPECT_FALSE(testsupport::SaveSurfacePng(&with, "engine3d_layer_soft_edge_out_of_focus_occlusion_0").empty());
    EXPECT_EQ(TakeQueuedReports(), std::vector<std::string>{});
    EXPECT_LE(WorstDifference(with, without), 1);
}

// Depth of field at k = 0 is the frame without it for every blend kind a
// layer draws: a particle blended, added, multiplied, screened, screened
// with its colour times alpha and drawn opaque from a picture without
// alpha, and a translucent model, each over a wall of the scene and over
// nothing but what lies under the layer.
TEST_F(LayerFramePixelTest, DepthOfFieldAtNoBlurKeepsEveryBlendKindOverTheSceneAndOverWhatLiesUnder)
{
    Unlit();
    Settings().camera = sealengine::CCamera({0.0f, 0.0f, 0.0f}, 0.0f, 0.0f);
    m_view = Settings().camera.GetViewMatrix();
    Shows(2);
    struct SKind {
        const char* name;
        const char* effect; // a particle effect, else a translucent model
    };
    const SKind kinds[] = {{"blended", "fx\\glow"},       {"added", "fx\\flare"},
                           {"multiplied", "fx\\multiply"}, {"screened", "fx\\screen"},
                           {"screened_alpha", "fx\\screenalpha"}, {"opaque", "fx\\solid"},
                           {"translucent_model", nullptr}};
    constexpr std::uint32_t kUnder = 0xFF80A0C0;
    for (const SKind& kind : kinds) {
        for (const bool wall : {true, false}) {
            const std::string name = std::string(kind.name) + (wall ? "_over_a_wall" : "_over_what_lies_under");
            SCOPED_TRACE(name);
            m_layer->GetInstances().ReleaseAll();
            if (wall)
                AddSquare(40.0, 20.0, {0.5, 0.4, 0.3});
            testsupport::CTestSurface background(kWidth, kHeight);
            DepthOfField(false);
            DrawFrame(background, kUnder);
            if (kind.effect) {
                const auto effect = Add(CInstance::kParticleEffect, kind.effect);
                effect->SetMotionClock({sealengine::SMotionClock::kLoop, 0.0f, 0.0f, 10.0f, 0.0f, 10.0f});
                ASSERT_TRUE(effect->SetPosition({0.0f, 0.0f, 5.0f}));
            } else {
                AddSquare(1.0, 5.0, {0.9, 0.2, 0.1})->alpha = 0.5f;
            }
            testsupport::CTestSurface without(kWidth, kHeight);
            DrawFrame(without, kUnder);
            DepthOfField(true, 1.0f, 1.0f, 0.0f);
            testsupport::CTestSurface with(kWidth, kHeight);
            DrawFrame(with, kUnder);
            EXPECT_FALSE(testsupport::SaveSurfacePng(&without, "engine3d_layer_" + name).empty());
            EXPECT_FALSE(testsupport::SaveSurfacePng(&with, "engine3d_layer_" + name + "_depth_of_field").empty());
            EXPECT_EQ(TakeQueuedReports(), std::vector<std::string>{});
            int shown = 0;
            int worst = 0;
            for (int y = 0; y < kHeight; ++y)
                for (int x = 0; x < kWidth; ++x)
                    for (int c = 0; c < 3; ++c) {
                        const int plain = without.GetPixelAddress(x, y)[c];
                        shown += std::abs(plain - background.GetPixelAddress(x, y)[c]) > 10;
                        worst = std::max(worst, std::abs(with.GetPixelAddress(x, y)[c] - plain));
                    }
            EXPECT_GT(shown, 50) << "the surface shows";
            EXPECT_LE(worst, 2);
        }
    }
}

// A tint target the device refuses is told once, at the next frame's
// build, and the layer is laid without it, asking for nothing more: a
// multiplied particle over what lies under the layer then darkens nothing.
TEST_F(LayerFramePixelTest, ARefusedTintTargetIsToldOnceAndTheLayerLaidWithoutIt)
{
    Unlit();
    Settings().camera = sealengine::CCamera({0.0f, 0.0f, 0.0f}, 0.0f, 0.0f);
    m_view = Settings().camera.GetViewMatrix();
    Shows(2);
    DepthOfField(true, 1.0f, 1.0f, 0.0f);
    constexpr std::uint32_t kUnder = 0xFF80A0C0;
    testsupport::CTestSurface empty(kWidth, kHeight);
    DrawFrame(empty, kUnder);
    // The scene's own targets are made; any further one of its size is not.
    m_scene->refusesTarget = [](int width, int height, int format) {
        return format == 1 && width == kWidth && height == kHeight;
    };
    const auto effect = Add(CInstance::kParticleEffect, "fx\\multiply");
    effect->SetMotionClock({sealengine::SMotionClock::kLoop, 0.0f, 0.0f, 10.0f, 0.0f, 10.0f});
    ASSERT_TRUE(effect->SetPosition({0.0f, 0.0f, 5.0f}));
    TakeBoxes();
    for (int frame = 0; frame < 3; ++frame) {
        SCOPED_TRACE(frame);
        const int creations = m_scene->targetCreations;
        testsupport::CTestSurface laid(kWidth, kHeight);
        DrawFrame(laid, kUnder);
        EXPECT_EQ(m_scene->targetCreations, creations + (frame == 0));
        const std::vector<std::string> boxes = TakeBoxes();
        if (frame == 1) {
            ASSERT_EQ(boxes.size(), 1u);
            EXPECT_NE(boxes[0].find(sealengine::texts::kRenderTargetFailed), std::string::npos) << boxes[0];
        } else {
            EXPECT_EQ(boxes, std::vector<std::string>{});
        }
        for (int y = 0; y < kHeight; ++y)
            for (int x = 0; x < kWidth; ++x)
                ASSERT_TRUE(std::equal(laid.GetPixelAddress(x, y), laid.GetPixelAddress(x, y) + 3,
                                       empty.GetPixelAddress(x, y)))
                    << x << "," << y;
    }
}

// The occlusion up to the viewport's edges is what a larger view shows
// there. A room's creases and a box's foot run out of a viewport of 200 x
// 200; one of 400 x 400 whose projection makes its middle the same picture
// pixel for pixel sees them go on. The smaller's occlusion alone (debug
// view 5) is the larger's middle within 24 levels over every pixel, edges
// and corners included, at two strengths (what lies beyond the smaller's
// picture it cannot see, so the bound is not 0), wherever the viewport lies
// in the frame and with a projection twice the viewport's size (the larger
// made the same way); around the viewport the frame keeps what lay there.
TEST_F(LayerFramePixelTest, OcclusionUpToTheViewportsEdgesIsTheMiddleOfALargerViewportsOcclusion)
{
    constexpr int kSmall = 200;
    constexpr int kLarge = 400;
    constexpr int kMiddle = (kLarge - kSmall) / 2;
    constexpr std::uint32_t kUnder = 0xFF305070;
    struct SScene {
        const char* name;
        SVec3 eye;
        float yaw;
        float pitch;
        std::vector<std::pair<std::vector<SQuad>, SVec3>> models;
    };
    // Seen from inside: a floor, a ceiling, a back wall and a left wall, the
    // right side open; each surface of its own colour.
    const SScene room{"room",
                      {0.0, 0.0, 0.0},
                      0.0f,
                      0.0f,
                      {{{Quad({-6, -2.5, 12}, {30, -2.5, 12}, {-6, -2.5, -1}, {30, -2.5, -1})}, {0.6, 0.6, 0.6}},
                       {{Quad({-6, 2.5, -1}, {30, 2.5, -1}, {-6, 2.5, 12}, {30, 2.5, 12})}, {0.8, 0.7, 0.6}},
                       {{Quad({-6, 2.5, 12}, {30, 2.5, 12}, {-6, -2.5, 12}, {30, -2.5, 12})}, {0.4, 0.5, 0.7}},
                       {{Quad({-6, 2.5, -1}, {-6, 2.5, 12}, {-6, -2.5, -1}, {-6, -2.5, 12})}, {0.7, 0.4, 0.4}}}};
    // A box wider than the smaller view standing on a floor, seen from
    // above at a slant.
    const SScene box{"box_on_a_floor",
                     {0.0, 2.6, -4.0},
                     12.0f,
                     -30.0f,
                     {{scenetest::Box({-4.97, 0.0, -0.79}, {2.23, 1.1, 0.91}), {0.3, 0.5, 0.8}},
                      {{Quad({-50, 0, 50}, {50, 0, 50}, {-50, 0, -50}, {50, 0, -50})}, {0.6, 0.6, 0.6}}}};
    // Where the smaller viewport lies in a frame of its own size, the
    // projection's size over the viewport's.
    struct SPlace {
        const char* name;
        int frameWidth;
        int frameHeight;
        int x;
        int y;
        int times;
    };
    const SPlace places[] = {{"filling_the_frame", kSmall, kSmall, 0, 0, 1},
                             {"offset", 300, 260, 41, 29, 1},
                             {"at_the_frames_far_corner", 300, 260, 100, 60, 1},
                             {"with_a_projection_twice_as_large", kSmall, kSmall, 0, 0, 2}};
    const float strengths[] = {6.0f, 2.0f};
    Shows(2);
    const auto occlusion = [&](float strength) {
        if (strength == 0.0f) {
            Settings().switches.ExtraValues[7] = 0;
            m_layer->Words()[5] = 0;
            return;
        }
        std::vector<float> nine = kProbeOcclusion;
        nine[3] = strength;
        Occlusion(nine, true);
    };
    const auto save = [](testsupport::CTestSurface& frame, const std::string& name) {
        EXPECT_FALSE(testsupport::SaveSurfacePng(&frame, "engine3d_layer_" + name).empty());
    };
    for (const SScene* scene : {&room, &box}) {
        SCOPED_TRACE(scene->name);
        m_layer->GetInstances().ReleaseAll();
        for (const auto& [quads, colour] : scene->models)
            AddModel(quads, colour);
        Settings().camera =
            sealengine::CCamera({float(scene->eye.x), float(scene->eye.y), float(scene->eye.z)}, scene->yaw,
                                scene->pitch);
        m_view = Settings().camera.GetViewMatrix();
        Unlit();
        for (const int times : {1, 2}) {
            // The larger's frames, plain and with the occlusion at each
            // strength.
            std::vector<std::unique_ptr<testsupport::CTestSurface>> references;
            for (const float strength : {0.0f, strengths[0], strengths[1]}) {
                occlusion(strength);
                SquareView(kLarge, times);
                references.push_back(std::make_unique<testsupport::CTestSurface>(kLarge, kLarge));
                DrawFrame(*references.back(), kUnder);
                save(*references.back(), std::string(scene->name) + "_larger_" + std::to_string(times) + "_" +
                                             std::to_string(int(strength)));
            }
            for (const SPlace& place : places) {
                if (place.times != times)
                    continue;
                SCOPED_TRACE(place.name);
                for (std::size_t i = 0; i < references.size(); ++i) {
                    const float strength = i == 0 ? 0.0f : strengths[i - 1];
                    SCOPED_TRACE(strength);
                    occlusion(strength);
                    SquareView(kSmall, times, place.x, place.y);
                    testsupport::CTestSurface small(place.frameWidth, place.frameHeight);
                    DrawFrame(small, kUnder);
                    EXPECT_EQ(TakeQueuedReports(), std::vector<std::string>{});
                    testsupport::CTestSurface& reference = *references[i];
                    testsupport::CTestSurface difference(kSmall, kSmall);
                    int worst = 0;
                    int worstX = 0;
                    int worstY = 0;
                    int outside = 0;
                    for (int y = 0; y < place.frameHeight; ++y)
                        for (int x = 0; x < place.frameWidth; ++x) {
                            const std::uint8_t* got = small.GetPixelAddress(x, y);
                            const int vx = x - place.x;
                            const int vy = y - place.y;
                            if (vx < 0 || vy < 0 || vx >= kSmall || vy >= kSmall) {
                                outside += got[0] != 0x30 || got[1] != 0x50 || got[2] != 0x70;
                                continue;
                            }
                            const std::uint8_t* want = reference.GetPixelAddress(vx + kMiddle, vy + kMiddle);
                            std::uint8_t* shown = difference.GetPixelAddress(vx, vy);
                            for (int c = 0; c < 3; ++c) {
                                const int off = std::abs(got[c] - want[c]);
                                shown[c] = std::uint8_t(std::min(off * 8, 255));
                                if (off > worst) {
                                    worst = off;
                                    worstX = vx;
                                    worstY = vy;
                                }
                            }
                            shown[3] = 255;
                        }
                    EXPECT_EQ(outside, 0) << "pixels around the viewport drawn over";
                    if (strength == 0.0f) {
                        ASSERT_EQ(worst, 0) << "the projections do not agree at " << worstX << "," << worstY;
                        continue;
                    }
                    EXPECT_LE(worst, 24) << "at " << worstX << "," << worstY;
                    const std::string name = std::string(scene->name) + "_" + place.name + "_" +
                                             std::to_string(int(strength));
                    save(small, name + "_smaller");
                    save(difference, name + "_difference_x8");
                }
            }
        }
        occlusion(0.0f);
    }
}

} // namespace
} // namespace instancetest
