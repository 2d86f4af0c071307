/*
 * Registers the tip's two resources, its cvar observer and its two systems, with the order they
 * need.
 */
#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/screens/game_tip/game_tip.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_world/schedule.hpp"

namespace quarnel_app::game_tip {

void GameTipPlugin::build(engine::App& app) {
    using engine::system;
    app.add_observer("quarnel_app::game_tip::on_cvar", &on_cvar);
    app.init_resource<GameTipSetting>();
    app.init_resource<GameTips>();
    // load_game_tips returns without a retry when the assets are absent, so this one start-up run
    // has to come after the asset set.
    app.add_systems(engine::Startup,
                    system<&load_game_tips>("quarnel_app::game_tip::load_game_tips").after(quarnel_assets::AssetSet));
    app.add_systems(engine::Update, system<&drive_game_tip>("quarnel_app::game_tip::drive_game_tip")
                                        .after(quarnel_world::schedule::WorldStage::Present));
}

}  // namespace quarnel_app::game_tip
