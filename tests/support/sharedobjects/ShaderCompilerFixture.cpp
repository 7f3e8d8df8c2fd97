// A stand-in for the outside shader compiler, loaded by the graphics tests
// as "ShaderCompiler.so". It "compiles" by handing the source back as code
// (the fake device takes any bytes), refuses a source that contains
// "#error" with a text, and keeps what it was asked for the test to read.

#include "graphics/graphengined3d11/ShaderCompilerInterface.h"

#include <cstring>
#include <string>
#include <vector>

using graphengined3d11::IShaderBlob;
using graphengined3d11::IShaderCompiler;

namespace {

class CBlob final : public IShaderBlob {
public:
    explicit CBlob(std::string bytes) : m_bytes(std::move(bytes)) {}
    void Release() override { delete this; }
    const void* GetBufferPointer() override { return m_bytes.data(); }
    std::size_t GetBufferSize() override { return m_bytes.size(); }

private:
    std::string m_bytes;
};

} // namespace

// One compile request as the compiler saw it.
struct SShaderCompileCall {
    std::string source;
    std::string entryPoint;
    std::string profile;
    std::uint32_t flags = 0;
};

extern "C" __attribute__((visibility("default"))) std::vector<SShaderCompileCall>* MerelShaderCompilerCalls()
{
    static std::vector<SShaderCompileCall> calls;
    return &calls;
}

namespace {

class CCompiler final : public IShaderCompiler {
public:
    void Release() override { delete this; }
    bool Compile(const char* source, std::size_t size, const char* entryPoint, const char* profile,
                 std::uint32_t flags, IShaderBlob** code, IShaderBlob** errors) override
    {
        std::string text(source, size);
        MerelShaderCompilerCalls()->push_back({text, entryPoint, profile, flags});
        *code = nullptr;
        *errors = nullptr;
        if (text.find("#error") != std::string::npos) {
            *errors = new CBlob(std::string("test compiler: refused") + '\0');
            return false;
        }
        if (!text.empty() && text.back() == '\0')
            text.pop_back();
        *code = new CBlob(text);
        return true;
    }
};

} // namespace

extern "C" __attribute__((visibility("default"))) IShaderCompiler* CreateInterface(const GUID* id)
{
    if (!id || !IsSameGUID(*id, graphengined3d11::IID_IShaderCompiler))
        return nullptr;
    return new CCompiler;
}
