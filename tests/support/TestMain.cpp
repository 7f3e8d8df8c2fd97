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
    // there, and the tests' small frames gain nothing from them.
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
