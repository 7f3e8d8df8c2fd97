#include "platform/ShownBox.h"

#include <atomic>
#include <csignal>
#include <new>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/prctl.h>
#include <unistd.h>

namespace platform {

namespace {

// Shared with the box's children. A request to end that comes between a
// fork and the child's first step must still end the child: the child
// tells its process id and then looks whether the request came, the
// request is marked and then the child looked up, so one of the two sees
// the other.
struct SShared {
    std::atomic<pid_t> child{0};
    std::atomic<bool> closing{false};
};
static_assert(std::atomic<pid_t>::is_always_lock_free && std::atomic<bool>::is_always_lock_free);

std::atomic<SShared*> g_shared{nullptr};
std::atomic<bool> g_boxUp{false};
pthread_t g_boxThread{};
pid_t g_parent = 0;

// Runs in every child forked while a box is up; only the box's thread's
// children are the box's. Only calls that are safe in a forked child.
extern "C" void OnForkedChild()
{
    SShared* shared = g_shared.load();
    if (!shared || !g_boxUp.load() || !pthread_equal(pthread_self(), g_boxThread))
        return;
    // Whatever ends the program ends its box: a second request to end, a
    // crash, a kill.
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    if (getppid() != g_parent)
        _exit(1);
    shared->child.store(getpid());
    if (shared->closing.load())
        _exit(1);
}

// Made at the first box and kept for the process; null when no shared
// page can be had, and boxes are then shown untracked.
SShared* Shared()
{
    static SShared* const shared = []() -> SShared* {
        void* page = mmap(nullptr, sizeof(SShared), PROT_READ | PROT_WRITE, MAP_SHARED | MAP_ANONYMOUS, -1, 0);
        if (page == MAP_FAILED)
            return nullptr;
        if (pthread_atfork(nullptr, nullptr, OnForkedChild) != 0) {
            munmap(page, sizeof(SShared));
            return nullptr;
        }
        return new (page) SShared;
    }();
    g_shared.store(shared);
    return shared;
}

} // namespace

CShownBox::CShownBox()
{
    SShared* shared = Shared();
    if (!shared)
        return;
    g_boxThread = pthread_self();
    g_parent = getpid();
    shared->child.store(0);
    shared->closing.store(false);
    g_boxUp.store(true);
}

CShownBox::~CShownBox()
{
    g_boxUp.store(false);
    if (SShared* shared = g_shared.load())
        shared->child.store(0);
}

bool CShownBox::WasClosedForEnd() const
{
    SShared* shared = g_shared.load();
    return shared && shared->closing.load();
}

void CShownBox::CloseForEnd()
{
    SShared* shared = g_shared.load();
    if (!shared || !g_boxUp.load())
        return;
    shared->closing.store(true);
    const pid_t child = shared->child.load();
    if (child > 0)
        kill(child, SIGKILL);
}

} // namespace platform
