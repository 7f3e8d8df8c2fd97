#pragma once

#include <cstddef>

namespace mainwindow {

// Gives the system back the memory the program's frames freed.
//
// The C library's allocator keeps what is freed for the program's next
// blocks and gives memory back to the system only from the top of a heap.
// Blocks of 128 KiB and more it maps on their own at first, but each such
// block freed raises that threshold to the block's size (up to 32 MiB):
// from then on pictures, glyphs and the GL driver's textures come from the
// heap, and a freed one lying below a block still in use stays resident.
//
// The blocks a game makes and frees frame after frame are kept and reused
// where they are made (the decoders' scratch, the GL device's texture
// pool), so a game that shows a new CG or a new look every frame no longer
// leaves ever new holes. What is left is a game that lets go of much at
// once: a screen of 2,400 large kanji taken down left 55 MB free in the
// heap's middle. So every kFrames frames the free bytes are counted, and
// when they have grown by kSlack since their lowest since the last time,
// every whole free page goes back (malloc_trim). A trim costs a quarter
// to a third of a millisecond for each megabyte it gives back (12 to 19
// ms for those 55 MB), and the next frame some more for what it touches
// anew. The free bytes that were given back still count as free, so a
// game whose free bytes stay level (a new CG every frame: 24 to 27 MB)
// never pays it; trimming at less growth gave such a game trims of 3 to
// 35 ms and no memory that stayed given back. Trimming on another thread
// saves nothing: the frames wait on the heap's lock meanwhile. Under the
// sanitizers the allocator is theirs: nothing is done.
class CHeapReturn {
public:
    static constexpr int kFrames = 60;
    static constexpr std::size_t kSlack = std::size_t(32) << 20;

    // After each frame drawn.
    void AfterFrame();

private:
    int m_frames = 0;
    // The fewest free bytes counted since the last trim.
    std::size_t m_lowest = 0;
};

} // namespace mainwindow
