/*
 * Mirrors the open bank into the interface's interpreter and turns the interface's requests into
 * game actions. feed_bank compares the banker, slot count and price of this frame with the memos
 * of its last push, and pushes state and events when they differ. drain_bank goes the other way: a
 * purchase becomes a network command, and a close clears BankOpen, which a later feed_bank run
 * reports as BANKFRAME_CLOSED.
 */
#include "quarnel_app/interface/ui_bank/feed.hpp"

#include <utility>
#include <vector>

#include "engine/core/log.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/objects.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_bank {

namespace {

using quarnel_ui::script::UiScript;
using quarnel_ui::script::bank::BankState;
using Kind = ::quarnel_app::net::ClientCommandKind;

UiScript& host(ScriptHost& vm) { return (*vm).bypass_change_detection(); }

// 0 stands for no single own player as well as for a field that is not set.
uint8_t purchased_slots(const SelfFields& self) {
    const auto mine = self.single();
    return mine ? std::get<0>(*mine).fields.player_bank_bag_slots_purchased().value_or(0) : 0;
}

// The price of the slot after the `purchased` ones; 0 past the table or without it.
uint32_t next_slot_price(const Prices& prices, uint8_t purchased) {
    return prices ? (*prices)->prices.next_slot_price(purchased).value_or(0) : 0;
}

// The exchange empties the queue, so a code is handled once. Code 1 gives
// ERR_BANKSLOT_INSUFFICIENT_FUNDS; code 3 fails the size test, which also guards the array index.
void show_refusals(UiScript& ui, BankErrors& errors, ui_action::MessageSink& sink) {
    ui_action::show_messages_of(ui, sink, kTag, std::exchange(errors.codes, {}),
                                [&](uint32_t code) -> std::optional<ui_action::Shown> {
                                    if (code >= kSlotPurchaseKeys.size()) return std::nullopt;
                                    return ui_action::keyed_line(ui, kSlotPurchaseKeys[code]);
                                });
}

}  // namespace

void feed_bank(ScriptHost vm, engine::Res<BankOpen> open, engine::ResMut<BankErrors> errors, SelfFields self,
               Prices prices, ui_action::MessageSink sink, engine::Local<BankMemos> memos) {
    if (!vm) return;
    UiScript& ui = host(vm);
    std::optional<BankState>& pushed = memos->state.get(ui);
    std::optional<uint64_t>& pushed_banker = memos->banker.get(ui);

    // Comes before the banker test, so a refusal is shown even when the bank has closed meanwhile.
    if (!errors.get().codes.empty()) show_refusals(ui, errors.edit(), sink);

    const uint8_t purchased = purchased_slots(self);
    if (const std::optional<uint64_t> banker = open.get().banker) {
        const BankState now{purchased, next_slot_price(prices, purchased)};
        // Another banker with the same slot count and price gives an equal state, so the banker is
        // compared as well.
        const bool switched = pushed_banker && *pushed_banker != *banker;
        if (pushed == now && !switched) return;
        ui.set_bank(now);
        if (switched) {
            ui.fire_event("BANKFRAME_CLOSED", {});
            ui.fire_event("BANKFRAME_OPENED", {});
            // A close the interface queued for the old banker must not close the new one.
            (void)ui.take_bank_close();
        } else {
            ui.fire_event(pushed ? "PLAYERBANKBAGSLOTS_CHANGED" : "BANKFRAME_OPENED", {});
        }
        pushed = now;
        pushed_banker = banker;
        return;
    }
    if (!pushed) return;
    ui.set_bank(std::nullopt);
    ui.fire_event("BANKFRAME_CLOSED", {});
    // Forgetting both makes the next opening fire BANKFRAME_OPENED and not
    // PLAYERBANKBAGSLOTS_CHANGED.
    pushed.reset();
    pushed_banker.reset();
}

void drain_bank(ScriptHost vm, engine::ResMut<BankOpen> open, Commands commands) {
    if (!vm) return;
    UiScript& ui = host(vm);
    const std::optional<uint64_t> banker = open.get().banker;
    // The take runs before the banker test, so a request made with no bank open is used up and not
    // kept for the next banker.
    if (ui.take_bank_purchase() && banker) {
        engine::log::debug("bank: purchase next bag slot at {:#x}", *banker);
        if (commands)
            (void)(*commands).bypass_change_detection().send(
                ::quarnel_app::net::ClientCommand::make<Kind::BuyBankSlot>(*banker));
    }
    if (ui.take_bank_close() && banker) {
        engine::log::debug("bank: client-side close");
        open.edit().banker.reset();
    }
}

}  // namespace quarnel_app::ui_bank
