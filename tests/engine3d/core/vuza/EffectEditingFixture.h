/*
 * Puts particle effects on disk, loads them into instances and drives the numbered library
 * functions on them. A test builds an effect in memory with AddObject and hands it to LoadEffect,
 * which writes its text below kLoose and makes an instance from that file. The get and set helpers
 * then address one parameter of one object, by way of Address, and report the function's answer,
 * with the value read back for the getters. Effect gives direct access to the loaded definition,
 * so a test can compare it with what the functions report.
 */
#pragma once

#include "engine3d/particles/ParticleEffect.h"
#include "tests/engine3d/core/vuza/InstanceLibraryFixture.h"
#include "vm/tarnvm/ArrayPage.h"
#include "vm/tarnvm/PageTable.h"

#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace layertest {

// Effect instances of layer 0 loaded inline from effects written below the
// 3-D loose-file folder, and the editing functions' calls on them.
class EffectEditingTest : public InstanceLibraryTest {
protected:
    static constexpr char kLoose[] = "DebugData/01_First/3D/";

    void SetUp() override
    {
        InstanceLibraryTest::SetUp();
        // A skip or fatal failure in the base SetUp only returns from that call, so it has to be
        // tested here before the setup goes on.
        if (IsSkipped() || HasFatalFailure())
            return;
        // Tests look at the effect right after Make, so loading has to be finished by the time it
        // returns.
        SetThreadLoading(false);
    }

    // The effect as the folder's ".3de" ("fx/a" holds "fx/a/a.3de"), loaded
    // into a new instance under its engine name; the instance's number.
    int LoadEffect(const std::string& folder, const sealengine::CParticleEffect& effect)
    {
        std::vector<std::uint8_t> text;
        EXPECT_TRUE(effect.WriteText(text));
        // For "fx/a" the part after the last slash is "a", giving "fx/a/a.3de". Without a slash
        // rfind gives npos, npos + 1 wraps to 0 and the whole name is used: "chara/chara.3de".
        WriteLoose(folder + "/" + folder.substr(folder.rfind('/') + 1) + ".3de", std::string(text.begin(), text.end()));
        std::string name = folder;
        for (char& c : name)
            c = c == '/' ? '\\' : c;
        return Make(8, name);
    }
    void WriteLoose(const std::string& relative, const std::string& bytes)
    {
        // The path needs a folder part, since everything before its last slash is made as a
        // folder.
        m_frame->Folder().MakeHostFolder(kLoose + relative.substr(0, relative.rfind('/')));
        m_frame->Folder().WriteHostFile(kLoose + relative, bytes);
    }
    std::string LoosePath(const std::string& relative) { return m_frame->Folder().HostPath(kLoose + relative); }
    std::shared_ptr<sealengine::CParticleEffect> Effect(int instance)
    {
        return Instance(instance)->GetParticleEffect();
    }

    // The functions of one parameter: id, instance, object and element.
    struct SParameter {
        int id;
        int instance;
        // Object and element default to 0, so an id and an instance alone address the first key of
        // the first object.
        int object = 0;
        int element = 0;
    };
    std::vector<tarnvm::CHLLArg> Address(const SParameter& p)
    {
        return {I(p.id), I(0), I(p.instance), I(p.object), I(p.element)};
    }
    std::pair<Result, int> GetInt(const SParameter& p, unsigned number = 238)
    {
        // A refused call leaves -9 here, which shows that nothing was written.
        const std::int32_t variable = m_caller.NewInt(-9);
        std::vector<tarnvm::CHLLArg> arguments = Address(p);
        arguments.push_back(m_caller.RefInt(variable));
        const Result result = Call(number, std::move(arguments));
        return {result, m_caller.IntOf(variable)};
    }
    Result SetInt(const SParameter& p, int value, unsigned number = 239)
    {
        std::vector<tarnvm::CHLLArg> arguments = Address(p);
        arguments.push_back(I(value));
        return Call(number, std::move(arguments));
    }
    std::pair<Result, float> GetFloat(const SParameter& p, unsigned number = 240)
    {
        const auto [result, values] = CallFloats(number, Address(p), 1);
        return {result, values[0]};
    }
    Result SetFloat(const SParameter& p, float value, unsigned number = 241)
    {
        std::vector<tarnvm::CHLLArg> arguments = Address(p);
        arguments.push_back(F(value));
        return Call(number, std::move(arguments));
    }
    std::pair<Result, std::string> GetString(const SParameter& p)
    {
        Result result;
        const std::string text = CallString(242, Address(p), &result);
        return {result, text};
    }
    Result SetString(const SParameter& p, const std::string& value)
    {
        std::vector<tarnvm::CHLLArg> arguments = Address(p);
        arguments.push_back(S(value));
        return Call(243, std::move(arguments));
    }
    // A reference to a new int array of the values.
    tarnvm::CHLLArg Ints(const std::vector<int>& values)
    {
        const std::int32_t page = m_caller.NewArray(tarnvm::typecode::Int);
        tarnvm::CArrayPage* array = m_caller.Table().GetArrayPage(page);
        // With no values the array is passed as NewArray made it.
        if (!values.empty()) {
            EXPECT_TRUE(array->Alloc(static_cast<int>(values.size())));
        }
        for (std::size_t i = 0; i < values.size(); ++i)
            array->SetInt(static_cast<int>(i), values[i]);
        return m_caller.RefArray(page);
    }
    std::vector<std::string> Names(int instance)
    {
        std::vector<std::string> names;
        for (const sealengine::CParticleEffectObject& object : Effect(instance)->GetObjects())
            names.push_back(object.name);
        return names;
    }
};

// A named object of the kind appended to the effect; the new object.
inline sealengine::CParticleEffectObject& AddObject(sealengine::CParticleEffect& effect, const std::string& name,
                                                    std::int32_t kind = sealengine::kObjectBillboard)
{
    // Inserting at the count appends, after which the new object is at the grown count minus 1.
    EXPECT_TRUE(effect.InsertNewObject(effect.GetObjectCount()));
    sealengine::CParticleEffectObject& object = *effect.GetObject(effect.GetObjectCount() - 1);
    object.name = name;
    object.kind = kind;
    return object;
}

} // namespace layertest
