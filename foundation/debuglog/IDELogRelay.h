#pragma once

#include <chrono>
#include <condition_variable>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

namespace debuglog {

// The log's copy to the outside development environment that the switch
// "H" names by its link number: each text in a new mapping "QuillVMOutput"
// (its bytes and a NUL, nothing else), then WM_USER to the environment over
// the main window's link, which returns once the environment has read it;
// the mapping goes after, so the next text can take the name again.
//
// The link is served by one thread (the main window's). A text written on
// another thread is handed to it and its writer waits, as a blocking send
// would, but only for kHandOverWait: the serving thread may itself be
// waiting on that writer. A text not delivered by then is dropped, as is
// one that finds the mapping's name taken, and every text while no thread
// serves.
class CIDELogRelay {
public:
    static constexpr std::chrono::milliseconds kHandOverWait{2000};

    // The process-wide relay.
    static CIDELogRelay& Get();

    // The calling thread serves the link from now on.
    void SetServingThread();
    // No thread serves any more; writers waiting give up at once.
    void ClearServingThread();
    // Delivers the texts other threads have handed over, in the order they
    // came; only on the serving thread, and not inside a delivery.
    void Serve();
    // Sends the text, hands it over or drops it, as above.
    void Send(const std::string& text);

private:
    struct SHandedText {
        std::string text;
        bool done = false;
    };

    // Sends at once; the caller is the serving thread.
    void Deliver(const std::string& text);

    std::mutex m_mutex;
    std::condition_variable m_delivered;
    std::deque<std::shared_ptr<SHandedText>> m_handed;
    std::thread::id m_servingThread;
    // Set while the serving thread delivers: a text it logs meanwhile (the
    // link serves records during the send) is not a reason to serve again.
    bool m_delivering = false;
};

} // namespace debuglog
