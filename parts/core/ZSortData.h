#pragma once

#include "parts/core/ScreenProjectionInputs.h"

#include <atomic>
#include <cstdint>

namespace partsengine {

class CGUIComponent;
class CGUIView;
class CPartsModelBlender;

// A part's place in the input order of its layer: absolute Z, then screen
// y, then screen x, each ascending.
class CZSortData {
public:
    explicit CZSortData(CGUIComponent* part = nullptr);
    CZSortData(const CZSortData& other);
    CZSortData& operator=(const CZSortData& other);
    virtual ~CZSortData();

    // The part object fills the key once per frame from what it knows:
    // its Z plus its ancestors', and the blender of its last update, whose
    // transform carries the part's origin (local point (0, 0)) to the
    // screen. The screen place is in view pixels (divided by the window's
    // scale factor), truncated and saturated to the int range.
    void UpdateFrom(int absoluteZ, const CPartsModelBlender& blender);
    // The same with the window's factor (GetWindowScale) asked once for
    // many parts.
    void UpdateFrom(int absoluteZ, const CPartsModelBlender& blender, float windowScale);

    int GetAbsoluteZ() const { return m_absoluteZ; }
    int GetScreenY() const { return m_screenY; }
    int GetScreenX() const { return m_screenX; }
    // Borrowed; null for a key of no part.
    CGUIComponent* GetPart() const { return m_part; }
    // The part's view, kept by the part whenever it changes: the draw pass
    // reaches it from the key.
    CGUIView* GetView() const { return m_view; }
    void SetView(CGUIView* view) { m_view = view; }

    // The input order: true when a comes before b.
    static bool IsBefore(const CZSortData& a, const CZSortData& b);
    // Moves whenever a key may have changed: one written with another
    // value, a record made, copied over or gone, a part's Z or child
    // numbers changed (NoteTreeChanged). While it stays, every record holds
    // the key it held, and a tree's keys collected again come out as before
    // unless blenders changed.
    static std::uint64_t GetKeysEpoch() { return s_keysEpoch.load(std::memory_order_relaxed); }
    // A part's Z or its child numbers changed: the keys a walk of its tree
    // gives may differ.
    static void NoteTreeChanged();

private:
    // Parts are made, changed and destroyed on the one thread that runs
    // their engine, so the move needs no locked add (a part released costs
    // one, and a scene's load releases thousands).
    static void MoveKeysEpoch()
    {
        s_keysEpoch.store(s_keysEpoch.load(std::memory_order_relaxed) + 1, std::memory_order_relaxed);
    }
    // Writes one value of the key, moving the epoch when it changes.
    static void WriteKey(int& field, int value);

    // Read by every kept child list at every step of a frame's walks.
    static inline std::atomic<std::uint64_t> s_keysEpoch{0};

    // The key, the part and its view first: the sort and the draw pass read
    // only these, on the record's first cache line.
    int m_absoluteZ = 0;
    int m_screenY = 0;
    int m_screenX = 0;
    // The window's factor the screen place was last divided by: with the
    // same origin point it gives the same place.
    float m_keyWindowScale = 0.0f;
    CGUIComponent* m_part;
    CGUIView* m_view = nullptr;
    // The stamp of the blender the origin's screen point came from.
    std::uint64_t m_stamp = 0;
    // The origin's screen point (window pixels) as last projected, and what
    // it was projected with.
    float m_originX = 0.0f;
    float m_originY = 0.0f;
    CScreenProjectionInputs m_inputs;
};

} // namespace partsengine
