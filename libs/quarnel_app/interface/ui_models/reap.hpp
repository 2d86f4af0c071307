// Keeping the tiles consistent with the rest of the program: light-bound material variants go when
// their base model material goes, and every tile goes when the interface's script host is
// replaced (an interface reload), so no tile of the old interface outlives it.
#pragma once

#include "engine/assets/assets.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/ui_models/tiles.hpp"
#include "quarnel_world/mat_anim_table.hpp"
#include "quarnel_world/model_mat/material.hpp"

namespace quarnel_ui::script {
class UiScript;
}

namespace quarnel_app::ui_models {

// Every frame, unordered: each removed model material's variant leaves every light slot's cache
// (the slot's handle goes with it); the rig is marked changed only when one went.
void reap_tile_variants(engine::MessageReader<engine::AssetEvent<quarnel_world::model_mat::ModelMaterial>> events,
                        engine::Option<engine::ResMut<TileRig>> rig);

// The interpreter id the tiles were made for: the host's session number, 0 without a host.
[[nodiscard]] uint64_t interpreter_id_of(const quarnel_ui::script::UiScript* host);

// Retires every tile (its slots back to the table, its scene despawned) and forgets the requests
// and cells; the atlas, its size and the light slots stay.
void forget_all_tiles(engine::Commands& commands, TileState& state, UiModelTiles& tiles,
                      quarnel_world::mat_anim_table::MatAnimTable& table);

// Every frame in UiFeed, before the tile driver: when the interpreter id differs from the one the
// tiles were made for, remembers the new id and forgets every tile.
void forget_dead_vm_tiles(engine::Commands commands, engine::Option<engine::NonSend<quarnel_ui::script::UiScript>> host,
                          engine::NonSendMut<TileState> state, engine::ResMut<UiModelTiles> tiles,
                          engine::ResMut<quarnel_world::mat_anim_table::MatAnimTable> table);

}  // namespace quarnel_app::ui_models
