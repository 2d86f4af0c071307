// The chat input: once per frame, every chat line and chat request the interface queued is taken
// from the script host and carried out in order. Plain lines go to the server as said chat at
// once; slash lines are resolved through the slash command table and carried out as host
// commands or text emotes; words the table does not know go back to the interface's own slash
// commands. Lines for the player alone become System lines in the chat log.
#pragma once

#include <string>
#include <string_view>
#include <vector>

#include "engine/ecs/messages.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/creature_anim/messages.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/player/follow.hpp"
#include "quarnel_app/game/player/plugin.hpp"
#include "quarnel_app/game/target/by_name.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/interface/ui_chat/host_commands.hpp"
#include "quarnel_app/interface/ui_chat/parse.hpp"

namespace quarnel_app::sound::emote {
struct EmoteSounds;
}
namespace quarnel_app::ui_loot {
struct LootKneel;
}
namespace quarnel_app::ui_chat::feed {
struct ChatLog;
}
namespace quarnel_app::ui_chat::channels {
struct ChannelState;
}

namespace quarnel_app::ui_chat::input {

// One item of a frame's work list: the typed line (empty for a request, the command for a console
// line) and its parsed form.
struct WorkItem {
    std::string line;
    parse::ParsedChat parsed;
};

// The said-chat command of a plain line: Say, language 0, no target.
net::ClientCommand say_command(std::string text);
// Sends a plain line; without a world connection it is dropped with a warning.
void send_plain(net::NetCommands* commands, std::string text);

// Takes the host's queues in their order (DoEmote, RandomRoll, UninviteByName, ConsoleExec, the
// channel functions, then the typed lines). Plain lines are sent at once and do not enter the list.
std::vector<WorkItem> collect(quarnel_ui::script::UiScript& host, const sound::emote::EmoteSounds* emotes,
                              const commands::SlashCommands& table, net::NetCommands* commands);

// A line the table does not know: the interface's own slash command, else its HELP_TEXT_SIMPLE.
void pass_to_interface(quarnel_ui::script::UiScript& host, feed::ChatLog& log, std::string_view line);

// What a text emote writes besides its client command.
struct ChatOut {
    engine::Commands& commands;
    engine::MessageWriter<player::StandStateRequest> stand;
    engine::MessageWriter<creature_anim::SheathRequest> sheath;
    engine::MessageWriter<creature_anim::EmoteAnim> anims;
    engine::MessageWriter<target::TargetByNameRequest> targets;
    engine::MessageWriter<target::AssistRequest> assists;
    engine::MessageWriter<player::follow::FollowRequest> follows;
    engine::Option<engine::ResMut<ui_action::UiErrorKeys>> errors;
    target::by_name::PlayerLookup lookup;
    using bundle = engine::Bundle<engine::Commands&, decltype(stand), decltype(sheath), decltype(anims),
                                  decltype(targets), decltype(assists), decltype(follows), decltype(errors),
                                  target::by_name::PlayerLookup>;
};

// The local player as the chat input reads it.
using SelfQuery = engine::Query<engine::Entity, const net::Guid&, engine::Opt<const creature_anim::MovementState>,
                                engine::Opt<const net::ObjectStore>, engine::Opt<const creature_anim::Engaged>,
                                engine::With<net::SelfPlayer>>;

// Every frame, in the chat drain set after the interface's input; nothing without the interface.
void drain_chat_input(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> host,
                      engine::ResMut<feed::ChatLog> log, engine::ResMut<channels::ChannelState> channel_state,
                      engine::Option<engine::ResMut<net::NetCommands>> sender,
                      engine::Option<engine::Res<sound::emote::EmoteSounds>> emotes,
                      engine::Option<engine::Res<target::Selection>> selection,
                      engine::Option<engine::Res<ui_party::GroupState>> group,
                      engine::Option<engine::Res<names::NameCache>> names, SelfQuery self,
                      engine::Option<engine::Res<ui_loot::LootKneel>> kneel, engine::ResMut<creature_anim::PlaySeq> seq,
                      engine::Option<engine::Res<commands::SlashCommands>> table, ChatOut out);

}  // namespace quarnel_app::ui_chat::input
