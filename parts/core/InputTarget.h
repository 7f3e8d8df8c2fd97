#pragma once

#include "parts/core/KeptHitShape.h"

#include <cstdint>

namespace partsengine {

class CGUIComponent;
class CPartsInputWorker;

// What every kept hit shape of a frame is checked against: the epoch
// changes whenever any part's blender got a new stamp, a hit shape changed
// or the default camera moved since the last frame.
struct SInputHitKeys {
    std::uint64_t epoch = 1;
    std::uint64_t lastBlenderStamp = 0;
    std::uint64_t shapeSerial = 0;
    std::uint64_t cameraSerial = 0;
    // Set whenever something ran since the serials were taken that may
    // have moved them: an event, a view's own test, a shape worked out
    // again. A test answered from a kept shape moves nothing.
    bool stale = true;
    // Counts the calls of Refresh.
    std::uint64_t refreshes = 0;

    // Takes the engine's serials; true when any changed.
    bool Refresh();
    void RefreshIfStale()
    {
        if (stale)
            Refresh();
    }
};

// One worker the input step collected, with its part's hit test kept from
// frame to frame: the input controller keeps its collected workers in one
// array and tests them from the top down every frame, while most parts
// rest. A kept shape answers in its epoch; in a later one it holds when
// only blenders changed and not its part's, and is worked out again
// otherwise. A view that keeps nothing answers every test itself.
class CInputTarget {
public:
    explicit CInputTarget(CPartsInputWorker* worker) : m_worker(worker) {}

    CPartsInputWorker& GetWorker() const { return *m_worker; }
    bool Holds(const CPartsInputWorker* worker) const { return m_worker == worker; }
    // Whether the worker's view takes the point (window pixels), as
    // IPartsInputView::IsHitForInput answers. Marks the keys stale unless
    // the kept shape answered.
    bool IsHit(int x, int y, SInputHitKeys& keys)
    {
        if (m_epoch != keys.epoch)
            Revalidate(keys);
        // An alpha clipper only narrows what the view takes: a point the
        // kept shape misses is missed either way, and the part's model is
        // read only for a point the shape takes.
        if (m_part) {
            if (!m_shape.Contains(x, y))
                return false;
            if (!HasAlphaClipper())
                return true;
        }
        keys.stale = true;
        return AskView(x, y);
    }

private:
    void Revalidate(SInputHitKeys& keys);
    bool HasAlphaClipper() const;
    bool AskView(int x, int y) const;

    CPartsInputWorker* m_worker;
    // The part whose shape is kept; null: the view answers.
    CGUIComponent* m_part = nullptr;
    // 0: nothing kept or known yet.
    std::uint64_t m_epoch = 0;
    std::uint64_t m_shapeSerial = 0;
    std::uint64_t m_cameraSerial = 0;
    SKeptHitShape m_shape;
};

} // namespace partsengine
