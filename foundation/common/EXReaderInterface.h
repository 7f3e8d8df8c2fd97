#pragma once

#include "foundation/common/Interface.h"

class IString;
// A script array page (vm/tarnvm/PageInterfaces.h); the EX readers append
// names to it.
namespace tarnvm {
class IVMArray;
}

// The EX data interfaces. The data subsystem implements them; they are
// declared here because every subsystem reads EX data, the foundation's
// wrappers included.
//
// Type codes: 1 int, 2 float, 3 string, 4 table, 5 array, 6 tree, 7 inner
// tree node; 0 when missing. A missing name or index never fails: value
// reads give the caller's default, pointer queries null, name queries false.
// Every pointer handed out is borrowed from its reader.

class IEXTableReader;
class IEXArrayReader;

// A node of EX data; names may be dotted paths where the implementation
// allows. Not counted.
class IEXTreeReader {
public:
    virtual int GetType(const char* name) = 0;
    virtual bool Exists(const char* name) = 0;
    virtual int GetInt(const char* name, int defaultValue) = 0;
    virtual float GetFloat(const char* name, float defaultValue) = 0;
    // Sets out to the text or to the default; nothing when out is null.
    virtual void GetString(IString* out, const char* name, const char* defaultValue) = 0;
    virtual int GetTreeCount() = 0;
    virtual int GetDataCount() = 0;
    // The name of the index-th sub-tree child (value child); false when out
    // is null or the index is out of range.
    virtual bool GetTreeName(IString* out, int index) = 0;
    virtual bool GetDataName(IString* out, int index) = 0;
    virtual IEXTreeReader* GetTree(const char* name) = 0;
    virtual IEXTableReader* GetTable(const char* name) = 0;
    virtual IEXArrayReader* GetArray(const char* name) = 0;

protected:
    ~IEXTreeReader() = default;
};

// An EX array; an index below 0 or not below the count gives 0, false or the
// default. Not counted.
class IEXArrayReader {
public:
    virtual int GetType(int index) = 0;
    virtual bool Exists(int index) = 0;
    virtual int GetCount() = 0;
    virtual int GetInt(int index, int defaultValue) = 0;
    virtual float GetFloat(int index, float defaultValue) = 0;
    virtual void GetString(IString* out, int index, const char* defaultValue) = 0;

protected:
    ~IEXArrayReader() = default;
};

// An EX table: rows of cells, columns with names; a key column makes rows
// findable by key. Not counted.
class IEXTableReader {
public:
    virtual int GetType(int row, int column) = 0;
    virtual bool Exists(int row, int column) = 0;
    virtual int GetRowCount() = 0;
    virtual int GetColumnCount() = 0;
    virtual int GetInt(int row, int column, int defaultValue) = 0;
    virtual float GetFloat(int row, int column, float defaultValue) = 0;
    virtual void GetString(IString* out, int row, int column, const char* defaultValue) = 0;
    // -1 when absent.
    virtual int FindRowByStringKey(const char* key) = 0;
    virtual int FindRowByIntKey(int key) = 0;
    virtual int GetColumnIndex(const char* name) = 0;

protected:
    ~IEXTableReader() = default;
};

// A counted reader over one EX source; its second base is its root node.
class IEXReader : public IInterface, public IEXTreeReader {
public:
    // Analyses the source again.
    virtual bool Reanalyse() = 0;
    // Appends the names of the sub-trees (values) of the tree at name, the
    // root for "", to the script's string array.
    virtual bool GetTreeNames(tarnvm::IVMArray* array, const char* name) = 0;
    virtual bool GetValueNames(tarnvm::IVMArray* array, const char* name) = 0;

protected:
    ~IEXReader() = default;
};

// An ordered list of readers that reads as one: the first reader that has a
// name answers for it. The main EX data is such a list.
class IEXReaderList : public IEXReader {
public:
    // False for null; otherwise the list takes over the caller's reference.
    virtual bool AddFront(IEXReader* reader) = 0;
    virtual bool AddBack(IEXReader* reader) = 0;

protected:
    ~IEXReaderList() = default;
};
