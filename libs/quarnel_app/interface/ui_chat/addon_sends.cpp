/*
 * Empties the interpreter's two send queues into chat log lines and network commands. The rules
 * for chat live in plan_chat_send, which decides and updates the away mirror it is given but sends
 * nothing itself; drain_addon_chat_sends carries out each plan in a fixed order of local lines,
 * tutorial event, empty away command and finally the message. One working copy of the mirror runs
 * through the whole batch, so the order of the queue matters. Addon messages need no plan and go
 * straight to their mapped audience. A request that cannot be sent is not put back.
 */
#include "quarnel_app/interface/ui_chat/addon_sends.hpp"

#include <utility>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/session/net/io/trace.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/tutorial/event.hpp"
#include "quarnel_app/interface/ui_chat/away.hpp"
#include "quarnel_app/interface/ui_chat/channels.hpp"
#include "quarnel_app/interface/ui_chat/edit.hpp"
#include "quarnel_app/interface/ui_chat/feed.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::ui_chat::addon_sends {

namespace {

namespace qnet = ::quarnel_app::net;
using edit::SendType;

}  // namespace

// Each early return hands back the plan as filled so far, and a plan without a command sends
// nothing. The checks all stand before the first use of the mirror, so a dropped send neither
// starts nor ends the away state.
ChatSendPlan plan_chat_send(const ChatSend& send, away::AfkMirror& mirror, const channels::ChannelState& channels,
                            const ChatSendFacts& facts) {
    ChatSendPlan plan;
    const std::optional<SendType> type = edit::from_token(send.chat_type);
    if (!type) {
        engine::log::warn("chat: SendChatMessage with unknown type {}", engine::log::quoted(send.chat_type));
        plan.lines.push_back(fmt::format("Unknown chat type \"{}\".", send.chat_type));
        return plan;
    }
    // Tested after the type, so an unknown type is reported even when there is nothing to send.
    if (send.ends_at_empty_line()) return plan;

    std::optional<std::string> target = send.target;
    if (*type == SendType::Channel) {
        // Only a number reaches a channel, and only one of a joined slot: a name is not sent.
        std::optional<std::string> name = target ? channels.send_target(*target) : std::nullopt;
        if (!name) {
            engine::log::debug("chat: SendChatMessage names no joined channel {}; not sent", target.value_or(""));
            return plan;
        }
        // From here on the target is what the joined slot resolved to, no longer the number the
        // script passed.
        target = std::move(name);
    }
    plan.tutorial = *type != SendType::Say && *type != SendType::Yell && *type != SendType::Emote;

    // An AFK send is left out because its own toggle needs the old state: with the mirror cleared
    // here, an empty AFK send would mark the player away again instead of ending it.
    if (*type != SendType::Afk && mirror.is_away() && facts.auto_clear_afk) {
        plan.lines.push_back(away::clear_afk(mirror, facts.strings).line.value_or(std::string{}));
        plan.end_away_first = true;
    }

    std::string text = send.text;
    std::optional<uint32_t> language = send.language;
    if (*type == SendType::Afk || *type == SendType::Dnd) {
        // The AFK toggle reads and changes the mirror; the DND toggle only reads the player flags
        // gathered for this batch.
        away::AwayChange change = *type == SendType::Afk
                                      ? away::toggle_afk(mirror, send.text, facts.strings)
                                      : away::toggle_dnd(facts.player_flags, send.text, facts.strings);
        if (change.line) plan.lines.push_back(std::move(*change.line));
        // The toggle decides the outgoing text: an empty AFK send becomes the default message when
        // the player is present, and stays empty when it ends the away state.
        text = std::move(change.text);
        // The away message never carries a language.
        if (*type == SendType::Afk) language.reset();
    }
    plan.command =
        qnet::ClientCommand::make<qnet::ClientCommandKind::Chat>(*type, std::move(target), std::move(text), language);
    return plan;
}

qnet::AddonDistribution wire_distribution(AddonDistribution distribution) {
    switch (distribution.kind) {
    case AddonDistribution::Raid: return qnet::AddonDistribution::Raid;
    case AddonDistribution::Guild: return qnet::AddonDistribution::Guild;
    case AddonDistribution::Battleground: return qnet::AddonDistribution::Battleground;
    case AddonDistribution::Party: break;
    }
    // Party is returned after the switch, so a kind without a case of its own also goes to the
    // party.
    return qnet::AddonDistribution::Party;
}

