#pragma once

#include "foundation/common/RefCounter.h"
#include "foundation/graphics/GraphEngine.h"
#include "foundation/graphics/Surface.h"

#include <cstdint>

namespace ririduri {

// The draw side's texture of one sprite: the graph engine's texture of a
// surface and the option it was made with. Counted; made with one
// reference.
class CTexture final : public common::SuicideRefCounter<common::detail::EmptyClass> {
public:
    // Adds a reference to both.
    CTexture(ITexture* texture, ISurface* surface, std::uint8_t option);

    ITexture* GetTexture() const { return m_texture; }
    ISurface* GetSurface() const { return m_surface; }
    std::uint8_t GetOption() const { return m_option; }
    // The texture's size when it was made (a texture of one surface keeps
    // it, through mipmaps and device losses).
    int GetWidth() const { return m_width; }
    int GetHeight() const { return m_height; }

private:
    ~CTexture() override;

    ITexture* m_texture;
    ISurface* m_surface;
    std::uint8_t m_option;
    int m_width = 0;
    int m_height = 0;
};

} // namespace ririduri
