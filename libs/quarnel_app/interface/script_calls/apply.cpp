/*
 * Serves the interface's queued script calls from one exclusive system. `apply_script_calls` moves
 * the host's queue into a work deque, then for each call runs `serve`, settles a cast held for an
 * attack pick, and places what the call queued in turn before the next one starts. Calls that need
 * borrowed system parameters go through `run_group` as one-shot systems, whose ids are kept in the
 * `ScriptCallSystems` resource; the rest work on the world directly. Serving a call can change
 * world resources, the script host among them, so pointers into the world are fetched again or
 * their values copied out first.
 */
#include "quarnel_app/interface/script_calls/apply.hpp"

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <variant>
#include <vector>

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/spell/cast_send.hpp"
#include "quarnel_app/game/spell/cast_target.hpp"
#include "quarnel_app/game/spell/inflight.hpp"
#include "quarnel_app/game/spell/targeting.hpp"
#include "quarnel_app/game/target/script.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/interface/ui_action/attack_icons.hpp"
#include "quarnel_app/interface/ui_action/cast_errors.hpp"
#include "quarnel_app/interface/ui_action/drain.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/game/ui_action/refusals.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/interface/ui_items/drain.hpp"
#include "quarnel_app/session/ui_items/positions.hpp"
#include "quarnel_app/interface/ui_items/self_view.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/interface/ui_shapeshift/cast.hpp"
#include "quarnel_app/interface/ui_spellbook/cast.hpp"
#include "quarnel_app/game/ui_unit/tokens.hpp"
#include "quarnel_ui/script.hpp"

