/*
 * Works the character screen unattended through small state machines that are called again and
 * again and keep their progress in a Local. A run whose switch is unset does nothing; the others
 * return early until their state, list or delay is reached, then act and move on. The picture,
 * addon and dialog runs act once, the walk counts rows, and the logout and round-trip runs step
 * through numbered phases. The delays given by switches are parsed by decimal and the two
 * functions built on it.
 */
#include "quarnel_app/screens/char_select/runs.hpp"

#include <charconv>
#include <cmath>

#include "engine/core/log.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/interface/screenshot.hpp"
#include "quarnel_app/session/switches.hpp"

namespace quarnel_app::char_select::runs {

namespace {

constexpr double kDefaultShotDelay = 8.0;
constexpr double kDefaultDwell = 3.0;
// The addon and dialog runs wait this long after entering the character list.
constexpr double kOpenDelay = 4.0;
// The logout run's lingering: in the world before logging out, at the list before re-entering, and
// in the world again before its report.
constexpr double kSeatedLinger = 3.0;
constexpr double kListLinger = 4.0;
constexpr double kReenteredLinger = 3.0;
// The round trip's stay on each screen.
constexpr double kRoundTripStay = 1.5;

double now_of(const engine::FrameTime& clock) { return clock.elapsed_secs_f64(); }

// Without the entry time there is no value at all, so callers keep waiting instead of counting
// from zero.
std::optional<double> since_entry(const engine::Option<engine::Res<CharSelectEnteredAt>>& entered,
                                  const engine::FrameTime& clock) {
    if (!entered) return std::nullopt;
    return now_of(clock) - double((*entered)->secs);
}

// A missing state resource counts as being in no state, so a phase that waits for one stays where
// it is.
bool in(const engine::Option<engine::Res<engine::State<ClientState>>>& state, ClientState s) {
    return state && (*state)->current == s;
}

bool seated(const engine::Option<engine::Res<player::Player>>& player) { return player && !(*player)->inactive; }

// Zero also when there is no streamer, so a logged 0 can mean either no tiles or no terrain at
// all.
size_t resident_tiles(const engine::Option<engine::Res<quarnel_world::terrain::TerrainStreamer>>& streamer) {
    return streamer ? (*streamer)->residency().first : 0;
}

bool ascii_word(std::string_view text, std::string_view word) { return cvars::ascii_iequals(text, word); }

}  // namespace

// The sign is taken off by hand, since from_chars refuses a leading plus, and put back at the end:
// "-1.5e2" is parsed as 1.5e2 = 150 and returned as -150.
std::optional<double> decimal(std::string_view text) {
    std::string_view s = text;
    bool negative = false;
    if (!s.empty() && (s.front() == '+' || s.front() == '-')) {
        negative = s.front() == '-';
        s.remove_prefix(1);
    }
    if (ascii_word(s, "inf") || ascii_word(s, "infinity")) return negative ? -INFINITY : INFINITY;
    // These words are real values, not failures, so value_or in the callers does not replace them
    // with a default.
    if (ascii_word(s, "nan")) return NAN;
    // The grammar is checked here: from_chars would also take "nan(…)" and a second sign.
    if (!cvars::plain_decimal(s)) return std::nullopt;
    double v = 0;
    const auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v, std::chars_format::general);
    // Out of range (from_chars leaves v alone): a negative exponent underflowed to zero, anything
    // else overflowed to infinity.
    if (ec == std::errc::result_out_of_range) {
        // "1e-400" becomes 0 and "1e400" infinity. Reading the character after the e relies on the
        // grammar check having refused an exponent without digits.
        const size_t e = s.find_first_of("eE");
        v = e != std::string_view::npos && s[e + 1] == '-' ? 0.0 : INFINITY;
    } else if (ec != std::errc{} || end != s.data() + s.size()) {
        return std::nullopt;
    }
    return negative ? -v : v;
}

double shot_delay(const std::optional<std::string>& value) {
    if (!value) return kDefaultShotDelay;
    return decimal(*value).value_or(kDefaultShotDelay);
}

// "2:5" gives a dwell of 2 and an entry of 5, "2" a dwell of 2 and no entry, "abc:5" a dwell of 3
// and an entry of 5. Only the first colon splits, so in "2:5:1" the entry text is "5:1", which is
// no number, and the walk does not enter.
WalkSetting walk_setting(const std::optional<std::string>& value) {
    if (!value) return {INFINITY, std::nullopt};
    const std::string_view v = *value;
    const size_t colon = v.find(':');
    WalkSetting s{decimal(cvars::trim(v.substr(0, colon))).value_or(kDefaultDwell), std::nullopt};
    if (colon != std::string_view::npos) s.entry = decimal(cvars::trim(v.substr(colon + 1)));
    return s;
}

