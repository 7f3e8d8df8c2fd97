#pragma once

#include "graphics/viewtrans/DXTransitionModel.h"

#include <cstdint>
#include <optional>
#include <vector>

namespace viewtrans {

// The explosion: the old picture bursts into 128 triangular shards that
// tumble toward the viewer and past the near plane, uncovering the new
// picture behind them.
class CDXTransitionPolyExplosion final : public CDXTransitionModel {
public:
    struct SCorner {
        math3d::S3D offset;   // from the shard's centre (z 0)
        math3d::S3D position; // where the last Draw put it
        float u = 0.0f;
        float v = 0.0f;
    };
    struct SShard {
        float centre[3] = {};
        int depthSpeed = 0; // -2999 to -1000
        SCorner corners[3];
        int spinY = 0; // degrees, -716 to 720 in steps of 4
        int spinX = 0;
    };

    // The next Init cuts the shards from this seed instead of a fresh one.
    void SetSeed(std::uint32_t seed) { m_fixedSeed = seed; }

    bool Init(IGraphEngine* engine, int width, int height) override;
    bool ReleaseResources() override;
    bool Draw(IGraphEngine* engine, IRenderTexture* first, IRenderTexture* second, float progress) override;

    const std::vector<SShard>& GetShards() const { return m_shards; }
    float GetStartDepth() const { return m_startDepth; }

private:
    struct SPoint {
        float x, y, u, v;
    };
    void Cut(const SPoint& a, const SPoint& b, const SPoint& c, int depth);
    // 0 to 32767, as the C library's generator answers.
    int Next();

    std::vector<SShard> m_shards;
    float m_startDepth = 0.0f;
    std::optional<std::uint32_t> m_fixedSeed;
    std::uint32_t m_state = 0;
};

} // namespace viewtrans
