#pragma once

#include "foundation/common/Interface.h"
#include "foundation/graphics/DrawD3DPlugin.h"

// How the 3-D engine puts its layer plug-ins into the parts that show them
// (3-D layer parts, found by part number) and takes them out again.
class IDrawD3DPluginManager : public IInterface {
public:
    // False without a part of that number; true, changing nothing, when the
    // part shows no 3-D layer; else whether the layer took the plug-in.
    virtual bool AddPlugin(int partNumber, IDrawD3DPlugin* plugin) = 0;
    virtual bool RemovePlugin(int partNumber) = 0;
    // Takes the plug-in out of the 3-D layer part that holds it; false when
    // none did.
    virtual bool DetachPluginEverywhere(IDrawD3DPlugin* plugin) = 0;

protected:
    ~IDrawD3DPluginManager() = default;
};
