// Spell casts, the spellbook, auras, cooldowns and the action bar. Cast flags, miss and failure
// reasons, modifier operations and button types are carried as read.
#pragma once

#include <cstdint>
#include <optional>
#include <utility>
#include <vector>

#include "quarnel_protocol/messages/movement.hpp"

namespace quarnel_protocol::messages::spells {

// The optionals keep an absent target apart from one whose value is zero, so test them before use;
// a default object names no target at all.
struct SpellCastTargets {
    std::optional<uint64_t> unit;
    std::optional<uint64_t> game_object;
    std::optional<Vector3d> destination;
    uint16_t flags = 0;
};
struct SpellMissTarget { uint64_t guid = 0; uint8_t reason = 0; };
// A hit needs only its GUID while a miss also carries a reason, so the two outcomes sit in
// separate lists.
struct SpellGo {
    SpellCastTargets targets;
    std::vector<uint64_t> hits;
    std::vector<SpellMissTarget> misses;
    std::optional<uint32_t> ammo;
    uint64_t cast_object = 0;  // the first GUID: the casting item, or the caster
    uint64_t caster = 0;
    uint32_t spell = 0;
    uint16_t cast_flags = 0;
};
struct SpellStart {
    SpellCastTargets targets;
    std::optional<uint32_t> ammo;
    uint64_t cast_object = 0;
    uint64_t caster = 0;
    uint32_t spell = 0;
    uint32_t cast_time_ms = 0;
    uint16_t cast_flags = 0;
};
// A failure carries its reason and, when the server sent one, an extra value.
struct CastResult {
    uint32_t spell = 0;
    // A default result is a success with no reason, so building a failure means clearing this as
    // well as filling reason.
    bool success = true;
    std::optional<uint8_t> reason;
    std::optional<uint32_t> extra;
};
struct SpellCooldown {
    // Spell ids are 16 bits wide here but 32 in SpellCooldowns and CooldownEvent; copying a wider
    // id into this struct would cut it, turning 65537 into 1.
    uint16_t spell = 0, item = 0, category = 0;
    uint32_t cooldown_ms = 0, category_cooldown_ms = 0;
};
struct InitialSpells { std::vector<uint16_t> spells; std::vector<SpellCooldown> cooldowns; };
struct ActionButton { uint32_t action = 0; uint8_t slot = 0; uint8_t type = 0; };
struct ActionButtons { std::vector<ActionButton> buttons; };
struct LearnedSpell { uint16_t spell = 0; };
struct RemovedSpell { uint16_t spell = 0; };
struct SupercededSpell { uint16_t old_spell = 0, new_spell = 0; };
struct ItemCooldown { uint64_t item = 0; uint32_t spell = 0; };
struct SpellCooldowns { uint64_t caster = 0; std::vector<std::pair<uint32_t, uint32_t>> cooldowns; };  // spell, ms
struct CooldownEvent { uint32_t spell = 0; uint64_t guid = 0; };
// Names the aura only by slot, so a consumer has to know already which aura sits there.
struct UpdateAuraDuration { uint8_t slot = 0; uint32_t duration_ms = 0; };
struct ChannelStart { uint32_t spell = 0; uint32_t duration_ms = 0; };
// Carries neither spell nor caster, so a receiver can tie it to a channel only through what it
// kept from ChannelStart.
struct ChannelUpdate { uint32_t remaining_ms = 0; };
struct CooldownCheat { uint64_t guid = 0; };
struct SpellDelayed { uint64_t caster = 0; uint32_t delay_ms = 0; };
struct SpellModifier { uint8_t effect_index = 0; uint8_t operation = 0; int32_t value = 0; bool percent = false; };
struct SpellChainTargets { uint64_t caster = 0; uint32_t spell = 0; std::vector<uint64_t> targets; };

// The highest slot an action button can name; every later word lands on it.
inline constexpr size_t kMaxActionSlot = 255;

// The readers take the cursor by reference: each starts where the last read ended, and the caller
// sees how far it moved. The result holds either the message or a ParseError, so check it before
// use.
ParseResult<SpellCastTargets> read_spell_cast_targets(wire::ReadCursor& c);
ParseResult<SpellGo> read_spell_go(wire::ReadCursor& c);
ParseResult<SpellStart> read_spell_start(wire::ReadCursor& c);
ParseResult<CastResult> read_cast_result(wire::ReadCursor& c);
ParseResult<InitialSpells> read_initial_spells(wire::ReadCursor& c);
ParseResult<ActionButtons> read_action_buttons(wire::ReadCursor& c);
ParseResult<LearnedSpell> read_learned_spell(wire::ReadCursor& c);
ParseResult<RemovedSpell> read_removed_spell(wire::ReadCursor& c);
ParseResult<SupercededSpell> read_superceded_spell(wire::ReadCursor& c);
ParseResult<ItemCooldown> read_item_cooldown(wire::ReadCursor& c);
ParseResult<SpellCooldowns> read_spell_cooldown(wire::ReadCursor& c);
ParseResult<CooldownEvent> read_cooldown_event(wire::ReadCursor& c);
ParseResult<UpdateAuraDuration> read_update_aura_duration(wire::ReadCursor& c);
ParseResult<ChannelStart> read_channel_start(wire::ReadCursor& c);
ParseResult<ChannelUpdate> read_channel_update(wire::ReadCursor& c);
ParseResult<CooldownCheat> read_cooldown_cheat(wire::ReadCursor& c);
ParseResult<SpellDelayed> read_spell_delayed(wire::ReadCursor& c);
// percent is an argument rather than something read from the cursor, so the caller has to know
// beforehand whether the value is a percentage or a flat amount.
ParseResult<SpellModifier> read_set_spell_modifier(wire::ReadCursor& c, bool percent);
ParseResult<SpellChainTargets> read_spell_chain_targets(wire::ReadCursor& c);

}  // namespace quarnel_protocol::messages::spells
