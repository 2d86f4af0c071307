#include "engine/render/shaders/shaders.hpp"

namespace engine::render::shaders {

std::optional<std::string_view> find(std::string_view path) {
    for (const auto& f : embedded_files())
        if (f.path == path) return f.text();
    return std::nullopt;
}

}  // namespace engine::render::shaders
