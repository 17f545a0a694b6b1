// A decoded image in memory, as the interface and materials show it.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace cb {

struct Texture {
    std::string name;
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgba;  // width * height * 4 bytes, rows from the top
};

using TexturePtr = std::shared_ptr<const Texture>;

}  // namespace cb
