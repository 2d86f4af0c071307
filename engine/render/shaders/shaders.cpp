/*
 * Expands the engine's own table on first use, inside a function-local static that C++ initialises
 * once even with several threads, and answers both queries from it.
 */
#include "engine/render/shaders/shaders.hpp"

#include "engine/render/shaders/include.hpp"

namespace engine::render::shaders {

namespace {

const ExpandedSources& engine_sources() {
    static const ExpandedSources sources(embedded_files());
    return sources;
}

}  // namespace

std::optional<std::string_view> find(std::string_view path) { return engine_sources().find(path); }

std::span<const EmbeddedFile> expanded_files() { return engine_sources().files(); }

}  // namespace engine::render::shaders