void debug_select_shot(engine::Local<OnceRun> run, engine::Commands commands,
                       engine::Option<engine::Res<CharSelectEnteredAt>> entered, engine::Res<engine::FrameTime> clock) {
    if (run->done) return;
    const std::optional<std::string> out = quarnel_app::switches::charselect_shot_out.var();
    if (!out) {
        // An unset switch finishes the run at once, which spares later frames the lookup.
        run->done = true;
        return;
    }
    const std::optional<double> since = since_entry(entered, *clock);
    // Comparison with the delay decides the odd values: "inf" is never reached, so no picture is
    // taken, while "nan" makes the test false and takes it as soon as the entry time exists.
    if (!since || *since < shot_delay(quarnel_app::switches::charselect_shot_at.var())) return;
    screenshot::capture_primary_to(commands, *out, {}, "char select");
    engine::log::info("char select: shot instrument writing {}", *out);
    run->done = true;
}

void debug_select_walk(engine::Local<WalkRun> run, engine::ResMut<Roster> roster,
                       engine::Option<engine::ResMut<net::CharPick>> pick, engine::Res<engine::FrameTime> clock) {
    WalkRun& w = *run;
    if (w.done) return;
    if (!w.setting) w.setting = walk_setting(quarnel_app::switches::charselect_walk.var());
    // Catches the infinite dwell that stands for an unset variable, and also a dwell given as
    // "inf" or "nan".
    if (!std::isfinite(w.setting->dwell)) {
        w.done = true;
        return;
    }
    const Roster& r = roster.get();
    if (r.characters.empty()) return;
    const double now = now_of(*clock);
    // The clock starts on the first frame with a non-empty list, so the first row too is selected
    // only after one dwell.
    if (!w.next_step) w.next_step = now + w.setting->dwell;
    if (now < *w.next_step) return;
    if (w.next_row < r.characters.size()) {
        const Character& c = r.characters[w.next_row];
        engine::log::info("char select: WALK t={:.3f} → row {} ({}, race {}, class {})", now, w.next_row, c.name,
                          c.race, c.class_);
        roster.edit().assign_selection(w.next_row);
        w.next_row += 1;
        const bool last = w.next_row == r.characters.size();
        // After the last row the entry delay replaces the dwell. With "2:5" and three rows listed
        // at second 0, the rows are selected at 2, 4 and 6 and the world is entered at 11.
        w.next_step = now + (last && w.setting->entry ? *w.setting->entry : w.setting->dwell);
        return;
    }
    // Set before the checks below, so a walk without an entry or without a selected character ends
    // here too.
    w.done = true;
    if (!w.setting->entry) return;
    const Character* chosen = r.selected_character();
    if (!chosen) return;
    engine::log::info("char select: WALK t={:.3f} → ENTER WORLD as {}", now, chosen->name);
    // The id is copied out first, because chosen points into the roster that send_pick is given to
    // edit.
    const uint64_t guid = chosen->guid;
    send_pick(roster.edit(), pick ? &(*pick).bypass_change_detection() : nullptr, guid);
}

// One call handles at most one phase; since holds the time at which the current timed wait began.
// Phases 0 to 2 leave the world, 3 and 4 go back in, 5 ends the application and 6 is idle.
void debug_logout_smoke(engine::Local<PhasedRun> run, LogoutWorld world, LogoutActs acts) {
    PhasedRun& p = *run;
    if (!p.on) p.on = quarnel_app::switches::logout_smoke.set();
    if (!*p.on || !world.clock) return;
    const double now = now_of(**world.clock);
    switch (p.phase) {
        case 0:
            if (!in(world.state, ClientState::InWorld) || !seated(world.player)) return;
            engine::log::info("logout-smoke: seated in world — lingering");
            p.phase = 1;
            p.since = now;
            return;
        case 1:
            if (now - p.since <= kSeatedLinger) return;
            engine::log::info("logout-smoke: requesting logout");
            // The phase advances even when there is no command resource to send through; phase 2
            // then waits until the character list appears by other means.
            if (acts.commands)
                (void)(*acts.commands).bypass_change_detection().send(net::ClientCommand::make<net::ClientCommandKind::Logout>());
            p.phase = 2;
            return;
        case 2:
            // However long the server takes to answer the logout.
            if (!in(world.state, ClientState::CharSelect)) return;
            engine::log::info("logout-smoke: back at character select — lingering");
            p.phase = 3;
            p.since = now;
            return;
        case 3: {
            if (now - p.since <= kListLinger) return;
            const Roster& r = acts.roster.get();
            // With nobody to re-enter as, the run skips phase 4 and goes straight to closing the
            // application.
            if (r.characters.empty()) {
                engine::log::info("logout-smoke: empty roster — cannot test re-entry");
                p.phase = 5;
                return;
            }
            // The count is only logged; a number other than 0 does not stop the run.
            engine::log::info("logout-smoke: {} tiles resident after the release (must be 0)", resident_tiles(world.streamer));
            const Character& first = r.characters.front();
            engine::log::info("logout-smoke: re-entering the world as {}", first.name);
            const uint64_t guid = first.guid;
            send_pick(acts.roster.edit(), acts.pick ? &(*acts.pick).bypass_change_detection() : nullptr, guid);
            p.phase = 4;
            // Phase 4 measures from this moment, the sending of the pick, and not from being
            // seated. If loading takes 10 seconds, the report comes on the first seated frame; if
            // it takes 1, it comes once more than 3 have passed.
            p.since = now;
            return;
        }
        case 4:
            if (!in(world.state, ClientState::InWorld) || !seated(world.player) || now - p.since <= kReenteredLinger)
                return;
            engine::log::info("logout-smoke: re-entered — {} tiles resident, suppressors: {}, done",
                              resident_tiles(world.streamer), (*world.player)->movement_suppressors());
            p.phase = 5;
            return;
        case 5:
            engine::log::info("logout-smoke: done");
            // With exactly one primary window the run asks for it to be closed, as a window's
            // close request would; otherwise there is nothing to close and it ends the application
            // directly.
            if (world.windows.count() == 1) {
                acts.close.write(engine::platform::WindowCloseRequested{});
            } else {
                engine::log::info("logout-smoke: no primary window — exiting by AppExit instead");
                acts.exit.write(engine::AppExit::success());
            }
            p.phase = 6;
            return;
        default: return;
    }
}

