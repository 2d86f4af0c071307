// The game side's own slash commands: what each parsed host item does. An item sends a client
// command, runs a short Lua text in the interface, queues a request into the script host as the
// matching interface function would, hands a request to another game part, or shows lines to the
// player alone.
#pragma once

#include <array>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "quarnel_app/game/player/follow.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/interface/ui_chat/parse.hpp"

namespace quarnel_ui::script {
class UiScript;
}
namespace quarnel_app::names {
struct NameCache;
}
namespace quarnel_app::net {
class ClientCommand;
struct NetCommands;
}  // namespace quarnel_app::net
namespace quarnel_app::ui_party {
struct GroupState;
}
namespace quarnel_app::ui_chat::feed {
struct ChatLog;
}
namespace quarnel_app::ui_chat::channels {
struct ChannelState;
}

namespace quarnel_app::ui_chat::host_commands {

inline constexpr std::array<std::string_view, 11> kHelpLines{{
    "Chat: /s /y /p /g /o /raid /rw /bg, /w <name>, /r, /e",
    "Channels: /join <name> [pw], /leave <name>, /chatlist <name>",
    "Party: /invite /uninvite /promote [name — bare uses your target]",
    "Loot: /ffa /roundrobin /master <name>",
    "Duel: /duel [name — bare uses your target], /forfeit (/concede /yield)",
    "Social: /who [filter], /friends, /ignore, /trade, /inspect",
    "Emotes: /sit /stand /sleep /kneel and every /wave-style emote",
    "Spells: /cast <name> [(Rank N)]",
    "Macros: /macro (/m) opens the window, /macrohelp explains them",
    "Misc: /afk, /dnd, /random [min] [max], /played, /logout, /quit",
    "Instruments: /shot, /liquid, /reaction, /castvis, /chattest, /partytest",
}};

// Requests for other game parts, written out by the chat input once its list is done.
struct Requests {
    std::vector<target::TargetByNameRequest> targets;
    std::vector<target::AssistRequest> assists;
    std::vector<player::follow::FollowRequest> follows;
    std::vector<std::string> console_lines;  // run with the whole world, in order
};

// What the actions read and change; the pointers may be null where the resource is missing.
struct HostContext {
    quarnel_ui::script::UiScript& host;
    feed::ChatLog& log;
    Requests& out;
    net::NetCommands* commands = nullptr;
    const target::Selection* selection = nullptr;
    const names::NameCache* names = nullptr;
    const ui_party::GroupState* group = nullptr;
};

// A line for the player alone: a System chat event with only its text.
void show(feed::ChatLog& log, std::string text);
// Sends the command; without a world connection it is dropped. Whether it went out.
bool send(net::NetCommands* commands, net::ClientCommand command);

// The selection's name when it is a player whose name is known; none otherwise (an unknown name is
// asked of the server).
std::optional<std::string> selected_player_name(const HostContext& ctx);

// Carries out one host item: every parsed kind but the text emotes, the channel commands and the
// items handed back to the interface, for which it answers false and does nothing.
bool run_host_item(HostContext& ctx, const input::parse::ParsedChat& item);

// One channel verb of the interface's channel functions: a join or leave is noted on the channel
// record (a leave of a name or number no slot resolves does nothing), then sent; ListChannels
// shows the joined slots.
void run_channel_command(HostContext& ctx, channels::ChannelState& state,
                         const quarnel_ui::script::channel::ChannelCommand& command);
// "Channels: 1. General, 3. Trade", or the line for no channel at all.
std::string list_channels_line(const channels::ChannelState& state);

// The Lua of a /join or /leave: the interface's own JOIN or LEAVE handler with the text as a
// literal. `logged` is the same without the password, for the warning of a failed run. The
// literal writes control characters as Lua 5.1's decimal escapes, not as the \u{hex} of the log's
// display form, which Lua 5.1 would read back as a plain "u".
struct ChannelScript {
    std::string source;
    std::string logged;
};
ChannelScript join_script(std::string_view name, std::string_view password);
ChannelScript leave_script(std::string_view name);

}  // namespace quarnel_app::ui_chat::host_commands
