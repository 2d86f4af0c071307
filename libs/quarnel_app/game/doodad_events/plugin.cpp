/*
 * Runs the marker scan in the Present stage of every Update and declares the message type that the
 * scan sends.
 */
#include "quarnel_app/game/doodad_events/plugin.hpp"

#include "engine/app/app.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/doodad_events/events.hpp"
#include "quarnel_world/schedule.hpp"

namespace quarnel_app::doodad_events {

void plugin(engine::App& app) {
    // Declared here because the system's MessageWriter needs the message type.
    app.add_message<creature_anim::AnimSoundEvent>();
    app.add_systems(engine::Update,
                    engine::system<&fire_doodad_anim_events>("quarnel_app::doodad_events::fire_doodad_anim_events")
                        .in_set(quarnel_world::schedule::WorldStage::Present));
}

}  // namespace quarnel_app::doodad_events
