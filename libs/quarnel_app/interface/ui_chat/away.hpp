// The player's away (AFK) state as this client believes it: the mirror of the server's flag, the
// AFK changes this client makes (each shown as a system line and sent as an AFK chat message, an
// empty text clearing it) and the clearing of AFK when the player starts to move.
//
// The steps are plain functions over the state and the frame's facts; the systems read the
// resources, call them, append the returned line to the chat log and send the command.
//
// Systems, each every frame after the interface input set, inside the in-world gate and in this
// order: reconcile_afk_mirror, movement_clears_afk, then the idle rules (idle.hpp).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/ui_chat/afk_mirror.hpp"

namespace quarnel_app {
class UiScript;
}
namespace quarnel_app::bindings {
struct BindingsState;
}
namespace quarnel_app::cvars {
struct Cvars;
}
namespace quarnel_app::ui_script {
class InstalledHost;
}
namespace quarnel_app::ui_chat::feed {
struct ChatLog;
}
namespace quarnel_app::net {
class ClientCommand;
struct NetCommands;
struct ObjectStore;
struct SelfPlayer;
}  // namespace quarnel_app::net

namespace quarnel_app::ui_chat::away {

// Player flags bits.
inline constexpr uint32_t kFlagAway = 0x02;
inline constexpr uint32_t kFlagBusy = 0x04;
inline constexpr uint32_t kFlagGameMaster = 0x08;

// The player flags word last mirrored, forgotten when the player object goes away.
struct AfkMirrorMemo {
    bool seen = false;
    uint32_t flags = 0;
};

// A change of the away or busy state this client makes: the system line it shows (none: nothing
// shown) and the text of the chat command it sends.
struct AwayChange {
    std::optional<std::string> line;
    std::string text;

    bool operator==(const AwayChange&) const = default;
};

// The format with its first "%s" replaced by the argument; "%%" gives one "%", a later "%s" and
// any other "%" stay as written.
std::string fill_one(std::string_view format, std::string_view argument);

// Mirrors the server's away bit when the player object is new or its away, busy or game-master
// bits changed; a local change to the mirror stands until then. `player_flags`: none without a
// player object.
void reconcile(AfkMirror& mirror, AfkMirrorMemo& memo, std::optional<uint32_t> player_flags);

// Whether AFK ends by itself when the player moves or speaks: "autoClearAFK" missing or not a
// number leaves it on; only a number equal to 0 turns it off.
bool auto_clear_afk(const cvars::Cvars& cvars);

// Whether a movement command (the moves, turns, strafes and jump; not the mouse-button commands)
// was pressed this frame.
bool movement_pressed(const bindings::BindingsState& bindings);

// Marks the player not away: the "CLEARED_AFK" line (empty without it) and an empty AFK text.
AwayChange clear_afk(AfkMirror& mirror, const UiScript* host);

// Clears AFK when the player is away, clearing is on and a movement command was pressed.
std::optional<AwayChange> clear_on_movement(AfkMirror& mirror, const bindings::BindingsState& bindings,
                                            const cvars::Cvars& cvars, const UiScript* host);

// The interface's AFK send: not away marks away with the text (the default message when empty);
// away with an empty text clears; away with a text only changes the message on the server.
AwayChange toggle_afk(AfkMirror& mirror, std::string_view text, const UiScript* host);

// The interface's DND send: an empty text while the server says busy clears it; anything else
// marks busy with the text (the default message when empty). Busy has no local mirror.
AwayChange toggle_dnd(uint32_t player_flags, std::string_view text, const UiScript* host);

// The AFK chat command: kind AFK, no target, no language.
net::ClientCommand afk_command(std::string text);
// Sends it; a refused send (no world connection) is dropped.
void send_afk(net::NetCommands* commands, std::string text);

// Mirrors the player object's flags into `AfkMirror`.
void reconcile_afk_mirror(engine::Query<const net::ObjectStore&, engine::With<net::SelfPlayer>> player,
                          engine::ResMut<AfkMirror> mirror, engine::ResMut<AfkMirrorMemo> memo);


// Clears AFK when the player starts to move (unless "autoClearAFK" is 0): the "CLEARED_AFK" line and
// the AFK chat command with an empty text.
void movement_clears_afk(engine::Res<bindings::BindingsState> bindings, engine::Res<cvars::Cvars> cvars,
                         engine::Option<engine::NonSend<ui_script::InstalledHost>> host,
                         engine::Option<engine::ResMut<net::NetCommands>> commands, engine::ResMut<feed::ChatLog> log,
                         engine::ResMut<AfkMirror> mirror);

}  // namespace quarnel_app::ui_chat::away
