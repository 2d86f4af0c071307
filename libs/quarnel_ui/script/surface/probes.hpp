// The three probe callables the model keeps for the game side (surface.hpp says what they are
// for); apart from the queries so that the model holds them without the functions that read it.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string_view>
#include <utility>

namespace quarnel_ui::script::surface {

// Whether the texture file exists; called with the path exactly as the script gave it (not empty).
using TextureProbe = std::move_only_function<bool(std::string_view path) const>;
// The pixel size (width, height) of the texture file stored for a region; none when unknown.
using TextureSizeProbe =
    std::move_only_function<std::optional<std::pair<uint32_t, uint32_t>>(std::string_view path) const>;
// Whether the font file exists; called with the font path (not empty).
using FontProbe = std::move_only_function<bool(std::string_view path) const>;

}  // namespace quarnel_ui::script::surface
