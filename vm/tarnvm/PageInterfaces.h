#pragma once

#include <cstdint>

class IString;

// The plain page interfaces through which native code works on script
// values. They are not counted: a pointer is valid while its page lives,
// and pointers into a page's slots only until the page's block changes.
namespace tarnvm {

class IVMStruct;
class IVMArray;

// The script's global variables.
class IVMGlobal {
public:
    virtual const char* GetName(int index) = 0;
    virtual int GetCount() = 0;
    virtual int GetType(int index) = 0;
    // The slot of an int, float, bool or enum; the IString, IVMStruct or
    // IVMArray of a string, struct or array.
    virtual void* GetPointer(int index) = 0;
    // A string takes the NUL-terminated text `value`; struct and array
    // globals cannot be set; any other type takes the word `value` points to.
    virtual bool Set(int index, const void* value) = 0;

protected:
    ~IVMGlobal() = default;
};

// One script array, or one dimension of a multi-dimensional one.
class IVMArray {
public:
    // 79 when the elements are arrays, else the element type.
    virtual int GetType() = 0;
    virtual const char* GetStructName() = 0;
    virtual int GetCount() = 0;
    virtual int* GetIntPtr(int index) = 0;
    virtual float* GetFloatPtr(int index) = 0;
    virtual IString* GetString(int index) = 0;
    virtual IVMStruct* GetStruct(int index) = 0;
    virtual IVMArray* GetArray(int index) = 0;
    virtual int GetPageNumberAt(int index) = 0;
    virtual int GetRefIndexAt(int index) = 0;
    virtual int GetPageNumber() = 0;
    virtual bool SetInt(int index, int value) = 0;
    virtual bool SetFloat(int index, float value) = 0;
    virtual bool SetString(int index, const char* text) = 0;
    // The element takes a reference to the page; the old value is the
    // caller's to release first.
    virtual bool SetRef(int index, int page) = 0;
    virtual bool SetRefSlot(int index, int page, int slot) = 0;
    virtual bool Alloc(int count) = 0;
    virtual bool Realloc(int count) = 0;
    virtual bool Free() = 0;
    virtual bool Insert(int index) = 0;
    virtual bool Erase(int index) = 0;
    virtual void Swap(int a, int b) = 0;

protected:
    ~IVMArray() = default;
};

// One script object.
class IVMStruct {
public:
    virtual int* GetValues() = 0;
    virtual bool CopyFrom(IVMStruct* source) = 0;
    // Called on the source of a copy with the copy's page number: moves the
    // delegate entries that belong to the copy over to it.
    virtual bool CopyDelegateBindings(int copy) = 0;
    virtual const char* GetTypeName() = 0;
    virtual int GetCount() = 0;
    virtual int GetType(int index) = 0;
    virtual int* GetIntPtr(int index) = 0;
    virtual float* GetFloatPtr(int index) = 0;
    virtual IString* GetString(int index) = 0;
    virtual IVMStruct* GetStruct(int index) = 0;
    virtual IVMArray* GetArray(int index) = 0;
    virtual bool SetInt(int index, int value) = 0;
    virtual bool SetFloat(int index, float value) = 0;
    virtual bool SetString(int index, const char* text) = 0;

protected:
    ~IVMStruct() = default;
};

// One script delegate: an ordered list of (object, function) entries.
class IVMDelegate {
public:
    virtual bool Clear() = 0;
    virtual bool Set(int object, int function) = 0;
    virtual bool Add(int object, int function) = 0;
    virtual bool Remove(int object, int function) = 0;
    virtual int GetCount() = 0;
    virtual bool Contains(int object, int function) = 0;

protected:
    ~IVMDelegate() = default;
};

} // namespace tarnvm
