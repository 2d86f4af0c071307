// A file compiled into the binary (shader sources and the like), found by its "embedded://" path.
#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace engine {

struct EmbeddedFile {
    std::string_view path;  // "embedded://engine/render/shaders/fullscreen_vertex.glsl"
    std::span<const uint8_t> bytes;
    std::string_view text() const { return {reinterpret_cast<const char*>(bytes.data()), bytes.size()}; }
};

}  // namespace engine
