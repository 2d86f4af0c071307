/*
 * Turns the session's quest events into changes of two resources: the giver's dialog with its
 * messages, and the queue of information lines. Each handler tests the event's kind and leaves at
 * once on a foreign one. The four dialog stages replace the open view, a completion or a refusal
 * by the giver clears it, and progress only raises the status epoch. What goes out to the server
 * from here is the busy answer to a shared quest and the template requests made while looking up a
 * title.
 */
#include "quarnel_app/interface/ui_quest/net.hpp"

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/ui_quest/giver.hpp"
#include "quarnel_app/interface/ui_quest/lines.hpp"
#include "quarnel_app/interface/ui_quest_log/state.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/quest.hpp"
#include "quarnel_protocol/messages/records.hpp"

namespace quarnel_app::ui_quest::net {

namespace {

namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages;
namespace qnet = ::quarnel_app::net;
using K = ev::SessionEventKind;
using Event = engine::In<ev::SessionEvent>;
using Givers = engine::ResMut<QuestGiver>;
using Commands = engine::Option<engine::ResMut<qnet::NetCommands>>;
using Log = engine::Option<engine::Res<ui_quest_log::QuestLog>>;
using ui_action::UiError;
using lines::QuestLines;

constexpr engine::log::Target kNetLog{"quarnel_app::ui_quest::net"};

// A shared quest was turned down because another dialog is open.
constexpr uint8_t kPushBusy = 5;

// Null for a foreign kind as well as for an event without a T, so callers need only one test.
template <class T>
const T* payload(const ev::SessionEvent& e, K kind) {
    return e.kind() == kind ? e.get<T>() : nullptr;
}

// Null when the session has no command writer. Sending through it does not mark the resource as
// changed.
qnet::NetCommands* sender(Commands& commands) { return commands ? &(*commands).bypass_change_detection() : nullptr; }

void on_giver_status(Event e, Givers givers) {
    const auto* s = payload<msg::QuestGiverStatus>(*e, K::QuestGiverStatus);
    if (!s) return;
    // Only players, creatures and pets get their status stored; any other guid falls through to
    // the refusal below, which still hands guid and status to QuestGiver.
    switch (qnet::guid_kind(s->guid)) {
        case qnet::GuidKind::Player:
        case qnet::GuidKind::Creature:
        case qnet::GuidKind::Pet: givers.edit().set_status(s->guid, s->status); return;
        default: break;
    }
    engine::log::debug(kNetLog, "net: dropping a non-unit questgiver status ({:#x} → {}) — typemask 8", s->guid,
                       s->status);
    givers.edit().refuse_status(s->guid, s->status);
}

void on_greeting(Event e, Givers givers) {
    const auto* g = payload<msg::quest::QuestGiverList>(*e, K::QuestGreeting);
    if (!g) return;
    engine::log::debug(kNetLog, "net: quest greeting on {:#x} — {} quests", g->npc, g->entries.size());
    // Unlike the other three stages, a greeting sets no close_on_decline here.
    givers.edit().open(g->npc, *g);
}

void on_detail(Event e, Givers givers, Commands commands) {
    const auto* d = payload<msg::quest::QuestDetails>(*e, K::QuestDetail);
    if (!d) return;
    engine::log::debug(kNetLog, "net: quest detail — quest {} on {:#x}", d->quest, d->npc);
    // Refused only when both hold: the giver is a player and a view is open. A creature's detail
    // replaces an open view, and a player's share opens when there is none. The view's own giver
    // is not compared, so a second share from the same player is refused as well.
    if (!qnet::is_player_guid(d->npc) || !givers.get().view) {
        QuestGiver& g = givers.edit();
        g.close_on_decline = d->accept;
        g.open(d->npc, *d);
        return;
    }
    // A party member shares a quest while another dialog is open: the sharer hears "busy".
    engine::log::debug(kNetLog, "net: busy — refusing {:#x}'s shared quest {}", d->npc, d->quest);
    // The answer goes to the sharer's guid. Without a writer, or when the send fails, the share is
    // just ignored; the open dialog stays untouched either way.
    if (auto* out = sender(commands))
        (void)out->send(qnet::ClientCommand::make<qnet::ClientCommandKind::QuestPushResult>(d->npc, kPushBusy));
}

void on_progress(Event e, Givers givers) {
    const auto* p = payload<msg::quest::QuestRequestItems>(*e, K::QuestProgress);
    if (!p) return;
    engine::log::debug(kNetLog, "net: quest progress — quest {} on {:#x} (complete: {})", p->quest, p->npc,
                       p->completable);
    QuestGiver& g = givers.edit();
    // The decline flag has another name in each stage's message: `accept` in the detail,
    // `close_on_cancel` here, `enable_next` in the offer.
    g.close_on_decline = p->close_on_cancel;
    g.open(p->npc, *p);
}

void on_offer(Event e, Givers givers) {
    const auto* o = payload<msg::quest::QuestOfferReward>(*e, K::QuestOffer);
    if (!o) return;
    engine::log::debug(kNetLog, "net: quest reward offer — quest {} on {:#x}", o->quest, o->npc);
    QuestGiver& g = givers.edit();
    g.close_on_decline = o->enable_next;
    g.open(o->npc, *o);
}

void on_complete(Event e, Givers givers, engine::ResMut<QuestLines> lines) {
    const auto* c = payload<msg::quest::QuestComplete>(*e, K::QuestComplete);
    if (!c) return;
    QuestGiver& g = givers.edit();
    g.completed = true;
    engine::log::debug(kNetLog, "net: quest {} complete — +{} XP, +{} copper, {} item(s)", c->quest, c->experience,
                       c->money, c->items.size());
    // The order of the pushes is the order in the queue: quest, experience, money, given items,
    // chosen item. A money word of 0xFFFFFF9C reads as -100 and adds no line.
    QuestLines& out = lines.edit();
    out.push(lines::Completed, c->quest);
    if (c->experience != 0) out.push(lines::Experience, c->experience);
    // The money word is signed on the wire: a "negative" amount took coins and rewards nothing.
    if (static_cast<int32_t>(c->money) > 0) out.push(lines::Money, c->money);
    // A line holds one value, so the count is left out: five of an item still give one line.
    for (const auto& [item, count] : c->items) out.push(lines::Item, item);
    // The player's pick is kept in QuestGiver and is not read from this message. Setting it back
    // to 0 keeps the next completion from telling the same item again.
    if (g.chosen_reward != 0) {
        out.push(lines::Item, g.chosen_reward);
        g.chosen_reward = 0;
    }
    g.clear();
    g.bump_status_epoch();
}

// Progress of any kind makes every giver's status worth asking again.
void on_objective_kill(Event e, Givers givers) {
    // The kind alone decides about the epoch; the payload serves the debug line, so an event
    // without one still counts as progress.
    if (e->kind() != K::QuestObjectiveKill) return;
    if (const auto* k = e->get<ev::QuestObjectiveKill>())
        engine::log::debug(kNetLog, "net: quest kill/use objective {:#x} at {}/{}", k->entry, k->count, k->required);
    givers.edit().bump_status_epoch();
}

void on_objective_item(Event e, Givers givers) {
    if (e->kind() != K::QuestObjectiveItem) return;
    if (const auto* i = e->get<msg::quest::QuestUpdateAddItem>())
        engine::log::debug(kNetLog, "net: quest item objective {} +{}", i->item, i->count);
    givers.edit().bump_status_epoch();
}

void on_objectives_complete(Event e, Givers givers) {
    if (e->kind() != K::QuestObjectivesComplete) return;
    if (const auto* c = e->get<msg::QuestUpdateComplete>())
        engine::log::debug(kNetLog, "net: quest {} objectives complete", c->quest);
    givers.edit().bump_status_epoch();
}

// The failure line is told now or never: without a cached title it is not kept for the template's
// answer. The dialog is left alone.
void on_failed(Event e, Givers givers, Log log, Commands commands) {
    const auto* f = payload<ev::QuestFailed>(*e, K::QuestFailed);
    if (!f) return;
    engine::log::debug(kNetLog, "net: quest {} failed (timed: {})", f->quest, f->timer);
    QuestGiver& g = givers.edit();
    // A missing quest log and an uncached template take the same path: no message, but the epoch
    // below is raised all the same.
    if (const auto* t = log ? (*log)->template_of(f->quest, sender(commands)) : nullptr)
        g.push_message(UiError::s("ERR_QUEST_FAILED_S", t->title));
    else  // the words on what the other program shows are left out
        engine::log::debug(kNetLog, "net: quest {} has no cached template", f->quest);
    g.bump_status_epoch();
}

void on_log_full(Event e, Givers givers) {
    if (e->kind() != K::QuestLogFull) return;
    engine::log::debug(kNetLog, "net: quest log full");
    // Only a message: an open dialog stays open, unlike after the giver's own refusals.
    givers.edit().push_message(UiError{{}, "ERR_QUEST_LOG_FULL"});
}

std::string_view invalid_key(uint32_t reason) {
    switch (reason) {
        case 1: return "ERR_QUEST_FAILED_LOW_LEVEL";
        case 6: return "ERR_QUEST_FAILED_WRONG_RACE";
        case 12: return "ERR_QUEST_ONLY_ONE_TIMED";
        case 13: return "ERR_QUEST_ALREADY_ON";
        case 20: return "ERR_QUEST_FAILED_MISSING_ITEMS";
        case 22: return "ERR_QUEST_FAILED_NOT_ENOUGH_MONEY";
        // Every reason without a case of its own, such as 0 or 7, is told as missing
        // prerequisites.
        default: return "ERR_QUEST_NEED_PREREQS";
    }
}

void on_giver_invalid(Event e, Givers givers) {
    const auto* i = payload<msg::quest::QuestGiverQuestInvalid>(*e, K::QuestGiverInvalid);
    if (!i) return;
    engine::log::debug(kNetLog, "net: questgiver refused to offer the quest (reason {})", i->reason);
    QuestGiver& g = givers.edit();
    g.push_message(UiError{{}, invalid_key(i->reason)});
    g.clear();
}

void on_giver_failed(Event e, Givers givers, Log log, Commands commands) {
    const auto* f = payload<msg::QuestGiverQuestFailed>(*e, K::QuestGiverFailed);
    if (!f) return;
    engine::log::debug(kNetLog, "net: quest {} accept failed (reason {})", f->quest, f->reason);
    // The title must be read before clear() ends the dialog it comes from. The quest log is asked
    // only when the view has none, and with neither the message is still shown, with an empty
    // title.
    std::optional<std::string> title = givers.get().view_title(f->quest);
    if (!title && log)
        if (const auto* t = (*log)->template_of(f->quest, sender(commands))) title = t->title;
    // Reasons 4 and 50 give two messages, the one naming the quest and then ERR_INV_FULL. Reason
    // 17 has its own key, and all others share the general one.
    const bool bags_full = f->reason == 4 || f->reason == 50;
    const std::string_view key = bags_full             ? "ERR_QUEST_FAILED_BAG_FULL_S"
                                 : f->reason == 17 ? "ERR_QUEST_FAILED_MAX_COUNT_S"
                                                   : "ERR_QUEST_FAILED_S";
    QuestGiver& g = givers.edit();
    g.push_message(UiError::s(key, title.value_or(std::string{})));
    if (bags_full) g.push_message(UiError{{}, "ERR_INV_FULL"});
    g.clear();
}

void on_session_end(Event e, Givers givers) {
    // Covers the giver's state only; the queued information lines are emptied by their own
    // Disconnected handler in lines.cpp.
    if (e->kind() == K::Disconnected) givers.edit().clear_session();
}

// A new world (or a new login) forgets what the last dialog said about declining and the reward
// the player had picked.
void forget_dialog_words(Givers& givers) {
    // Just these two fields are reset; an open view is not closed here.
    QuestGiver& g = givers.edit();
    g.close_on_decline = 0;
    g.chosen_reward = 0;
}

void on_login(Event e, Givers givers) {
    if (e->kind() == K::Connected) forget_dialog_words(givers);
}

void on_worldport(Event e, Givers givers) {
    if (e->kind() == K::Worldport) forget_dialog_words(givers);
}

}  // namespace

void register_handlers(engine::App& app) {
    // The handlers take both resources without an Option, so they have to exist before the first
    // event arrives. The quest log and the command writer are optional and may be absent.
    app.init_resource<QuestGiver>();
    app.init_resource<QuestLines>();
    qnet::handlers::NetHandlerApp(app)
        .net_handler(K::QuestGiverStatus, "quarnel_app::ui_quest::net::on_giver_status", &on_giver_status)
        .net_handler(K::QuestGreeting, "quarnel_app::ui_quest::net::on_greeting", &on_greeting)
        .net_handler(K::QuestDetail, "quarnel_app::ui_quest::net::on_detail", &on_detail)
        .net_handler(K::QuestProgress, "quarnel_app::ui_quest::net::on_progress", &on_progress)
        .net_handler(K::QuestOffer, "quarnel_app::ui_quest::net::on_offer", &on_offer)
        .net_handler(K::QuestComplete, "quarnel_app::ui_quest::net::on_complete", &on_complete)
        .net_handler(K::QuestObjectiveKill, "quarnel_app::ui_quest::net::on_objective_kill", &on_objective_kill)
        .net_handler(K::QuestObjectiveItem, "quarnel_app::ui_quest::net::on_objective_item", &on_objective_item)
        .net_handler(K::QuestObjectivesComplete, "quarnel_app::ui_quest::net::on_objectives_complete",
                     &on_objectives_complete)
        .net_handler(K::QuestFailed, "quarnel_app::ui_quest::net::on_failed", &on_failed)
        .net_handler(K::QuestLogFull, "quarnel_app::ui_quest::net::on_log_full", &on_log_full)
        .net_handler(K::QuestGiverInvalid, "quarnel_app::ui_quest::net::on_giver_invalid", &on_giver_invalid)
        .net_handler(K::QuestGiverFailed, "quarnel_app::ui_quest::net::on_giver_failed", &on_giver_failed)
        .net_handler(K::Disconnected, "quarnel_app::ui_quest::net::on_session_end", &on_session_end)
        .net_handler(K::Connected, "quarnel_app::ui_quest::net::on_login", &on_login)
        .net_handler(K::Worldport, "quarnel_app::ui_quest::net::on_worldport", &on_worldport);
}

}  // namespace quarnel_app::ui_quest::net
