// The interface's own chat and addon sends: SendChatMessage and SendAddonMessage only queue their
// requests in the script host; these two systems take the queues once per frame and turn each
// request into a client command. Chat sends also carry out the away (AFK) and busy (DND) toggles
// with their local confirmation lines, end the away state when the player speaks, and reach a
// channel only by the number of a joined slot. Lines the player types go through the chat input.
//
// Systems, in the chat input chain after the chat input drain: drain_addon_chat_sends, then
// drain_addon_message_sends.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_ui/script/addon_message/addon_message.hpp"
#include "quarnel_ui/script/chat_send/state.hpp"

namespace quarnel_app {
class UiScript;
}
namespace quarnel_app::cvars {
struct Cvars;
}
namespace quarnel_app::net {
struct NetCommands;
struct ObjectStore;
struct SelfPlayer;
}  // namespace quarnel_app::net
namespace quarnel_app::ui_script {
class InstalledHost;
}
namespace quarnel_app::tutorial {
struct TutorialEvent;
}
namespace quarnel_app::ui_chat::away {
struct AfkMirror;
}
namespace quarnel_app::ui_chat::channels {
struct ChannelState;
}
namespace quarnel_app::ui_chat::feed {
struct ChatLog;
}

namespace quarnel_app::ui_chat::addon_sends {

using quarnel_ui::script::addon_message::AddonDistribution;
using quarnel_ui::script::addon_message::AddonSend;
using quarnel_ui::script::chat_send::ChatSend;

// What a chat send reads besides the send itself.
struct ChatSendFacts {
    const UiScript* strings = nullptr;  // the interface's global strings; none: every key is missing
    bool auto_clear_afk = true;         // the autoClearAFK setting
    uint32_t player_flags = 0;          // the local player's flags, 0 without a player object
};

// What one chat send does: the local System lines it shows, in order; whether an empty AFK command
// goes out first because speaking ended the away state; whether it announces the chat tutorial
// (every send that gets past the checks, except say, yell and emote); and the line's own command
// (none: the send is dropped).
struct ChatSendPlan {
    std::vector<std::string> lines;
    bool end_away_first = false;
    bool tutorial = false;
    std::optional<::quarnel_app::net::ClientCommand> command;
};

// The tutorial event a chat send announces: its two numbers, in the order the trigger holds them.
inline constexpr uint32_t kChatTutorial = 1, kChatTutorialDelayMs = 22;

// The rules of one chat send. A send of an unknown type, with nothing to send, or to a channel
// number that names no joined slot is dropped (an unknown type with one local line saying so). The
// mirror changes at once, so the next send of the same frame sees the new away state.
ChatSendPlan plan_chat_send(const ChatSend& send, away::AfkMirror& mirror, const channels::ChannelState& channels,
                            const ChatSendFacts& facts);

// The protocol's audience of an addon message, and its token in logs ("PARTY" … "BATTLEGROUND").
::quarnel_app::net::AddonDistribution wire_distribution(AddonDistribution distribution);
std::string_view distribution_token(AddonDistribution distribution);

// Takes SendChatMessage's queue and sends each message by plan_chat_send; without a script host (or
// an installed interpreter) it does nothing. A line that cannot be sent for want of a world
// connection is dropped with a warning. The tutorial event is written only while the tutorial
// messages are registered.
void drain_addon_chat_sends(
    engine::Option<engine::NonSend<ui_script::InstalledHost>> host,
    engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands, engine::ResMut<feed::ChatLog> chat,
    engine::Option<engine::MessageWriter<tutorial::TutorialEvent>> tutorials,
    engine::ResMut<away::AfkMirror> mirror, engine::Res<cvars::Cvars> cvars,
    engine::Query<const ::quarnel_app::net::ObjectStore&, engine::With<::quarnel_app::net::SelfPlayer>> player,
    engine::Res<channels::ChannelState> channels);

// Takes SendAddonMessage's queue and sends each payload to its audience; without a script host it
// does nothing. A message that cannot be sent is dropped with a warning.
void drain_addon_message_sends(engine::Option<engine::NonSend<ui_script::InstalledHost>> host,
                               engine::Option<engine::ResMut<::quarnel_app::net::NetCommands>> commands);

}  // namespace quarnel_app::ui_chat::addon_sends
