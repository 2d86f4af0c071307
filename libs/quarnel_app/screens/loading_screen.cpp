/*
 * Registers the cover's two state resources, the session messages its driver reads and one system
 * in each of three schedules, then hands over to the input part. The counter runs in the first
 * stage, ahead of the driver in Update, so it sees the cover as the previous frame left it.
 */
#include "quarnel_app/screens/loading_screen.hpp"

#include "engine/app/app.hpp"
#include "engine/ecs/schedule.hpp"
#include "quarnel_app/screens/loading_screen/driver.hpp"
#include "quarnel_app/screens/loading_screen/input.hpp"
#include "quarnel_app/session/loading_screen.hpp"
#include "quarnel_assets/world_assets.hpp"  // AssetSet
#include "quarnel_world/schedule.hpp"

namespace quarnel_app::loading_screen {

void LoadingScreenPlugin::build(engine::App& app) {
    app.init_resource<LoadingScreen>();
    app.init_resource<EntryCover>();
    app.add_message<net::EnteredWorldMessage>();
    app.add_message<net::WorldportMessage>();
    app.add_message<net::TeleportMessage>();
    app.add_message<net::LoggedOutMessage>();
    app.add_message<net::DisconnectedMessage>();
    app.add_message<net::CharacterLoginFailedMessage>();
    app.add_systems(engine::First, engine::system<&count_entry_cover>("loading_screen::count_entry_cover"));
    // The setup looks for the world assets once, so they must be open by then or the cover stays a
    // bare black root.
    app.add_systems(engine::Startup, engine::system<&setup_loading_screen>("loading_screen::setup_loading_screen")
                                         .after(quarnel_assets::AssetSet));
    app.add_systems(engine::Update, engine::system<&drive_loading_screen>("loading_screen::drive_loading_screen")
                                        .in_set(quarnel_world::schedule::WorldStage::Present));
    input::build(app);
}

}  // namespace quarnel_app::loading_screen
