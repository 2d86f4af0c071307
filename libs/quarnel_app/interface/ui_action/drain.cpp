/*
 * Carries out the action bar work that was queued or pressed: button changes from the interface,
 * casts and key uses that open game objects, and the attack toggle. The two queues are taken whole
 * before their entries are handled, so nothing is processed twice. Button changes go to the local
 * bar first and then to the server. Both attack entry points end in AttackPress::attack_target,
 * which checks the player, picks a target and then starts or stops the swing.
 */
#include "quarnel_app/interface/ui_action/drain.hpp"

#include <optional>
#include <utility>
#include <variant>

#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/game/spell/cast_send.hpp"
#include "quarnel_app/game/spell/cast_target.hpp"
#include "quarnel_app/game/ui_action/go_opener_casts.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/game/ui_action/refusals.hpp"
#include "quarnel_app/interface/ui_bind_confirm/gate.hpp"
#include "quarnel_app/interface/ui_items/item_use.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/calls.hpp"
#include "quarnel_ui/script/calls_take.hpp"

namespace quarnel_app::ui_action {

// The session's namespace, named in full: the module's own `net` would hide it.
namespace qnet = ::quarnel_app::net;

namespace drain_detail {

const engine::log::Target kLog{"quarnel_app::ui_action::drain"};

}  // namespace drain_detail

std::optional<uint8_t> button_of_slot(uint32_t slot) {
    // Interface slots count from 1: slot 1 is button 0 and slot 256 is button 255, while 257 has
    // no button. Slot 0 is accepted as button 0 too, which also keeps the subtraction from
    // wrapping.
    const uint32_t index = slot == 0 ? 0 : slot - 1;
    if (index > 255) return std::nullopt;
    return uint8_t(index);
}

void drain_action_sets(engine::Option<engine::NonSendMut<quarnel_ui::script::UiScript>> vm,
                       engine::ResMut<PlayerActions> actions, engine::ResMut<qnet::NetCommands> commands) {
    if (!vm) return;
    const auto sets = (*vm).bypass_change_detection().take_action_sets();
    for (const auto& [slot, packed] : sets) {
        const auto index = button_of_slot(slot);
        if (!index) {
            engine::log::debug(drain_detail::kLog, "ui_action: set_action_button lua id {} out of range — ignored", slot);
            continue;
        }
        // Taken inside the loop, so the bar is marked changed only when a valid set arrives.
        PlayerActions& bar = actions.edit();
        // The low 24 bits are the action and the top byte goes in the last field: 0x02000005 gives
        // 5 and 0x02. A packed value of zero empties the button, and the server is sent that as
        // well.
        if (packed != 0) bar.buttons[*index] = ActionButton{packed & 0x00FFFFFFu, *index, uint8_t(packed >> 24)};
        else bar.buttons.erase(*index);
        bar.changed = true;
        engine::log::debug(drain_detail::kLog, "ui_action: set_action_button lua {} (wire slot {}) packed {:#x}", slot,
                           *index, packed);
        // A send the closed writer channel gives back is not retried.
        (void)commands.bypass_change_detection().send(
            qnet::ClientCommand::make<qnet::ClientCommandKind::SetActionButton>(*index, packed));
    }
}

void drain_go_openers(engine::World& w) {
    const auto* queued = w.res<GoOpenerCasts>();
    // The read-only look comes first, so the queue is opened for writing only when it has entries.
    if (!queued || queued->entries.empty()) return;
    // Moving the entries out leaves the queue empty, so an opener queued while these are handled
    // waits for the next run.
    const auto entries = std::exchange(w.res_mut<GoOpenerCasts>()->entries, {});
    // One targeting context, taken before the first cast, serves the whole batch.
    const auto context = spell::cast_target::CastTargeting{&w}.context();
    spell::cast_send::CastLadder ladder{&w};
    // A key is used through the interface (its binding question); without one the keys are dropped.
    const bool interface_up = w.non_send_mut<quarnel_ui::script::UiScript>() != nullptr;
    std::optional<ui_script::InstalledHost> host;
    for (const GoOpener& entry : entries) {
        if (const auto* open = std::get_if<SpellAtObject>(&entry)) {
            engine::log::debug(drain_detail::kLog, "ui_action: gameobject opener casts {} at {:#x}", open->spell,
                               open->object);
            ladder.send_at_object(open->spell, context, open->object);
            continue;
        }
        // Past the branch above the entry must be a KeyUse; std::get throws on any other
        // alternative.
        const KeyUse& key = std::get<KeyUse>(entry);
        if (!interface_up) continue;
        // Built at the first key and reused for later ones, so a batch of plain casts never needs
        // it.
        if (!host) {
            auto* slot = w.non_send_mut<ui_script::InstalledHost>();
            host.emplace(slot ? slot->share() : ui_script::InstalledHost{w});
        }
        engine::log::debug(drain_detail::kLog, "ui_action: gameobject opener uses the key at wire {}/{} on {}", key.bag,
                           key.slot, key.object);
        // The request is filled from what was recorded when the key was queued, with the game
        // object as the target of the use.
        const ui_items::ItemUseRequest use{.known = true,
                                           .item = key.key,
                                           .target = key.object,
                                           .use_spell = key.use_spell,
                                           .start_quest = key.start_quest,
                                           .entry = key.entry,
                                           .charter = key.flag_2000,
                                           .wire_bag = key.bag,
                                           .wire_slot = key.slot,
                                           .spell_index = key.use_spell_index};
        ui_bind_confirm::BindGate gate{&w};
        (void)ui_items::send_item_use(use, context, ladder, host->seam(), gate, false, w.res_mut<UiErrorKeys>());
    }
}

void AttackPress::attack_target() {
    const qnet::ObjectFields* fields = nullptr;
    std::optional<uint64_t> self;
    std::optional<uint64_t> swinging_at;
    if (const auto player = me.single()) {
        const auto& [store, guid, engaged] = *player;
        if (store) fields = &store->fields;
        if (guid) self = guid->value;
        if (engaged) swinging_at = engaged->victim;
    }
    // The refusal is settled before a target is picked, because picking gets the selection for
    // editing. A refused press thus leaves the selection alone.
    if (attack_actor_refusal(fields, self, errors.edit())) return;
    const std::optional<uint64_t> target = pick.target(std::nullopt, selection.edit(), scan, seam, errors.edit());
    if (!target) return;
    const auto player = seam.players.single();
    if (!player) return;
    // Only a swing already on this very target is stopped; a swing on another one moves over.
    const bool engaged = pick.engaged() && swinging_at == *target;
    engine::log::debug(drain_detail::kLog, "attack {} at {:#x}", engaged ? "toggled off" : "swing", *target);
    // With `engaged` true the swing stops, otherwise it starts. A player swinging at A who now
    // picks B passes false and swings at B.
    creature_anim::toggle_attack_local(std::get<0>(*player), *target, engaged, seam.queued.edit(),
                                       seam.auto_repeat.edit(), seam.sheaths, seam.commands, seam.net.edit());
}

void press_attack(AttackPress press) { press.attack_target(); }

void attack_nearest_probe(engine::MessageReader<target::AttackNearestRequest> requests, AttackPress press) {
    if (requests.is_empty()) return;
    // All waiting requests collapse into one press. They are marked read before the selection
    // test, so a request made while a target was selected does not fire later.
    requests.mark_all_read();
    if (press.selection.get().target) return;
    press.attack_target();
}

}  // namespace quarnel_app::ui_action
