/*
 * Keeps a list of models that are stepped together and offers that step to the script machine as
 * one library function. The engine lives in a single static holder, which the create, destroy and
 * get functions share. A call to the dispatcher finds the engine there and returns whether every
 * model's step succeeded.
 */
#include "engine3d/core/zudodo/ZudodoModelEngine.h"

#include "engine3d/core/vuza/VuzaEngineTable.h"
#include "parts/script/PartsEngineLibrary.h"
#include "vm/hllbinder/HLLBinder.h"
#include "vm/tarnvm/HLLValue.h"

#include <algorithm>
#include <memory>

namespace {

std::unique_ptr<zudodo::CZudodoModelEngine>& Global()
{
    static std::unique_ptr<zudodo::CZudodoModelEngine> engine;
    return engine;
}

} // namespace

namespace zudodo {

bool CZudodoModelEngine::AddModel(IZudodoModel* model)
{
    // Taking the model out first keeps each pointer in the list at most once: with A, B
    // registered, adding A again leaves B, A.
    RemoveModel(model);
    m_models.push_back(model);
    return true;
}

bool CZudodoModelEngine::RemoveModel(IZudodoModel* model)
{
    const auto found = std::find(m_models.begin(), m_models.end(), model);
    if (found == m_models.end())
        return false;
    m_models.erase(found);
    return true;
}

bool CZudodoModelEngine::UpdateModels()
{
    // A model may register or leave while it builds; the frame steps those
    // that were there when it began.
    const std::vector<IZudodoModel*> models = m_models;
    for (IZudodoModel* model : models) {
        if (!model->Update())
            return false;
    }
    return true;
}

tarnvm::CHLLValue* ZudodoModelEngineDispatch(tarnvm::CHLLValue* result, unsigned function,
                                             std::vector<tarnvm::CHLLArg>*)
{
    CZudodoModelEngine* engine = GetZudodoModelEngine();
    if (function != 0 || !engine) {
        result->SetInvalid();
        return result;
    }
    result->SetBool(engine->UpdateModels());
    return result;
}

namespace {

bool MatchesDeclaration(std::size_t number, const tarnvm::SLibraryFunction& declared)
{
    // The bound is tested first, because the row may be read only for a number inside the table.
    return number < static_cast<std::size_t>(sealengine::kZudodoFunctionCount) &&
           partsengine::MatchesLibraryRow(sealengine::kZudodoFunctions[number], declared);
}

} // namespace

bool RegisterHLLLibrary()
{
    return hllbinder::RegisterHLLLibrary("ZudodoModelEngine", ZudodoModelEngineDispatch, MatchesDeclaration);
}

} // namespace zudodo

bool CreateZudodoModelEngine()
{
    // The new engine starts with an empty list, so models of the old one must register again to be
    // stepped.
    Global() = std::make_unique<zudodo::CZudodoModelEngine>();
    return true;
}

void DestroyZudodoModelEngine()
{
    Global().reset();
}

zudodo::CZudodoModelEngine* GetZudodoModelEngine()
{
    return Global().get();
}
