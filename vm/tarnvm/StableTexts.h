#pragma once

#include <cstddef>
#include <memory>
#include <string_view>
#include <vector>

namespace tarnvm {

// Texts that stay where they were put: each is copied whole into a block
// that never moves, so the view Add gives lasts as long as the store (or
// until Clear).
class CStableTexts {
public:
    std::string_view Add(std::string_view text);
    void Clear();

private:
    static constexpr std::size_t kBlockBytes = 64 * 1024;

    std::vector<std::unique_ptr<char[]>> m_blocks;
    char* m_free = nullptr;
    std::size_t m_room = 0;
};

} // namespace tarnvm
