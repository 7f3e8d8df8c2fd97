#pragma once

#include "foundation/common/RefCounter.h"
#include "images/decodecg/DecodeCGInterface.h"

#include <atomic>
#include <string>

namespace cgmanager {

class CCGManager;

// A surface handed out at once whose CG the worker decodes later. It reads
// as empty (size 0, null addresses) until then, and for ever when the CG
// cannot be loaded. The frame reads it without a lock: the worker publishes
// the decoded CG once, with release order.
class CThreadSurface : public common::SuicideRefCounter<ISurface> {
public:
    CThreadSurface(CCGManager* manager, std::string name);

    std::uint8_t* GetPixelAddress(int x, int y) override;
    std::uint8_t* GetAlphaAddress(int x, int y) override;
    int GetWidth() override;
    int GetHeight() override;
    int GetBitsPerPixel() override;
    int GetPitch() override;
    int GetAlphaPitch() override;
    bool HasColor() override;
    bool HasAlpha() override;

    // On the worker: loads the CG through the manager; false when it is
    // nowhere.
    bool Build();

protected:
    ~CThreadSurface() override;

private:
    CCGManager* m_manager;
    std::string m_name;
    std::atomic<ICGSurface*> m_surface{nullptr};
};

} // namespace cgmanager
