#include <gtest/gtest.h>

#include <cstdlib>
#include <string>
#include <unistd.h>

// Leaks of libraries that are not ours, for this process. The same list, as a
// file, is handed to the programs the tests start (MEREL_LSAN_SUPPRESSIONS).
extern "C" const char* __lsan_default_suppressions()
{
    // Mesa's EGL driver keeps a small block per GL context it made until the
    // process ends.
    return "leak:libEGL_mesa.so\n";
}

// The sanitizer runtime follows each thread's dynamic TLS blocks (those of
// libraries loaded at run time, such as the LLVM of the software GL driver)
// by guessing their bounds from a header that the C library no longer
// writes. A block that happens to start 16 bytes into a page passes the
// guess: the allocator's own chunk header before it is read as the block's
// start and size, the leak check at exit scans a range from near address
// zero, its thread walk dies on signal 11, and the run fails after every
// test passed. Which block lands there shifts with any allocation made
// before. Not following the blocks apart only takes roots away, so it hides
// no leak; the C library allocates them with malloc and keeps them in the
// thread's TLS vector, itself reached from the static TLS, so what they
// point to is still found.
extern "C" const char* __asan_default_options()
{
    return "intercept_tls_get_addr=0";
}

int main(int argc, char** argv)
{
    // Whoever runs a test program by hand on a desktop must not get real
    // message boxes waiting for a click, nor sound from the speakers; the
    // programs the tests start inherit the same.
    setenv("SDL_VIDEODRIVER", "offscreen", 0);
    setenv("SDL_AUDIODRIVER", "dummy", 0);
    // The debugger link's named mappings have fixed names: each test process
    // and the programs it starts share a scope of their own, so that tests
    // running side by side never take each other's names.
    setenv("MEREL_OBJECT_SCOPE", ("test-" + std::to_string(::getpid())).c_str(), 0);
    setenv("LSAN_OPTIONS", "suppressions=" MEREL_LSAN_SUPPRESSIONS, 0);
    // The software GL driver rasterises on the calling thread: its worker
    // threads, still alive at exit, can crash LeakSanitizer's thread walk
    // there, and the tests' small frames gain nothing from them. What it
    // draws is the same with any number of threads, so pictures are judged
    // so; what a frame costs and what the driver keeps are not, and no
    // check of either relies on this: checks of memory run the driver at
    // its default threads in a process of their own (a game started with
    // hosttest::kDriverAtDefaultThreads, or a test program started again
    // with MEREL_TEST_DRIVER_AT_DEFAULT_THREADS set), and speed is measured
    // in bench/, which leaves the driver as players run it.
    if (std::getenv("MEREL_TEST_DRIVER_AT_DEFAULT_THREADS"))
        unsetenv("LP_NUM_THREADS");
    else
        setenv("LP_NUM_THREADS", "0", 0);
    ::testing::InitGoogleTest(&argc, argv);
    const int failed = RUN_ALL_TESTS();
    // ctest runs a whole suite as one entry: a run that skipped tests and
    // failed none answers with the status ctest was told means "skipped".
    const char* skipStatus = std::getenv("MEREL_TEST_SKIP_STATUS");
    if (failed == 0 && skipStatus && ::testing::UnitTest::GetInstance()->skipped_test_count() > 0)
        return std::atoi(skipStatus);
    return failed;
}
