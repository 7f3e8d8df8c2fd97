/*
 * Runs one compilation through a compiler module found at run time and keeps either the code bytes
 * or the error text. Both results are cleared first, so after a failure the code is empty, and the
 * error is empty too unless the compiler supplied a text.
 */
#include "graphics/graphengined3d11/ShaderImage.h"

#include "foundation/win32only/GetDLL.h"
#include "graphics/graphengined3d11/ShaderCompilerInterface.h"

namespace graphengined3d11 {

bool CShaderImage::Compile(const std::vector<char>& source, const char* entryPoint, const char* profile)
{
    m_code.clear();
    m_error.clear();
    const win32only::CGetDLL module("ShaderCompiler.dll");
    const auto create =
        reinterpret_cast<CreateShaderCompilerFunction>(module.GetProcAddress("CreateInterface"));
    if (!create)
        return false;
    IShaderCompiler* compiler = create(&IID_IShaderCompiler);
    if (!compiler)
        return false;
    IShaderBlob* code = nullptr;
    IShaderBlob* errors = nullptr;
    const bool compiled = compiler->Compile(source.data(), source.size(), entryPoint, profile,
                                            kShaderCompileFlags, &code, &errors);
    bool ok = false;
    if (compiled) {
        if (errors)
            errors->Release();
        // A reported success without any bytes still counts as failure, and then no error text is
        // kept.
        if (code && code->GetBufferSize() > 0) {
            const auto* bytes = static_cast<const std::uint8_t*>(code->GetBufferPointer());
            // The bytes belong to the blob, so they are copied before Release.
            m_code.assign(bytes, bytes + code->GetBufferSize());
            ok = true;
        }
        if (code)
            code->Release();
    } else {
        if (code)
            code->Release();
        if (errors) {
            const auto* text = static_cast<const char*>(errors->GetBufferPointer());
            m_error.assign(text, errors->GetBufferSize());
            // The text may carry its own terminating zero.
            while (!m_error.empty() && m_error.back() == '\0')
                m_error.pop_back();
            errors->Release();
        }
    }
    // Reached on success and failure alike; an early return added above would leak the compiler.
    compiler->Release();
    return ok;
}

} // namespace graphengined3d11
