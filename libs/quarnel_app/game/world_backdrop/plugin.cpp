/*
 * Wires the world backdrop into the app. Start-up makes WorldBackdrop, which the chained Update
 * systems then take as a resource, while the observer feeds setting changes into the RenderScale
 * that those systems read.
 */
#include "quarnel_app/game/world_backdrop/plugin.hpp"

#include "engine/app/app.hpp"
#include "engine/app/main_schedule.hpp"
#include "quarnel_app/session/cvars/session_reader.hpp"
#include "quarnel_app/session/cvars/store.hpp"

namespace quarnel_app::world_backdrop {

void WorldBackdropPlugin::build(engine::App& app) {
    app.add_observer("quarnel_app::world_backdrop::on_cvar", &on_cvar);
    // A RenderScale inserted before this plugin is built wins over the environment's default.
    if (!app.world().has_resource<RenderScale>()) app.insert_resource(default_render_scale());
    cvars::add_session_reader(app.world(), "renderScale",
                              &cvars::read_back<RenderScale, [](const RenderScale& r) { return cvars::decimal_text(r.v); }>);
    app.add_systems(engine::Startup, engine::system<&setup_backdrop>("quarnel_app::world_backdrop::setup_backdrop"));
    // The chain lets retarget_world_camera see a replaced image in the same frame, before the
    // cameras draw to a removed one.
    app.add_systems(engine::Update,
                    engine::group(engine::system<&track_render_size>("quarnel_app::world_backdrop::track_render_size"),
                                  engine::system<&retarget_world_camera>("quarnel_app::world_backdrop::retarget_world_camera"),
                                  engine::system<&claim_backdrop>("quarnel_app::world_backdrop::claim_backdrop"))
                        .chain());
}

}  // namespace quarnel_app::world_backdrop
