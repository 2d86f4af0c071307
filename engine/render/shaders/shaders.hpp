// The engine's own GLSL 4.50 sources, compiled into the binary from engine/render/shaders/*.glsl
// and found by their "embedded://engine/render/shaders/<name>.glsl" paths. Files may include the
// engine's shared chunks (engine/render/shaders/include.hpp); what `find` and `expanded_files` give
// has them expanded.
#pragma once

#include <optional>
#include <span>
#include <string_view>

#include "engine/core/embedded_file.hpp"

namespace engine::render::shaders {

std::span<const EmbeddedFile> embedded_files();  // generated, as written
std::optional<std::string_view> find(std::string_view path);
std::span<const EmbeddedFile> expanded_files();

inline constexpr std::string_view fullscreen_vertex = "embedded://engine/render/shaders/fullscreen_vertex.glsl";
inline constexpr std::string_view blit = "embedded://engine/render/shaders/blit.glsl";
// The node interface's pipelines (engine/ui): nodes, sliced and tiled images, the vertex stage of
// interface materials.
inline constexpr std::string_view ui_node = "embedded://engine/render/shaders/ui_node.glsl";
inline constexpr std::string_view ui_slice = "embedded://engine/render/shaders/ui_slice.glsl";
inline constexpr std::string_view ui_material_vertex = "embedded://engine/render/shaders/ui_material.glsl";

}  // namespace engine::render::shaders
