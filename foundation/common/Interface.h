#pragma once

// Root of every reference-counted interface. Objects are created with one
// reference, owned by their creator, and destroy themselves in the Release
// that brings the count to zero; nobody deletes them directly.
class IInterface {
public:
    virtual int AddRef() = 0;
    virtual int Release() = 0;

protected:
    ~IInterface() = default;
};
