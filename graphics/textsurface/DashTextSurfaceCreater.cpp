#include "graphics/textsurface/DashTextSurfaceCreater.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <mutex>

namespace textsurface {

namespace {
CDashTextSurfaceCreater* g_dashCreater = nullptr;
} // namespace

CDashTextSurfaceCreater* GetDashTextSurfaceCreater()
{
    return g_dashCreater;
}

void SetDashTextSurfaceCreater(CDashTextSurfaceCreater* creater)
{
    g_dashCreater = creater;
}

ISurface* CDashTextSurfaceCreater::Create(int width, int height, const CTextSurfaceProperty& property)
{
    SLook look;
    look.color = property.color;
    look.edgeColor = property.edgeColor;
    look.weight = UsableWeight(property.weight);
    look.edgeWeight = UsableWeight(property.edgeWeight);
    // The bar's margins are not capped by a character size.
    look.bold = CeilWeight(look.weight);
    look.edge = CeilWeight(look.edgeWeight);
    look.margin = std::max(look.bold, look.edge);
    const std::int64_t w = std::int64_t(width) - 2 * std::int64_t(look.margin);
    const std::int64_t h = std::int64_t(height) - 2 * std::int64_t(look.margin);
    // A bar no larger than its margins has nothing to draw: the rows it
    // would fill lie outside the buffer.
    if (w <= 0 || h <= 0 || w > kLargestDashBar || h > kLargestDashBar)
        return nullptr;
    const int W = static_cast<int>(w) * kScale;
    const int H = static_cast<int>(h) * kScale;
    if (!PrepareDrawingBuffer(W, H))
        return nullptr;
    const int thickness = std::max(1, H / 12);
    const int inset = H / 16;
    if (W - 2 * inset > 0) {
        const int top = (H - thickness) / 2;
        for (int y = top; y < top + thickness; ++y)
            std::memset(GetDrawingRow(y) + inset, 255, static_cast<std::size_t>(W - 2 * inset));
    }
    return Render(static_cast<int>(w), static_cast<int>(h), look, width, height);
}

} // namespace textsurface

ISurface* CreateDashTextSurface(int width, int height, const textsurface::CTextSurfaceProperty& property)
{
    // The renderer draws into buffers of its own: one caller at a time (the
    // main thread and the construction worker both make bars).
    static std::mutex lock;
    const std::lock_guard<std::mutex> hold(lock);
    textsurface::CDashTextSurfaceCreater* creater = textsurface::GetDashTextSurfaceCreater();
    return creater ? creater->Create(width, height, property) : nullptr;
}
