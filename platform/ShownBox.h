#pragma once

// SDL shows its boxes on X from a forked child process that it waits for
// (and, where that fails, from another one that starts a box program). The
// system's request to end the program must end such a box too, and no box
// may stay on screen once the program is gone: while a box is up, the
// children its thread forks are known here, die with the program, and are
// ended when the request arrives. Main thread only, one box at a time, but
// for CloseForEnd.
namespace platform {

class CShownBox {
public:
    // The calling thread shows a box until this goes.
    CShownBox();
    ~CShownBox();
    CShownBox(const CShownBox&) = delete;
    CShownBox& operator=(const CShownBox&) = delete;

    // True when the request to end closed this box.
    bool WasClosedForEnd() const;

    // Ends the box that is up, and any child its thread forks from now on
    // until it goes. Safe in a signal handler.
    static void CloseForEnd();
};

} // namespace platform
