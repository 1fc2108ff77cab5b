#pragma once
// A picture an image shows: decoded RGBA pixels (downloaded banners, generated art) or
// only a name the renderer resolves to a file in content (shipped art).
#include <cstdint>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace rl {

struct Picture {
    int w = 0, h = 0;
    std::vector<std::uint8_t> rgba;  // w * h * 4 bytes, rows top to bottom; empty for a named picture
    std::string name;
    // Where the pixels came from (the address of a download); empty for art the game ships.
    std::string origin;

    bool hasPixels() const { return w > 0 && h > 0 && rgba.size() == static_cast<std::size_t>(w) * h * 4; }

    static std::shared_ptr<const Picture> Named(std::string name) {
        auto p = std::make_shared<Picture>();
        p->name = std::move(name);
        return p;
    }
};

}  // namespace rl