void debug_select_addons(engine::Local<OnceRun> run, engine::Option<engine::Res<CharSelectEnteredAt>> entered,
                         engine::Res<engine::FrameTime> clock, engine::Res<Roster> roster,
                         engine::ResMut<addons::AddonsPanel> panel) {
    if (run->done) return;
    if (!quarnel_app::switches::charselect_addons.set()) {
        run->done = true;
        return;
    }
    const std::optional<double> since = since_entry(entered, *clock);
    // An empty list is waited out rather than ending the run, so a list that arrives late still
    // gets the panel opened.
    if (!since || *since < kOpenDelay || roster->characters.empty()) return;
    addons::open_for_roster(panel.edit(), *roster);
    engine::log::info("char select: addons instrument opened the AddOn List");
    run->done = true;
}

void debug_select_dialog(engine::Local<OnceRun> run, engine::Option<engine::Res<CharSelectEnteredAt>> entered,
                         engine::Res<engine::FrameTime> clock, engine::Res<Roster> roster,
                         engine::ResMut<delete_dialog::DeleteDialog> dialog) {
    if (run->done) return;
    const std::optional<std::string> word = quarnel_app::switches::charselect_dialog.var();
    if (!word) {
        run->done = true;
        return;
    }
    const std::optional<double> since = since_entry(entered, *clock);
    if (!since || *since < kOpenDelay || !roster->selected_character()) return;
    delete_dialog::DeleteDialog& d = dialog.edit();
    // A refused opening leaves done unset, so the next frame tries again. The word is typed only
    // once the dialog has opened.
    if (!d.open_for_selected(*roster)) return;
    d.edit.set_text(*word);
    engine::log::info("char select: dialog instrument opened the delete confirm");
    run->done = true;
}

// Each change of state is only requested through next; the following phase checks the current
// state itself before it goes on. Both waits count from the request, so the time the change takes
// is part of the 1.5 seconds.
void debug_glue_roundtrip(engine::Local<PhasedRun> run, engine::Option<engine::Res<engine::State<ClientState>>> state,
                          engine::ResMut<engine::NextState<ClientState>> next, engine::Res<Roster> roster,
                          engine::Option<engine::Res<engine::FrameTime>> clock,
                          engine::MessageWriter<engine::AppExit> exit) {
    PhasedRun& p = *run;
    if (!p.on) p.on = quarnel_app::switches::glue_roundtrip.set();
    if (!*p.on || !clock) return;
    const double now = now_of(**clock);
    switch (p.phase) {
        case 0:
            // Waits for a filled list, so that the two logged roster sizes can be compared before
            // and after the trip.
            if (!in(state, ClientState::CharSelect) || roster->characters.empty()) return;
            engine::log::info("glue-roundtrip: initial roster = {} char(s) → entering CharCreate", roster->characters.size());
            next->set(ClientState::CharCreate);
            p.phase = 1;
            p.since = now;
            return;
        case 1:
            if (!in(state, ClientState::CharCreate) || now - p.since <= kRoundTripStay) return;
            engine::log::info("glue-roundtrip: in CharCreate → Back to CharSelect");
            next->set(ClientState::CharSelect);
            p.phase = 2;
            p.since = now;
            return;
        case 2:
            if (!in(state, ClientState::CharSelect) || now - p.since <= kRoundTripStay) return;
            engine::log::info("glue-roundtrip: back at CharSelect, roster = {} char(s) — done", roster->characters.size());
            exit.write(engine::AppExit::success());
            // Phase 3 falls to the default case, so the exit message is written once even if more
            // frames follow.
            p.phase = 3;
            return;
        default: return;
    }
}

}  // namespace quarnel_app::char_select::runs
