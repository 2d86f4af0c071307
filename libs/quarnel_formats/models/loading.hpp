// Models read from the game data by the path a table names: M2 render submeshes, and game-object
// or doodad models that may be either a WMO or an M2.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/error.hpp"
#include "quarnel_m2/models/types.hpp"

namespace quarnel_formats::chain {
class Chain;
}

namespace quarnel_formats::models {

using quarnel_m2::models::types::RenderSubmesh;

// `replaceable` names the creature-skin textures (slots 0, 1, 2).
engine::Result<std::vector<RenderSubmesh>> load_m2_mesh_skinned(const chain::Chain& chain, std::string_view path,
                                                                std::span<const std::optional<std::string>> replaceable);
engine::Result<std::vector<RenderSubmesh>> load_m2_mesh(const chain::Chain& chain, std::string_view path);
// Paths ending in ".wmo" (any case) load as a whole WMO, every other path as an M2.
engine::Result<std::vector<RenderSubmesh>> load_object_model(const chain::Chain& chain, std::string_view path);
// The bone spins of an M2 (sky boxes turn their models with them), keyed by bone index.
engine::Result<std::map<uint16_t, quarnel_m2::models::types::BoneSpin>> load_m2_bone_spins(const chain::Chain& chain,
                                                                                           std::string_view path);

}  // namespace quarnel_formats::models
