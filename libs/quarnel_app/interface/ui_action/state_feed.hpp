// The action state feed: the live state of every action slot the action buttons draw (cooldown,
// usable and out-of-power flags, range, whether the slot's action is the current one, auto-repeat,
// attack and equipped flags), rebuilt every frame and sent to the script host only for the slots
// whose state changed, with the action-bar and spell update events fired when their inputs
// changed. It also drops the finished cooldown records.
//
// `slot_state` is the state of one button from the facts of the frame (`StateFacts`, gathered once
// per run by `gather_facts`); `feed_action_state` is the system (UnitFeed, CooldownEvents, after the
// action bar feed).
#pragma once

#include <chrono>
#include <cstdint>
#include <map>
#include <optional>
#include <unordered_map>

#include <glm/vec3.hpp>

#include "engine/ecs/fwd.hpp"
#include "engine/ecs/system_param.hpp"
#include "quarnel_app/game/spell/range_units.hpp"
#include "quarnel_app/game/spell/usable.hpp"
#include "quarnel_app/game/ui_action/player_actions.hpp"
#include "quarnel_app/game/ui_script/vm_memo.hpp"
#include "quarnel_ui/script/action/state.hpp"

namespace quarnel_app::spell::inflight {
struct QueuedMeleeSpell;
struct ActiveChannel;
struct AutoRepeatActive;
}  // namespace quarnel_app::spell::inflight
namespace quarnel_app::spell::targeting {
struct SpellTargeting;
}
namespace quarnel_app::ui_spellbook {
struct MacroBoundSpells;
}

namespace quarnel_app::ui_action {

struct Spells;

using ActionState = quarnel_ui::script::action::ActionState;
using Instant = std::chrono::steady_clock::time_point;

// What the feed last told one interpreter.
struct StateMemory {
    bool primed = false;             // a run has completed for this interpreter
    uint64_t cooldown_revision = 0;  // the start counter of the cooldowns seen last run
    bool auto_repeat_on = false;     // "START_AUTOREPEAT_SPELL" was the last of the pair fired
    uint32_t auto_repeat_spell = 0;  // the spell of the last auto-repeat event
    std::optional<Instant> trace_time;  // when the last traced frame began
    std::map<uint32_t, ActionState> states;  // by slot number, as last sent
    bool in_combat = false;          // as last announced
};

// The selected unit the range is measured to.
struct RangeTarget {
    const spell::usable::ObjectFields* fields = nullptr;
    spell::range_units::RangeFacts facts;
    double distance_sq = 0;
};

// Everything one run reads, gathered once. Pointers are null where the world lacks the thing. The
// usability inputs point into the facts themselves, so the facts stay where they were made.
struct StateFacts {
    StateFacts() = default;
    StateFacts(const StateFacts&) = delete;
    StateFacts& operator=(const StateFacts&) = delete;

    Instant now{};
    // The interface clock: its instant and the seconds GetTime() reports for it.
    Instant clock_at{};
    double clock_seconds = 0;
    bool traced = false;  // this frame writes the cooldown trace lines

    // The player; without one nothing of the rest of this group is known.
    const spell::usable::ObjectFields* player = nullptr;
    bool engaged = false;
    uint8_t form = 0;
    std::unordered_map<uint32_t, uint32_t> carried;
    std::optional<uint32_t> cast_spell;  // the pending cast before its deadline, else the player's cast
    std::optional<RangeTarget> target;
    spell::range_units::RangeFacts caster = spell::range_units::RangeFacts::no_caster();

    const Spells* spells = nullptr;
    const spell::cooldowns::Cooldowns* cooldowns = nullptr;
    const spell::mods::SpellModifiers* modifiers = nullptr;
    const items::Items* items = nullptr;
    const ui_spellbook::MacroBoundSpells* macros = nullptr;
    const spell::inflight::QueuedMeleeSpell* queued_melee = nullptr;
    const spell::inflight::ActiveChannel* channel = nullptr;
    const spell::targeting::SpellTargeting* targeting = nullptr;
    const spell::inflight::AutoRepeatActive* auto_repeat = nullptr;
    // The usability inputs (player, target, carried counts, relations, item stores, disarm, asks).
    spell::usable::UsableInputs usable;
};

// The state of one button. Spells and macros bound to a spell use the spell rules, items the item
// rules; any other kind, an unknown spell or a missing spell table give the empty state.
[[nodiscard]] ActionState slot_state(const ActionButton& button, const StateFacts& facts);

// The frame's facts from the world into `facts`; `memory` decides (and records) whether this frame
// is traced.
void gather_facts(engine::World& world, StateMemory& memory, Instant now, StateFacts& facts);

// Does nothing without a script host. Otherwise prunes the finished cooldowns, rebuilds every slot's
// state, sends the changed ones and fires the cooldown, usable, state, combat and auto-repeat
// events whose inputs changed.
void feed_action_state(engine::World& world, engine::Local<ui_script::VmMemo<StateMemory>> memo);

}  // namespace quarnel_app::ui_action
