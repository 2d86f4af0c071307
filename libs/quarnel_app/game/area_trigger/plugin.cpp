/*
 * Registers the start-up load of the trigger shapes and the per-frame test of the player's
 * position against them, together with the state that carries the test from one frame to the next.
 */
#include "quarnel_app/game/area_trigger/plugin.hpp"

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "quarnel_app/game/area_trigger/triggers.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/terrain/state.hpp"

namespace quarnel_app::area_trigger {

void AreaTriggerPlugin::build(engine::App& app) {
    // check_area_triggers takes InsideTrigger as a required parameter, unlike the optional
    // AreaTriggers, so it has to exist before the first Update.
    app.world().init_resource<InsideTrigger>();
    app.add_systems(engine::Startup, engine::system<&load_area_triggers>("quarnel_app::area_trigger::load_area_triggers")
                                         .after(quarnel_assets::AssetSet));
    app.add_systems(engine::Update, engine::system<&check_area_triggers>("quarnel_app::area_trigger::check_area_triggers")
                                        .in_set(quarnel_world::schedule::WorldStage::Stream)
                                        .in_set(char_select::InWorldGated));
}

}  // namespace quarnel_app::area_trigger
