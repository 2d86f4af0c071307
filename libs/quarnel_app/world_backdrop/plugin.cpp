/*
 * Registers one Update system that links the two kinds of camera: it takes the first active world
 * camera in query order and gives it to every interface camera's backdrop.
 */
#include "quarnel_app/world_backdrop/plugin.hpp"

#include <optional>

#include "engine/app/app.hpp"

namespace quarnel_app::world_backdrop {

void claim_backdrop(engine::Query<engine::Entity, const engine::Camera&, engine::With<quarnel_world::view::WorldCamera>> worlds,
                    engine::Query<engine::Mut<quarnel_world::ffx_glow::FfxBackdrop>, engine::With<ui_pass::PlayerUiCamera>> backdrops) {
    std::optional<engine::Entity> first;
    for (auto [e, camera] : worlds)
        if (camera.active) {
            first = e;
            break;
        }
    // With no active camera `first` is empty, so an old source is cleared too.
    for (auto [backdrop] : backdrops)
        if (backdrop->source != first) backdrop.edit().source = first;
}

void WorldBackdropPlugin::build(engine::App& app) {
    app.add_systems(engine::Update, engine::system<&claim_backdrop>("quarnel_app::world_backdrop::claim_backdrop"));
}

}  // namespace quarnel_app::world_backdrop
