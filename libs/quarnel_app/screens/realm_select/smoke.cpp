/*
 * Drives the realm list as a state machine that moves at most one leg per frame.
 * `debug_realm_smoke` counts incoming character lists, snapshots the client into a `Leg` and hands
 * it to `reach_select` for leg 0 or `walk_leg` for legs 1 to 6. Those act on the dialog through
 * `open`, `okay` and `cancel`, and `next` restarts the leg's timer. `Walk` carries the progress
 * between frames, and each ending parks it at `kWalkOver`, so the exit message is written once.
 */
#include "quarnel_app/screens/realm_select/smoke.hpp"

#include <fmt/format.h>

#include <optional>
#include <span>
#include <string>

#include "engine/core/env.hpp"
#include "engine/core/log.hpp"
#include "quarnel_app/screens/realm_select/plugin.hpp"
#include "quarnel_app/session/switches.hpp"
#include "quarnel_bytes/utf8_lossy.hpp"

namespace quarnel_app::realm_select::smoke {

namespace sw = quarnel_app::switches;
using char_select::ClientState;

void open(Realms& realms, const net::RealmChoice* channel) { open_over_char_select(realms, channel); }

// Unlike `okay`, this has no early return and sets `cancelled`, which marks the close as one
// without a pick.
void cancel(Realms& realms, const net::RealmChoice* channel) {
    realms.is_open = false;
    realms.cancelled = true;
    send_realm_request(channel, net::RealmRequest{net::RealmRequest::Kind::Cancel, {}});
}

// The highlight is kept as a name, not an index, so it is looked up again here and may no longer
// be in the list. The fallback uses `rows()`, whose entries index `realms.realms`: with rows {2,
// 0} the pick is `realms.realms[2]`, not the first stored realm.
void okay(Realms& realms, const net::RealmChoice* channel) {
    std::optional<std::string> name;
    if (realms.highlight)
        for (const auto& realm : realms.realms)
            if (realm.name == *realms.highlight) {
                name = realm.name;
                break;
            }
    if (!name) {
        const std::vector<size_t> rows = realms.rows();
        if (rows.empty()) return;
        name = realms.realms[rows.front()].name;
    }
    // Reached only with a name in hand; the early return above leaves the dialog open and sends
    // nothing.
    realms.is_open = false;
    send_realm_request(channel, net::RealmRequest{net::RealmRequest::Kind::Name, std::move(*name)});
}

// Only writes the exit message. The caller must also set the leg to `kWalkOver`, or the walk would
// go on in the next frame and could fail a second time.
void fail(std::string_view text, engine::MessageWriter<engine::AppExit>& exit) {
    engine::log::error("realm-smoke: FAILED {}", text);
    exit.write(engine::AppExit::error(1));
}

namespace {

// The views returned are string literals, so a `Leg` can hold one without owning it. "none" means
// that the state resource is absent, "unknown" that its value is none of the four.
std::string_view state_name(const engine::Option<engine::Res<engine::State<ClientState>>>& client) {
    if (!client) return "none";
    switch ((*client)->current) {
        case ClientState::Login: return "Login";
        case ClientState::CharSelect: return "CharSelect";
        case ClientState::CharCreate: return "CharCreate";
        case ClientState::InWorld: return "InWorld";
    }
    return "unknown";
}

// "QUARNEL_CHAR=Ann" when a switch that seats a character is present: the walk needs the character
// screen, which such a run leaves at once.
std::optional<std::string> seating_switch() {
    for (const engine::env::Switch* s : {&sw::character, &sw::rig})
        if (const std::optional<std::string> raw = s->raw()) {
            // The value comes from the environment and need not be valid UTF-8, so it goes through
            // the lossy conversion before it is put in a message. Only the first switch found is
            // named, `character` before `rig`.
            const auto bytes = std::span(reinterpret_cast<const uint8_t*>(raw->data()), raw->size());
            return fmt::format("{}={}", s->name(), quarnel_bytes::utf8_lossy(bytes));
        }
    return std::nullopt;
}

// One frame of the walk.
struct Leg {
    // The references point at the system's own parameters, so a `Leg` must not outlive the call
    // that built it.
    Walk& walk;
    engine::ResMut<Realms>& realms;
    const net::RealmChoice* channel;
    engine::MessageWriter<engine::AppExit>& exit;
    // From here on the fields are a snapshot from the start of the frame: opening or closing the
    // dialog during a leg does not change `list_open` until the next frame builds a new `Leg`.
    std::string_view state;
    size_t characters;
    float now;
    bool char_select;  // the client state is CharSelect
    bool at_select;    // ... and the roster holds a character
    bool list_open;

