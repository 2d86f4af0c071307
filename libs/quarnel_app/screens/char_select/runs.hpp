// The character screen's instrument runs: drivers that work the screen with nobody at the keyboard,
// each switched on by one environment variable and idle without it. A picture of the screen, a walk
// through the rows with an optional world entry, a logout and re-entry, the addon list opened, the
// delete confirmation opened with a typed word, and a trip into character creation and back. They
// act through the same resources and requests as the player's input and log each step.
//
// The picture, walk, addon and dialog runs sit in the screen's chain (CharSelect only); the logout
// and round-trip runs run in every state and look at the state themselves.
#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/app/app_exit.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/commands.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/platform/input.hpp"
#include "engine/platform/window_plugin.hpp"
#include "quarnel_app/screens/char_select/addons.hpp"
#include "quarnel_app/screens/char_select/delete_dialog.hpp"
#include "quarnel_app/screens/char_select/plugin.hpp"
#include "quarnel_app/session/char_select/roster.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_world/terrain/state.hpp"

namespace quarnel_app::char_select::runs {

// A number as the runs' variables hold it: an optional sign, then digits with an optional fraction
// and exponent, or one of the words inf, infinity and nan in any letter case. Nothing else, and no
// white space around it.
[[nodiscard]] std::optional<double> decimal(std::string_view text);

// Seconds after entering the character list before the picture: the variable's value untrimmed as a
// number, 8 when it is absent or no number.
[[nodiscard]] double shot_delay(const std::optional<std::string>& value);

// The walk's setting: seconds on each row, and the wait after the last row before entering the
// world (none: the walk does not enter).
struct WalkSetting {
    double dwell = 0;
    std::optional<double> entry;
    bool operator==(const WalkSetting&) const = default;
};
// "dwell[:entry]": each side trimmed; a dwell that is no number walks with 3 seconds, an entry that
// is no number walks without entering. Without the variable the dwell is infinite (no walk).
[[nodiscard]] WalkSetting walk_setting(const std::optional<std::string>& value);

// One run per application run: a done flag.
struct OnceRun {
    bool done = false;
};

struct WalkRun {
    std::optional<WalkSetting> setting;  // decided on the first run
    std::optional<double> next_step;     // when the next step is due
    size_t next_row = 0;
    bool done = false;
};

// The phased runs: the phase, since when it has been waited for, and whether the variable is set
// (read on the first run).
struct PhasedRun {
    std::optional<bool> on;
    uint8_t phase = 0;
    double since = 0;
};

// QUARNEL_CHARSELECT_SHOT_OUT: one picture of the window, QUARNEL_CHARSELECT_SHOT_AT seconds after
// entering the character list.
void debug_select_shot(engine::Local<OnceRun> run, engine::Commands commands,
                       engine::Option<engine::Res<CharSelectEnteredAt>> entered, engine::Res<engine::FrameTime> clock);

// QUARNEL_CHARSELECT_WALK: selects each row in turn, a dwell apart from the first frame with a list,
// then, with an entry delay, enters the world with the row selected last.
void debug_select_walk(engine::Local<WalkRun> run, engine::ResMut<Roster> roster,
                       engine::Option<engine::ResMut<net::CharPick>> pick, engine::Res<engine::FrameTime> clock);

struct LogoutWorld {
    engine::Option<engine::Res<engine::State<ClientState>>> state;
    engine::Option<engine::Res<engine::FrameTime>> clock;
    engine::Option<engine::Res<player::Player>> player;
    engine::Option<engine::Res<quarnel_world::terrain::TerrainStreamer>> streamer;
    engine::Query<engine::Entity, engine::With<engine::platform::PrimaryWindow>> windows;
    using bundle = engine::Bundle<decltype(state), decltype(clock), decltype(player), decltype(streamer),
                                  decltype(windows)>;
};
struct LogoutActs {
    engine::ResMut<Roster> roster;
    engine::Option<engine::ResMut<net::CharPick>> pick;
    engine::Option<engine::ResMut<net::NetCommands>> commands;
    engine::MessageWriter<engine::platform::WindowCloseRequested> close;
    engine::MessageWriter<engine::AppExit> exit;
    using bundle = engine::Bundle<decltype(roster), decltype(pick), decltype(commands), decltype(close), decltype(exit)>;
};

// QUARNEL_LOGOUT_SMOKE: in the world, lingers, logs out, waits for the character list, re-enters
// with the first row, reports the terrain and the movement suppressors, and closes the window. It
// waits for the server's logout answer however long that takes.
void debug_logout_smoke(engine::Local<PhasedRun> run, LogoutWorld world, LogoutActs acts);

// QUARNEL_CHARSELECT_ADDONS: 4 seconds after entering a non-empty character list, opens the addon
// list as the AddOns button does.
void debug_select_addons(engine::Local<OnceRun> run, engine::Option<engine::Res<CharSelectEnteredAt>> entered,
                         engine::Res<engine::FrameTime> clock, engine::Res<Roster> roster,
                         engine::ResMut<addons::AddonsPanel> panel);

// QUARNEL_CHARSELECT_DIALOG: 4 seconds after entering with a row selected, opens the delete
// confirmation as the Delete Character button does and types the variable's value into it.
void debug_select_dialog(engine::Local<OnceRun> run, engine::Option<engine::Res<CharSelectEnteredAt>> entered,
                         engine::Res<engine::FrameTime> clock, engine::Res<Roster> roster,
                         engine::ResMut<delete_dialog::DeleteDialog> dialog);

// QUARNEL_GLUE_ROUNDTRIP: from a non-empty character list into character creation, back after 1.5
// seconds, and out of the application with success 1.5 seconds after that.
void debug_glue_roundtrip(engine::Local<PhasedRun> run, engine::Option<engine::Res<engine::State<ClientState>>> state,
                          engine::ResMut<engine::NextState<ClientState>> next, engine::Res<Roster> roster,
                          engine::Option<engine::Res<engine::FrameTime>> clock,
                          engine::MessageWriter<engine::AppExit> exit);

}  // namespace quarnel_app::char_select::runs
