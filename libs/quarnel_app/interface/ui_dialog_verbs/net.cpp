/*
 * Writes the server's dialog events into the resources that the interface systems read later. Each
 * handler picks its payload out of the session event, ignores what does not fit, and stores values
 * or raises a one-shot flag; none of them calls the interface script directly. Times are stored
 * together with the local clock at arrival, from which the feed works out the seconds left. The
 * end of the session clears the state that belongs to the lost connection.
 */
#include "quarnel_app/interface/ui_dialog_verbs/net.hpp"

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/game/ui_dialog_verbs/state.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/progression.hpp"
#include "quarnel_protocol/messages/pvp.hpp"
#include "quarnel_protocol/messages/records.hpp"
#include "quarnel_protocol/messages/social.hpp"

namespace quarnel_app::ui_dialog_verbs::net {

namespace {

namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages;
using K = ev::SessionEventKind;
using Event = engine::In<ev::SessionEvent>;

constexpr engine::log::Target kNetLog{"quarnel_app::ui_dialog_verbs::net"};

// Gives null when the event is of another kind, so a handler registered for two kinds can try one
// payload after the other.
template <class T>
const T* payload(const ev::SessionEvent& e, K kind) {
    return e.kind() == kind ? e.get<T>() : nullptr;
}

void on_pet_unlearn_confirm(Event e, engine::ResMut<PetUnlearnState> pet, engine::ResMut<ui_action::UiErrorKeys> lines) {
    const auto* offer = payload<msg::PetUnlearnConfirm>(*e, K::PetUnlearnConfirm);
    if (!offer) return;
    // A zero guid is the server's refusal: it queues an error key for display and leaves any offer
    // already stored as it was.
    if (offer->guid == 0) {
        engine::log::debug(kNetLog, "net: pet unlearn refused (zero trainer) — no dialog");
        lines.edit().push("ERR_TALENT_WIPE_ERROR");
        return;
    }
    engine::log::debug(kNetLog, "net: trainer {:x} asks to unlearn the pet for {} copper", offer->guid, offer->cost);
    PetUnlearnState& state = pet.edit();
    state.trainer = offer->guid;
    state.cost = offer->cost;
    // Raises the confirm event for the next feed run, which lowers the flag again. A repeated
    // offer replaces trainer and cost and asks once more.
    state.fresh = true;
}

void on_raid_group_only(Event e, engine::ResMut<InstanceBoot> boot) {
    if (const auto* r = payload<msg::progression::RaidGroupOnly>(*e, K::RaidGroupOnly)) boot.edit().apply(r->time, r->reason, Clock::now());
}

void on_area_spirit_healer_time(Event e, engine::ResMut<AreaSpiritHealer> healer) {
    const auto* t = payload<msg::AreaSpiritHealerTime>(*e, K::AreaSpiritHealerTime);
    if (!t) return;
    // Looked at before editing, so that a time for another guide leaves the resource unchanged.
    if (healer.get().guide != t->guid || t->time == 0) return;
    healer.edit().on_time(t->guid, t->time, Clock::now());
}

void on_battlefield_status(Event e, engine::ResMut<BattlefieldQueue> queue) {
    const auto* s = payload<msg::pvp::BattlefieldStatus>(*e, K::BattlefieldStatus);
    // Slots 0 to 2 match the interface's indices 1 to 3 in drain_queue_verbs; a higher slot is
    // dropped before it is applied.
    if (!s || s->queue_slot > 2) return;
    queue.edit().apply(*s, Clock::now());
}

void on_meeting_stone(Event e, engine::ResMut<MeetingStone> stone) {
    if (const auto* q = payload<msg::social::MeetingStoneSetQueue>(*e, K::MeetingStoneSetQueue)) {
        // The queue report and the notices go into separate lists, which feed_meeting_stone works
        // through one after the other.
        stone.edit().apply(q->area, q->status);
        return;
    }
    const auto* n = payload<msg::MeetingStoneNotice>(*e, K::MeetingStoneNotice);
    if (!n) return;
    switch (n->kind) {
        case 0: stone.edit().apply_notice(meeting::Complete{}); break;
        case 1: stone.edit().apply_notice(meeting::InProgress{}); break;
        // Only this kind uses the guid and only the next one the reason; the first two carry no
        // data on.
        case 2: stone.edit().apply_notice(meeting::MemberAdded{n->guid}); break;
        case 3: stone.edit().apply_notice(meeting::JoinFailed{n->reason}); break;
        default: break;
    }
}

// The end of the session closes the battleground queue, the pet-unlearn offer and the instance
// countdown: none of them outlives the connection that opened it. Left standing, the next
// interface would reopen them (`reopen_for_new_interface`) in the next session: a dialog offering
// to unlearn the pet at a trainer of the lost connection, and a countdown to a boot that will not come.
void on_session_end(Event e, engine::ResMut<BattlefieldQueue> queue, engine::ResMut<PetUnlearnState> pet,
                    engine::ResMut<InstanceBoot> boot) {
    // The spirit healer and the meeting stone are not reset here; they have their own systems for
    // leaving the world.
    if (e->kind() != K::Disconnected) return;
    queue.edit() = BattlefieldQueue{};
    if (pet.get().trainer || pet.get().fresh) pet.edit().close();
    // All three parts are checked because an event or error can still be waiting when no countdown
    // is running; if nothing is set, the resource is not edited.
    if (boot.get().boot_at || !boot.get().events.empty() || !boot.get().errors.empty()) boot.edit() = InstanceBoot{};
}

}  // namespace

// on_meeting_stone is registered once for each of its two kinds, under the same name. A new kind
// needs a registration here as well as a branch in its handler, or its events never arrive.
void register_handlers(engine::App& app) {
    ::quarnel_app::net::handlers::NetHandlerApp(app)
        .net_handler(K::PetUnlearnConfirm, "quarnel_app::ui_dialog_verbs::net::on_pet_unlearn_confirm",
                     &on_pet_unlearn_confirm)
        .net_handler(K::RaidGroupOnly, "quarnel_app::ui_dialog_verbs::net::on_raid_group_only", &on_raid_group_only)
        .net_handler(K::AreaSpiritHealerTime, "quarnel_app::ui_dialog_verbs::net::on_area_spirit_healer_time",
                     &on_area_spirit_healer_time)
        .net_handler(K::BattlefieldStatus, "quarnel_app::ui_dialog_verbs::net::on_battlefield_status",
                     &on_battlefield_status)
        .net_handler(K::MeetingStoneSetQueue, "quarnel_app::ui_dialog_verbs::net::on_meeting_stone", &on_meeting_stone)
        .net_handler(K::MeetingStoneNotice, "quarnel_app::ui_dialog_verbs::net::on_meeting_stone", &on_meeting_stone)
        .net_handler(K::Disconnected, "quarnel_app::ui_dialog_verbs::net::on_session_end", &on_session_end);
}

}  // namespace quarnel_app::ui_dialog_verbs::net
