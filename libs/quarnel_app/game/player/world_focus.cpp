/*
 * Publishes the player's state for rendering and streaming, and decides when a held body may move
 * again. The viewer and the focus are rebuilt each frame from whatever resources exist and written
 * only when they differ. A cinematic's first frame raises a hold on the player, using the same
 * fields that the release step later tests and clears. The release step compares load progress
 * with the previous frame's counters, ends the hold for one of three reasons, and then sends a
 * deferred worldport acknowledgement.
 */
#include "quarnel_app/game/player/world_focus.hpp"

#include <algorithm>
#include <cmath>

#include "engine/core/log.hpp"
#include "quarnel_app/session/ghost_probe.hpp"
#include "quarnel_app/game/player/move_trace.hpp"
#include "quarnel_app/game/player/stream.hpp"
#include "quarnel_wdt/wdt.hpp"

namespace quarnel_app::player::world_focus {

namespace detail {

// Any of the served game's four direction bits.
constexpr uint32_t kDirectionBits = 0xF;

// The whole array is compared between frames, so a rise or a fall in any one counter counts as
// activity.
std::array<uint64_t, 6> counters_of(const WorldLoadProgress& p) {
    return {p.done, p.total, p.colliders_pending, p.merges_pending, p.placements_pending, p.undrawn_regions};
}

// Progress counts for the player only if it was made for the tile the player stands on; figures
// for another place, such as the camera's during a cinematic, do not. False while there is no
// focus tile.
bool on_target_tile(const Player& player, const WorldLoadProgress& progress) {
    if (!progress.focus_tile) return false;
    const glm::vec3 served = served_position(player.position);
    const auto [tx, ty] = quarnel_wdt::world_to_tile(served.x, served.y);
    return progress.focus_tile->first == int32_t(tx) && progress.focus_tile->second == int32_t(ty);
}

void end_hold(Player& player, bool released, double now) {
    // Traced before the reset, since the held time needs hold_start; without one the time is 0.
    move_trace::settle(released, now - player.hold_start.value_or(now), served_position(player.position));
    player.hold_start.reset();
    player.snap_hold = false;
    player.settle_pending = false;
    player.fresh_snap = false;
    player.fresh_snap_teleport = false;
}

}  // namespace detail

Viewer viewer_of(const Player* player, SelfLook look, float self_fade, bool loading) {
    Viewer v;
    if (player && !player->inactive && !player->free_fly) {
        v.position = player->position;
        v.movement_flags = player->move_flags;
        // Speed counts only while a direction bit is set, so velocity without one leaves the
        // default. Only x and z enter: 3 and 4 give 5.
        if (player->move_flags & detail::kDirectionBits)
            v.horizontal_speed = std::hypot(player->velocity.x, player->velocity.z);
        v.control_value = player->collision_height;
    }
    v.self_fade = self_fade;
    // Values above 100 count as 100: 50 gives 0.5 and 200 gives 1.0.
    v.intoxication = look.drunk ? float(std::min<uint8_t>(look.drunk, 100)) / 100.0f : 0.0f;
    v.ghost = look.ghost;
    v.loading = loading;
    return v;
}

void publish_viewer(engine::ResMut<Viewer> viewer, engine::Option<engine::Res<Player>> player,
                    engine::Option<engine::Res<camera::CameraControl>> control,
                    engine::Option<engine::Res<loading_screen::LoadingScreen>> loading,
                    engine::Query<const quarnel_app::net::ObjectStore&, engine::With<quarnel_app::net::SelfPlayer>> self) {
    SelfLook look;
    for (auto [store] : self) {
        look.drunk = store.fields.player_drunk_byte().value_or(0);
        look.ghost = store.fields.player_is_ghost();
        break;
    }
    // A ghost-probe run forces the ghost look, with or without a self player.
    if (const auto forced = ghost_probe()) look.ghost = *forced;
    const float self_fade = control ? (*control)->self_fade : 1.0f;
    const Viewer v = viewer_of(player ? &(*player).get() : nullptr, look, self_fade, loading && (*loading)->up);
    const Viewer& old = viewer.get();
    const bool same = old.position == v.position && old.movement_flags == v.movement_flags &&
                      old.horizontal_speed == v.horizontal_speed && old.control_value == v.control_value &&
                      old.self_fade == v.self_fade && old.intoxication == v.intoxication &&
                      old.ghost == v.ghost && old.loading == v.loading;
    if (!same) viewer.edit() = v;
}

bool cinematic_hold(Player* player, bool cinematic, CinematicHoldMemo& memo, double now) {
    if (!cinematic) {
        memo.raised = false;
        return false;
    }
    if (memo.raised) return false;
    // Set even when there is no active player, so one who becomes active midway through the
    // cinematic is not held. It is cleared once no cinematic runs, which readies it for the next.
    memo.raised = true;
    if (!player || player->inactive) return false;
    player->hold_start = now;
    player->snap_hold = true;
    player->hold_deadline = now + kSettleSeconds;
    // Keeps the hold from ending as ready or quiet until release_hold has seen a non-empty load on
    // the player's own tile.
    player->settle_pending = true;
    engine::log::info("cinematic: body held — the stream follows the camera off its ground");
    return true;
}

ViewFocus focus_of(const Player* player, bool cinematic, const char_select::Roster* roster) {
    ViewFocus f;
    if (player && !player->inactive) {
        f.player = served_position(player->position);
    } else if (const char_select::Character* picked = roster ? roster->pending_character() : nullptr) {
        // Before entering, the world is loaded around the character the player picked.
        f.roster = std::pair{picked->map, glm::vec3(picked->position.x, picked->position.y, picked->position.z)};
    }
    // Only following is turned off by a cinematic or free flight; an active player's position is
    // still published above.
    f.follow_player = !cinematic && !(player && player->free_fly);
    f.settled = !player || (!player->hold_start && !player->settle_pending);
    return f;
}

void publish_view_focus(engine::ResMut<ViewFocus> focus, engine::Option<engine::ResMut<Player>> player,
                        engine::Option<engine::Res<char_select::Roster>> roster,
                        engine::Option<engine::Res<cinematic::Cinematic>> cinematic,
                        engine::Option<engine::Res<PlayerClock>> clock, engine::Local<CinematicHoldMemo> memo) {
    const bool running = cinematic && (*cinematic)->is_playing();
    // Only a cinematic's first frame writes the player.
    if (running && !memo->raised) {
        const double now = clock && (*clock)->now ? (*clock)->now() : 0.0;
        cinematic_hold(player ? &(*player).edit() : nullptr, true, *memo, now);
    } else {
        // Passes no player, because this call only updates the memo and taking the player mutably
        // would mark it changed.
        cinematic_hold(nullptr, running, *memo, 0.0);
    }
    const ViewFocus f = focus_of(player ? &(*player).get() : nullptr, running, roster ? &(*roster).get() : nullptr);
    const ViewFocus& old = focus.get();
    if (old.player != f.player || old.roster != f.roster || old.follow_player != f.follow_player ||
        old.settled != f.settled)
        focus.edit() = f;
}

HoldEnd release_hold(Player& p, const WorldLoadProgress& progress, double now, bool cinematic, HoldMemo& memo,
                     quarnel_app::net::NetCommands* commands) {
    const bool on_target = detail::on_target_tile(p, progress);
    // An empty total does not count as loaded, since the tile's work may not have been counted
    // yet.
    if (progress.focus_tile && on_target && progress.total != 0) p.settle_pending = false;
    const auto counters = detail::counters_of(progress);
    // On the first call the memo is empty, which counts as a change.
    const bool changed = memo.counters != counters;
    memo.counters = counters;

    HoldEnd end = HoldEnd::Held;
    if (p.hold_start) {
        // Pending placements do not block a ready end; they matter only as activity, through the
        // counters.
        const bool idle = progress.colliders_pending == 0 && progress.merges_pending == 0 &&
                          progress.undrawn_regions == 0;
        if (idle && progress.near_ready && !p.settle_pending && on_target) {
            detail::end_hold(p, true, now);
            end = HoldEnd::Ready;
        } else if (!cinematic && now - *p.hold_start >= kHoldLimitSeconds) {
            // Measured from the start of the hold, so pushing the deadline cannot delay it: a hold
            // begun at 10 s ends here at 40 s. A cinematic turns this limit off.
            engine::log::warn("settle: the world around the player never settled — hold released after {:.0f} s",
                              kHoldLimitSeconds);
            detail::end_hold(p, false, now);
            end = HoldEnd::Limit;
        } else if (changed || p.settle_pending) {
            // Any activity restarts the quiet period: a last change at 12 s lets the hold end at
            // 18 s, provided the settle flag is clear by then.
            p.hold_deadline = now + kSettleSeconds;
        } else if (now >= p.hold_deadline) {
            detail::end_hold(p, false, now);
            end = HoldEnd::Quiet;
        }
    }
    // Tested after the hold, so the acknowledgement leaves in the same frame the hold ends.
    // Without a command writer the flag stays set for a later frame.
    if (!p.hold_start && commands && p.worldport_ack_deferred) {
        p.worldport_ack_deferred = false;
        commands->send(quarnel_app::net::ClientCommand::make<quarnel_app::net::ClientCommandKind::WorldportAck>());
        engine::log::info("worldport: ack sent at settle release");
    }
    return end;
}

void release_post_snap_hold(engine::ResMut<Player> player, engine::Option<engine::Res<WorldLoadProgress>> progress,
                            engine::Res<PlayerClock> clock, engine::Local<HoldMemo> memo,
                            engine::Option<engine::Res<cinematic::Cinematic>> cinematic,
                            engine::Option<engine::ResMut<quarnel_app::net::NetCommands>> commands) {
    if (!progress || !clock->now) return;
    const bool running = cinematic && (*cinematic)->is_playing();
    // Nothing to do touches nothing: the player is marked changed only when the hold or the ack is live.
    if (!player.get().hold_start && !player.get().worldport_ack_deferred && !player.get().settle_pending) {
        // Keeps the counters current while idle, so a new hold is compared with the last frame and
        // not with the end of an earlier hold.
        memo->counters = detail::counters_of((*progress).get());
        return;
    }
    release_hold(player.edit(), (*progress).get(), clock->now(), running, *memo,
                 commands ? &(*commands).edit() : nullptr);
}

}  // namespace quarnel_app::player::world_focus
