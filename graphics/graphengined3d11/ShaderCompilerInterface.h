#pragma once

#include "foundation/common/Guid.h"

#include <cstddef>
#include <cstdint>

// The optional outside shader compiler: a shared object "ShaderCompiler.so"
// that some other part of the process has loaded, exporting
//   extern "C" IShaderCompiler* CreateInterface(const GUID* id);
// The engine never loads it; what it wraps is its own business.
namespace graphengined3d11 {

// {4771726A-3488-4FD4-80D9-C9E32CAD6293}
inline constexpr GUID IID_IShaderCompiler = {
    0x4771726A, 0x3488, 0x4FD4, {0x80, 0xD9, 0xC9, 0xE3, 0x2C, 0xAD, 0x62, 0x93}};

// Flags the engine compiles with: strict, optimisation level 3.
inline constexpr std::uint32_t kShaderCompileFlags = 0x8800;

// Bytes the compiler hands out: code, or an error text.
class IShaderBlob {
public:
    virtual void Release() = 0;
    virtual const void* GetBufferPointer() = 0;
    virtual std::size_t GetBufferSize() = 0;

protected:
    ~IShaderBlob() = default;
};

class IShaderCompiler {
public:
    virtual void Release() = 0;
    // source holds size bytes, the last a zero. True with code set on
    // success; false with errors set (when there is a text) on failure.
    // The caller releases whatever it gets.
    virtual bool Compile(const char* source, std::size_t size, const char* entryPoint, const char* profile,
                         std::uint32_t flags, IShaderBlob** code, IShaderBlob** errors) = 0;

protected:
    ~IShaderCompiler() = default;
};

using CreateShaderCompilerFunction = IShaderCompiler* (*)(const GUID* id);

} // namespace graphengined3d11
