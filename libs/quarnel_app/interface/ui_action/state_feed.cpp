/*
 * Computes the state of the action buttons once per run and passes the differences to the
 * interface scripts. The feed first gathers the world's facts into one StateFacts, then derives a
 * state per button from those facts, so the buttons are judged against the same instant. The
 * result is compared with the states remembered for that script VM; differing slots are sent, and
 * events are fired for the kinds of change found. Gathering must come first, and the remembered
 * states are replaced only after the comparison.
 */
#include "quarnel_app/interface/ui_action/state_feed.hpp"

#include <cmath>
#include <string>
#include <utility>
#include <vector>

#include <fmt/format.h>

#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/session/items/items.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/spell/cooldowns.hpp"
#include "quarnel_app/game/spell/inflight.hpp"
#include "quarnel_app/session/spell/mods.hpp"
#include "quarnel_app/game/spell/targeting.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/interface/ui_action/attack_icons.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/session/ui_items/positions.hpp"
#include "quarnel_app/session/ui_script/installed_host.hpp"
#include "quarnel_app/game/ui_script/resources.hpp"
#include "quarnel_app/interface/ui_spellbook/macro_bound.hpp"
#include "quarnel_app/interface/ui_unit/reach.hpp"
#include "quarnel_assets/trace.hpp"
#include "quarnel_ui/script.hpp"
#include "quarnel_ui/script/types.hpp"

