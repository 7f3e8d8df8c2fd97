// The application object's services to the effect editor: effects by
// instance, the models of polygon objects, and copying an object with its
// files from one effect into another.
#include "engine3d/core/ModelResourceManager.h"
#include "engine3d/core/PolyData.h"
#include "engine3d/core/vuza/App.h"
#include "engine3d/particles/ParticleEffect.h"
#include "engine3d/scene/Instance.h"
#include "foundation/common/PathString.h"
#include "foundation/common/StringConversion.h"
#include "foundation/filesystem/Directory.h"
#include "foundation/filesystem/WholeFile.h"
#include "foundation/formatter/FormatString.h"

namespace sealengine {

namespace {

bool IsFile(const std::string& path)
{
    return filesystem::GetEntryKind(path) == filesystem::EEntryKind::File;
}

// The name itself when the destination has no object of it; otherwise the
// name with the next free three-digit counter: "spark" gives "spark_002",
// "spark_007" gives "spark_008".
std::string UniqueObjectName(const CParticleEffect& effect, const std::string& name)
{
    if (effect.FindObjectIndexByName(name) < 0)
        return name;
    std::string base = name + "_";
    int counter = 1;
    if (name.size() >= 4 && name[name.size() - 4] == '_' &&
        StringToInt(std::string_view(name).substr(name.size() - 3), counter))
        base = name.substr(0, name.size() - 3);
    std::string candidate;
    do {
        // Three bytes of a name cannot hold a counter near the end of int.
        ++counter;
        candidate = base + FormatString("%03d", counter);
    } while (effect.FindObjectIndexByName(candidate) >= 0);
    return candidate;
}

// The first picture kind the folder has the name in; null when none.
const char* FindTexture(const std::string& folder, const std::string& name)
{
    for (const char* extension : {".bmp", ".tga", ".png"}) {
        if (IsFile(folder + name + extension))
            return extension;
    }
    return nullptr;
}

// The picture of the name, copied over the destination's; false when the
// source has none or the copy fails.
bool CopyTextureFile(const std::string& destination, const std::string& source, const std::string& name)
{
    const char* extension = FindTexture(source, name);
    return extension && CopyFileReplacing(destination + name + extension, source + name + extension);
}

// The picture and its numbered frames name_01, name_02, ... up to the first
// one missing.
bool CopyEffectTexture(const std::string& destination, const std::string& source, const std::string& name)
{
    if (name.empty())
        return true;
    if (!CopyTextureFile(destination, source, name))
        return false;
    for (int frame = 1;; ++frame) {
        const std::string numbered = FormatString("%s_%02d", name.c_str(), frame);
        if (!FindTexture(source, numbered))
            return true;
        if (!CopyTextureFile(destination, source, numbered))
            return false;
    }
}

// Names from effect data and scripts must keep a copy inside the 3-D
// loose-file folder.
bool StaysInside(const std::string& name)
{
    return name.empty() || IsPathInsideFolder(name);
}

} // namespace

std::shared_ptr<CParticleEffect> CApp::GetInstanceEffect(int layer, int instance) const
{
    const std::shared_ptr<CInstance> found = GetInstance(layer, instance);
    return found ? found->GetParticleEffect() : nullptr;
}

common::CCountedRef<CPolyData> CApp::GetEffectObjectModel(const CParticleEffect& effect,
                                                          const CParticleEffectObject& object) const
{
    if (!m_resources || object.kind != kObjectPolygon || object.polygon.empty())
        return common::CCountedRef<CPolyData>();
    return m_resources->GetPolyData(AddBackslash(effect.GetName()) + object.polygon, false);
}

int CApp::GetEffectObjectMotionCount(const CParticleEffect& effect, const CParticleEffectObject& object) const
{
    const common::CCountedRef<CPolyData> model = GetEffectObjectModel(effect, object);
    return model ? static_cast<int>(model->GetMotionEntries().size()) : 0;
}

std::string CApp::GetEffectObjectMotionName(const CParticleEffect& effect, const CParticleEffectObject& object,
                                            int index) const
{
    const common::CCountedRef<CPolyData> model = GetEffectObjectModel(effect, object);
    if (!model || index < 0 || static_cast<std::size_t>(index) >= model->GetMotionEntries().size())
        return std::string();
    return model->GetMotionEntries()[static_cast<std::size_t>(index)].name;
}

bool CApp::CopyEffectObject(int layer, int destination, int object, int source, std::int32_t sourceId)
{
    const std::shared_ptr<CParticleEffect> to = GetInstanceEffect(layer, destination);
    const std::shared_ptr<CParticleEffect> from = GetInstanceEffect(layer, source);
    CParticleEffectObject* target = to ? to->GetObject(object) : nullptr;
    const CParticleEffectObject* copied = from ? from->FindObjectByUID(sourceId) : nullptr;
    if (!target || !copied)
        return false;
    const bool sameFolder = to->GetName() == from->GetName();
    const std::string& fileName = copied->kind == kObjectBillboard ? copied->texture
                                  : copied->kind == kObjectPolygon ? copied->polygon
                                                                   : std::string();
    if (!sameFolder && (!m_resources || !IsPathInsideFolder(to->GetName()) ||
                        !IsPathInsideFolder(from->GetName()) || !StaysInside(fileName)))
        return false;

    // Copied whole first: the source may be this very effect.
    const CParticleEffectObject original = *copied;
    const std::string name = UniqueObjectName(*to, original.name);
    const std::int32_t uid = target->uid;
    const bool kept = target->editorFlags[2];
    *target = original;
    target->uid = uid;
    target->editorFlags[2] = kept;
    target->name = name;
    if (sameFolder)
        return true;

    const std::string& loose = m_resources->GetFolder();
    const std::string toFolder = loose + AddBackslash(to->GetName());
    const std::string fromFolder = loose + AddBackslash(from->GetName());
    if (original.kind == kObjectBillboard)
        return CopyEffectTexture(toFolder, fromFolder, original.texture);
    if (original.kind != kObjectPolygon || original.polygon.empty())
        return true;
    // A model that only the archive holds has no folder to copy.
    const std::string modelFolder = fromFolder + original.polygon;
    if (filesystem::GetEntryKind(modelFolder) != filesystem::EEntryKind::Folder)
        return true;
    return CopyDirectoryTree(toFolder + original.polygon, modelFolder);
}

} // namespace sealengine
