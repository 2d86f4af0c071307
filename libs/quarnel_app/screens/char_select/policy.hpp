// What each arriving character list does to the roster: which row it selects, the character that the
// environment sends straight into the world, and the login re-sent while one is in flight; and the
// setting that remembers the row of the character last sent into the world.
#pragma once

#include <cstddef>
#include <optional>
#include <string>

#include "engine/app/fwd.hpp"
#include "engine/ecs/fwd.hpp"
#include "quarnel_app/session/char_select/roster.hpp"

namespace quarnel_app::net {
struct CharListMessage;
}
namespace quarnel_app::cvars {
struct Cvars;
}

namespace quarnel_app::char_select {

// The setting that names the row of the character last sent into the world.
inline constexpr std::string_view kLastCharacterIndex = "lastCharacterIndex";

// Decides once per run which character to enter at once: QUARNEL_CHAR, else the character of
// QUARNEL_LOGIN_SMOKE, else none.
void decide_wanted(Roster& roster);
// The list and its realm replace the old ones.
void take_list(Roster& roster, const net::CharListMessage& list);
// The created character, else nothing on an empty list, else the remembered row.
void select_on_list(Roster& roster, const std::optional<std::string>& last_index);
// QUARNEL_CHARSELECT_PICK's value, when set, selects its row on every list.
void apply_pick_override(Roster& roster, const std::optional<std::string>& pick);

enum class WantedOutcome : uint8_t { Unset, Entered, Missing };
// Takes `wanted` (it acts on one list only) and sends its login when the list holds it.
WantedOutcome take_wanted(Roster& roster, net::CharPick* pick);

// Applies every unread character list in arrival order.
void apply_roster_policy(engine::ResMut<Roster> roster, engine::MessageReader<net::CharListMessage> lists,
                         engine::Option<engine::ResMut<net::CharPick>> pick,
                         engine::Option<engine::Res<cvars::Cvars>> cvars, engine::MessageWriter<engine::AppExit> exit);

// Writes the pending character's row into "lastCharacterIndex" when it differs from the row last
// written.
void persist_last_character(engine::Res<Roster> roster, engine::Option<engine::ResMut<cvars::Cvars>> cvars,
                            engine::Local<std::optional<size_t>> last_written);

}  // namespace quarnel_app::char_select