namespace quarnel_app::ui_action {

namespace state_feed_detail {

namespace qnet = ::quarnel_app::net;
using quarnel_formats::spells::SpellDisplay;
using quarnel_ui::script::action::Cooldown;
using spell::cooldowns::CooldownInfo;

constexpr std::string_view kTraceTag = "cd";
constexpr auto kTraceEvery = std::chrono::seconds(1);
// The melee attack spell's first effect.
// A range below this (the single-precision epsilon) is no range.
constexpr float kNoRange = 1.1920929e-7f;
// The equipment slots an item counts as worn in.
constexpr uint8_t kLastEquipmentSlot = 18;

// The cooldown as the interface takes it: its start on the interface clock; none when nothing
// remains.
std::optional<Cooldown> ui_cooldown(const CooldownInfo& info, const StateFacts& facts) {
    // The clock instant and its reading in seconds are passed as a pair, so a time on the steady
    // clock can be expressed on the interface clock.
    const auto triple = info.ui_triple(facts.clock_at, facts.clock_seconds);
    if (!triple) return std::nullopt;
    return Cooldown{triple->start_ms, triple->duration_ms, triple->enabled};
}

// The action is the one being cast, queued for the next swing, channelled, waiting for its target,
// or the form the player is in.
bool spell_is_current(uint32_t id, const SpellDisplay& row, const StateFacts& facts) {
    if (facts.cast_spell == id) return true;
    if (facts.queued_melee && facts.queued_melee->spell == id) return true;
    // A channel whose end is not later than now no longer counts, even if its record is still
    // there.
    if (facts.channel && facts.channel->channel && facts.channel->channel->spell == id &&
        facts.channel->channel->end > facts.now)
        return true;
    if (facts.targeting && facts.targeting->waiting() && facts.targeting->spell_id == id) return true;
    // Form 0 is ruled out first; otherwise a spell whose shapeshift_form is 0 would count as
    // current whenever the player is in no form.
    return facts.form != 0 && row.shapeshift_form == uint32_t(facts.form);
}

// Asks for the limits twice: without a target to learn whether the spell has a range at all, then
// with the target's body to test the distance. The in_range field keeps its default when there is
// no range, no target or no limits for that target.
void spell_range(const SpellDisplay& row, const StateFacts& facts, ActionState& state) {
    // The fallback is static because a reference to it is held for the rest of the function.
    static const spell::mods::SpellModifiers kNoModifiers;
    const spell::mods::SpellModifiers& modifiers = facts.modifiers ? *facts.modifiers : kNoModifiers;
    const auto* range = facts.spells->range(row);
    const auto caster = facts.caster.body().value_or(quarnel_formats::spells::ranges::RangeBody{});
    // The modifiers' range rule lengthens the maximum by the player's range modifiers.
    const auto alone = modifiers.min_max_range(row, range, caster, {});
    if (!alone) return;
    // Either bound is enough: limits of 0 and 30 count as a range, 0 and 0 do not.
    state.has_range = std::fabs(alone->first) > kNoRange || std::fabs(alone->second) > kNoRange;
    if (!state.has_range || !facts.target) return;
    const auto limits = modifiers.min_max_range(row, range, caster, {facts.target->facts.body(), std::nullopt});
    if (!limits) return;
    const double min = limits->first, max = limits->second;
    // Squares are compared, which avoids a square root. With limits 8 and 25 and a squared
    // distance of 400, 64 <= 400 <= 625 holds, so the target is in range; both bounds are
    // inclusive.
    state.in_range = min * min <= facts.target->distance_sq && facts.target->distance_sq <= max * max;
}

// Also serves macros bound to a spell. A spell missing from the table, or a table that is not
// loaded, gives the default state.
ActionState spell_state(uint32_t id, const StateFacts& facts) {
    ActionState state;
    const SpellDisplay* row = facts.spells ? facts.spells->get(id) : nullptr;
    if (!row) return state;
    state.attack = is_melee_attack(*row);
    // The attack action follows the player's engagement instead of the cast, queue, channel and
    // form checks.
    state.current = state.attack ? facts.engaged : spell_is_current(id, *row, facts);
    state.auto_repeat = facts.auto_repeat && facts.auto_repeat->spell == id;
    if (facts.player) {
        static const items::Items kNoTemplates;
        std::tie(state.usable, state.no_mana) =
            spell::usable::spell_usable(id, *row, facts.usable, facts.items ? *facts.items : kNoTemplates);
    } else {
        // Without a player object there is nothing to check against, so a known spell is shown as
        // usable.
        state.usable = true;
    }
    spell_range(*row, facts, state);
    if (facts.cooldowns) {
        // The zero stands where item_state passes the item entry: this cooldown is asked for the
        // spell alone.
        const CooldownInfo info = facts.cooldowns->info(id, 0, row, facts.now);
        state.cooldown = ui_cooldown(info, facts);
        if (state.cooldown && facts.traced)
            quarnel_assets::trace::line(kTraceTag, fmt::format("tick action={} rem={}ms dur={}ms engine_now={:.3f}", id,
                                                               info.remaining_ms, info.duration_ms,
                                                               facts.clock_seconds));
    }
    return state;
}

// Compares item entries, not guids, so any worn copy of the item counts. The caller must have
// checked facts.player, which is dereferenced here without a test.
bool worn(uint32_t entry, const StateFacts& facts) {
    // The lookup is set only when the guid index exists; calling an empty std::function would
    // throw.
    if (!facts.usable.store_of) return false;
    for (uint8_t slot = 0; slot <= kLastEquipmentSlot; ++slot) {
        const auto guid = facts.player->player_inv_slot(slot);
        // An empty slot and an item whose object cannot be found are both skipped, and the search
        // goes on.
        if (!guid || *guid == 0) continue;
        const auto* item = facts.usable.store_of(*guid);
        if (item && item->object_entry() == entry) return true;
    }
    return false;
}

// Fills the worn, usable and cooldown parts; the current, auto-repeat and range fields stay at
// their defaults. Without a player the usable fields stay at their defaults too, unlike for a
// spell.
ActionState item_state(uint32_t entry, const StateFacts& facts) {
    ActionState state;
    const items::ItemInfo* info = facts.items ? facts.items->template_of(entry, 0, facts.usable.commands) : nullptr;
    // Points into the item template, and is null when the template is absent or has no use spell.
    const auto* use = info && info->use_spell ? &*info->use_spell : nullptr;
    if (facts.player) {
        const auto held = facts.carried.find(entry);
        // An entry with a count of zero is treated like a missing one.
        const bool carried = held != facts.carried.end() && held->second != 0;
        state.equipped = worn(entry, facts);
        static const items::Items kNoTemplates;
        // A worn item counts as held even when the carried counts do not list it.
        std::tie(state.usable, state.no_mana) =
            spell::usable::item_usable(entry, use, carried || state.equipped, facts.usable,
                                       facts.spells ? &facts.spells->catalog : nullptr,
                                       facts.items ? *facts.items : kNoTemplates);
    }
    if (use && facts.cooldowns) {
        const SpellDisplay* row = facts.spells ? facts.spells->get(use->spell_id) : nullptr;
        // Both the use spell and the item entry are passed, so the lookup can take account of the
        // item as well as the spell.
        state.cooldown = ui_cooldown(facts.cooldowns->info(use->spell_id, entry, row, facts.now), facts);
    }
    return state;
}

// A macro takes the state of the spell it is bound to. One without a binding, or bound to a spell
// that is unknown, gets the default state, while one that is known to cast no spell is shown as
// usable.
ActionState macro_state(uint32_t macro, const StateFacts& facts) {
    using Kind = ui_spellbook::MacroBinding::Kind;
    const ui_spellbook::MacroBinding* binding = facts.macros ? facts.macros->find(macro) : nullptr;
    if (!binding || binding->kind == Kind::UnknownSpell) return {};
    if (binding->kind == Kind::NoSpell) {
        ActionState state;
        state.usable = true;
        return state;
    }
    return spell_state(binding->spell, facts);
}

std::string cooldown_text(const std::optional<Cooldown>& cooldown) {
    if (!cooldown) return "none";
    return fmt::format("({}, {}, {})", cooldown->start_ms, cooldown->duration_ms, cooldown->enabled);
}

// Which groups of events the sent differences call for. Cooldown, range and equipped differences
// set neither flag.
struct Changes {
    bool usable = false;
    bool state = false;
};

// Sends every slot whose state differs from the one last sent (none for a slot that went away).
Changes send_changes(quarnel_ui::script::UiScript& vm, const std::map<uint32_t, ActionState>& before,
                     const std::map<uint32_t, ActionState>& after) {
    // Stands in for the missing side when a slot appears or goes away, so the flags compare
    // against a default state.
    static const ActionState kEmpty;
    Changes changes;
    const auto send = [&](uint32_t slot, const ActionState* old_state, const ActionState* new_state) {
        // Skips only when both sides exist and are equal. A slot that has just appeared is sent
        // even if its state is the default one.
        if (old_state && new_state && *old_state == *new_state) return;
        const ActionState& was = old_state ? *old_state : kEmpty;
        const ActionState& is = new_state ? *new_state : kEmpty;
        // The flags accumulate over the slots, so one differing slot is enough to raise the event.
        changes.usable |= was.usable != is.usable || was.no_mana != is.no_mana;
        changes.state |= was.current != is.current || was.auto_repeat != is.auto_repeat;
        if (was.cooldown != is.cooldown && quarnel_assets::trace::enabled_for(kTraceTag))
            quarnel_assets::trace::line(kTraceTag, fmt::format("push action={} cooldown={} engine_now={:.3f}", slot,
                                                               cooldown_text(is.cooldown), vm.now()));
        vm.set_action_state(slot, new_state ? std::optional<ActionState>(*new_state) : std::nullopt);
    };
    // Both maps are ordered by slot: one merge walk visits every slot once.
    auto old_it = before.begin();
    auto new_it = after.begin();
    while (old_it != before.end() || new_it != after.end()) {
        // With slots {1, 3} before and {1, 2} after, the walk compares slot 1, sends slot 2 as
        // new, then sends slot 3 as gone. The end checks come before the key comparisons so that
        // an iterator at its end is not dereferenced.
        if (new_it == after.end() || (old_it != before.end() && old_it->first < new_it->first)) {
            send(old_it->first, &old_it->second, nullptr);
            ++old_it;
        } else if (old_it == before.end() || new_it->first < old_it->first) {
            send(new_it->first, nullptr, &new_it->second);
            ++new_it;
        } else {
            send(new_it->first, &old_it->second, &new_it->second);
            ++old_it;
            ++new_it;
        }
    }
    return changes;
}

// The first entity with SelfPlayer and its store.
std::optional<std::pair<engine::Entity, const qnet::ObjectStore*>> self_player(engine::World& world) {
    for (auto [entity, store] : world.query<engine::Entity, const qnet::ObjectStore&, engine::With<qnet::SelfPlayer>>())
        return std::pair{entity, &store};
    return std::nullopt;
}

// The selected unit when it is a replicated object other than the player, both with a position.
std::optional<RangeTarget> range_target(engine::World& world, engine::Entity me, const engine::Transform* my_place,
                                        const spell::range_units::RangeUnits& units) {
    const auto* selection = world.res<target::Selection>();
    // Selecting oneself gives no range target, so the range and reaction facts stay unset in that
    // case.
    if (!selection || !selection->entity || *selection->entity == me || !my_place) return std::nullopt;
    const engine::Entity them = *selection->entity;
    // The selection may still name an entity that has since been removed, so this is checked
    // before its components are read.
    if (!world.alive(them)) return std::nullopt;
    const auto* store = world.get<qnet::ObjectStore>(them);
    const auto* place = world.get<engine::Transform>(them);
    if (!store || !place) return std::nullopt;
    return RangeTarget{&store->fields, units.unit(them),
                       ui_unit::squared_distance(place->translation, my_place->translation)};
}

}  // namespace state_feed_detail

// Button types other than spell, macro and item fall through to a default state.
ActionState slot_state(const ActionButton& button, const StateFacts& facts) {
    using namespace state_feed_detail;
    switch (button.type) {
        case kActionSpell: return spell_state(button.action, facts);
        case kActionMacro: return macro_state(button.action, facts);
        case kActionItem: return item_state(button.action, facts);
        default: return {};
    }
}

// Fills the facts in place, and expects a fresh StateFacts because fields without a source are
// left as they were. The pointers refer to world data and to the facts themselves, so the facts
// are for use within the same run and must not be copied or moved afterwards.
void gather_facts(engine::World& world, StateMemory& memory, Instant now, StateFacts& facts) {
    using namespace state_feed_detail;
    facts.now = now;
    const auto* clock = world.res<ui_script::UiClock>();
    // Without an interface clock, now is paired with 0 seconds so that the two values still
    // describe one moment.
    facts.clock_at = clock ? clock->at : now;
    facts.clock_seconds = clock ? clock->now : 0.0;

    // The cooldown trace: at most one frame a second.
    if (quarnel_assets::trace::enabled_for(kTraceTag) && (!memory.trace_time || now - *memory.trace_time >= kTraceEvery)) {
        // The flag covers the whole run, so the spell slots with a cooldown are traced together
        // rather than one slot a second.
        facts.traced = true;
        memory.trace_time = now;
    }

    facts.spells = world.res<Spells>();
    facts.cooldowns = world.res<spell::cooldowns::Cooldowns>();
    facts.modifiers = world.res<spell::mods::SpellModifiers>();
    facts.items = world.res<items::Items>();
    facts.macros = world.res<ui_spellbook::MacroBoundSpells>();
    facts.queued_melee = world.res<spell::inflight::QueuedMeleeSpell>();
    facts.channel = world.res<spell::inflight::ActiveChannel>();
    facts.targeting = world.res<spell::targeting::SpellTargeting>();
    facts.auto_repeat = world.res<spell::inflight::AutoRepeatActive>();

    spell::usable::UsableInputs& usable = facts.usable;
    usable.cooldowns = facts.cooldowns;
    usable.modifiers = facts.modifiers;
    usable.commands = world.res_mut<qnet::NetCommands>();

    const auto* pending = world.res<spell::inflight::PendingCast>();
    // A pending cast counts only while it has an end that lies ahead; a stale record would
    // otherwise keep its button lit.
    if (pending && pending->end && now < *pending->end) facts.cast_spell = pending->spell;

    const spell::range_units::RangeUnits units(world);
    facts.caster = units.caster();
    const auto me = self_player(world);
    // The facts above do not need a player and stay valid without one. The null player is what the
    // spell and item states test later.
    if (!me) return;
    const auto [entity, store] = *me;
    const qnet::ObjectFields& fields = store->fields;
    facts.player = &fields;
    facts.engaged = world.get<creature_anim::Engaged>(entity) != nullptr;
    facts.form = fields.unit_shapeshift_form();
    // A pending cast takes precedence; the Casting component is consulted only when there is none.
    if (!facts.cast_spell)
        if (const auto* casting = world.get<creature_anim::Casting>(entity)) facts.cast_spell = casting->spell;
    facts.target = range_target(world, entity, world.get<engine::Transform>(entity), units);

    usable.player = &fields;
    // The address is taken before the counts are filled in below. That works because the map is
    // assigned in place and its address does not change.
    usable.carried = &facts.carried;
    usable.form_is_stance = facts.spells && facts.spells->form_is_stance(facts.form);
    if (facts.target) {
        static const qnet::Reputations kNoReputations;
        const auto* reputations = world.res<qnet::Reputations>();
        const auto* factions = world.res<target::relations::Factions>();
        // Missing standings are replaced by an empty static set, since the calls below take a
        // reference.
        const qnet::Reputations& standings = reputations ? *reputations : kNoReputations;
        usable.target = facts.target->fields;
        usable.target_reaction = target::relations::reaction_from_player(factions, standings, usable.target, &fields);
        usable.target_attackable = target::relations::can_attack(usable.target, factions, standings, &fields);
    }
    if (const auto* index = world.res<qnet::GuidIndex>()) {
        const qnet::Objects objects(*index, world.query<const qnet::ObjectStore&>(),
                                    world.query<engine::Entity, engine::With<qnet::SelfPlayer>>());
        facts.carried = ui_items::carried_counts(fields, objects);
        // The view is captured by value because the local one ends with this block, while the
        // function is called later from the item states.
        usable.store_of = [objects](uint64_t guid) -> const qnet::ObjectFields* {
            const auto* object = objects.object(guid);
            return object ? &object->fields : nullptr;
        };
    }
}

// The order matters: cooldown records are pruned before the facts are gathered, and the slot
// states are sent before the events fire, so a script reacting to an event can read the new
// states.
void feed_action_state(engine::World& world, engine::Local<ui_script::VmMemo<StateMemory>> memo) {
    using namespace state_feed_detail;
    quarnel_ui::script::UiScript* vm = ui_script::installed_vm(world);
    if (!vm) return;
    // The memory belongs to this VM, so what was sent to one VM is not taken as sent to another.
    StateMemory& memory = memo->get(*vm);
    const Instant now = std::chrono::steady_clock::now();

    // Finished records go; the resource is touched only when there is one to drop.
    bool cooldowns_unchanged = false;
    if (const auto* held = world.res<spell::cooldowns::Cooldowns>()) {
        if (held->sweep_pending(now)) world.res_mut<spell::cooldowns::Cooldowns>()->prune(now);
        // Read after the prune, so a revision changed by it is noticed in this run. The primed
        // flag makes the first run count as changed, whatever the revision is.
        cooldowns_unchanged = memory.primed && held->revision == memory.cooldown_revision;
        memory.cooldown_revision = held->revision;
    } else {
        // An absent resource counts as revision 0: if the last revision was 7, this run reports a
        // change and the next one finds 0 and stays quiet.
        cooldowns_unchanged = memory.primed && memory.cooldown_revision == 0;
        memory.cooldown_revision = 0;
    }
    memory.primed = true;

    StateFacts facts;
    gather_facts(world, memory, now, facts);

    std::map<uint32_t, ActionState> states;
    // Interface slots count from 1, so button 0 becomes slot 1. The index is widened before the
    // addition.
    if (const auto* actions = world.res<PlayerActions>())
        for (const auto& [index, button] : actions->buttons) states.emplace(uint32_t(index) + 1, slot_state(button, facts));

    const Changes changes = send_changes(*vm, memory.states, states);
    memory.states = std::move(states);

    // These events follow the revision of the cooldown resource, not the slot differences, so they
    // also fire when the spell that changed is on no button.
    if (!cooldowns_unchanged)
        for (const char* event : {"ACTIONBAR_UPDATE_COOLDOWN", "SPELL_UPDATE_COOLDOWN", "BAG_UPDATE_COOLDOWN"})
            vm->fire_event(event, {});
    if (changes.usable)
        for (const char* event : {"ACTIONBAR_UPDATE_USABLE", "SPELL_UPDATE_USABLE"}) vm->fire_event(event, {});
    if (changes.state)
        for (const char* event : {"ACTIONBAR_UPDATE_STATE", "CURRENT_SPELL_CAST_CHANGED"}) vm->fire_event(event, {});
    // Only a flip of the engaged state fires an event; it is remembered first, so the next run
    // compares against the new value.
    if (facts.engaged != memory.in_combat) {
        memory.in_combat = facts.engaged;
        vm->fire_event(facts.engaged ? "PLAYER_ENTER_COMBAT" : "PLAYER_LEAVE_COMBAT", {});
    }
    const std::optional<uint32_t> repeating = facts.auto_repeat ? facts.auto_repeat->spell : std::nullopt;
    // Switching from one repeating spell straight to another fires the start event again with no
    // stop between them. The stop event fires once, when the repeat ends.
    if (repeating && !(memory.auto_repeat_on && memory.auto_repeat_spell == *repeating)) {
        memory.auto_repeat_on = true;
        memory.auto_repeat_spell = *repeating;
        vm->fire_event("START_AUTOREPEAT_SPELL", {});
    } else if (!repeating && memory.auto_repeat_on) {
        memory.auto_repeat_on = false;
        vm->fire_event("STOP_AUTOREPEAT_SPELL", {});
    }
}

}  // namespace quarnel_app::ui_action