namespace quarnel_app::script_calls {

namespace apply_detail {

constexpr engine::log::Target kLog{"quarnel_app::script_calls"};
namespace qnet = ::quarnel_app::net;
using CK = qnet::ClientCommandKind;
using Slot = std::optional<engine::SystemId> ScriptCallSystems::*;

// Singled out in `use_spell`: a press of this id goes to `press_attack` and is not handed to
// `send_spell`.
constexpr uint32_t kMeleeAttackSpell = 6603;
// The served game's spell-failure token SPELL_FAILED_OUT_OF_RANGE.
constexpr uint8_t kOutOfRange = 89;
constexpr uint32_t kLastPetBarSlot = 10;

// Merges lambdas into one callable, so `std::visit` picks the branch by the alternative's type. A
// generic `auto&` branch is taken for the alternatives that no typed branch names.
template <class... F>
struct Overload : F... {
    using F::operator()...;
};

// Runs the one-shot system in `slot` (registered on first use), with an input when one is given.
template <auto F, class... Input>
void run_group(engine::World& world, Slot slot, std::string_view name, Input&&... input) {
    auto& systems = world.init_resource<ScriptCallSystems>();
    if (!(systems.*slot)) systems.*slot = world.register_system(std::string(name), F);
    // Copied out so that nothing points into the resource while the system runs with the whole
    // world at its disposal.
    const engine::SystemId id = *(systems.*slot);
    bool ran = false;
    // `if constexpr` drops the other branch at compile time, so a group without input need not
    // have a form that takes one.
    if constexpr (sizeof...(Input) == 0) ran = world.run_system(id).has_value();
    else ran = world.run_system_with(id, std::forward<Input>(input)...).has_value();
    // A group that did not run has written nothing through its input's pointers.
    // `spell_target_unit` and `serve_held_for_pick` then find their optional empty and take their
    // no-result path.
    if (!ran) engine::log::warn(kLog, "script calls: {} could not run (what it needs is missing)", name);
}

// The targeting calls (kinds 0 to 4), with the selection's parameter group.
void serve_selection(engine::In<ScriptCall> call, target::script::ScriptSelect select) {
    using Select = quarnel_ui::script::calls::SelectionRequest;
    using Kind = target::script::UnitRequest::Kind;
    using quarnel_ui::script::calls::NearestMode;
    std::visit(
        Overload{
            [&](ScriptCall::Select& c) {
                // The three verbs that name someone send their kind with the unit token or name;
                // TargetLastEnemy needs no name and sends an empty one.
                std::visit(Overload{[&](Select::TargetUnit& r) { select.select({Kind::TargetUnit, r.unit}); },
                                    [&](Select::AssistUnit& r) { select.select({Kind::AssistUnit, r.unit}); },
                                    [&](Select::AssistByName& r) { select.select({Kind::AssistByName, r.name}); },
                                    [&](Select::TargetLastEnemy&) { select.select({Kind::TargetLastEnemy, {}}); }},
                           c.request.verb);
            },
            [&](ScriptCall::TargetByName& c) { select.target_by_name(c.name, c.exact); },
            [&](ScriptCall::TargetNearest& c) {
                using Side = target::scan::ScanSide;
                // Friend, PartyMember and RaidMember have sides of their own; whatever else the
                // mode holds scans for enemies.
                const Side side = c.mode == NearestMode::Friend        ? Side::Friend
                                  : c.mode == NearestMode::PartyMember ? Side::Party
                                  : c.mode == NearestMode::RaidMember  ? Side::Raid
                                                                       : Side::Enemy;
                select.target_nearest(side, c.flag);
            },
            [&](ScriptCall::TargetLastTarget&) { select.target_last_target(); },
            [&](ScriptCall::ClearTarget&) { select.clear_target(); },
            [](auto&) {},
        },
        call->call);
}

// A unit token to resolve, and where its unit goes.
struct TokenAsk {
    std::string token;
    std::optional<ui_unit::TokenUnit>* unit = nullptr;
};

// The answer goes through the ask's pointer because `run_group` returns nothing. The pointer must
// be set and its target must outlive the run, as the caller's local does.
void resolve_token(engine::In<TokenAsk> ask, ui_unit::UnitTokens tokens,
                   engine::Option<engine::Res<target::Selection>> selection) {
    // Used when there is no `Selection` resource, so tokens that do not depend on a selection can
    // still be resolved. It is static, so the reference passed on does not point at a temporary.
    static const target::Selection kNothingSelected;
    *ask->unit = tokens.resolve(ask->token, selection ? **selection : kNothingSelected);
}

// Wraps the cancel as a one-shot system, so that `serve` can borrow `SelfCancel` from inside the
// exclusive system.
void cancel_own_cast(spell::inflight::SelfCancel cancel) { cancel.cancel(true, false); }

// The held cast's attack pick, and where the picked GUID goes.
struct HeldAsk {
    bool on_self = false;
    // Stays empty when the player may not attack or the pick finds nobody; the caller then drops
    // the cast.
    std::optional<uint64_t>* picked = nullptr;
};

// Checks the player first, then lets the attack pick choose. Without a single player entity both
// `fields` and `self` stay empty, and the refusal check is left to judge that.
void pick_for_held(engine::In<HeldAsk> ask, ui_action::AttackPress press) {
    const qnet::ObjectFields* fields = nullptr;
    std::optional<uint64_t> self;
    if (const auto player = press.me.single()) {
        const auto& [store, guid, engaged] = *player;
        if (store) fields = &store->fields;
        if (guid) self = guid->value;
    }
    // Has to come before the pick, which is given the selection to edit: a refused player's
    // selection is then left as it was.
    if (ui_action::attack_actor_refusal(fields, self, press.errors.edit())) return;
    // An empty value means no target is forced and the pick makes its own choice from selection
    // and scan.
    const std::optional<uint64_t> explicit_guid = ask->on_self ? self : std::nullopt;
    *ask->picked = press.pick.target(explicit_guid, press.selection.edit(), press.scan, press.seam, press.errors.edit());
}

void press_attack(engine::World& world) {
    run_group<&ui_action::press_attack>(world, &ScriptCallSystems::attack, "quarnel_app::ui_action::press_attack");
}

// Casts through the cast ladder at the current target, or at the caster with the self-cast flag.
void cast_spell(engine::World& world, uint32_t spell, bool on_self) {
    auto context = spell::cast_target::CastTargeting{&world}.context();
    engine::log::debug(kLog, "ui_action: cast {} (target {}{})", spell,
                       context.selection ? fmt::format("{:#x}", *context.selection) : std::string("none"),
                       on_self ? ", on self" : "");
    // Changes the local context and leaves the player's real selection alone. It follows the debug
    // line, so the log shows the target that was selected before self-cast replaced it.
    if (on_self) context.selection = context.player;
    spell::cast_send::CastLadder{&world}.send_spell(spell, context, on_self);
}

// Tries the meanings of a press in a fixed order, and the first that fits ends it: melee attack,
// ending this spell's own target pick, cancelling its active aura, and last an ordinary cast.
void use_spell(engine::World& world, uint32_t spell, bool on_self) {
    const ui_items::SelfView self = ui_items::SelfView::of(world);
    const auto* spells = world.res<ui_action::Spells>();
    // Null when there is no `Spells` resource or the catalog does not list the spell. The aura
    // check is then skipped and the press goes on to the cast.
    const auto* row = spells ? spells->catalog.get(spell) : nullptr;
    if (spell == kMeleeAttackSpell) {
        // This branch returns before `send_spell`, so it asks for the dead refusal itself; a true
        // answer ends the press without touching the swing.
        if (spell::cast_send::CastLadder{&world}.dead_refusal(spell, self.fields())) return;
        press_attack(world);
        return;
    }
    // Compares the spell id, so a pick waiting for a different spell is not ended here and the
    // press carries on.
    if (auto* targeting = world.res_mut<spell::targeting::SpellTargeting>(); targeting && targeting->spell_id == spell) {
        engine::log::debug(kLog, "ui_action: cast {} re-pressed — targeting toggles off", spell);
        *targeting = spell::targeting::SpellTargeting{};
        return;
    }
    // Must stand before the cast, or a second press of an active toggle would cast it again and
    // not cancel it.
    if (row && self.fields() && ui_action::active_action_toggle(spell, *row, *self.fields())) {
        engine::log::debug(kLog, "ui_action: cast {} re-pressed — aura cancels", spell);
        // Without the command queue nothing is sent, yet the press still ends here and does not
        // turn into a cast.
        if (auto* commands = world.res_mut<qnet::NetCommands>()) (void)commands->send(qnet::ClientCommand::make<CK::CancelAura>(spell));
        return;
    }
    cast_spell(world, spell, on_self);
}

void use_item(engine::World& world, UiScript& host, uint32_t slot, uint32_t entry) {
    const auto* items = world.res<items::Items>();
    const items::ItemInfo* info = items ? items->template_of(entry, 0, world.res_mut<qnet::NetCommands>()) : nullptr;
    // Without the template neither the equip type nor the charges are known. The press is not
    // remembered, so the player has to press again.
    if (!info) {
        engine::log::debug(kLog, "ui_action: item action {} (entry {}) has no template yet — skipped", slot, entry);
        return;
    }
    const ui_items::SelfView self = ui_items::SelfView::of(world);
    if (!self.fields() || !self.objects) return;
    // Both 0 and -1 count as uncharged; other values, such as 5 or -5, count as charged. The
    // result reaches `find_item` only in the search for items that cannot be equipped.
    const bool charged = info->spell_charges_0 != 0 && info->spell_charges_0 != -1;
    // For an equippable item the worn copy is looked for first and used; a copy in the bags is
    // equipped only when none is worn. In the other order, a spare in the bags would be equipped
    // when the player meant to use the worn one.
    if (info->inventory_type != 0) {
        if (const auto worn = ui_items::find_item(*self.fields(), *self.objects, entry, true, false)) {
            engine::log::debug(kLog, "ui_action: item action {} use (wire {}/{}, spell #{})", slot, worn->bag, worn->slot,
                               info->use_spell_index().value_or(0));
            (void)ui_items::drain::use_carried_item(world, host, *worn, entry, *info);
            return;
        }
        if (const auto carried = ui_items::find_item(*self.fields(), *self.objects, entry, false, false)) {
            engine::log::debug(kLog, "ui_action: item action {} auto-equip (wire {}/{})", slot, carried->bag, carried->slot);
            ui_items::drain::ItemSends sends = ui_items::drain::ItemSends::of(world, host, self);
            (void)ui_items::drain::send_auto_equip(sends, carried->bag, carried->slot, carried->guid, false);
            return;
        }
    } else if (const auto carried = ui_items::find_item(*self.fields(), *self.objects, entry, false, charged)) {
        engine::log::debug(kLog, "ui_action: item action {} use (wire {}/{}, spell #{})", slot, carried->bag,
                           carried->slot, info->use_spell_index().value_or(0));
        (void)ui_items::drain::use_carried_item(world, host, *carried, entry, *info);
        return;
    }
    engine::log::debug(kLog, "ui_action: item action {} (entry {}) is nowhere in the inventory — skipped", slot, entry);
}

// A copy of a panel's entry (empty without the panels): the entry may change the world's resources
// while it runs.
template <class F>
F panel(engine::World& world, F ScriptCallPanels::*entry) {
    const auto* panels = world.res<ScriptCallPanels>();
    // `F{}` is an empty `std::function`, and calling one throws, so callers test the result before
    // they use it.
    return panels ? panels->*entry : F{};
}

void use_macro(engine::World& world, UiScript& host, uint32_t slot, uint32_t macro) {
    // A missing panel and a `run_macro` that answers false end in the same debug line. The lines
    // of a macro that does run come back as newly queued script calls, which `apply_script_calls`
    // places ahead of older work.
    if (const auto run = panel(world, &ScriptCallPanels::run_macro); run && run(world, host, macro)) return;
    engine::log::debug(kLog, "ui_action: macro action {} (macro {}) is empty", slot, macro);
}

// SpellTargetUnit: binds the named unit as the waiting spell's target; a token that names no unit
// ends the pick as out of range.
void spell_target_unit(engine::World& world, const std::string& token) {
    // Does nothing unless a spell is waiting for its target, so a late or stray call is harmless
    // to the current selection.
    const auto* waiting = world.res<spell::targeting::SpellTargeting>();
    if (!waiting || !waiting->waiting()) return;
    // Copied now because `waiting` points into a resource, and the system run below may change the
    // world before the id is needed for the error.
    const uint32_t spell = waiting->spell_id;
    std::optional<ui_unit::TokenUnit> unit;
    run_group<&resolve_token>(world, &ScriptCallSystems::cursor, "quarnel_app::ui_unit::UnitTokens::resolve",
                              TokenAsk{token, &unit});
    if (unit) {
        spell::cast_send::CastLadder ladder{&world};
        spell::targeting::bind_target_unit(ladder, spell::targeting::BindChecks{&world}, unit->first, unit->second);
        return;
    }
    engine::log::debug(kLog, "ui_action: SpellTargetUnit({}) names no unit — cast {} ends", token, spell);
    if (auto* errors = world.res_mut<ui_action::CastErrors>()) errors->push_local(spell, kOutOfRange);
    *world.res_mut<spell::targeting::SpellTargeting>() = spell::targeting::SpellTargeting{};
}

void stop_targeting(engine::World& world) {
    engine::log::debug(kLog, "ui_action: targeting cancelled (ESC chain)");
    // The same reset to a default value that a toggle-off press and a failed SpellTargetUnit use.
    // Here the spell ends without a cast error.
    if (auto* targeting = world.res_mut<spell::targeting::SpellTargeting>())
        *targeting = spell::targeting::SpellTargeting{};
}

// A call whose panel has not filled its entry.
void unserved(std::string_view what) { engine::log::debug(kLog, "script calls: {} has no panel to serve it — dropped", what); }


// The first five kinds are the targeting calls.
bool is_selection(const ScriptCall& call) {
    // Must name the same kinds as the branches of `serve_selection`. A kind present in one place
    // and absent from the other lands in a catch-all branch and is dropped without a log line.
    return std::holds_alternative<ScriptCall::Select>(call.call) ||
           std::holds_alternative<ScriptCall::TargetByName>(call.call) ||
           std::holds_alternative<ScriptCall::TargetNearest>(call.call) ||
           std::holds_alternative<ScriptCall::TargetLastTarget>(call.call) ||
           std::holds_alternative<ScriptCall::ClearTarget>(call.call);
}

void serve(engine::World& world, UiScript& host, ScriptCall call) {
    if (is_selection(call)) {
        run_group<&serve_selection>(world, &ScriptCallSystems::select, "quarnel_app::target::script::ScriptSelect",
                                    std::move(call));
        return;
    }
    std::visit(
        Overload{
            [&](ScriptCall::AttackTarget&) { press_attack(world); },
            [&](ScriptCall::SpellTargetUnit& c) { spell_target_unit(world, c.unit); },
            [&](ScriptCall::SpellStopTargeting&) { stop_targeting(world); },
            [&](ScriptCall::SpellStopCasting&) {
                run_group<&cancel_own_cast>(world, &ScriptCallSystems::self_cancel,
                                            "quarnel_app::spell::inflight::SelfCancel");
            },
            [&](ScriptCall::CastSpell& c) {
                // Uses the spellbook's own cast path and not `use_spell`, so the press order of an
                // action button does not apply to this call.
                ui_spellbook::cast_spell(spell::cast_target::CastTargeting{&world}, spell::cast_send::CastLadder{&world},
                                         c.spell, c.on_self);
            },
            [&](ScriptCall::CastPetSpell& c) {
                if (const auto cast = panel(world, &ScriptCallPanels::cast_pet_spell)) cast(world, c.spell, c.on_self);
                else unserved("a pet-book cast");
            },
            [&](ScriptCall::CastShapeshiftForm& c) { ui_shapeshift::cast_form(world, c.form); },
            [&](ScriptCall::UseAction& c) { use_action(world, host, c.use.slot, c.use.on_self); },
            [&](ScriptCall::UseContainerItem& c) {
                ui_items::drain::ScriptItemUse{&world}.use_container_item(host, c.bag, c.slot);
            },
            [&](ScriptCall::UseInventoryItem& c) { ui_items::drain::ScriptItemUse{&world}.use_inventory_item(host, c.slot); },
            [&](ScriptCall::CastPetAction& c) {
                // Numbers outside 1 to 10 are ignored without a log line. Slot 0 above all must
                // not pass, because `pet_press` reads it as a packed order and not as a bar slot.
                if (c.slot < 1 || c.slot > kLastPetBarSlot) return;
                if (const auto press = panel(world, &ScriptCallPanels::pet_press)) press(world, c.slot, 0);
                else unserved("a pet bar press");
            },
            [&](ScriptCall::PetOrder& c) {
                if (const auto press = panel(world, &ScriptCallPanels::pet_press)) press(world, 0, c.code);
                else unserved("a pet order");
            },
            [](auto&) {},  // the targeting calls, served above
        },
        call.call);
}

// After every call: a cast held for the attack pick goes out at the picked target, or is dropped.
void serve_held_for_pick(engine::World& world) {
    auto* held = world.res_mut<spell::cast_send::HeldForPick>();
    // Spell 0 means that nothing is held.
    if (!held || held->spell == 0) return;
    // Empties the resource before the pick runs, so the cast is taken once. If the pick fails,
    // nothing stays behind to go out after some later call.
    const spell::cast_send::HeldForPick cast = std::exchange(*held, spell::cast_send::HeldForPick{});
    std::optional<uint64_t> picked;
    run_group<&pick_for_held>(world, &ScriptCallSystems::held_pick, "quarnel_app::target::AttackPick::target",
                              HeldAsk{cast.on_self.value_or(false), &picked});
    if (!picked) return;
    // The context is built after the pick, so it reads the world as the pick left it, including a
    // selection the pick has just changed.
    spell::cast_send::CastLadder{&world}.resume_after_pick(cast.spell, spell::cast_target::CastTargeting{&world}.context());
}

}  // namespace apply_detail

// Depth 0 is the base for counting nesting. Calls handed back by the frame before come through the
// same queue, so they start again at 0.
WorkQueue in_call_order(std::vector<ScriptCall> calls) {
    WorkQueue work;
    for (ScriptCall& call : calls) work.emplace_back(std::move(call), uint8_t{0});
    return work;
}

void place_queued_calls(WorkQueue& work, std::vector<ScriptCall>& deferred, std::vector<ScriptCall> queued,
                        uint8_t depth) {
    // With the limit at 8, what a call at depth 7 queues still runs this frame, at depth 8; what
    // those calls queue in turn goes to `deferred`.
    if (depth >= kDeferDepth) {
        for (ScriptCall& call : queued) deferred.push_back(std::move(call));
        return;
    }
    // Goes backwards because each `emplace_front` lands ahead of the one before. For A then B, B
    // is put in first and A in front of it, so A is served first and both precede the older work.
    for (auto it = queued.rbegin(); it != queued.rend(); ++it) work.emplace_front(std::move(*it), uint8_t(depth + 1));
}

void use_action(engine::World& world, UiScript& host, uint32_t slot, bool on_self) {
    using namespace apply_detail;
    const uint32_t index = slot == 0 ? 0 : slot - 1;
    // Slots 0 and 1 both give index 0, and slot 256 gives 255, the last one allowed. Without this
    // check slot 257 would give 256, which the narrowing to `uint8_t` would wrap to 0, pressing
    // the first button.
    if (index > 255) return;
    const auto* actions = world.res<ui_action::PlayerActions>();
    // The value-made iterator merely gives both branches one type. It is not compared with
    // anything, since the next test stops at `!actions`.
    const auto found = actions ? actions->buttons.find(uint8_t(index)) : decltype(actions->buttons)::const_iterator{};
    if (!actions || found == actions->buttons.end()) {
        engine::log::debug(kLog, "ui_action: UseAction({}) on an empty slot", slot);
        return;
    }
    // A copy, because running the action may change the button map and leave `found` invalid.
    const ui_action::ActionButton button = found->second;
    switch (button.type) {
        case ui_action::kActionSpell: use_spell(world, button.action, on_self); break;
        case ui_action::kActionItem: use_item(world, host, slot, button.action); break;
        case ui_action::kActionMacro: use_macro(world, host, slot, button.action); break;
        default:
            engine::log::debug(kLog, "ui_action: action {} kind {:#04x} has no use path", slot, button.type);
            break;
    }
}

void apply_script_calls(engine::World& world) {
    auto* vm = ui_script::installed_vm(world);
    auto* slot = world.non_send_mut<ui_script::InstalledHost>();
    if (!vm || !slot) return;
    WorkQueue work = in_call_order(vm->take_script_calls());
    if (work.empty()) return;
    // The loop works from its own shared handle, as `slot` points into the world and may not
    // outlast a served call.
    const ui_script::InstalledHost host = slot->share();
    std::vector<ScriptCall> deferred;
    size_t served = 0;
    // `served` counts nested calls too, so a macro that keeps pressing its own slot ends its frame
    // at the budget and cannot loop forever.
    while (!work.empty() && served < kCallsPerFrame) {
        ++served;
        // Moved out before `pop_front` destroys the element. `call` and `depth` belong to the loop
        // body, so they stay valid while the deque grows again below.
        auto [call, depth] = std::move(work.front());
        work.pop_front();
        apply_detail::serve(world, host.seam(), std::move(call));
        apply_detail::serve_held_for_pick(world);
        // Serving may have replaced or removed the host, so the old pointer cannot be trusted.
        // When it is gone, the calls still in `work` and `deferred` are discarded with it.
        vm = ui_script::installed_vm(world);
        if (!vm) return;  // the interface went away with its queue
        place_queued_calls(work, deferred, vm->take_script_calls(), depth);
    }
    // Past the frame's budget the calls still waiting follow the deferred ones, whose callers ran
    // before them.
    for (auto& [call, depth] : work) deferred.push_back(std::move(call));
    if (deferred.size() > kCarriedCalls) {
        engine::log::warn(apply_detail::kLog, "script calls: {} calls queued past what a frame carries — dropped",
                          deferred.size() - kCarriedCalls);
        // Cuts from the back, where the newest calls are: of 600 waiting, the first 512 stay and
        // 88 are dropped.
        deferred.erase(deferred.begin() + std::ptrdiff_t(kCarriedCalls), deferred.end());
    }
    if (!deferred.empty()) vm->requeue_script_calls(std::move(deferred));
}

}  // namespace quarnel_app::script_calls
