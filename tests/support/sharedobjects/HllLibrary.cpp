// A script library served by a shared object, for the tests of binding and
// of calls with argument lists built at run time. Every call records what it
// received, so a test can check each argument in its place.
#include "foundation/common/StringWrapper.h"

#include <cstring>

#define FIXTURE_EXPORT extern "C" __attribute__((visibility("default")))

namespace {

constexpr int kMaxArguments = 26;
int g_ints[kMaxArguments];
float g_floats[kMaxArguments];
void* g_pointers[kMaxArguments];
int g_calls;

} // namespace

// Arguments cycle through int, float and pointer: 0 int, 1 float, 2 pointer,
// 3 int, ... so that integer and floating-point registers fill up together
// and the last ones go on the stack.
FIXTURE_EXPORT int Mixed26(int a0, float a1, void* a2, int a3, float a4, void* a5, int a6, float a7, void* a8,
                           int a9, float a10, void* a11, int a12, float a13, void* a14, int a15, float a16,
                           void* a17, int a18, float a19, void* a20, int a21, float a22, void* a23, int a24,
                           float a25)
{
    const int ints[] = {a0, a3, a6, a9, a12, a15, a18, a21, a24};
    const float floats[] = {a1, a4, a7, a10, a13, a16, a19, a22, a25};
    void* const pointers[] = {a2, a5, a8, a11, a14, a17, a20, a23};
    for (int i = 0; i < 9; ++i) {
        g_ints[i * 3] = ints[i];
        g_floats[i * 3 + 1] = floats[i];
    }
    for (int i = 0; i < 8; ++i)
        g_pointers[i * 3 + 2] = pointers[i];
    ++g_calls;
    return 2600;
}

FIXTURE_EXPORT int RecordedInt(int index)
{
    return index >= 0 && index < kMaxArguments ? g_ints[index] : 0;
}

FIXTURE_EXPORT float RecordedFloat(int index)
{
    return index >= 0 && index < kMaxArguments ? g_floats[index] : 0.0f;
}

FIXTURE_EXPORT void* RecordedPointer(int index)
{
    return index >= 0 && index < kMaxArguments ? g_pointers[index] : nullptr;
}

FIXTURE_EXPORT int CallCount()
{
    return g_calls;
}

FIXTURE_EXPORT float OnePointFive()
{
    ++g_calls;
    return 1.5f;
}

FIXTURE_EXPORT void Nothing()
{
    ++g_calls;
}

FIXTURE_EXPORT float Scale(float x, int factor)
{
    ++g_calls;
    return x * static_cast<float>(factor);
}

// A ref int argument: the script variable's slot.
FIXTURE_EXPORT int Increment(int* slot)
{
    ++g_calls;
    return slot ? ++*slot : -1;
}

// A string argument: the script string's interface.
FIXTURE_EXPORT int Length(IString* text)
{
    ++g_calls;
    return text ? static_cast<int>(std::strlen(text->Get())) : -1;
}

FIXTURE_EXPORT void Rename(IString* text)
{
    ++g_calls;
    if (text)
        text->Set("renamed");
}

// Declared with an argument no shared object can receive: never called.
FIXTURE_EXPORT int Untouched(void*)
{
    ++g_calls;
    return -1;
}
