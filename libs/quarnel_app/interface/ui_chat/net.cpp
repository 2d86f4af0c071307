/*
 * Each handler takes one session event, fetches the payload it expects and, when the event does
 * not carry it, returns without effect. Chat, addon messages, rolls and notices about a player
 * join the chat log's pending list, lines that are already complete go through push_event, and
 * world broadcasts go to a list of their own. Refusals and toasts go to the interface error
 * resources instead. The one command sent back answers an ignored whisper. The handlers rely on
 * register_handlers, which creates the resources they write before it attaches them.
 */
#include <optional>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>
#include <variant>

#include <fmt/format.h>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/trace.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/messages.hpp"
#include "quarnel_app/session/net/state.hpp"
#include "quarnel_app/session/social/social_state.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_protocol/messages/progression.hpp"
#include "quarnel_protocol/messages/records.hpp"
#include "quarnel_protocol/messages/social.hpp"
// Last: `ui_chat::net` would hide the session's `net` from the chat headers above.
#include "quarnel_app/interface/ui_chat/net.hpp"

namespace quarnel_app::ui_chat::net {

namespace {

namespace qnet = ::quarnel_app::net;
namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages;
namespace social_msg = quarnel_protocol::messages::social;
namespace trace = ::quarnel_app::net::io::trace;
using K = ev::SessionEventKind;
using ui_action::UiErrorKeys;
using ui_action::UiErrorTexts;
using feed::ChatLog;

// Addon messages travel as chat lines in a language no one speaks.
constexpr uint32_t kAddonLanguage = 0xFFFFFFFF;
// These are values of ChatMessage::chat_type, not of event::ChatEventKind. The log prints them in
// hex, so a whisper appears there as 0x06 and a system text as 0x0a.
constexpr uint8_t kChatTypeWhisper = 6;
constexpr uint8_t kChatTypeSystem = 10;

// A type without a case still yields a name, so its addon message is queued as "UNKNOWN" rather
// than dropped; a whisper, type 6, ends up there. The views refer to string literals and stay
// valid after the call.
std::string_view addon_distribution(uint8_t chat_type) {
    switch (chat_type) {
    case 1: return "PARTY";
    case 2: return "RAID";
    case 3: return "GUILD";
    case 92: return "BATTLEGROUND";
    default: return "UNKNOWN";
    }
}

// The log and the trace keep one line per message, so a text's line feeds become a visible mark
// (a server text cannot start a forged line of its own).
std::string one_line(std::string_view text) {
    std::string out;
    // This is only a starting size: each line feed grows from one byte to five in UTF-8, a
    // three-byte mark between two spaces.
    out.reserve(text.size());
    for (const char c : text) {
        if (c == '\n')
            out += " \u23CE ";
        else
            out += c;
    }
    return out;
}

// Queues an addon message for the feed. The ignore test is the caller's job: whatever arrives here
// is queued.
void queue_addon(const social_msg::ChatMessage& m, ChatLog& chat) {
    engine::log::debug("net: addon chat [{:#04x}] {:#x} {} (suppressed — not a chat line)", m.chat_type, m.sender,
                       one_line(m.text));
    // The trace is asked first so that the text is copied and formatted only when someone reads
    // it.
    if (trace::enabled_for("addon"))
        trace::line("addon", fmt::format("<- [{:#04x}] {}", m.chat_type, one_line(m.text)));
    // Only the first tab splits: the message keeps any later one.
    const std::string_view text = m.text;
    // With "ABC\tone\ttwo" the tab is at 3, giving the prefix "ABC" and the message "one\ttwo".
    // Without a tab, find returns npos, substr then takes the whole text as the prefix, and the
    // message keeps its default.
    const size_t tab = text.find('\t');
    feed::pending::Addon item;
    item.prefix = std::string(text.substr(0, tab));
    if (tab != std::string_view::npos) item.message = std::string(text.substr(tab + 1));
    item.distribution = std::string(addon_distribution(m.chat_type));
    item.sender = m.sender;
    chat.pending.emplace_back(std::move(item));
}

// The order of the tests matters. Addon traffic leaves first, so it is never logged as chat or
// answered as a whisper; system texts are announced next; only then does the ignore list drop a
// line. What remains is queued for the feed.
void on_chat(engine::In<ev::SessionEvent> e, engine::ResMut<ChatLog> chat,
             engine::Option<engine::Res<quarnel_app::social::SocialState>> ignores,
             engine::Option<engine::ResMut<qnet::NetCommands>> commands,
             engine::MessageWriter<qnet::ServerSaidMessage> said) {
    // The pointer is not const because the last step moves the message out of the event.
    auto* m = e->get<social_msg::ChatMessage>();
    if (!m) return;
    // Sender 0 never counts as ignored, and without a SocialState resource nobody does.
    const bool ignored = m->sender != 0 && ignores && ignores->is_ignored(m->sender);
    if (m->language == kAddonLanguage) {
        // An ignored player's addon message is dropped without the ChatIgnored reply that a
        // whisper gets.
        if (!ignored) queue_addon(*m, chat.edit());
        return;
    }
    // A system text is told to its readers even when the ignore test below drops its line.
    if (m->chat_type == kChatTypeSystem) {
        engine::log::info("net: server says — {}", one_line(m->text));
        // The text is copied, not moved, since the trace and the pending line below still need it.
        // The message id is 0 because a chat line carries none.
        said.write(qnet::ServerSaidMessage{msg::progression::ServerMessage{0, m->text}});
    } else {
        engine::log::debug("net: chat [{:#04x}] {}", m->chat_type, one_line(m->text));
    }
    if (trace::enabled_for("sys")) trace::line("sys", fmt::format("[{:#04x}] {}", m->chat_type, one_line(m->text)));
    // By now the line has been logged and traced, so an ignored message still shows up there even
    // though the player does not see it.
    if (ignored) {
        // A whisper tells its sender that it was ignored; nothing else from an ignored player shows.
        if (m->chat_type == kChatTypeWhisper && commands)
            (void)commands->send(qnet::ClientCommand::make<qnet::ClientCommandKind::ChatIgnored>(m->sender));
        return;
    }
    // This must stay last: after the move, the text behind m can no longer be relied on.
    chat->pending.emplace_back(feed::pending::Chat{std::move(*m), 0});
}

// Only the size of the list is shown, not its members: three members give "3 member(s)" and an
// empty list "0 member(s)". The line needs no player's name, so it skips the pending list.
void on_channel_list(engine::In<ev::SessionEvent> e, engine::ResMut<ChatLog> chat) {
    const auto* list = e->get<social_msg::ChannelList>();
    if (!list) return;
    event::ChatEvent line;
    line.text = fmt::format("{} member(s)", list->members.size());
    line.channel = list->channel;
    line.kind = event::ChatEventKind::ChannelList;
    chat->push_event(std::move(line));
}

// Serves two event kinds. The wrong-faction refusal is recognised by its kind alone and needs no
// payload; the other passes on the name that was not found as the argument of its error text.
void on_whisper_refusal(engine::In<ev::SessionEvent> e, engine::ResMut<UiErrorKeys> errors) {
    if (e->kind() == K::ChatWrongFaction) {
        errors->push("ERR_CHAT_WRONG_FACTION");
        return;
    }
    const auto* refusal = e->get<msg::ChatPlayerNotFound>();
    if (!refusal) return;
    errors->push("ERR_CHAT_PLAYER_NOT_FOUND_S", {refusal->name});
}

// Builds the log form of a broadcast, such as "ZoneUnderAttack { area_id: 12 }"; the doubled
// braces in the formats print as single ones. The last branch takes whatever alternative is left,
// so a new broadcast type needs its own branch above it.
std::string debug_form(const broadcast::Broadcast& b) {
    return std::visit(
        [](const auto& v) -> std::string {
            using B = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<B, broadcast::ZoneUnderAttack>)
                return fmt::format("ZoneUnderAttack {{ area_id: {} }}", v.area_id);
            else if constexpr (std::is_same_v<B, broadcast::Defense>)
                return fmt::format("Defense {{ zone_id: {}, text: {} }}", v.zone_id, engine::log::quoted(v.text));
            else if constexpr (std::is_same_v<B, broadcast::Server>)
                return fmt::format("Server {{ message_type: {}, text: {} }}", v.message_type,
                                   engine::log::quoted(v.text));
            else
                return "ChatRestricted";
        },
        b);
}

// Copies the event's fields into a broadcast of its own, which can outlive the event. An empty
// result means either that the kind is not a broadcast or that its payload is absent;
// ChatRestricted needs no payload, so its kind is enough.
std::optional<broadcast::Broadcast> broadcast_of(const ev::SessionEvent& e) {
    switch (e.kind()) {
    case K::ZoneUnderAttack:
        if (const auto* z = e.get<msg::ZoneUnderAttack>()) return broadcast::ZoneUnderAttack{z->area};
        return std::nullopt;
    case K::DefenseMessage:
        if (const auto* d = e.get<msg::progression::DefenseMessage>()) return broadcast::Defense{d->zone, d->text};
        return std::nullopt;
    case K::ServerMessage:
        if (const auto* s = e.get<msg::progression::ServerMessage>()) return broadcast::Server{s->message_id, s->text};
        return std::nullopt;
    case K::ChatRestricted: return broadcast::ChatRestricted{};
    default: return std::nullopt;
    }
}

void on_broadcast(engine::In<ev::SessionEvent> e, engine::ResMut<ChatLog> chat) {
    auto b = broadcast_of(*e);
    if (!b) return;
    // Logged before the push, because the push moves the broadcast's text away.
    engine::log::info("net: world broadcast — {}", debug_form(*b));
    chat->broadcasts.push_back(std::move(*b));
}

// The two kinds differ in where they land: a notification becomes an error text, an area-trigger
// message an info text. Only the logged copy has its line feeds replaced; the interface gets the
// text as it came.
void on_toast(engine::In<ev::SessionEvent> e, engine::ResMut<UiErrorTexts> texts) {
    if (e->kind() == K::Notification) {
        const auto* n = e->get<social_msg::Notification>();
        if (!n) return;
        engine::log::info("net: notification — {}", one_line(n->text));
        texts->error(n->text);
    } else if (e->kind() == K::AreaTriggerMessage) {
        const auto* a = e->get<msg::progression::AreaTriggerMessage>();
        if (!a) return;
        engine::log::info("net: area-trigger message — {}", one_line(a->text));
        texts->info(a->text);
    }
}

// "Total time played: 1 days, 1 hours, 1 minutes, 1 seconds": every unit written, zeros included.
std::string played_line(std::string_view label, uint32_t s) {
    // The operators run left to right, so each remainder is taken before its division. For 183845
    // seconds: 2 days leave 11045, which is 3 hours; 183845 % 3600 is 245, which is 4 minutes; the
    // last remainder is 5 seconds.
    return fmt::format("{}: {} days, {} hours, {} minutes, {} seconds", label, s / 86400, s % 86400 / 3600,
                       s % 3600 / 60, s % 60);
}

void on_played_time(engine::In<ev::SessionEvent> e, engine::ResMut<qnet::PlayedTimeAnswer> answer,
                    engine::ResMut<ChatLog> chat) {
    const auto* p = e->get<social_msg::PlayedTime>();
    if (!p) return;
    // The raw seconds are kept as well as printed, and each new answer replaces the one before.
    answer->answer = qnet::PlayedTimeAnswer::Answer{p->total_seconds, p->level_seconds};
    using event::ChatEvent;
    using event::ChatEventKind;
    chat->push_event(ChatEvent::text_only(ChatEventKind::System, played_line("Total time played", p->total_seconds)));
    chat->push_event(
        ChatEvent::text_only(ChatEventKind::System, played_line("Time played this level", p->level_seconds)));
}

// The type of the notice's tail decides whether the line can be built at once or has to wait for a
// name.
void on_channel_notify(engine::In<ev::SessionEvent> e, engine::ResMut<ChatLog> chat) {
    const auto* n = e->get<social_msg::ChannelNotify>();
    if (!n) return;
    // A notice about a player waits in the chat log for the player's name; one without a player (or
    // naming player 0) is built now.
    const auto named = [&](uint64_t player, uint64_t second) {
        chat->pending.emplace_back(feed::pending::ChannelNotice{n->channel, player, second, 0, n->notice_type});
    };
    const auto now = [&](std::optional<std::string_view> player) {
        // notice_event may yield no line for a notice, and then nothing is shown.
        if (auto line = feed::notice_event(n->notice_type, n->channel, player, std::nullopt))
            chat->push_event(std::move(*line));
    };
    namespace notice = social_msg::notice;
    // The tail types are told apart at compile time. The final branch accepts every type not named
    // before it, so a new tail that carries a player needs its own branch or its player would be
    // left out of the line.
    std::visit(
        [&](const auto& tail) {
            using T = std::decay_t<decltype(tail)>;
            if constexpr (std::is_same_v<T, notice::PlayerGuid> || std::is_same_v<T, notice::OtherPlayerGuid>) {
                if (tail.guid != 0)
                    named(tail.guid, 0);
                else
                    now(std::nullopt);
            } else if constexpr (std::is_same_v<T, notice::TwoGuids>) {
                // Only the first player decides: a second id of 0 is still passed on, but when the
                // first is 0 the second is dropped too.
                if (tail.first != 0)
                    named(tail.first, tail.second);
                else
                    now(std::nullopt);
            } else if constexpr (std::is_same_v<T, notice::PlayerName>) {
                // This tail already brings the name, so there is nothing to wait for.
                now(tail.name);
            } else if constexpr (std::is_same_v<T, notice::ModeChange>) {
                // A member's mode change shows nothing.
            } else {
                now(std::nullopt);
            }
        },
        n->tail);
}

// The event holds the roller's id but no name, so the roll is queued as pending. Its bounds and
// result are passed on unchanged.
void on_random_roll(engine::In<ev::SessionEvent> e, engine::ResMut<ChatLog> chat) {
    const auto* r = e->get<social_msg::RandomRoll>();
    if (!r) return;
    chat->pending.emplace_back(feed::pending::Roll{r->roller, r->min, r->max, r->result, 0});
}

// The lines still waiting belong to the lost session; broadcasts and level-up gains stay until the
// client leaves the world.
void on_session_end(engine::In<ev::SessionEvent>, engine::ResMut<ChatLog> chat) { chat->pending.clear(); }

}  // namespace

