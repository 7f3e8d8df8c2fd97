#pragma once

#include <vector>

namespace tarnvm {
class CHLLArg;
class CHLLValue;
} // namespace tarnvm

// A model that builds its frame when the model engine steps it.
class IZudodoModel {
public:
    virtual bool Update() = 0;

protected:
    ~IZudodoModel() = default;
};

// The component that steps every registered model once a frame, in the
// order they registered. Not counted: the component list owns it.
class IZudodoModelEngine {
public:
    // Registers the model at the end, moving it there when it was already
    // registered. Always true.
    virtual bool AddModel(IZudodoModel* model) = 0;
    // False when the model was not registered.
    virtual bool RemoveModel(IZudodoModel* model) = 0;
    virtual ~IZudodoModelEngine() = default;
};

namespace zudodo {

class CZudodoModelEngine final : public IZudodoModelEngine {
public:
    bool AddModel(IZudodoModel* model) override;
    bool RemoveModel(IZudodoModel* model) override;
    // Steps every model in order; false, leaving the rest for the next
    // frame, at the first that fails.
    bool UpdateModels();
    const std::vector<IZudodoModel*>& GetModels() const { return m_models; }

private:
    std::vector<IZudodoModel*> m_models;
};

// "ZudodoModelEngine": function 0 steps the models; every other number is
// invalid.
tarnvm::CHLLValue* ZudodoModelEngineDispatch(tarnvm::CHLLValue* result, unsigned function,
                                             std::vector<tarnvm::CHLLArg>* arguments);
// Makes the binder serve "ZudodoModelEngine", checking declarations against
// its table row. False when the binder refused the name.
bool RegisterHLLLibrary();

} // namespace zudodo

// The program's one model engine; a second creation replaces the first.
bool CreateZudodoModelEngine();
void DestroyZudodoModelEngine();
// Null while none exists.
zudodo::CZudodoModelEngine* GetZudodoModelEngine();
