// Particle effects of the resource manager: read anew for every request.
#include "engine3d/core/ModelResourceManager.h"
#include "engine3d/particles/ParticleEffect.h"
#include "foundation/common/PathString.h"

namespace sealengine {

std::string GetEffectFilePath(const std::string& name)
{
    return AddBackslash(name) + GetFileName(name) + ".3de";
}

std::shared_ptr<CParticleEffect> CModelResourceManager::LoadParticleEffect(const std::string& name)
{
    const std::string path = GetEffectFilePath(name);
    common::CInterfacePtr<IMemory> bytes;
    // A true result alone does not promise bytes, so the holder is tested as well.
    if (!LoadFileToMemory(path, bytes) || !bytes.IsSet())
        return nullptr;
    auto effect = std::make_shared<CParticleEffect>(name, m_folder + path);
    IMemory* memory = bytes.Get();
    const int size = memory->GetSize();
    // A negative size is turned into 0 before the cast, which would otherwise make it a huge
    // unsigned length.
    if (!effect->ReadText(memory->GetBuffer(), size > 0 ? static_cast<std::size_t>(size) : 0))
        return nullptr;
    // The path chara\fire\fire.3de gives the sound chara\fire\fire.wav. A null sound does not fail
    // the effect.
    effect->SetSound(GetSoundMemory(RemoveExtension(path) + ".wav"));
    return effect;
}

} // namespace sealengine
