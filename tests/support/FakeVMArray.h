/*
 * Stands in for a script array with a plain vector of strings, and answers requests for other
 * element kinds with fixed failure values. Alloc or Realloc has to set the size before SetString
 * can store anything.
 */
#pragma once

#include "foundation/common/VMArray.h"

#include <string>
#include <vector>

namespace testsupport {

// A script string array for tests of code that fills one, until the
// virtual machine's own pages exist: strings only, element indexes checked.
class CFakeVMArray : public IVMArray {
public:
    std::vector<std::string> strings;
    // SetString fails from this index on (-1: never).
    int failFrom = -1;

    int GetType() override { return 12; }
    const char* GetStructName() override { return nullptr; }
    int GetCount() override { return static_cast<int>(strings.size()); }
    int* GetIntPtr(int) override { return nullptr; }
    float* GetFloatPtr(int) override { return nullptr; }
    IString* GetString(int) override { return nullptr; }
    IVMStruct* GetStruct(int) override { return nullptr; }
    IVMArray* GetArray(int) override { return nullptr; }
    int GetPageNumberAt(int) override { return -1; }
    int GetRefIndexAt(int) override { return 0; }
    int GetPageNumber() override { return -1; }
    bool SetInt(int, int) override { return false; }
    bool SetFloat(int, float) override { return false; }
    // With five strings and failFrom at 3, indexes 0 to 2 are stored while 3 and 4 fail and keep
    // their old text. The text must not be null.
    bool SetString(int index, const char* text) override
    {
        if (index < 0 || index >= GetCount() || (failFrom >= 0 && index >= failFrom))
            return false;
        strings[static_cast<std::size_t>(index)] = text;
        return true;
    }
    bool SetRef(int, int) override { return false; }
    bool SetRefSlot(int, int, int) override { return false; }
    bool Alloc(int count) override
    {
        // Every old string is replaced by an empty one; a count of zero or less leaves an empty
        // array.
        strings.assign(count > 0 ? static_cast<std::size_t>(count) : 0, std::string());
        return true;
    }
    bool Realloc(int count) override
    {
        // Unlike Alloc this keeps what fits: "a", "b" resized to 3 becomes "a", "b" and an empty
        // string.
        strings.resize(count > 0 ? static_cast<std::size_t>(count) : 0);
        return true;
    }
    bool Free() override
    {
        strings.clear();
        return true;
    }
    bool Insert(int) override { return false; }
    bool Erase(int) override { return false; }
    void Swap(int, int) override {}
};

} // namespace testsupport
