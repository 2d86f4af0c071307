/*
 * Turns the session's loot events into changes of the loot state, the latch, the queued interface
 * errors and the item locks. register_handlers ties an event kind to its handler, and a handler
 * that reads a payload returns with nothing changed when the event does not carry it. The latch is
 * what on_response checks an incoming loot against: an accepted response leaves its own GUID
 * there, while a refusal, a releasing error, a release or the session's end empties it. Item
 * operations that waited on a released object end along with it, and their locks are queued for
 * opening.
 */
#include "quarnel_app/interface/ui_loot/net.hpp"

#include <string>
#include <vector>

#include <fmt/format.h>

#include "engine/app/app.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/session/net/handlers/registry.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/pending_item_ops.hpp"
#include "quarnel_app/interface/tutorial/tutorials.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/game/ui_loot/close.hpp"
#include "quarnel_app/game/ui_loot/state.hpp"
#include "quarnel_protocol/events/events.hpp"
#include "quarnel_protocol/messages/items.hpp"
#include "quarnel_protocol/messages/loot.hpp"
#include "quarnel_protocol/messages/records.hpp"

namespace quarnel_app::ui_loot::net {

namespace {

namespace qnet = ::quarnel_app::net;
namespace ev = quarnel_protocol::events;
namespace msg = quarnel_protocol::messages;
using K = ev::SessionEventKind;
using Event = engine::In<ev::SessionEvent>;
using ItemOps = engine::ResMut<pending_item_ops::PendingItemOps>;
using Locks = engine::ResMut<pending_item_ops::LockTransitions>;

const engine::log::Target kLog{"quarnel_app::ui_loot"};

// Compares the kind before the typed read, so a handler needs a single null test to skip an event
// that is not its own. T must be the payload type that belongs to `kind`.
template <class T>
const T* payload(const ev::SessionEvent& e, K kind) {
    return e.kind() == kind ? e.get<T>() : nullptr;
}

void send_release(engine::ResMut<qnet::NetCommands>& commands, uint64_t guid) {
    // A closed channel means no session: nothing waits for the answer.
    (void)commands.bypass_change_detection().send(qnet::ClientCommand::make<qnet::ClientCommandKind::LootRelease>(guid));
}

// An empty latch never equals a GUID, so only a latch on this very object is emptied. With the
// latch on 0xB, letting go of 0xA changes nothing. The test goes through get(), which leaves
// edit() for a real change.
void let_go(engine::ResMut<LootLatch>& latch, uint64_t guid) {
    if (latch.get().guid == guid) latch.edit().guid.reset();
}

// The item operations that waited on the released object end, and their items unlock.
void drop_item_ops(ItemOps& ops, Locks& locks, uint64_t guid) {
    if (ops.get().ops.empty()) return;
    // clear_by_guid both ends the operations and hands back what they held; that result is the
    // only record of what to unlock, so it must reach the queue below.
    const auto released = ops.edit().clear_by_guid(guid);
    if (released.empty()) return;
    auto& queue = locks.edit().released;
    // Appended rather than assigned, because transitions queued earlier may still be waiting for
    // their reader.
    queue.insert(queue.end(), released.begin(), released.end());
}

std::string latch_text(const std::optional<uint64_t>& latch) {
    return latch ? fmt::format("Some({})", *latch) : std::string("None");
}

void on_response(Event e, engine::ResMut<LootState> state, engine::ResMut<LootLatch> latch,
                 engine::ResMut<qnet::NetCommands> commands) {
    const auto* r = payload<msg::loot::LootResponse>(*e, K::LootResponse);
    if (!r) return;
    // A refused response never reaches the loot state, so a window that is already open keeps its
    // contents.
    if (!loot_response_accepted(latch.get().guid, r->looted, r->loot_type)) {
        engine::log::debug(kLog, "net: loot response {:#x} type {} REFUSED (latch {})", r->looted, r->loot_type,
                           latch_text(latch.get().guid));
        // The refused loot is handed back to the server by its own GUID, not by the latch's. A
        // response of type 0 gets no release.
        if (r->loot_type != 0) send_release(commands, r->looted);
        // Whatever the latch named, it is spent: that object's own response must now open unasked.
        if (latch.get().guid) latch.edit().guid.reset();
        return;
    }
    engine::log::debug(kLog, "net: loot response {:#x} type {} gold {} {} item(s)", r->looted, r->loot_type, r->money,
                       r->items.size());
    state.edit().open(r->looted, r->loot_type, r->money, r->items);
    // When the response came unasked the latch is empty and takes the GUID here: latch none,
    // response for 0x10, latch 0x10. From then on the release paths can match the object by its
    // GUID. An equal latch is not written again.
    if (latch.get().guid != r->looted) latch.edit().guid = r->looted;
}

void on_error(Event e, engine::ResMut<LootLatch> latch, engine::ResMut<ui_action::UiErrorKeys> lines, ItemOps ops,
              Locks locks) {
    const auto* err = payload<msg::loot::LootError>(*e, K::LootError);
    if (!err) return;
    const auto verdict = loot_error_verdict(err->reason);
    engine::log::debug(kLog, "net: loot error {} on {:#x} → {} (releases: {})", err->reason, err->looted, verdict.key,
                       verdict.releases);
    // The message is queued for every loot error, whether or not the error also releases the
    // object.
    lines.edit().push(verdict.key);
    // An error that does not release leaves the latch and the waiting item operations alone, since
    // the object is still being looted.
    if (!verdict.releases) return;
    let_go(latch, err->looted);
    drop_item_ops(ops, locks, err->looted);
}

void on_removed(Event e, engine::ResMut<LootState> state) {
    const auto* r = payload<msg::LootRemoved>(*e, K::LootRemoved);
    if (!r) return;
    engine::log::debug(kLog, "net: loot slot {} removed", r->slot);
    state.edit().remove_slot(r->slot);
}

// Changes no state: the amount is only logged, and the coin line goes with LootClearMoney.
void on_money_notify(Event e) {
    if (const auto* m = payload<msg::loot::LootMoneyNotify>(*e, K::LootMoneyNotify))
        engine::log::debug(kLog, "net: loot money {}", m->amount);
}

void on_clear_money(Event e, engine::ResMut<LootState> state) {
    // Only the kind matters to this event, so no payload is read.
    if (e->kind() != K::LootClearMoney) return;
    engine::log::debug(kLog, "net: loot coin line cleared");
    state.edit().clear_money();
}

// The server released some loot: whatever window is open closes, even one on another object.
void on_release_response(Event e, engine::ResMut<LootState> state, engine::ResMut<LootLatch> latch, ItemOps ops,
                         Locks locks, DeadUnitDeselect deselect) {
    const auto* r = payload<msg::loot::LootReleaseResponse>(*e, K::LootReleaseResponse);
    if (!r) return;
    engine::log::debug(kLog, "net: loot released {:#x}", r->looted);
    let_go(latch, r->looted);
    drop_item_ops(ops, locks, r->looted);
    // A copy, not a reference: the GUID is still needed for the deselection after close() has
    // changed the state.
    const auto open = state.get().looted;
    if (open) {
        // The open window can be on another object than the released one. If 0xA is released while
        // 0xB is open, the latch is let go for either GUID, but only the item operations of 0xA
        // were dropped above.
        let_go(latch, *open);
        state.edit().close();
    }
    // Called even when no window was open, then with false and 0, so the first argument decides
    // and the 0 is not a GUID to act on.
    deselect.after_close(open.has_value(), open.value_or(0));
}

void on_master_list(Event e, engine::ResMut<LootState> state) {
    const auto* list = payload<msg::loot::LootMasterList>(*e, K::LootMasterList);
    if (!list) return;
    engine::log::debug(kLog, "net: master-loot candidates: {} eligible", list->players.size());
    state.edit().set_master_candidates(list->players);
}

void on_fish_verdict(Event e, engine::ResMut<ui_action::UiErrorKeys> lines) {
    // One handler serves both fishing kinds; any other kind gives a null key and leaves without a
    // message.
    const char* key = e->kind() == K::FishNotHooked ? "ERR_FISH_NOT_HOOKED"
                      : e->kind() == K::FishEscaped ? "ERR_FISH_ESCAPED"
                                                    : nullptr;
    if (!key) return;
    engine::log::debug(kLog, "net: fishing verdict {}", key);
    lines.edit().push(key);
}

void on_item_push_result(Event e, engine::Option<engine::Res<qnet::SelfGuid>> self, engine::ResMut<LootState> state,
                         engine::Option<engine::ResMut<tutorial::Tutorials>> tutorials) {
    const auto* push = payload<msg::items::ItemPushResult>(*e, K::ItemPushResult);
    if (!push) return;
    engine::log::debug(kLog, "net: item push {} x{} → bag {} slot {:#x}", push->entry, push->count, push->bag_slot,
                       push->item_slot);
    // The order matters, as each test guards the next dereference: the resource exists, it holds a
    // GUID, and the GUID is the receiver's. Pushes to other players, and those that arrive before
    // the own GUID is known, are logged but make no receipt.
    if (!self || !(*self)->guid || *(*self)->guid != push->player) return;
    if (tutorials) (*tutorials).edit().item_received.push_back({push->entry, push->bag_slot, push->item_slot});
    // Only queued here: the item's template may not be known yet, so drain_receives makes the
    // event and the chat line later.
    state.edit().push_receive(*push);
}

// Does not look at the event's kind, unlike the other handlers, so it must be registered for
// nothing but the end of a session: any event that reaches it wipes the loot.
void on_session_end(Event, engine::ResMut<LootState> state, engine::ResMut<LootLatch> latch) {
    const LootState& now = state.get();
    // Receipts and the candidate list can outlast the window, so they are tested too. When all
    // three are empty the state is not edited.
    if (now.looted || !now.receives.empty() || !now.last_master_list.empty()) {
        state.edit().close();
        // Receipts still waiting for a template belong to the ended session and must not show up
        // in the next one.
        state.edit().receives.clear();
    }
    if (latch.get().guid) latch.edit().guid.reset();
}

}  // namespace

// The kind in a row must be one its handler tests for; with a mismatch the handler gets no
// payload, or no key, and drops the event without a word.
void register_handlers(engine::App& app) {
    qnet::handlers::NetHandlerApp(app)
        .net_handler(K::LootResponse, "quarnel_app::ui_loot::net::on_response", &on_response)
        .net_handler(K::LootError, "quarnel_app::ui_loot::net::on_error", &on_error)
        .net_handler(K::LootRemoved, "quarnel_app::ui_loot::net::on_removed", &on_removed)
        .net_handler(K::LootMoneyNotify, "quarnel_app::ui_loot::net::on_money_notify", &on_money_notify)
        .net_handler(K::LootClearMoney, "quarnel_app::ui_loot::net::on_clear_money", &on_clear_money)
        .net_handler(K::LootReleaseResponse, "quarnel_app::ui_loot::net::on_release_response", &on_release_response)
        .net_handler(K::LootMasterList, "quarnel_app::ui_loot::net::on_master_list", &on_master_list)
        .net_handler(K::FishNotHooked, "quarnel_app::ui_loot::net::on_fish_verdict", &on_fish_verdict)
        .net_handler(K::FishEscaped, "quarnel_app::ui_loot::net::on_fish_verdict", &on_fish_verdict)
        .net_handler(K::ItemPushResult, "quarnel_app::ui_loot::net::on_item_push_result", &on_item_push_result)
        .net_handler(K::Disconnected, "quarnel_app::ui_loot::net::on_session_end", &on_session_end);
}

}  // namespace quarnel_app::ui_loot::net
