#include "quarnel_app/interface/ui_items/item_use.hpp"

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/game/spell/cast_send.hpp"
#include "quarnel_app/interface/ui_action/attack_icons.hpp"
#include "quarnel_app/interface/ui_action/errors.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/interface/ui_bind_confirm/gate.hpp"
#include "quarnel_app/session/ui_items/positions.hpp"
#include "quarnel_app/interface/ui_items/self_view.hpp"
#include "quarnel_app/session/ui_script_host.hpp"

namespace quarnel_app::ui_items {

namespace qnet = ::quarnel_app::net;

namespace item_use_detail {

constexpr engine::log::Target kLog{"quarnel_app::ui_items"};
using CK = qnet::ClientCommandKind;

struct Reads {
    engine::World& world;
    SelfView self;
    const items::Items* items;
    qnet::NetCommands* commands;

    void send(qnet::ClientCommand command) const {
        if (commands) (void)commands->send(std::move(command));
    }
};

// The player's aura of the spell that a second use takes off again, when the item's spell is one
// with an active icon (a toggle) and the aura is on.
bool cancels_aura(const Reads& r, uint32_t spell) {
    const auto* spells = r.world.res<ui_action::Spells>();
    const auto* row = spells ? spells->get(spell) : nullptr;
    return row && r.self.player && ui_action::active_action_toggle(spell, *row, r.self.player->fields);
}

// The use would bind the item (the gate's test over this use's reads).
bool use_binds(const Reads& r, const ui_bind_confirm::BindGate& gate, const ItemUseRequest& request) {
    return request.known && gate.use_binds(r.self.objects ? &*r.self.objects : nullptr, r.items, r.commands,
                                           request.item);
}

std::optional<uint8_t> disarmed_slot(const Reads& r) {
    if (!r.self.player || !r.self.objects || !r.items) return std::nullopt;
    return items::disarmed_equipment_slot(r.self.player->fields, *r.self.objects, *r.items, r.commands);
}

}  // namespace item_use_detail

bool send_item_use(const ItemUseRequest& request, const spell::cast_target::CastContext& context,
                   spell::cast_send::CastLadder& ladder, UiScript& host, ui_bind_confirm::BindGate& gate, bool skip_binding,
                   ui_action::UiErrorKeys* errors) {
    namespace d = item_use_detail;
    using d::CK;
    engine::World& w = *ladder.world;
    const d::Reads r{w, SelfView::of(w), w.res<items::Items>(), w.res_mut<qnet::NetCommands>()};
    // 1–2. Quest starters and charters show what the server answers.
    if (request.known && request.start_quest != 0) {
        r.send(qnet::ClientCommand::make<CK::QuestgiverQuery>(request.item, request.start_quest));
        return true;
    }
    if (request.known && request.charter) {
        r.send(qnet::ClientCommand::make<CK::PetitionShowSignatures>(request.item));
        return true;
    }
    // 3. The hand a disarm took away.
    if (const auto blocked = d::disarmed_slot(r);
        blocked && request.wire_bag == kPlayerBag && request.wire_slot == *blocked) {
        engine::log::debug(d::kLog, "ui_items: item use refused — that hand is disarmed (slot {})", request.wire_slot);
        if (errors) errors->push("ERR_CANT_USE_DISARMED");
        return false;
    }
    const bool check_binding = !skip_binding && request.known;
    if (!request.use_spell) {
        if (check_binding && d::use_binds(r, gate, request)) {
            gate.defer_use(host, request);
            return false;
        }
        engine::log::debug(d::kLog,
                           "ui_items: the item at wire {}/{} has no ON_USE block — nothing sent (TryCast's null-rec bail)",
                           request.wire_bag, request.wire_slot);
        return false;
    }
    const uint32_t spell = *request.use_spell;
    // 4.1 A toggled aura that is on comes off instead of casting again.
    if (d::cancels_aura(r, spell)) {
        engine::log::debug(d::kLog, "ui_items: item use {} re-pressed — its aura cancels, no cast", spell);
        r.send(qnet::ClientCommand::make<CK::CancelAura>(spell));
        return true;
    }
    // 4.2 An item its use binds waits for the player's word.
    if (check_binding && d::use_binds(r, gate, request)) {
        gate.defer_use(host, request);
        return false;
    }
    // 4.3 The cast ladder applies its refusals and sends the use from the item's position.
    ladder.send_bound(spell, context,
                      spell::cast_send::ItemCast{request.target, request.entry, request.wire_bag, request.wire_slot,
                                                 request.spell_index});
    return true;
}

}  // namespace quarnel_app::ui_items
