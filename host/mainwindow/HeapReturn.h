#pragma once

namespace mainwindow {

// Gives the system back the memory the program's frames freed.
//
// The C library's allocator keeps what is freed for the program's next
// blocks and gives memory back to the system only from the top of a heap.
// Blocks of 128 KiB and more it maps on their own at first, but each such
// block freed raises that threshold to the block's size (up to 32 MiB):
// from then on pictures, decode buffers and the GL driver's textures come
// from the heap, and a freed one lying below a block still in use stays
// resident. A game that shows ever new pictures then grows by the holes
// it leaves: CGs one after another, or glyph pages whose textures are made
// again as a counter cycles its colours (430 to 460 MB against 138 MB for
// the same counter held still).
//
// So every kFrames frames, when the heaps hold at least kSlack bytes free,
// every whole free page goes back (malloc_trim). A fixed threshold, every
// large block mapped on its own, gives back as much but has each such
// block touch its pages anew every time: a new CG every frame took three
// times as long. Trimming now and then costs only the pages given back
// and touched again. Under the sanitizers the allocator is theirs: nothing
// is done.
class CHeapReturn {
public:
    static constexpr int kFrames = 60;
    static constexpr unsigned long kSlack = 32ul << 20;

    // After each frame drawn.
    void AfterFrame();

private:
    int m_frames = 0;
};

} // namespace mainwindow
