/*
 * Decides what a cast is aimed at: the selected unit, the player himself, the main-hand item, a
 * pick still to be made, or a refusal. accepted_mask turns the spell's record into a mask of
 * accepted targets, and resolve_cast_target walks the cases in a fixed order. For a unit it asks
 * unit_binds, which first consults bind_gates and then strikes out each mask bit the candidate
 * satisfies, using the answers of TargetRelations. Range inputs are prepared for the validator
 * here too, and the self-cast setting follows its cvar.
 */
#include "quarnel_app/spell/cast_target.hpp"

#include "quarnel_app/cvars/store.hpp"
#include "quarnel_app/net/types.hpp"
#include "quarnel_app/spell/mods.hpp"
#include "quarnel_app/spell/validator.hpp"
#include "quarnel_formats/spells/display.hpp"
#include "quarnel_protocol/messages/fields.hpp"

namespace quarnel_app::spell::cast_target {

namespace detail {

constexpr uint32_t kPlayerControlled = 0x8;      // unit flags
constexpr uint32_t kNotSelectable = 0x00010000;  // unit flags
constexpr uint32_t kCannotTargetSelf = 0x00080000;  // second attribute word
constexpr uint32_t kTargetsMainHand = 0x200;        // first attribute word
constexpr uint32_t kDeadTargetAllowed = 0x1;        // third attribute word

bool controlled(const ObjectFields* f) { return f && (f->unit_flags() & kPlayerControlled) != 0; }

// Not the opposite of unit_alive: a null candidate is neither dead nor alive.
bool dead(const ObjectFields* candidate) {
    return candidate && !unit_alive(candidate);
}

// Whether either side (resolved through its owner) is the player and the other is in his group.
bool raid_member(const TargetRelations& r) {
    // Both sides need fields and a GUID, which the lines below dereference.
    if (!r.player || !r.candidate || !r.player_guid || !r.candidate_guid) return false;
    if (!controlled(r.player) || !controlled(r.candidate)) return false;
    const auto me = group_relation::controller(*r.player, *r.player_guid, r.player_owner);
    const auto them = group_relation::controller(*r.candidate, *r.candidate_guid, r.candidate_owner);
    if (!me || !them || !me->is_player || !them->is_player) return false;
    // An empty roster stands in for a missing one, so the lookups below need no null test.
    const GroupRoster empty;
    const GroupRoster& roster = r.roster ? *r.roster : empty;
    if (me->guid == *r.player_guid) return roster.in_group(true, r.player_guid, them->guid);
    if (them->guid == *r.player_guid) return roster.in_group(true, r.player_guid, me->guid);
    return false;
}

}  // namespace detail

// Absent health counts as not alive, just like zero health.
bool unit_alive(const ObjectFields* store) {
    if (!store) return false;
    const auto health = store->unit_health();
    return health && *health > 0;
}

bool TargetRelations::assistable(bool is_self) const {
    if (is_self) return true;
    return can_assist && can_assist(candidate);
}

// The player can never attack himself, and an unset callback means no.
bool TargetRelations::attackable(bool is_self) const {
    if (is_self) return false;
    const bool is_player = candidate_guid && net::is_player_guid(*candidate_guid);
    return can_attack_from_player && can_attack_from_player(candidate, is_player);
}

bool TargetRelations::in_party(bool is_self) const {
    if (is_self) return true;
    if (!player || !candidate || !player_guid || !candidate_guid) return false;
    if (!detail::controlled(player) || !detail::controlled(candidate)) return false;
    const auto me = group_relation::controller(*player, *player_guid, player_owner);
    const auto them = group_relation::controller(*candidate, *candidate_guid, candidate_owner);
    if (!me || !them || !me->is_player || !them->is_player) return false;
    const bool them_in_party = roster && roster->in_party(false, player_guid, them->guid);
    const bool me_in_party = roster && roster->in_party(false, player_guid, me->guid);
    // One side must resolve to the player himself. A unit he controls matches through its owner
    // without any roster, while two units that both belong to other party members do not match.
    if (me->guid == *player_guid && (them->guid == *player_guid || them_in_party)) return true;
    if (them->guid == *player_guid && me_in_party) return true;
    return false;
}

// Lets the same unit tests run on the player. The owner is cleared because it belonged to the
// former candidate.
TargetRelations TargetRelations::with_self_as_candidate() const {
    TargetRelations r = *this;
    r.candidate_guid = player_guid;
    r.candidate = player;
    r.candidate_owner = nullptr;
    return r;
}

// Starts from the low 16 bits of the spell's target flags and adjusts them by the first effect's
// target. A true second value makes resolve_cast_target skip its empty-mask and location exits.
AcceptedMask accepted_mask(const SpellDisplay& spell) {
    uint16_t mask = uint16_t(spell.target_flags);
    const uint32_t t = spell.effect_targets_a[0];
    switch (t) {
        // This case and the next only take a bit away, so a spell with no other flag ends at mask
        // 0 and resolves to no target.
        case 1: mask &= uint16_t(~kDead); break;
        case 5: mask &= uint16_t(~kFriendlyCorpse); break;
        case 6:
        case 53: mask |= kHostile; break;
        case 21:
        case 45: return {uint16_t(mask | kFriendly), true};
        case 23: return {uint16_t(mask | kGameObject), true};
        case 25:
        case 63: return {uint16_t(mask | kUnit), true};
        case 26: return {uint16_t(mask | kOpenable), true};
        case 35: return {uint16_t(mask | kPartyMember), true};
        case 57:
        case 61: return {uint16_t(mask | kRaidMember), true};
        default: break;
    }
    return {mask, false};
}

// The order matters: fixed outcomes come first, then the main hand, then masks that no unit can
// settle, then the selection, and the player himself only after the selection failed to bind.
CastTargetOutcome resolve_cast_target(const SpellDisplay* spell, const SelectionFacts& facts, bool auto_self_cast,
                                      const TargetRelations& relations) {
    // With no spell record there is nothing to test, so the selection is passed on as it is.
    if (!spell) return facts.selection ? CastTargetOutcome::unit(*facts.selection) : CastTargetOutcome::none();
    const auto [mask, unit_only] = accepted_mask(*spell);
    if (!unit_only) {
        if (mask == 0) return CastTargetOutcome::none();
        if (spell->effect_targets_a[0] == 16) return CastTargetOutcome::pick(uint16_t(mask | kDestLocation));
    }
    if (spell->attributes & detail::kTargetsMainHand) {
        if (!facts.main_hand_exists || !facts.main_hand) return CastTargetOutcome::refuse_later(kEquippedItemRequired);
        // 0xbfef is every 16-bit flag except 0x4010, so the weapon is bound only if the mask holds
        // nothing else: 0x0010 binds it, 0x0012 goes on to the pick below.
        if ((mask & 0x4010) != 0 && (mask & 0xbfef) == 0) return CastTargetOutcome::item(*facts.main_hand);
    }
    if (mask & 0x7871) {
        // Without a 0x4810 bit, a pick needs 0x0020 or 0x0040 and no bit of 0x878e. Mask 0x0040 is
        // picked, while 0x0042 and 0x1000 are refused.
        if ((mask & 0x4810) == 0 && ((mask & 0x878e) != 0 || (mask & 0x0060) == 0))
            return CastTargetOutcome::refuse(kBadTargets);
        return CastTargetOutcome::pick(mask);
    }
    if (facts.selection) {
        const bool is_self = facts.player && *facts.player == *facts.selection;
        if (unit_binds(spell, mask, is_self, relations)) return CastTargetOutcome::unit(*facts.selection);
    }
    // The relations are rebuilt around the player, since the gates and the life test read the
    // candidate's fields.
    if (auto_self_cast && facts.player && unit_binds(spell, mask, true, relations.with_self_as_candidate()))
        return CastTargetOutcome::unit(*facts.player);
    // A hostile spell does not wait for a pick. The refusal tells a selection that did not fit
    // from having none.
    if (mask & kHostile) return CastTargetOutcome::refuse(facts.selection ? kBadTargets : kBadImplicitTargets);
    return CastTargetOutcome::pick(mask);
}

// All unit bits must be satisfied, not just one: with kFriendly and kHostile both asked for, a
// candidate that can be assisted but not attacked leaves kHostile standing and does not bind.
bool unit_binds(const SpellDisplay* spell, uint16_t mask, bool is_self, const TargetRelations& r) {
    uint16_t left = mask & kUnitBits;
    // Needed because a mask without unit bits would otherwise pass the final test for zero.
    if (left == 0) return false;
    if (spell && !bind_gates(*spell, mask, is_self, r)) return false;
    const bool assistable = is_self || r.assistable(false);
    const bool dead = detail::dead(r.candidate);
    if ((left & kPartyMember) && assistable && r.in_party(is_self)) left &= uint16_t(~kPartyMember);
    if ((left & kRaidMember) && assistable && (is_self || detail::raid_member(r))) left &= uint16_t(~kRaidMember);
    if ((left & kFriendly) && assistable) left &= uint16_t(~kFriendly);
    if ((left & kHostile) && !is_self && r.attackable(false)) left &= uint16_t(~kHostile);
    // Being a candidate is enough for this bit, so it is cleared without a test.
    left &= uint16_t(~kUnit);
    if ((left & kDead) && dead) left &= uint16_t(~kDead);
    if ((left & kFriendlyCorpse) && dead && assistable) left &= uint16_t(~kFriendlyCorpse);
    if ((left & kDeadOther) && dead && !is_self) left &= uint16_t(~kDeadOther);
    return left == 0;
}

bool bind_gates(const SpellDisplay& spell, uint16_t mask, bool is_self, const TargetRelations& r) {
    if (is_self && (spell.attributes_ex & detail::kCannotTargetSelf)) return false;
    const ObjectFields* c = r.candidate;
    // With no fields to read, the remaining gates are skipped and the bits in unit_binds decide.
    if (!c) return true;
    if (c->unit_flags() & detail::kNotSelectable) return false;
    if (spell.target_creature_type != 0) {
        const uint32_t type = r.creature_type ? r.creature_type(r.candidate_guid) : 0;
        // Types count from 1, so type 7 tests bit 0x40. Type 0 fails, and the upper limit keeps
        // the shift within 32 bits.
        if (type == 0 || type > 32 || (spell.target_creature_type & (1u << (type - 1))) == 0) return false;
    }
    if (unit_alive(c)) return (mask & kDead) == 0;
    // From here the unit is not alive. It passes by a mask bit or its dynamic flag, otherwise only
    // if the spell's attribute admits dead targets.
    if ((mask & 0x8600) != 0 || c->unit_dynflag_dead()) return true;
    return (spell.attributes_ex2 & detail::kDeadTargetAllowed) != 0;
}

std::optional<uint8_t> RangeInputs::refusal(const SpellDisplay& spell,
                                            const quarnel_formats::spells::ranges::SpellRange* range,
                                            const mods::SpellModifiers& modifiers) const {
    const bool known = caster_position && target_position;
    // The distance stays squared, as the validator compares squares. It remains 0 when a position
    // is missing, and `known` tells the validator to ignore it.
    float squared = 0;
    if (known) {
        const glm::vec3 d = *target_position - *caster_position;
        squared = d.x * d.x + d.y * d.y + d.z * d.z;
    }
    return validator::cast_range_refusal(spell, range, {caster, target}, known, squared, modifiers);
}

void on_cvar(engine::Trigger<cvars::CvarChanged> change, engine::ResMut<AutoSelfCast> auto_self_cast) {
    const auto& c = change.event();
    if (!c.is("autoSelfCast")) return;
    const bool on = c.flag();
    // Written only on a real difference, so a repeated value leaves the resource untouched.
    if (auto_self_cast.get().value != on) auto_self_cast->value = on;
}

}  // namespace quarnel_app::spell::cast_target
