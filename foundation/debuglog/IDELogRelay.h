#pragma once

#include <chrono>
#include <cstddef>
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
// one that finds the mapping's name taken.
//
// The texts written before the link first serves (the start-up, before
// the environment's number may even be known) are kept, the newest
// kKeptTexts and kKeptBytes of them, and go first, in order, when it does.
// Once the serving thread is cleared, texts are dropped until the next
// one is set.
class CIDELogRelay {
public:
    static constexpr std::chrono::milliseconds kHandOverWait{2000};
    static constexpr std::size_t kKeptTexts = 256;
    static constexpr std::size_t kKeptBytes = 64 * 1024;

    // The process-wide relay.
    static CIDELogRelay& Get();

    // The calling thread serves the link from its first Serve on.
    void SetServingThread();
    // No thread serves any more; writers waiting give up at once, and the
    // texts kept are dropped.
    void ClearServingThread();
    // Delivers the texts kept and those other threads have handed over, in
    // the order they came; only on the serving thread, and not inside a
    // delivery.
    void Serve();
    // Sends the text, hands it over or drops it, as above.
    void Send(const std::string& text);

private:
    struct SHandedText {
        std::string text;
        bool done = false;
    };

    enum class EState { Starting, Serving, Ended };

    // Sends at once; the caller is the serving thread.
    void Deliver(const std::string& text);
    // Keeps a text written before the link serves; the caller holds the
    // lock.
    void Keep(const std::string& text);

    std::mutex m_mutex;
    EState m_state = EState::Starting;
    std::deque<std::string> m_kept;
    std::size_t m_keptBytes = 0;
    std::condition_variable m_delivered;
    std::deque<std::shared_ptr<SHandedText>> m_handed;
    std::thread::id m_servingThread;
    // Set while the serving thread delivers: a text it logs meanwhile (the
    // link serves records during the send) is not a reason to serve again.
    bool m_delivering = false;
};

} // namespace debuglog
