/*
 * Stands in for the 3-D engine, so that sprites can create, bind, save and release layer plug-ins
 * without it. CFake3DEngine installs itself as the layer plug-in engine while it lives and owns
 * its CFakePlugin objects; an index handed out by CreatePlugin names one slot for good. Binding
 * and releasing are passed on to the manager, which must outlive the engine. Tests read the public
 * counters and tables, and clear the switches to make calls fail.
 */
#pragma once

#include "foundation/fileimage/FileImageAnalyser.h"
#include "foundation/fileimage/FileImageMaker.h"
#include "foundation/graphics/DrawD3DPlugin.h"
#include "foundation/graphics/LayerPluginEngine.h"
#include "parts/core/DrawD3DPluginManager.h"

#include <map>
#include <memory>
#include <vector>

namespace spritetest {

using partsengine::CDrawD3DPluginManager;

// A layer plug-in that counts its references and builds.
class CFakePlugin final : public IDrawD3DPlugin {
public:
    int AddRef() override { return ++references; }
    // Only counts and never deletes: the engine's lists own the object, so the count can still be
    // read at 0.
    int Release() override { return --references; }
    bool Build() override
    {
        ++builds;
        return true;
    }
    bool Draw() override { return true; }

    int references = 1;
    int builds = 0;
};

// The 3-D engine's plug-in table as the parts see it: binding registers the
// plug-in with the manager under the part number, as the engine does.
class CFake3DEngine final : public ILayerPluginEngine {
public:
    explicit CFake3DEngine(CDrawD3DPluginManager& manager) : m_manager(manager) { SetLayerPluginEngine(this); }
    ~CFake3DEngine() { SetLayerPluginEngine(nullptr); }

    int CreatePlugin() override
    {
        if (!creates)
            return -1;
        // Slots are only ever added, so an index is not given out twice.
        slots.push_back(std::make_unique<CFakePlugin>());
        return int(slots.size()) - 1;
    }
    bool BindPlugin(int index, int partNumber) override
    {
        if (!binds || !Valid(index))
            return false;
        bound[index] = partNumber;
        m_manager.AddPlugin(partNumber, slots[std::size_t(index)].get());
        return true;
    }
    bool UnbindPlugin(int index) override
    {
        if (!unbinds || !Valid(index))
            return false;
        // Unbinding a live plug-in that was never bound still succeeds.
        if (bound.count(index))
            m_manager.RemovePlugin(bound[index]);
        bound.erase(index);
        return true;
    }
    bool ReleasePlugin(int index) override
    {
        // Releasing a slot again succeeds, but an index never handed out fails: after one
        // CreatePlugin, 0 passes twice and 1 does not.
        if (!Valid(index))
            return index >= 0 && index < int(slots.size());
        m_manager.DetachPluginEverywhere(slots[std::size_t(index)].get());
        // An engine sprite may still hold it: a counted plug-in outlives
        // its slot until the last holder lets go.
        retired.push_back(std::move(slots[std::size_t(index)]));
        return true;
    }
    bool SavePluginLayerState(int index, fileimage::CFileImageMaker& maker) override
    {
        if (!Valid(index))
            return false;
        // The index is part of the value, so slot 2 writes 1002 and a record can be traced to its
        // plug-in.
        maker.WriteInt32(1000 + index);
        return true;
    }
    bool LoadPluginLayerState(int index, fileimage::CFileImageAnalyser& reader) override
    {
        std::int32_t state = 0;
        // The state is noted only after a live slot and a complete read; the comma then makes the
        // result true.
        return Valid(index) && reader.ReadInt32(state) && (loadedStates.push_back(state), true);
    }

    int LivePlugins() const
    {
        int live = 0;
        for (const auto& slot : slots)
            live += slot ? 1 : 0;
        return live;
    }
    CFakePlugin* Plugin(int index) const { return slots[std::size_t(index)].get(); }

    std::vector<std::unique_ptr<CFakePlugin>> slots;
    std::vector<std::unique_ptr<CFakePlugin>> retired;
    // Slot index to part number.
    std::map<int, int> bound;
    std::vector<int> loadedStates;
    bool creates = true, binds = true, unbinds = true;

private:
    // The range is tested before the slot is looked at; a released slot is null and counts as
    // invalid.
    bool Valid(int index) const { return index >= 0 && index < int(slots.size()) && slots[std::size_t(index)]; }

    CDrawD3DPluginManager& m_manager;
};

} // namespace spritetest
