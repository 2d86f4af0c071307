/*
 * Drops tile state whose source has gone: cached light variants of removed materials, and all
 * tiles once the script host's session number changes. Both systems look first and take write
 * access only when something has to change, so an idle frame does not mark the rig, the tile state
 * or the animation table as changed.
 */
#include "quarnel_app/interface/ui_models/reap.hpp"

#include <set>
#include <utility>

#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_models {

namespace mm = quarnel_world::model_mat;

void reap_tile_variants(engine::MessageReader<engine::AssetEvent<mm::ModelMaterial>> events,
                        engine::Option<engine::ResMut<TileRig>> rig) {
    if (!rig) return;
    // A set, so an id reported twice is erased and counted once.
    std::set<MaterialId> removed;
    for (const auto* e : events.read())
        if (e->kind == engine::AssetEvent<mm::ModelMaterial>::Removed) removed.insert(e->id);
    if (removed.empty()) return;
    size_t dropped = 0;
    for (TileLight& slot : (*rig).bypass_change_detection().lights)
        for (const MaterialId id : removed) dropped += slot.variants.erase(id);
    if (dropped) (*rig).edit();
}

uint64_t interpreter_id_of(const quarnel_ui::script::UiScript* host) { return host ? host->session() : 0; }

void forget_all_tiles(engine::Commands& commands, TileState& state, UiModelTiles& tiles,
                      quarnel_world::mat_anim_table::MatAnimTable& table) {
    // The map is emptied before the tiles are retired, so state holds no half-retired tile; retire
    // consumes each one.
    std::map<TileKey, Tile> gone = std::exchange(state.tiles, {});
    for (auto& [frame, tile] : gone) std::move(tile).retire(commands, table);
    tiles.requests.clear();
    tiles.cells.clear();
}

void forget_dead_vm_tiles(engine::Commands commands, engine::Option<engine::NonSend<quarnel_ui::script::UiScript>> host,
                          engine::NonSendMut<TileState> state, engine::ResMut<UiModelTiles> tiles,
                          engine::ResMut<quarnel_world::mat_anim_table::MatAnimTable> table) {
    const uint64_t id = interpreter_id_of(host ? &(*host).get() : nullptr);
    if (id == state.get().interpreter_id) return;
    // Stored before the clean-up, so the next frame compares equal and the tiles are forgotten
    // once per change. Losing the host counts as a change to id 0.
    state.edit().interpreter_id = id;
    // The table is written only when some tile gives slots back.
    quarnel_world::mat_anim_table::MatAnimTable& rows =
        state.get().tiles.empty() ? table.bypass_change_detection() : table.edit();
    forget_all_tiles(commands, state.edit(), tiles.edit(), rows);
}

}  // namespace quarnel_app::ui_models
