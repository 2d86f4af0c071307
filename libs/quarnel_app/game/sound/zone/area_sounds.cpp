/*
 * Reads two lookup tables from the game data chain at start-up and publishes each as a resource of
 * its own. A failed read is logged and leaves out only that resource, so code that uses them must
 * allow for either being absent.
 */
#include "quarnel_app/game/sound/zone/area_sounds.hpp"

#include "engine/core/log.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_assets/world_assets.hpp"
#include "quarnel_formats/chain.hpp"

namespace quarnel_app::sound::zone {

namespace {
const engine::log::Target kAreaSoundsLog{"quarnel_app::sound::zone"};
}

void load_area_sounds(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    // Without a chain neither resource is inserted and nothing is logged.
    if (!assets || !(*assets)->chain) return;
    const quarnel_formats::chain::Chain& chain = *(*assets)->chain;
    // Two independent reads: a missing area table must not cost the exploration stingers.
    if (auto areas = quarnel_formats::area_sound::load_area_sound_catalog(chain)) {
        engine::log::info(kAreaSoundsLog, "sound: {} areas in the zone-audio catalog", areas->areas.size());
        // The count is logged before this line because the move leaves the local catalog's
        // contents unspecified.
        commands.insert_resource(AreaSounds{std::move(*areas)});
    } else {
        engine::log::warn(kAreaSoundsLog, "sound: zone-audio catalog failed to load: {}", areas.error());
    }
    if (auto races = quarnel_formats::race_sound::load_exploration_sound_catalog(chain)) {
        engine::log::info(kAreaSoundsLog, "sound: {} races in the exploration-sound catalog", races->race_kits.size());
        commands.insert_resource(ExplorationSounds{std::move(*races)});
    } else {
        engine::log::warn(kAreaSoundsLog, "sound: exploration-sound catalog failed to load: {}", races.error());
    }
}

}  // namespace quarnel_app::sound::zone
