/*
 * Keeps the CurrentInterior resource in step with the WMO area row at the camera. Per frame,
 * resolve_interior asks the world point queries for the row, next_interior compares its sound
 * fields with the stored ones, and the resource is written when the two differ. Leaving the
 * InWorld state resets it, so the next stay in the world starts as if outside.
 */
#include "quarnel_app/game/sound/interior.hpp"

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/game/sound.hpp"
#include "quarnel_formats/world_tables.hpp"
#include "quarnel_world/schedule.hpp"
#include "quarnel_world/terrain/world_point.hpp"
#include "quarnel_world/wmo_portal/state.hpp"

namespace quarnel_app::sound::interior {

namespace {
const engine::log::Target kInteriorLog{"quarnel_app::sound::interior"};
}

InteriorSounds sounds_of(const quarnel_formats::wmo_area::WmoArea& row) {
    return {row.sound_provider_pref, row.sound_provider_pref_underwater, row.ambience_id, row.zone_music,
            row.intro_sound};
}

std::optional<CurrentInterior> next_interior(const CurrentInterior& current,
                                             const std::optional<quarnel_formats::wmo_area::WmoArea>& row) {
    if (!row) {
        if (!current.sounds) return std::nullopt;
        engine::log::info(kInteriorLog, "interior: outside");
        return CurrentInterior{};
    }
    const InteriorSounds sounds = sounds_of(*row);
    // Compares the five ids and not the row's name: crossing between two rows with equal ids
    // neither logs nor writes.
    if (current.sounds == sounds) return std::nullopt;
    engine::log::info(kInteriorLog, "interior: {}", row->name.empty() ? std::string_view("(unnamed)") : row->name);
    return CurrentInterior{sounds};
}

void resolve_interior(engine::World& world) {
    const auto* current = world.res<CurrentInterior>();
    if (!current) return;
    // The mutable borrow is taken inside the branch, so a frame without a new value leaves the
    // resource untouched for change detection.
    if (auto next = next_interior(*current, quarnel_world::terrain::WorldPoint(world).interior_row()))
        *world.res_mut<CurrentInterior>() = *next;
}

// set_if_neq keeps a reset from counting as a change when the camera was already outside.
void leave_world(engine::ResMut<CurrentInterior> current) { current.set_if_neq(CurrentInterior{}); }

void plugin(engine::App& app) {
    app.world().init_resource<CurrentInterior>();
    app.add_systems(engine::Update, engine::system<&resolve_interior>()
                                        .in_set(quarnel_world::schedule::WorldStage::Present)
                                        .after(quarnel_world::wmo_portal::WmoPvsSet)
                                        .run_if(world_audio_live()));
    app.add_systems(engine::OnExit(char_select::ClientState::InWorld), engine::system<&leave_world>());
}

}  // namespace quarnel_app::sound::interior
