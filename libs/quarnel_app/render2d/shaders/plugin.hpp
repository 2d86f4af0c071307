// The application's own interface and arena shaders, compiled into the binary and registered in
// the engine's embedded-asset registry under "embedded://quarnel_app/shaders/<file>", so that every
// material and pipeline loads them by path and none is read from disk.
#pragma once

#include <array>
#include <optional>
#include <span>
#include <string_view>

#include "engine/core/embedded_file.hpp"

namespace engine {
class App;
}

namespace quarnel_app::shaders {

inline constexpr std::string_view ui_quad = "embedded://quarnel_app/shaders/ui_quad.glsl";
inline constexpr std::string_view ui_add = "embedded://quarnel_app/shaders/ui_add.glsl";
inline constexpr std::string_view ui_gamma = "embedded://quarnel_app/shaders/ui_gamma.glsl";
inline constexpr std::string_view ui_node_gamma = "embedded://quarnel_app/shaders/ui_node_gamma.glsl";
inline constexpr std::string_view ui_slice_gamma = "embedded://quarnel_app/shaders/ui_slice_gamma.glsl";
inline constexpr std::string_view ui_sweep = "embedded://quarnel_app/shaders/ui_sweep.glsl";
inline constexpr std::string_view skarrow_grade = "embedded://quarnel_app/shaders/skarrow_grade.glsl";
inline constexpr std::string_view skarrow_fill = "embedded://quarnel_app/shaders/skarrow_fill.glsl";

// In registration order. Each file holds its stages under VERTEX / FRAGMENT.
inline constexpr std::array<std::string_view, 8> kSources = {ui_quad,       ui_add,   ui_gamma,      ui_node_gamma,
                                                              ui_slice_gamma, ui_sweep, skarrow_grade, skarrow_fill};

// The compiled-in files (generated at build time).
std::span<const engine::EmbeddedFile> embedded_app_files();
// The text of one of them by its asset path, its includes (the program's chunks and the engine's)
// expanded.
std::optional<std::string_view> find(std::string_view path);

// Inserts the eight sources into the asset server's embedded registry; needs the engine's asset
// support to be added first.
void plugin(engine::App& app);

}  // namespace quarnel_app::shaders