    // Every move to another leg must go through here; setting `walk.leg` alone would charge the
    // new leg with the time the old one used.
    void next(uint8_t leg) {
        walk.leg = leg;
        walk.leg_started_at = now;
    }
    void failed(std::string_view text) {
        fail(text, exit);
        walk.leg = kWalkOver;
    }
    void pick() {
        okay(realms.edit(), channel);
        // The target is relative, so lists that came earlier cannot satisfy it: with 1 list seen
        // the pick waits for 2. If `okay` found no realm, the dialog stays open, `landed` stays
        // false and the next leg runs into its time limit.
        walk.roster_target = walk.rosters_seen + 1;
    }
    // A pick's fresh list has come and the dialog is gone again.
    [[nodiscard]] bool landed() const { return walk.rosters_seen >= walk.roster_target && at_select && !list_open; }
};

// Leg 0 starts at clock 0, so its limit covers startup and login as well. It has its own, longer
// limit and message because nothing has been driven yet.
void reach_select(Leg& l, float elapsed) {
    if (elapsed > kReachSeconds)
        return l.failed(fmt::format("never reached character select in {}s (state {}, {} characters, {} realms) — nothing was "
                                    "driven, so the fault is upstream of the walk",
                                    kReachSeconds, l.state, l.characters, l.realms.get().realms.size()));
    if (!l.at_select || l.realms.get().realms.empty()) return;
    engine::log::info("realm-smoke: at character select → Change Realm");
    open(l.realms.edit(), l.channel);
    l.next(1);
}

// Legs 1 to 6; each waits for its condition, acts, and moves on.
void walk_leg(Leg& l, float elapsed) {
    // The limit is tested before the leg's condition, so a condition first met after 25 seconds
    // still counts as a stall.
    if (elapsed > kLegSeconds)
        return l.failed(fmt::format("leg {} stalled for {}s (state {}, dialog {}, rosters {}/{})", l.walk.leg, kLegSeconds,
                                    l.state, l.list_open ? "up" : "down", l.walk.rosters_seen, l.walk.roster_target));
    // Legs 1, 3, 4 and 5 act only after the dwell, which gives a late change of state time to
    // show. Legs 2 and 6 wait for a new character list instead and need no dwell.
    const bool dwelt = elapsed > kDwellSeconds;
    switch (l.walk.leg) {
        case 1:
            if (!dwelt || !l.list_open) return;
            // Tests the client state alone, not `at_select`, so an empty roster is not reported as
            // a replaced screen.
            if (!l.char_select) return l.failed("the dialog replaced the character screen instead of standing over it");
            engine::log::info("realm-smoke: dialog up, character select still underneath → Okay");
            l.pick();
            return l.next(2);
        case 2:
            if (!l.landed()) return;
            engine::log::info("realm-smoke: Okay landed — fresh roster at character select → Change Realm");
            open(l.realms.edit(), l.channel);
            return l.next(3);
        case 3:
            if (!dwelt || !l.list_open) return;
            engine::log::info("realm-smoke: dialog up → Cancel");
            cancel(l.realms.edit(), l.channel);
            return l.next(4);
        case 4:
            if (!dwelt || l.list_open) return;
            // A Cancel must keep both the screen and its characters. Checked after the dwell, so a
            // state change that follows the Cancel within that second is caught.
            if (!l.at_select) return l.failed("Cancel left character select instead of just hiding the dialog");
            engine::log::info("realm-smoke: Cancel kept the session → one more Change Realm + Okay");
            open(l.realms.edit(), l.channel);
            return l.next(5);
        case 5:
            if (!dwelt || !l.list_open) return;
            l.pick();
            return l.next(6);
        case 6:
            if (!l.landed()) return;
            engine::log::info("realm-smoke: done — {} roster(s), {} char(s) at character select", l.walk.rosters_seen,
                              l.characters);
            l.exit.write(engine::AppExit::success());
            l.walk.leg = kWalkOver;
            return;
        default: l.walk.leg = kWalkOver;
    }
}

}  // namespace

void debug_realm_smoke(engine::Local<Walk> walk, engine::MessageReader<net::CharListMessage> lists,
                       engine::Option<engine::Res<char_select::Roster>> roster,
                       engine::Option<engine::Res<engine::State<ClientState>>> client,
                       engine::Option<engine::Res<net::RealmChoice>> channel, engine::Option<engine::Res<engine::FrameTime>> clock,
                       engine::ResMut<Realms> realms, engine::MessageWriter<engine::AppExit> exit) {
    Walk& w = *walk;
    // Every list counts, from the program's start, whether or not the walk runs.
    w.rosters_seen += uint32_t(lists.read().size());
    if (!sw::realm_smoke.present() || w.leg == kWalkOver) return;
    // The switches are checked once, on the first frame the walk runs, so a conflict is reported
    // at once and not as a time-out a minute later.
    if (!w.started) {
        w.started = true;
        if (const std::optional<std::string> seated = seating_switch()) {
            fail(fmt::format("{} seats a body — this walk drives CHARACTER SELECT and there is no roster screen to drive "
                             "once one is seated. Unset it (`scripts/smoke.sh` does).",
                             *seated),
                 exit);
            w.leg = kWalkOver;
            return;
        }
    }
    const size_t characters = roster ? (*roster)->characters.size() : 0;
    const bool char_select = client && (*client)->current == ClientState::CharSelect;
    // The channel pointer is null when the resource is absent, and without a clock `now` is 0, so
    // `elapsed` stays 0 and neither the dwell nor a time limit is ever reached.
    Leg l{w,
          realms,
          channel ? &**channel : nullptr,
          exit,
          state_name(client),
          characters,
          clock ? (*clock)->elapsed_secs() : 0.0f,
          char_select,
          char_select && characters > 0,
          realms.get().is_open};
    const float elapsed = l.now - w.leg_started_at;
    if (w.leg == 0) return reach_select(l, elapsed);
    walk_leg(l, elapsed);
}

}  // namespace quarnel_app::realm_select::smoke
