/*
 * Projects a picture's rectangle into four corners with matching texture positions, and finds
 * which texture position lies under a screen point. ProjectSpriteQuad keeps the corner order top
 * left, top right, bottom left, bottom right through flips, and LocateInQuad relies on that order
 * for its interpolation and triangles. Pixel corners are measured from the middle of the view with
 * y growing downwards. BoxOfCorners supplies the cheap first test.
 */
#include "parts/sprites/SpriteQuad.h"

#include "parts/core/PartsMatrix.h"
#include "parts/core/PartsModelBlender.h"
#include "parts/core/Projection.h"
#include "parts/sprites/SpriteSurface.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <utility>

namespace partsengine {

void ProjectSpriteQuad(const CPartsModelBlender& blender, int width, int height, float u, float v,
                       SSpriteQuad& quad, ririduri::SCorner (&clip)[4])
{
    const float ox = float(OriginOffsetX(blender.originMode, width));
    const float oy = float(OriginOffsetY(blender.originMode, height));
    const float w = float(width), h = float(height);
    SScreenPoint points[4] = {{ox, oy}, {ox + w, oy}, {ox, oy + h}, {ox + w, oy + h}};
    ririduri::STexCoord* tex = quad.texture;
    tex[0] = {u, v}, tex[1] = {u + w, v}, tex[2] = {u, v + h}, tex[3] = {u + w, v + h};
    // The mirroring is in the matrix; exchanging the corners with it keeps
    // the quad's winding.
    if (blender.transform.horizontalFlip) {
        std::swap(points[0], points[1]), std::swap(points[2], points[3]);
        std::swap(tex[0], tex[1]), std::swap(tex[2], tex[3]);
    }
    // With both flips the two exchanges add up: corner 0 ends with the point and texture of corner
    // 3.
    if (blender.transform.verticalFlip) {
        std::swap(points[0], points[2]), std::swap(points[1], points[3]);
        std::swap(tex[0], tex[2]), std::swap(tex[1], tex[3]);
    }
    const CProjection& projection = blender.GetProjection();
    SClipPoint projected[4];
    ProjectPartQuad(blender.transform.matrix, points, blender.transform.centreX, blender.transform.centreY,
                    projected, projection);
    const float halfWidth = float(projection.GetWidth()) * 0.5f;
    const float halfHeight = float(projection.GetHeight()) * 0.5f;
    for (int i = 0; i < 4; ++i) {
        const SClipPoint& c = projected[i];
        clip[i] = {c.x, c.y, c.z, c.w};
        // A zero w would divide by zero, so 1 stands in for it; the corner still stores the real
        // w.
        const float cw = c.w != 0.0f ? c.w : 1.0f;
        ririduri::SCorner& corner = quad.corners[i];
        // In a 640 x 480 view, clip (0.5, 0.5) with w 1 becomes pixel (160, -120).
        corner = {c.x / cw * halfWidth, c.y / cw * -halfHeight, c.z / cw, c.w};
        if (!blender.transform.rotated) {
            corner.x = SnapToWholePixel(corner.x);
            corner.y = SnapToWholePixel(corner.y);
        }
    }
}

namespace {

// Twice the signed area of the triangle a, b, (x, y): zero on the line through a and b, with a
// sign that tells the side.
double Edge(const ririduri::SCorner& a, const ririduri::SCorner& b, double x, double y)
{
    return (double(b.x) - a.x) * (y - a.y) - (double(b.y) - a.y) * (x - a.x);
}

} // namespace

SQuadBox BoxOfCorners(const ririduri::SCorner (&p)[4])
{
    float minX = p[0].x, maxX = p[0].x, minY = p[0].y, maxY = p[0].y;
    for (int i = 1; i < 4; ++i) {
        minX = std::min(minX, p[i].x), maxX = std::max(maxX, p[i].x);
        minY = std::min(minY, p[i].y), maxY = std::max(maxY, p[i].y);
    }
    if (!(std::isfinite(minX) && std::isfinite(maxX) && std::isfinite(minY) && std::isfinite(maxY)))
        return {};
    // Corners from 3.2 to 3.9 both truncate to 3, which leaves a box that contains no point.
    return {std::trunc(minX), std::trunc(minY), std::trunc(maxX), std::trunc(maxY)};
}

bool LocateInQuad(const SSpriteQuad& quad, bool exact, float x, float y, double* u, double* v)
{
    const ririduri::SCorner* p = quad.corners;
    const ririduri::STexCoord* t = quad.texture;
    const SQuadBox box = BoxOfCorners(quad.corners);
    // Passing this test also proves right > left and bottom > top, so the divisions below cannot
    // be by zero.
    if (!box.Contains(x, y))
        return false;
    const double left = box.left, right = box.right, top = box.top, bottom = box.bottom;
    if (!exact) {
        // Linear from the box onto the texture rectangle, from the corner
        // shown at the top left (the far side of the picture when flipped).
        if (u && v) {
            *u = t[0].u + (double(t[1].u) - t[0].u) * (x - left) / (right - left);
            *v = t[0].v + (double(t[2].v) - t[0].v) * (y - top) / (bottom - top);
        }
        return true;
    }
    // Both triangles share the diagonal between corners 1 and 2, so together they cover the quad.
    static constexpr int kTriangles[2][3] = {{0, 1, 2}, {2, 1, 3}};
    double area[2];
    for (int k = 0; k < 2; ++k) {
        const int* c = kTriangles[k];
        area[k] = Edge(p[c[0]], p[c[1]], p[c[2]].x, p[c[2]].y);
        // One flat triangle rejects the whole quad; it also keeps the weights from being divided
        // by zero.
        if (std::abs(area[k]) < 0.0001)
            return false;
    }
    bool depthVaries = false;
    for (int i = 1; i < 4; ++i)
        depthVaries = depthVaries || std::abs(double(p[i].z) - p[0].z) >= 0.0001;
    for (int k = 0; k < 2; ++k) {
        const int* c = kTriangles[k];
        // The weight of each corner, from the edge facing it; all positive
        // inside, whatever the winding.
        double weight[3] = {Edge(p[c[1]], p[c[2]], x, y) / area[k], Edge(p[c[2]], p[c[0]], x, y) / area[k],
                            Edge(p[c[0]], p[c[1]], x, y) / area[k]};
        if (weight[0] < 0.0 || weight[1] < 0.0 || weight[2] < 0.0)
            continue;
        if (!u || !v)
            return true;
        // Weights 0.5 and 0.5 on corners with w 1 and 3 become 0.5 and 0.167, then 0.75 and 0.25
        // once scaled to sum to 1.
        if (depthVaries) {
            double sum = 0.0;
            for (int i = 0; i < 3; ++i) {
                weight[i] /= p[c[i]].w != 0.0f ? double(p[c[i]].w) : 1.0;
                sum += weight[i];
            }
            if (sum == 0.0)
                return false;
            for (double& value : weight)
                value /= sum;
        }
        *u = *v = 0.0;
        for (int i = 0; i < 3; ++i) {
            *u += weight[i] * t[c[i]].u;
            *v += weight[i] * t[c[i]].v;
        }
        return true;
    }
    // Reached by a point in the box but outside both triangles, such as near the box's corner
    // around a quad turned by 45 degrees.
    return false;
}

} // namespace partsengine
