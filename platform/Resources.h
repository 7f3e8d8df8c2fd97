#pragma once

#include <cstddef>
#include <cstdint>
#include <string>

// Resources compiled into the program: byte blocks named by a number or a
// text and sorted by a type (a number or a text), as the engine asks for
// them. The build embeds files with merel_embed_resource (cmake/), which
// registers each one before main runs.
namespace platform {

class CResourceName {
public:
    CResourceName(int id) : m_id(id) {}
    CResourceName(const char* text) : m_text(text ? text : "") {}

    // Numbers equal numbers; texts equal texts without regard to ASCII case.
    bool operator==(const CResourceName& other) const;

private:
    int m_id = -1;
    std::string m_text;
};

// Adds a block; the bytes must live as long as the program. False when a
// block of that name and type is already there (the first one stays).
bool RegisterResource(const CResourceName& name, const CResourceName& type, const void* data,
                      std::size_t size);

// The registered block, or false when there is none.
bool FindResource(const CResourceName& name, const CResourceName& type, const std::uint8_t*& data,
                  std::size_t& size);

// Registers one block when constructed; for objects with static lifetime.
struct SResourceRegistrar {
    SResourceRegistrar(const CResourceName& name, const CResourceName& type, const void* data,
                       std::size_t size)
    {
        RegisterResource(name, type, data, size);
    }
};

} // namespace platform
