#pragma once

namespace partsengine {

class CLLParts;

// A painter of a widget's plain look: it appends its drawing commands to
// the construction sprite of one state of a plain part.
class IAddConstructionPartsProcess {
public:
    virtual void AddProcesses(CLLParts& parts, int width, int height, int state) = 0;
    virtual bool IsChanged() = 0;

protected:
    ~IAddConstructionPartsProcess() = default;
};

} // namespace partsengine