// Handlers take these resources as plain ResMut parameters, so they have to exist before the first
// event is handled. The ignore list and the command queue are taken as Option instead; on_chat
// copes without them, and they are not created here.
void register_handlers(engine::App& app) {
    engine::World& world = app.world();
    world.init_resource<ChatLog>();
    world.init_resource<UiErrorKeys>();
    world.init_resource<UiErrorTexts>();
    world.init_resource<qnet::PlayedTimeAnswer>();
    // The queue may have been added elsewhere, so it is added only when missing.
    if (!world.has_resource<engine::Messages<qnet::ServerSaidMessage>>()) app.add_message<qnet::ServerSaidMessage>();
    // A handler listed under several kinds tells them apart itself by kind, so adding a kind here
    // also means extending that handler: on_broadcast and on_toast ignore kinds they do not know.
    qnet::handlers::NetHandlerApp(app)
        .net_handler(K::Chat, "quarnel_app::ui_chat::net::on_chat", &on_chat)
        .net_handler(K::ChannelList, "quarnel_app::ui_chat::net::on_channel_list", &on_channel_list)
        .net_handler(K::ChatPlayerNotFound, "quarnel_app::ui_chat::net::on_whisper_refusal", &on_whisper_refusal)
        .net_handler(K::ChatWrongFaction, "quarnel_app::ui_chat::net::on_whisper_refusal", &on_whisper_refusal)
        .net_handler(K::ZoneUnderAttack, "quarnel_app::ui_chat::net::on_broadcast", &on_broadcast)
        .net_handler(K::DefenseMessage, "quarnel_app::ui_chat::net::on_broadcast", &on_broadcast)
        .net_handler(K::ServerMessage, "quarnel_app::ui_chat::net::on_broadcast", &on_broadcast)
        .net_handler(K::ChatRestricted, "quarnel_app::ui_chat::net::on_broadcast", &on_broadcast)
        .net_handler(K::Notification, "quarnel_app::ui_chat::net::on_toast", &on_toast)
        .net_handler(K::AreaTriggerMessage, "quarnel_app::ui_chat::net::on_toast", &on_toast)
        .net_handler(K::PlayedTime, "quarnel_app::ui_chat::net::on_played_time", &on_played_time)
        .net_handler(K::ChannelNotify, "quarnel_app::ui_chat::net::on_channel_notify", &on_channel_notify)
        .net_handler(K::RandomRoll, "quarnel_app::ui_chat::net::on_random_roll", &on_random_roll)
        .net_handler(K::Disconnected, "quarnel_app::ui_chat::net::on_session_end", &on_session_end);
}

}  // namespace quarnel_app::ui_chat::net
