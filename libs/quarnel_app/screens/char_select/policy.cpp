/*
 * Turns each arriving character list into a selected row and, when a character was named for it,
 * into a login sent at once. For every list the roster's contents are replaced first, then a row
 * is selected, then an override may move the selection; after that a pending login is re-sent, or
 * else the wanted character is tried. `persist_last_character` closes the loop by storing the
 * pending character's row in the setting that `select_on_list` reads for later lists.
 */
#include "quarnel_app/screens/char_select/policy.hpp"

#include <fmt/format.h>

#include "engine/app/app_exit.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/screens/login/smoke.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/game/run_mode.hpp"
#include "quarnel_app/session/switches.hpp"

namespace quarnel_app::char_select {

namespace sw = quarnel_app::switches;

void decide_wanted(Roster& roster) {
    // Set even when neither variable names a character, so the decision is not repeated, and the
    // roster not edited, in every following frame.
    roster.wanted_resolved = true;
    if (std::optional<std::string> name = sw::character.var()) {
        roster.wanted = std::move(name);
    } else if (std::optional<std::string> smoke = sw::login_smoke.var()) {
        roster.wanted = login::smoke::smoke_spec(*smoke).character;
    }
}

void take_list(Roster& roster, const net::CharListMessage& list) {
    // The selection still belongs to the old list until `select_on_list` runs, and may lie past
    // the end of the new one.
    roster.characters = list.list.characters;
    roster.realm = list.list.realm;
}

void select_on_list(Roster& roster, const std::optional<std::string>& last_index) {
    if (roster.created) {
        // A name still set after this call is taken as not found on the list.
        roster.select_created_by_name();
        if (roster.created) {
            engine::log::warn("char select: created {} is not on the fresh roster — selecting the last row",
                              engine::log::quoted(*roster.created));
            const size_t rows = roster.characters.size();
            // The check on `rows` keeps the subtraction from wrapping: 4 rows select row 3, while
            // 0 rows select nothing.
            roster.assign_selection(rows ? std::optional<size_t>(rows - 1) : std::nullopt);
            roster.created.reset();
        }
        if (roster.characters.empty()) roster.assign_selection(std::nullopt);
        return;
    }
    if (roster.characters.empty()) {
        roster.assign_selection(std::nullopt);
        return;
    }
    // The result indexes the list in the next statement, so it has to be below the count passed
    // in. An empty list, which has no such row, has already returned.
    const size_t row = remembered_row(last_index, roster.characters.size());
    engine::log::info("char select: {} selects row {} ({})", kLastCharacterIndex, row, roster.characters[row].name);
    roster.assign_selection(row);
}

void apply_pick_override(Roster& roster, const std::optional<std::string>& pick) {
    if (!pick) return;
    // A name that is not on the list leaves the row that `select_on_list` chose.
    if (const std::optional<size_t> row = roster.row_named(*pick)) {
        engine::log::info("char select: QUARNEL_CHARSELECT_PICK={} — selecting row {}", *pick, *row);
        roster.assign_selection(row);
    } else {
        engine::log::warn("char select: QUARNEL_CHARSELECT_PICK={} not on this account", *pick);
    }
}

WantedOutcome take_wanted(Roster& roster, net::CharPick* pick) {
    // Emptied before the lookup, so a name that is missing from this list is used up too and is
    // not tried on the next.
    const std::optional<std::string> wanted = std::exchange(roster.wanted, std::nullopt);
    if (!wanted) return WantedOutcome::Unset;
    const std::optional<size_t> row = roster.row_named(*wanted);
    if (!row) {
        engine::log::warn("char select: QUARNEL_CHAR={} not on this account — showing roster", *wanted);
        return WantedOutcome::Missing;
    }
    engine::log::info("char select: QUARNEL_CHAR={} — fast path", *wanted);
    send_pick(roster, pick, roster.characters[*row].guid);
    return WantedOutcome::Entered;
}

namespace {

// A run that nobody watches ends instead of waiting on a character that is not there; the login
// driver's own check decides for its runs.
bool missing_character_ends_run(const std::string& name) {
    if (sw::login_smoke.set()) return false;
    return run_mode::fatal_when_driverless(fmt::format("QUARNEL_CHAR={} is not on this account", name));
}

}  // namespace

void apply_roster_policy(engine::ResMut<Roster> roster, engine::MessageReader<net::CharListMessage> lists,
                         engine::Option<engine::ResMut<net::CharPick>> pick,
                         engine::Option<engine::Res<cvars::Cvars>> cvars, engine::MessageWriter<engine::AppExit> exit) {
    // The flag is read through `get()` because `edit()` marks the roster changed, and
    // `refresh_list` would then go over its texts every frame. The return below comes before the
    // other `edit()` for the same reason.
    if (!roster.get().wanted_resolved) decide_wanted(roster.edit());
    if (lists.is_empty()) return;
    // Sending does not change the channel's resource.
    net::CharPick* channel = pick ? &(*pick).bypass_change_detection() : nullptr;
    const std::optional<std::string> last_index = cvars ? (*cvars)->get(kLastCharacterIndex) : std::nullopt;
    const std::optional<std::string> pick_name = sw::charselect_pick.var();
    Roster& r = roster.edit();
    while (const net::CharListMessage* list = lists.next()) {
        take_list(r, *list);
        select_on_list(r, last_index);
        apply_pick_override(r, pick_name);
        // `continue` skips `take_wanted`, so a wanted character is kept for a later list that
        // arrives with no login in flight.
        if (r.pending) {
            resend_pick(channel, *r.pending);
            continue;
        }
        // Copied because `take_wanted` empties the field and the name is still needed for the
        // message. `Missing` is returned only when a name was set, so the dereference holds.
        const std::optional<std::string> wanted = r.wanted;
        if (take_wanted(r, channel) == WantedOutcome::Missing && missing_character_ends_run(*wanted))
            exit.write(engine::AppExit::error(1));
    }
}

void persist_last_character(engine::Res<Roster> roster, engine::Option<engine::ResMut<cvars::Cvars>> cvars,
                            engine::Local<std::optional<size_t>> last_written) {
    const Roster& r = *roster;
    if (!r.pending || r.characters.empty() || !cvars) return;
    std::optional<size_t> row;
    for (size_t i = 0; i < r.characters.size() && !row; ++i)
        if (r.characters[i].guid == *r.pending) row = i;
    // A pending guid that is not on the list writes nothing. `last_written` starts empty, so the
    // first login of a run is written even if the setting already holds that row.
    if (!row || row == *last_written) return;
    (*cvars).edit().write(kLastCharacterIndex, fmt::format("{}", *row), false);
    *last_written = row;
}

}  // namespace quarnel_app::char_select
