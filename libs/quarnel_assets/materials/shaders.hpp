// The GLSL sources of the world materials, compiled into the binary and registered as engine
// assets under "embedded://quarnel_assets/shaders/<name>.glsl".
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "engine/app/app.hpp"
#include "engine/core/embedded_file.hpp"
#include "engine/core/error.hpp"

namespace quarnel_assets::materials {

inline constexpr std::string_view terrain_shader = "embedded://quarnel_assets/shaders/terrain.glsl";
inline constexpr std::string_view model_shader = "embedded://quarnel_assets/shaders/game_model.glsl";
inline constexpr std::string_view wdl_shader = "embedded://quarnel_assets/shaders/wdl.glsl";
inline constexpr std::string_view liquid_shader = "embedded://quarnel_assets/shaders/liquid.glsl";

std::span<const engine::EmbeddedFile> embedded_shader_files();  // generated
std::optional<std::string_view> find_shader(std::string_view path);

// Inserts every world-material source into the engine's embedded asset registry; fails when the
// asset plug-in (which owns the registry) has not been added.
engine::Result<void> register_shaders(engine::App& app);

}  // namespace quarnel_assets::materials
