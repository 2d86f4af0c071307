/*
 * Puts the footstep catalog into the world at most once: an existing one is kept, missing assets
 * or a missing chain end the call without a log line, and a failed read logs a warning.
 */
#include "quarnel_app/sound/footsteps.hpp"

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_assets/world_assets.hpp"

namespace quarnel_app::sound {

void load_footsteps(engine::World& w) {
    if (w.has_resource<Footsteps>()) return;
    const auto* assets = w.res<quarnel_assets::WorldAssets>();
    if (!assets || !assets->chain) return;
    auto catalog = quarnel_formats::footsteps::load_footstep_catalog(*assets->chain);
    if (!catalog) {
        engine::log::warn("sound: footstep catalog failed to load: {}", catalog.error());
        return;
    }
    w.insert_resource(Footsteps{std::move(*catalog)});
}

}  // namespace quarnel_app::sound