// Keep these cases in step with wire_distribution, or the log would name a different audience from
// the one addressed.
std::string_view distribution_token(AddonDistribution distribution) {
    switch (distribution.kind) {
    case AddonDistribution::Raid: return "RAID";
    case AddonDistribution::Guild: return "GUILD";
    case AddonDistribution::Battleground: return "BATTLEGROUND";
    case AddonDistribution::Party: break;
    }
    return "PARTY";
}

void drain_addon_chat_sends(engine::Option<engine::NonSend<ui_script::InstalledHost>> host,
                            engine::Option<engine::ResMut<qnet::NetCommands>> commands,
                            engine::ResMut<feed::ChatLog> chat,
                            engine::Option<engine::MessageWriter<tutorial::TutorialEvent>> tutorials,
                            engine::ResMut<away::AfkMirror> mirror,
                            engine::Res<cvars::Cvars> cvars,
                            engine::Query<const qnet::ObjectStore&, engine::With<qnet::SelfPlayer>> player,
                            engine::Res<channels::ChannelState> channels) {
    if (!host) return;
    const ui_script::InstalledHost& seam = **host;
    quarnel_ui::script::UiScript* vm = seam.current();
    if (vm == nullptr) return;
    // The queue is taken before the connection is looked at, so lines sent while offline are
    // dropped with a warning instead of piling up for later.
    std::vector<ChatSend> sends = vm->take_chat_sends();
    if (sends.empty()) return;

    ChatSendFacts facts;
    facts.strings = &seam;
    facts.auto_clear_afk = away::auto_clear_afk(*cvars);
    for (auto [store] : player) facts.player_flags = store.fields.player_flags();

    // Only a change of the away state marks the mirror changed.
    away::AfkMirror next = mirror.get();
    // A null sender does not stop the planning: local lines still appear and the away state still
    // changes.
    qnet::NetCommands* sender = commands ? &**commands : nullptr;
    for (const ChatSend& send : sends) {
        ChatSendPlan plan = plan_chat_send(send, next, *channels, facts);
        for (std::string& line : plan.lines)
            chat->push_event(event::ChatEvent::text_only(event::ChatEventKind::System, std::move(line)));
        if (plan.tutorial && tutorials)
            (*tutorials).write(tutorial::TutorialEvent::trigger(kChatTutorial, kChatTutorialDelayMs));
        // This goes out ahead of the line's own command, so the away state ends before the player
        // speaks.
        if (plan.end_away_first) away::send_afk(sender, {});
        // A plan without a command may already have shown a line, as an unknown type does.
        if (!plan.command) continue;
        if (sender == nullptr || !sender->send(std::move(*plan.command)))
            engine::log::warn("chat: not connected; addon line dropped");
    }
    // Only the final value counts: a batch that goes away and then speaks runs from 0 to 1 and
    // back to 0, and writes nothing.
    if (next.away != mirror.get().away) mirror.edit() = next;
}

void drain_addon_message_sends(engine::Option<engine::NonSend<ui_script::InstalledHost>> host,
                               engine::Option<engine::ResMut<qnet::NetCommands>> commands) {
    if (!host) return;
    quarnel_ui::script::UiScript* vm = (**host).current();
    if (vm == nullptr) return;
    for (AddonSend& send : vm->take_addon_sends()) {
        const std::string_view token = distribution_token(send.distribution);
        engine::log::debug("chat: addon broadcast on {} — {}", token, engine::log::quoted(send.text));
        // The check spares the formatting of the trace line while this trace is off.
        if (qnet::io::trace::enabled_for("addon"))
            qnet::io::trace::line("addon", fmt::format("-> {} {}", token, engine::log::quoted(send.text)));
        // The text is moved into the command here, so both log lines above must come first.
        // Without a command resource the right side is not evaluated.
        const bool sent = commands && commands->send(qnet::ClientCommand::make<qnet::ClientCommandKind::AddonMessage>(
                                          wire_distribution(send.distribution), std::move(send.text)));
        if (!sent) engine::log::warn("chat: not connected; addon broadcast dropped");
    }
}

}  // namespace quarnel_app::ui_chat::addon_sends
