// Where the player is, told to the world: the viewer that the renderer's effects read, the focus
// that terrain streaming loads around, and the release of the hold that keeps the body still after
// a teleport until the world around it has loaded.
#pragma once

#include <array>
#include <cstdint>
#include <optional>

#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/char_select/roster.hpp"
#include "quarnel_app/game/cinematic/cinematic.hpp"
#include "quarnel_app/session/loading_screen.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/camera.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/game/player/setup.hpp"
#include "quarnel_world/terrain/state.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_app::player::world_focus {

using quarnel_world::terrain::ViewFocus;
using quarnel_world::terrain::WorldLoadProgress;
using quarnel_world::view::Viewer;

// A load whose settle flag is never cleared (a target tile with nothing to load, or one the player
// never reaches) would keep pushing the hold's deadline and leave the body frozen for good, with
// no way for the player to move again; the hold ends this long after it began.
inline constexpr double kHoldLimitSeconds = 30.0;
// Without progress for this long the hold ends anyway.
inline constexpr double kSettleSeconds = 6.0;

// What the self player's update fields say about the look of the world.
struct SelfLook {
    uint8_t drunk = 0;
    bool ghost = false;
};

// The viewer for one frame; `self_fade` (the camera control's) is 1 without a camera control.
Viewer viewer_of(const Player* player, SelfLook look, float self_fade, bool loading);

void publish_viewer(engine::ResMut<Viewer> viewer, engine::Option<engine::Res<Player>> player,
                    engine::Option<engine::Res<camera::CameraControl>> control,
                    engine::Option<engine::Res<loading_screen::LoadingScreen>> loading,
                    engine::Query<const quarnel_app::net::ObjectStore&, engine::With<quarnel_app::net::SelfPlayer>> self);

// Whether the cinematic hold was raised for the cinematic that runs now.
struct CinematicHoldMemo {
    bool raised = false;
};

// The cinematic hold: on a cinematic's first frame an active player is held at `now` until the
// world around the camera's path has loaded; true when it raised the hold.
bool cinematic_hold(Player* player, bool cinematic, CinematicHoldMemo& memo, double now);
// The focus of one frame: the player while active, otherwise the roster's picked character (its
// map and position) when there is one.
ViewFocus focus_of(const Player* player, bool cinematic, const char_select::Roster* roster = nullptr);

void publish_view_focus(engine::ResMut<ViewFocus> focus, engine::Option<engine::ResMut<Player>> player,
                        engine::Option<engine::Res<char_select::Roster>> roster,
                        engine::Option<engine::Res<cinematic::Cinematic>> cinematic,
                        engine::Option<engine::Res<PlayerClock>> clock, engine::Local<CinematicHoldMemo> memo);

// The six work counters of the last progress the hold saw.
struct HoldMemo {
    std::optional<std::array<uint64_t, 6>> counters;
};

enum class HoldEnd : uint8_t { Held, Ready, Quiet, Limit };

// One frame of the hold against the world's load progress. `cinematic`: a cinematic runs, whose
// hold lasts as long as it does. Sends the pending worldport acknowledgement once no hold remains.
HoldEnd release_hold(Player& player, const WorldLoadProgress& progress, double now, bool cinematic, HoldMemo& memo,
                     quarnel_app::net::NetCommands* commands);

void release_post_snap_hold(engine::ResMut<Player> player, engine::Option<engine::Res<WorldLoadProgress>> progress,
                            engine::Res<PlayerClock> clock, engine::Local<HoldMemo> memo,
                            engine::Option<engine::Res<cinematic::Cinematic>> cinematic,
                            engine::Option<engine::ResMut<quarnel_app::net::NetCommands>> commands);

}  // namespace quarnel_app::player::world_focus
