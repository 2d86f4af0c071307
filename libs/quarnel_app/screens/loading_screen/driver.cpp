/*
 * Turns each frame's world state and session messages into the cover's next state, then applies it
 * to the nodes. drive_loading_screen gathers a Readiness and a News, runs the rules of
 * advance_cover over the shared LoadingScreen, and passes the result on to visibility, art and
 * bar. The rules get time and facts as arguments and keep what must outlast a frame, such as the
 * ready count and the last position, in LoadingScreen.
 */
#include "quarnel_app/screens/loading_screen/driver.hpp"

#include <algorithm>
#include <limits>

#include <fmt/format.h>
#include <glm/geometric.hpp>

#include "engine/core/log.hpp"

namespace quarnel_app::loading_screen {

namespace {

// A near teleport this far or farther counts as a jump into possibly unready ground.
constexpr float kLongTeleportYards = 100.0f;
// Consecutive frames: two ready, one not, then three ready drops the cover on the sixth.
constexpr uint32_t kReadyFramesToDrop = 3;
// Waits of up to 3 seconds log nothing; after that a line appears at most every 2 seconds.
constexpr float kQuietSeconds = 3.0f, kWaitLogEvery = 2.0f;

const char* yes_no(bool b) { return b ? "true" : "false"; }

}  // namespace

// The total must be above zero because with no tiles wanted 0 of 0 would already count as all
// resident.
bool presentable(const quarnel_world::terrain::WorldLoadProgress& p) {
    // near_ready: the focus tile is resident and none of its placements is pending.
    return p.total > 0 && p.done >= p.total && p.near_ready && p.colliders_pending == 0 && p.merges_pending == 0 &&
           p.undrawn_regions == 0;
}

void on_world_entry(LoadingScreen& s, const News& n, const Readiness& r) {
    if (!n.entered || r.in_world) return;
    s.raise("world entry", true, n.entry_map, r.now);
    s.transition = false;
}

void on_transfer(LoadingScreen& s, const News& n, const Readiness& r) {
    switch (n.transfer) {
        case News::Transfer::ToMap: s.raise("transfer pending", true, n.transfer_map, r.now); break;
        // An abort does not drop the cover; it only ends the wait for the snap, and wait_or_drop
        // then clears it once the world is ready.
        case News::Transfer::Aborted: s.awaiting_snap = false; break;
        case News::Transfer::Riding:  // the transport carries the player over; nothing to cover
        case News::Transfer::None: break;
    }
}

void on_worldports(LoadingScreen& s, const News& n, const Readiness& r) {
    for (uint32_t m : n.worldports) {
        if (!s.up) {
            s.raise("worldport", false, m, r.now);
            continue;
        }
        // The worldport is the snap a raised cover was waiting for. The backdrop is not switched,
        // even when the player lands on another map.
        s.awaiting_snap = false;
        if (s.map && *s.map != m)
            engine::log::info("loading screen: snap landed on map {} — raised for map {}, art holds", m, *s.map);
    }
}

void on_near_teleport(LoadingScreen& s, const News& n) {
    if (n.teleport) s.awaiting_snap = false;
}

// Works with the cover up or down: it turns a running load into a blackout or starts one. Ready
// frames counted before it are discarded.
void on_blackout(LoadingScreen& s, const News& n) {
    if (!n.blackout) return;
    s.up = true;
    s.blackout = true;
    s.awaiting_snap = false;
    s.ready_frames = 0;
    engine::log::info("loading screen: blackout ({})", *n.blackout);
}

// Leaving the world ends a blackout without any readiness test. One announced when the client is
// already outside is dropped in the same pass, before the nodes are updated.
void end_blackout(LoadingScreen& s, const Readiness& r) {
    if (s.blackout && !r.in_world) s.drop();
}

void on_focus_not_resident(LoadingScreen& s, const Readiness& r) {
    if (s.up || r.focus_resident || !r.focus_on_player || !r.in_world || r.no_world) return;
    s.raise("focus not resident", false, r.current_map, r.now);
}

// Going from (0, 0, 0) to (60, 80, 0) is exactly 100 yards, which is not near and so counts as a
// jump.
void on_long_teleport(LoadingScreen& s, const News& n, const Readiness& r) {
    // An unknown position on either side counts as a long jump.
    const bool near = s.last_position && r.here && glm::distance(*s.last_position, *r.here) < kLongTeleportYards;
    const bool jumped = n.teleport && !near;
    // Stored every frame, teleport or not, and only after the distance is taken, so that the next
    // call compares against this frame's position.
    s.last_position = r.here;
    if (jumped && !s.up && r.in_world && !r.presentable && !r.no_world)
        s.raise("teleport, destination not presentable", false, r.current_map, r.now);
}

void wait_or_drop(LoadingScreen& s, const Readiness& r) {
    if (!s.up) return;
    // A missing installation stands in for a presentable world only; the snap, the hold, the
    // warm-up and the interface load still keep the cover up.
    const bool ready =
        (r.presentable || r.no_world) && !s.awaiting_snap && !r.settling && r.warm_released && !r.entry_ui_load;
    if (ready) {
        if (s.ready_frames < std::numeric_limits<uint32_t>::max()) ++s.ready_frames;
        if (s.ready_frames >= kReadyFramesToDrop) {
            s.drop();
            engine::log::info("loading screen: cleared ({}/{} resident, {:.1f}s)", r.resident, r.wanted, r.now - s.raised_at);
        }
        return;
    }
    s.ready_frames = 0;
    const float waited = r.now - s.raised_at;
    if (waited > kQuietSeconds && r.now - s.last_wait_log >= kWaitLogEvery) {
        s.last_wait_log = r.now;
        engine::log::info(
            "loading screen: waiting {:.1f}s — {}/{} resident, {} placements pending, {} colliders pending, {} merges "
            "pending, awaiting_snap={}, settling={}, warm={}, ui_pending={}",
            waited, r.resident, r.wanted, r.placements, r.colliders, r.merges, yes_no(s.awaiting_snap),
            yes_no(r.settling), yes_no(r.warm_released), yes_no(r.entry_ui_load.has_value()));
    }
}

// The order matters. A snap arriving in the same frame as its transfer must come after the raise
// to end its wait, the blackout must override any raise, and the drop test must see the final
// state.
void advance_cover(LoadingScreen& s, const News& n, const Readiness& r) {
    on_world_entry(s, n, r);
    on_transfer(s, n, r);
    on_worldports(s, n, r);
    on_near_teleport(s, n);
    on_blackout(s, n);
    end_blackout(s, r);
    on_focus_not_resident(s, r);
    on_long_teleport(s, n, r);
    wait_or_drop(s, r);
}

// With the world at 1 and the interface at 0.25 the fraction is 0.8 + 0.05 = 0.85. If an interface
// load begins when the world is at 0.9, the mix falls to 0.72 and the bar holds at 0.9.
void advance_bar(LoadingScreen& s, const Readiness& r) {
    if (s.awaiting_snap) return;
    float f = r.world_fraction;
    if (r.entry_ui_load) f = 0.8f * f + 0.2f * *r.entry_ui_load;
    if (f > s.shown) s.shown = f;  // false for NaN: the bar stays
}

// Absent optional resources leave the defaults: no state means not in the world, and no player
// means no position, which on_long_teleport takes as a long jump.
Readiness read_readiness(const CoverWorld& world) {
    const auto& p = world.progress.get();
    Readiness r;
    r.in_world = world.state && (*world.state).get().current == char_select::ClientState::InWorld;
    r.presentable = presentable(p);
    r.focus_resident = p.focus_ready;
    r.focus_on_player = world.focus->player.has_value() && world.focus->follow_player;
    if (world.map) r.current_map = (*world.map).get().id;
    if (world.player) {
        r.here = (*world.player).get().position;
        r.settling = (*world.player).get().hold_start.has_value();
    }
    // Without the warm-up nothing holds the cover.
    r.warm_released = !world.warm || (*world.warm).get().released;
    if (world.entry_ui) r.entry_ui_load = (*world.entry_ui).get().fraction();
    r.world_fraction = p.fraction();
    r.resident = p.done;
    r.wanted = p.total;
    r.placements = p.placements_pending;
    r.colliders = p.colliders_pending;
    r.merges = p.merges_pending;
    r.now = world.clock->elapsed_secs();
    r.no_world = world.no_data.has_value();
    return r;
}

News take_news(SessionNews& session) {
    News n;
    // World entry, near teleport, logout and refused login: one message a frame (their effect does
    // not depend on how many came); the next one is seen next frame.
    if (session.entered.next()) {
        n.entered = true;
        if (session.roster)
            if (const auto* picked = (*session.roster).get().pending_character()) n.entry_map = picked->map;
    }
    // The transfer is a lasting resource, not a message, so only a change counts as news. Any
    // change that leaves it empty reads as an abort, whatever cleared it.
    if (session.transfer && (*session.transfer).is_changed()) {
        const auto& t = (*session.transfer).get().transfer;
        if (!t) n.transfer = News::Transfer::Aborted;
        else if (t->transport) n.transfer = News::Transfer::Riding;
        else {
            n.transfer = News::Transfer::ToMap;
            n.transfer_map = t->map;
        }
    }
    for (const auto* w : session.worldports.read()) n.worldports.push_back(w->map);
    n.teleport = session.teleports.next() != nullptr;
    const bool logout = session.logouts.next() != nullptr;
    bool lost = false;
    // Disconnects that show no dialog are consumed and ignored; the search stops at the first that
    // does.
    while (const auto* d = session.disconnects.next())
        if (d->show_dialog) {
            lost = true;
            break;
        }
    const bool refused = session.refusals.next() != nullptr;
    // A lost session outranks a refusal, and a refusal a logout. The outranked messages are
    // already consumed and do not come back next frame.
    if (lost) n.blackout = "session lost";
    else if (refused) n.blackout = "character login refused";
    else if (logout) n.blackout = "logout";
    return n;
}

void drive_loading_screen(engine::ResMut<LoadingScreen> cover, CoverWorld world, SessionNews session, CoverArt art,
                          CoverNodes nodes) {
    LoadingScreen& s = *cover;
    const Readiness r = read_readiness(world);
    advance_cover(s, take_news(session), r);
    show_cover(s, nodes);
    resolve_art(s, art, nodes);
    // Before draw_bar, so the width shows this frame's fraction.
    if (s.up && !s.blackout) advance_bar(s, r);
    draw_bar(s, nodes);
}

void count_entry_cover(engine::Res<LoadingScreen> cover,
                       engine::Option<engine::Res<engine::State<char_select::ClientState>>> state,
                       engine::ResMut<EntryCover> count) {
    const bool in_world = state && (*state).get().current == char_select::ClientState::InWorld;
    // Counts consecutive covered frames in the world, stopping at the maximum instead of wrapping;
    // leaving the world or dropping the cover resets it to 0.
    const uint32_t frames = in_world && cover->up ? (count.get().frames == std::numeric_limits<uint32_t>::max()
                                                          ? count.get().frames
                                                          : count.get().frames + 1)
                                                  : 0;
    // Reads through get and writes only on a difference, so an idle count is not marked as
    // changed.
    if (count.get().frames != frames) count->frames = frames;
}

}  // namespace quarnel_app::loading_screen
