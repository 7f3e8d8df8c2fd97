/*
 * Wraps the GPU's vertex and pixel shaders, keeping the byte code on the CPU side so that Rebuild
 * can make the GPU objects again after they were released. Bind compares with the engine's record
 * of bound objects and calls the device only on a change.
 */
#include "graphics/graphengined3d11/GraphEngine.h"

namespace graphengined3d11 {

CVertexShader::~CVertexShader()
{
    ReleaseGpu();
}

void CVertexShader::ReleaseGpu()
{
    platform::IGpuDevice* gpu = Gpu();
    // The numbers are zeroed even without a device, so a second release does nothing. The stored
    // code stays for Rebuild.
    for (GpuId* object : {&m_shader, &m_layout}) {
        if (*object && gpu)
            gpu->Destroy(*object);
        *object = 0;
    }
}

bool CVertexShader::Create(const std::uint8_t* code, int length, const std::vector<int>& codes)
{
    ReleaseGpu();
    platform::IGpuDevice* gpu = Gpu();
    if (length <= 0 || !code || !gpu)
        return false;
    m_shader = gpu->CreateVertexShader(code, length);
    // Code and element codes are stored whether or not the GPU calls succeeded, so a later Rebuild
    // can try again with them.
    m_code.assign(code, code + length);
    m_layout = gpu->CreateInputLayout(codes.data(), int(codes.size()));
    m_codes = codes;
    return m_shader && m_layout;
}

bool CVertexShader::Rebuild()
{
    if (m_code.empty())
        return true;
    // Create assigns to m_code and m_codes, so it must be given copies: assigning a vector from a
    // range of its own elements is not allowed.
    const std::vector<std::uint8_t> code = m_code;
    const std::vector<int> codes = m_codes;
    return Create(code.data(), int(code.size()), codes);
}

bool CVertexShader::Bind()
{
    platform::IGpuDevice* gpu = Gpu();
    if (!gpu)
        return false;
    // The layout is compared apart from the shader because each can differ alone from what is
    // bound.
    SBoundObjects& bound = m_engine->Bound();
    if (bound.vertexShader != m_shader) {
        gpu->SetVertexShader(m_shader);
        bound.vertexShader = m_shader;
    }
    if (bound.inputLayout != m_layout) {
        gpu->SetInputLayout(m_layout);
        bound.inputLayout = m_layout;
    }
    return true;
}

CPixelShader::~CPixelShader()
{
    ReleaseGpu();
}

void CPixelShader::ReleaseGpu()
{
    if (m_shader) {
        if (platform::IGpuDevice* gpu = Gpu())
            gpu->Destroy(m_shader);
    }
    m_shader = 0;
}

bool CPixelShader::Create(const std::uint8_t* code, int length)
{
    ReleaseGpu();
    platform::IGpuDevice* gpu = Gpu();
    if (length <= 0 || !code || !gpu)
        return false;
    m_shader = gpu->CreatePixelShader(code, length);
    m_code.assign(code, code + length);
    return m_shader != 0;
}

bool CPixelShader::Rebuild()
{
    // A shader that was never created has nothing to restore, which counts as success.
    if (m_code.empty())
        return true;
    const std::vector<std::uint8_t> code = m_code;
    return Create(code.data(), int(code.size()));
}

bool CPixelShader::Bind()
{
    platform::IGpuDevice* gpu = Gpu();
    if (!gpu)
        return false;
    if (m_engine->Bound().pixelShader != m_shader) {
        gpu->SetPixelShader(m_shader);
        m_engine->Bound().pixelShader = m_shader;
    }
    return true;
}

} // namespace graphengined3d11
