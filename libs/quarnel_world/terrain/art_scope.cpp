/*
 * Supplies the state that apply_art_scope reads: an eviction radius set once at start-up, and a
 * focus point, clock and tick flag refreshed every Update. The caches are not touched here; they
 * run their own pass when known and tick are true and the radius is above 0. The tick flag
 * therefore has to stay up for one update only.
 */
#include "engine/core/log.hpp"
#include "quarnel_world/terrain/art_scope.hpp"

#include "engine/app/app.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_bytes/debug_float.hpp"
#include "quarnel_world/switches.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/terrain/switches.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_world::terrain {

// An unset variable is passed on as nullopt, leaving the choice of radius to the parser. Off
// returns early, so the closing message about the eviction distance is not logged for it.
void configure_art_scope(engine::World& w) {
    const auto text = quarnel_world::switches::art_radius.var();
    const auto r = parse_art_radius(text ? std::optional<std::string_view>(*text) : std::nullopt);
    auto& state = w.init_resource<ArtScopeState>();
    state.radius = r.radius;
    switch (r.note) {
        case ArtRadius::Note::Off:
            engine::log::warn(engine::log::Target{"quarnel_world::terrain"}, "art-scope: eviction OFF ($QUARNEL_ART_RADIUS=0) — within-map residency is unbounded");
            return;
        case ArtRadius::Note::Raised:
            engine::log::warn(engine::log::Target{"quarnel_world::terrain"}, "art-scope: QUARNEL_ART_RADIUS={} is inside the streamer's own reach ({} yd at the widest view "
                         "distance) — using {}",
                         quarnel_bytes::display_float(r.requested), kArtRadiusFloor, kArtRadiusFloor);
            break;
        case ArtRadius::Note::None: break;
    }
    engine::log::info(engine::log::Target{"quarnel_world::terrain"}, "art-scope: within-map art evicts beyond {} yd of the view focus", state.radius);
}

void track_art_scope(engine::World& w) {
    auto* state = w.res_mut<ArtScopeState>();
    if (!state) return;
    const auto* focus = w.res<ViewFocus>();
    std::optional<glm::vec3> camera;
    int cameras = 0;
    for (auto [t] : w.query<const engine::Transform&, engine::With<view::WorldCamera>>()) {
        ++cameras;
        // Converts engine axes to map axes, (x, y, z) to (-z, -x, y): a camera at (10, 5, 20)
        // becomes (-20, -10, 5).
        camera = glm::vec3(-t.translation.z, -t.translation.x, t.translation.y);
    }
    std::optional<glm::vec3> at;
    // The camera counts only if there is exactly one. A followed player then takes precedence over
    // it, and so does the roster position when there is no player.
    if (cameras == 1) {
        at = camera;
        if (focus && focus->player && focus->follow_player) at = focus->player;
        else if (focus && !focus->player && focus->roster) at = focus->roster->second;
    } else if (focus && focus->player) {
        at = focus->follow_player ? *focus->player : kFallbackFocus;
    }
    state->known = at.has_value();
    // With no position the old focus stays, but known is false, so no cache evicts around a stale
    // point.
    if (at) state->focus = *at;
    if (const auto* real = w.res<engine::RealTime>()) state->now = real->elapsed_secs();
    // True for one update when a second has passed: after a tick at 5.0, time 5.9 gives false and
    // 6.0 true.
    state->tick = state->now - state->last_tick >= 1.0f;
    if (state->tick) state->last_tick = state->now;
}

void ArtScopePlugin::build(engine::App& app) {
    app.world().init_resource<ArtScopeState>();
    app.world().init_resource<ArtCensus>();
    app.add_systems(engine::Startup, engine::system<&configure_art_scope>());
    app.add_systems(engine::Update, engine::system<&track_art_scope>());
}

}  // namespace quarnel_world::terrain
