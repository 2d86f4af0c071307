// The chat feature's server-event handlers: chat and addon lines, channel lists and notices,
// whisper refusals, world broadcasts, notifications, played time, random rolls and the end of the
// session. They never touch the interface: each turns its event into items of the chat log,
// interface error texts or the played-time answer, and the chat feed delivers the lines when it next
// runs. They run whether or not an interface is loaded, one event at a time in arrival order.
//
// This namespace hides the session's `net` from every chat header parsed after it that names the
// session's types as `net::...` (combat.hpp does): include this header after the other chat headers.
#pragma once

namespace engine {
class App;
}

namespace quarnel_app::ui_chat::net {

// Registers, in this order: on_chat (Chat), on_channel_list (ChannelList), on_whisper_refusal
// (ChatPlayerNotFound, ChatWrongFaction), on_broadcast (ZoneUnderAttack, DefenseMessage,
// ServerMessage, ChatRestricted), on_toast (Notification, AreaTriggerMessage), on_played_time
// (PlayedTime), on_channel_notify (ChannelNotify), on_random_roll (RandomRoll) and on_session_end
// (Disconnected); and creates the resources and message queue they write when still absent.
void register_handlers(engine::App& app);

}  // namespace quarnel_app::ui_chat::net
