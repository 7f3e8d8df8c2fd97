#pragma once

#include "foundation/common/Interface.h"

class IMemory;
class IString;

// One archive identifier's entries, merged from every archive file added
// to it. Names are matched without their extension and without regard to
// ASCII case, '/' counting as '\'. The reading operations change nothing
// and open a file handle of their own, so worker threads may call them
// while the main thread does too; adding files and searching belong to the
// main thread.
class IOBKFile : public IInterface {
public:
    // The entry's first min(size, entry size) bytes, size taken as unsigned
    // (0 and negative sizes read the whole entry), as a new block whose one
    // reference the caller releases; null when there is no such entry or it
    // cannot be read.
    virtual IMemory* Load(const char* name, int size) = 0;
    virtual IMemory* LoadAll(const char* name) = 0;
    virtual bool Exists(const char* name) = 0;
    virtual int GetCount() = 0;
    // The normalised name of the index-th entry in table order; empty for an
    // index outside the table.
    virtual void GetName(IString* out, int index) = 0;
    // Each search replaces the found list and returns its length. An empty
    // pattern finds every entry.
    virtual int FindContaining(const char* pattern) = 0;
    virtual int FindPrefix(const char* pattern) = 0;
    virtual int FindSuffix(const char* pattern) = 0;
    virtual int GetFoundCount() = 0;
    virtual void GetFoundName(IString* out, int index) = 0;

protected:
    ~IOBKFile() = default;
};

// The one place the engine and the scripts open archives: one archive
// object per archive identifier, made on first use.
class IOBKFactory : public IInterface {
public:
    // Whether the game folder holds the archive file of that name (its
    // extension replaced by ".obk").
    virtual bool Exists(const char* name) = 0;
    // Adds the archive file to the identifier's object; false when it cannot
    // be read (the object stays, with whatever it held).
    virtual bool Open(int id, const char* fileName) = 0;
    // Borrowed; an empty object is made for a new identifier.
    virtual IOBKFile* Get(int id) = 0;

protected:
    ~IOBKFactory() = default;
};
