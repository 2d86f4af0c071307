// The realm driver: with QUARNEL_REALM_SMOKE set, the client walks the realm list over character
// select without a player (open, pick, open, cancel, open, pick), checks after each step that the
// dialog stands over the character screen and that a pick brings a fresh character list, and ends
// the run with the success code when the walk completed or with code 1 at the first step that did
// not land.
#pragma once

#include <cstdint>
#include <string_view>

#include "engine/app/app_exit.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/messages.hpp"
#include "engine/ecs/state.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/char_select/roster.hpp"
#include "quarnel_app/session/char_select/state.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/plugin.hpp"
#include "quarnel_app/screens/realm_select/realms.hpp"

namespace quarnel_app::realm_select::smoke {

// The leg of a walk that has ended, by success or failure.
inline constexpr uint8_t kWalkOver = 255;
// Seconds to reach character select with a realm list, counted from the program's start.
inline constexpr float kReachSeconds = 60.0f;
// Seconds each later leg may wait for its condition.
inline constexpr float kLegSeconds = 25.0f;
// Seconds a leg dwells before acting on an opened or closed dialog.
inline constexpr float kDwellSeconds = 1.0f;

// The driver's state between frames.
struct Walk {
    float leg_started_at = 0.0f;  // frame clock seconds
    uint32_t roster_target = 0;   // character lists the current leg waits for
    uint32_t rosters_seen = 0;    // character lists since the program started
    uint8_t leg = 0;              // 0 to 6; kWalkOver when finished
    bool started = false;         // the environment guard has run
};

// The player's Change Realm at character select: the dialog opens and a fresh list is asked for.
void open(Realms& realms, const net::RealmChoice* channel);
// The dialog's Cancel: it closes and the network hears Cancel.
void cancel(Realms& realms, const net::RealmChoice* channel);
// The dialog's OK: the highlighted realm when the list holds that exact name, else the first shown
// row; the dialog closes and the pick is sent. With neither, nothing happens.
void okay(Realms& realms, const net::RealmChoice* channel);
// Logs the failure and ends the run with code 1.
void fail(std::string_view text, engine::MessageWriter<engine::AppExit>& exit);

// Every frame, in every client state, whether or not the realm list is open.
void debug_realm_smoke(engine::Local<Walk> walk, engine::MessageReader<net::CharListMessage> lists,
                       engine::Option<engine::Res<char_select::Roster>> roster,
                       engine::Option<engine::Res<engine::State<char_select::ClientState>>> client,
                       engine::Option<engine::Res<net::RealmChoice>> channel, engine::Option<engine::Res<engine::FrameTime>> clock,
                       engine::ResMut<Realms> realms, engine::MessageWriter<engine::AppExit> exit);

}  // namespace quarnel_app::realm_select::smoke
