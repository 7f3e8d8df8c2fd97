#pragma once

class IString;
class IVMStruct;

// A script array page as native code sees it. The virtual machine implements
// it; libraries of every subsystem fill and read script arrays through it.
// Not counted: valid while the page lives.
//
// Operations on an element first check its index and fail (false, null, -1
// or 0) when it is negative or not below the element count. A
// multi-dimensional array is a tree of pages: its elements are inner arrays.
class IVMArray {
public:
    // 79 for an outer array of a multi-dimensional one, else the element
    // type code.
    virtual int GetType() = 0;
    // The struct's name for arrays of structs; null otherwise.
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
    virtual bool SetRef(int index, int pageNumber) = 0;
    virtual bool SetRefSlot(int index, int pageNumber, int slotIndex) = 0;
    // Drops the elements and makes count new ones.
    virtual bool Alloc(int count) = 0;
    // Keeps the elements that stay; a count below 1 empties the array.
    virtual bool Realloc(int count) = 0;
    virtual bool Free() = 0;
    virtual bool Insert(int index) = 0;
    virtual bool Erase(int index) = 0;
    virtual void Swap(int indexA, int indexB) = 0;

protected:
    ~IVMArray() = default;
};
