#pragma once

#include "graphics/graphengine/ShaderArchive.h"
#include "graphics/graphengine/ShaderParam.h"
#include "graphics/graphengined3d11/ConstantBuffer.h"
#include "graphics/graphengined3d11/ShaderConstants.h"

#include <array>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

class IDrawParam;
class IRenderParam;

namespace graphengined3d11 {

class CGraphEngine;
class CVertexShader;
class CPixelShader;

// The vertex and pixel shaders of every 3-D pass and the eleven constant
// buffers they read. Shaders are picked by variant key and kept for the
// manager's life; they come from the program's built-in model archive (the
// bicubic pair from its own resources), or, in compile mode, from source
// files compiled by an outside compiler that something else loaded.
class CShaderManager {
public:
    // The built-in archive of the model and filter variants.
    static constexpr int kArchiveResource = 133;
    static constexpr int kBicubicVertexResource = 120;
    static constexpr int kBicubicPixelResource = 111;

    CShaderManager(CGraphEngine& engine, const void* resourceModule, bool compilePermission);
    CShaderManager(const CShaderManager&) = delete;
    CShaderManager& operator=(const CShaderManager&) = delete;
    virtual ~CShaderManager();

    bool Initialize();
    void ReleaseAll();

    bool SetupModelPass(IRenderParam& render, IDrawParam& draw, IShaderParam& params, bool alphaTest,
                        float alphaReference, float specularPower);
    bool SetupShadeOffPass(bool g, bool w, int taps, bool horizontal, int width, int height);
    bool SetupDOFPass(const int (&words)[6], const graphics::SGuardBand& depth);
    bool SetupSSAOPass(const int (&words)[13], const graphics::SGuardBand& depth, const graphics::SGuardBand& target);
    bool SetupBicubicPass(int targetWidth, int targetHeight, int sourceWidth, int sourceHeight);
    // Drops the current pair and the snapshot; the next pass selects again.
    void EndEffectPass();

    bool IsCompileMode() const { return m_compileMode; }

private:
    bool ApplyShaders(const graphengine::CShaderParam& params);
    bool ApplyVertexShader();
    bool ApplyPixelShader();
    CVertexShader* GetVertexShader(graphengine::CShaderParam& params);
    CPixelShader* GetPixelShader(graphengine::CShaderParam& params);
    CVertexShader* CompileVertexShader(std::uint32_t key, bool filter);
    CPixelShader* CompilePixelShader(std::uint32_t key);
    CVertexShader* LoadVertexShader(std::uint32_t key, bool filter);
    CPixelShader* LoadPixelShader(std::uint32_t key);
    CVertexShader* MakeVertexShader(const std::vector<std::uint8_t>& code, bool filter);
    CPixelShader* MakePixelShader(const std::vector<std::uint8_t>& code);
    // Output file, main file, one zero byte; false with the read message
    // (or none for a key of no family).
    bool ReadSource(std::uint32_t key, bool vertex, std::vector<char>& out, std::string& mainPath);
    // The filter passes' common end: buffers 9 and 10 at VS 0 and PS 0.
    bool FinishFilterPass(int width, int height, const void* filterValues);
    void ReleaseCurrent();

    CGraphEngine& m_engine;
    const void* m_resourceModule;
    bool m_compileMode = false;
    graphengine::CShaderArchive m_archive;
    CVertexShader* m_vertexShader = nullptr;
    CPixelShader* m_pixelShader = nullptr;
    graphengine::CShaderParam m_snapshot;
    graphengine::CShaderParam m_request;
    std::map<std::uint32_t, CVertexShader*> m_vertexCache;
    std::map<std::uint32_t, CPixelShader*> m_pixelCache;
    std::array<CConstantBuffer, 11> m_buffers;
    // The large buffers' contents are built here, made once, so that a
    // draw allocates nothing.
    struct SLargeConstants {
        TConstants<2> bones; // also buffer 6
        TConstants<3> instances;
        TConstants<7> shadowInstances;
    };
    std::unique_ptr<SLargeConstants> m_large = std::make_unique<SLargeConstants>();
};

} // namespace graphengined3d11
