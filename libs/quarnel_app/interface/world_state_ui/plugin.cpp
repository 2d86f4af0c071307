/*
 * Reads the row catalogue once at start-up and registers the per-frame system that shows it. The
 * two meet only through the WorldStateUiRes resource: until it exists, the feed returns without
 * pushing.
 */
#include "quarnel_app/interface/world_state_ui/plugin.hpp"

#include "engine/app/main_schedule.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/interface/ui_chat/channels.hpp"
#include "quarnel_app/session/ui_sets.hpp"
#include "quarnel_app/session/world_state/world_states.hpp"
#include "quarnel_app/interface/world_state_ui/feed.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::world_state_ui {

void load_world_state_ui(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    if (!assets || !(*assets)->chain) return;
    // Reads through the chain are positioned reads that need no lock of their own.
    auto catalog = quarnel_formats::world_state_ui::load_world_state_ui_catalog(*(*assets)->chain);
    // A failed read is not fatal; the resource stays absent and the rest of the interface runs
    // without these rows.
    if (!catalog) {
        engine::log::warn("world-state UI: WorldStateUI.dbc failed — no readout: {}", catalog.error());
        return;
    }
    engine::log::info("world-state UI: {} rows in WorldStateUI.dbc", catalog->rows().size());
    // Moves the catalogue out, so the row count has to be logged before this.
    commands.insert_resource(WorldStateUiRes{std::move(*catalog)});
}

void WorldStateUiPlugin::build(engine::App& app) {
    using engine::system;
    // Ordered after the asset set because the loader looks for WorldAssets only once, with no
    // later retry.
    app.add_systems(engine::Startup, system<&load_world_state_ui>("quarnel_app::world_state_ui::load_world_state_ui")
                                         .after(quarnel_assets::AssetSet));
    app.add_systems(engine::Update, system<&feed_world_state_ui>("quarnel_app::world_state_ui::feed_world_state_ui")
                                        .after(UiInput));
}

}  // namespace quarnel_app::world_state_ui
