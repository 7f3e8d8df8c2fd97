#pragma once

#include "parts/sprites/Sprite.h"

#include <string>

namespace partsengine {

// What the plain part's view asks of its Flat sprites (type 26), whose kind
// a higher library builds and registers.
class IFlatSprite : public CSprite {
public:
    virtual std::string GetFlatName() const = 0;
    // On the time line's end frame; also without a Flat or a time line.
    virtual bool IsAtEnd() const = 0;
    // False without a Flat.
    virtual bool SeekToEnd() = 0;
    virtual bool SeekFrame(int frame) = 0;
    virtual std::string GetSoundProxy(const std::string& name) const = 0;
    virtual std::string GetFlatInformation() = 0;
    // An asynchronous load is in flight; every Flat sprite answers it.
    bool IsLoading() const override = 0;

protected:
    IFlatSprite() = default;
    ~IFlatSprite() override = default;
};

} // namespace partsengine
