/*
 * Receives the session's guild events and carries them into GuildState and the queue of interface
 * messages. A handler first takes the payload of its own kind and returns if there is none, then
 * changes the state, queues a line worded by the lines namespace, or does both. The handlers share
 * no other data, and they run only once register_handlers has bound them to their event kinds.
 */
#include "quarnel_app/interface/ui_guild/net.hpp"

#include <optional>
#include <utility>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/social/social_state.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/interface/ui_guild/lines.hpp"
#include "quarnel_app/game/ui_guild/state.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/guild.hpp"

namespace quarnel_app::ui_guild::net {

namespace {

namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages::guild;
namespace qnet = ::quarnel_app::net;
using K = ev::SessionEventKind;
using Event = engine::In<ev::SessionEvent>;
using Guild = engine::ResMut<GuildState>;
using Lines = engine::ResMut<ui_action::UiErrorKeys>;

// The event's payload when the event is of the kind the handler takes; an event of another kind is
// dropped unread.
template <class T>
const T* payload(const ev::SessionEvent& e, K kind) {
    // The payload is asked for only after the kind matches, so T must be the type that belongs to
    // that kind. Handlers take null as nothing to do.
    return e.kind() == kind ? e.get<T>() : nullptr;
}

// The resource is opened for editing only when there is a line, so a silent event leaves it
// untouched.
void queue(Lines& lines, std::optional<ui_action::UiError> line) {
    if (line) lines.edit().push(std::move(*line));
}

// Whether a member's log-in or log-out is told: only with the setting on, never for the player, and
// not for friends, whose own notices tell it.
bool announce(const msg::GuildEventNotice& notice, const std::optional<uint64_t>& self, bool notify,
              const social::SocialState* social) {
    // An unknown player, an unknown own guid or a setting that is off each keep the notice quiet.
    if (!notice.player || !self || !notify) return false;
    const uint64_t guid = *notice.player;
    if (guid == *self) return false;
    // Guid 0 names nobody who could be looked up among the friends, so it is told without that
    // check.
    if (guid == 0) return true;
    // Without a social state nobody counts as a friend and the notice is told. With own guid 7, a
    // notice about 9 is told unless 9 is a friend.
    return !social || !social->is_friend(guid);
}

void on_query_response(Event e, Guild guilds) {
    const auto* answer = payload<msg::GuildQueryResponse>(*e, K::GuildQueryResponse);
    if (!answer) return;
    engine::log::debug("net: identity of guild {} ({:?})", answer->id, answer->name);
    guilds.edit().apply_query_response(*answer);
}

void on_roster(Event e, Guild guilds) {
    const auto* roster = payload<msg::GuildRoster>(*e, K::GuildRoster);
    if (!roster) return;
    engine::log::debug("net: guild roster of {} members", roster->members.size());
    guilds.edit().apply_roster(*roster);
}

// The optional resources fall back differently: without the setting or the own guid no log-in or
// log-out is told, while a missing social state only drops the friend check.
void on_event(Event e, Guild guilds, Lines lines, engine::Option<engine::Res<social::SocialState>> social,
              engine::Option<engine::Res<GuildMemberNotify>> notify, engine::Option<engine::Res<qnet::SelfGuid>> self) {
    const auto* notice = payload<msg::GuildEventNotice>(*e, K::GuildEvent);
    if (!notice) return;
    const bool told = announce(*notice, self ? self->guid : std::nullopt, notify && notify->on,
                               social ? &(*social).get() : nullptr);
    engine::log::debug("net: guild event {} with {} texts", notice->event, notice->texts.size());
    // The state takes in the event even when no line follows, as with event 2, whose key is empty.
    guilds.edit().apply_event(*notice);
    queue(lines, lines::event_line(*notice, told));
}

void on_command_result(Event e, Guild guilds, Lines lines) {
    const auto* result = payload<msg::GuildCommandResult>(*e, K::GuildCommandResult);
    if (!result) return;
    engine::log::debug("net: guild command {} result {} ({:?})", result->command, result->result, result->name);
    // Ranks and members changed by the command (or a refused query) leave the roster out of date.
    if ((result->result == 0 && (result->command == 19 || result->command == 20)) ||
        (result->result == 20 && result->command == 5))
        guilds.edit().mark_roster_stale();
    // The results that mark the roster stale above are all silent: commands 19 and 20 have no
    // success key, and result 20 is past the last one with a message.
    queue(lines, lines::command_line(*result));
}

void on_invite(Event e, Guild guilds, Lines lines) {
    const auto* invite = payload<msg::GuildInvite>(*e, K::GuildInvite);
    if (!invite) return;
    engine::log::debug("net: guild invitation from {:?} to {:?}", invite->inviter, invite->guild);
    // Both names are copied into the line, so the payload is still whole for apply_invite below.
    lines.edit().push(lines::invite_line(invite->inviter, invite->guild));
    guilds.edit().apply_invite(invite->inviter, invite->guild);
}

// A refusal by the invited player changes nothing in the guild state; it only queues a line.
void on_decline(Event e, Lines lines) {
    const auto* decline = payload<msg::GuildDecline>(*e, K::GuildDecline);
    if (!decline) return;
    lines.edit().push(lines::decline_line(decline->name));
}

void on_info(Event e, Guild guilds) {
    const auto* info = payload<msg::GuildInfo>(*e, K::GuildInfo);
    if (!info) return;
    auto& state = guilds.edit();
    // Answers are appended, so a second one arriving before the first is shown does not replace
    // it. The queue is filled directly here, which is why dirty is set by hand.
    state.info_queue.push_back(*info);
    state.dirty = true;
}

// A new session knows nothing of the last one's guild.
void on_session_end(Event e, Guild guilds) {
    // Only the kind is needed here, so no payload is read.
    if (e->kind() != K::Disconnected) return;
    // Replacing the whole state also drops the selection, the pending invitation, queued
    // information answers and the time of the next roster request.
    guilds.edit() = GuildState{};
}

}  // namespace

// The kind given for a handler must be the one the handler itself tests; if the two differ, it
// drops every event it receives.
void register_handlers(engine::App& app) {
    qnet::handlers::NetHandlerApp(app)
        .net_handler(K::GuildQueryResponse, "quarnel_app::ui_guild::net::on_query_response", &on_query_response)
        .net_handler(K::GuildRoster, "quarnel_app::ui_guild::net::on_roster", &on_roster)
        .net_handler(K::GuildEvent, "quarnel_app::ui_guild::net::on_event", &on_event)
        .net_handler(K::GuildCommandResult, "quarnel_app::ui_guild::net::on_command_result", &on_command_result)
        .net_handler(K::GuildInvite, "quarnel_app::ui_guild::net::on_invite", &on_invite)
        .net_handler(K::GuildDecline, "quarnel_app::ui_guild::net::on_decline", &on_decline)
        .net_handler(K::GuildInfo, "quarnel_app::ui_guild::net::on_info", &on_info)
        .net_handler(K::Disconnected, "quarnel_app::ui_guild::net::on_session_end", &on_session_end);
}

}  // namespace quarnel_app::ui_guild::net
