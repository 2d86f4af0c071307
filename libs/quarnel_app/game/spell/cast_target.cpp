/*
 * Decides what a cast lands on. accepted_mask turns the spell's record into a mask of target
 * kinds, and resolve_cast_target runs that mask through ordered tests, where the first that
 * applies gives the outcome. Units are judged by unit_binds, which asks bind_gates about the
 * spell's own limits and TargetRelations about group and reaction. CastTargeting::context gathers
 * the inputs; its pointers are borrowed from the world, so a context may be used only while those
 * stores stay in place. RangeInputs::refusal is a separate check on the same context.
 */
#include "quarnel_app/game/spell/cast_target.hpp"

#include "engine/scene/transform.hpp"
#include "quarnel_app/session/cvars/store.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/entities/creature_types.hpp"
#include "quarnel_app/game/player/player.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/session/spell/mods.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/game/spell/validator.hpp"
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

// A missing candidate is neither dead here nor alive in unit_alive, while a store without a health
// value counts as dead. The two tests are therefore not plain opposites.
bool dead(const ObjectFields* candidate) {
    return candidate && !unit_alive(candidate);
}

// Whether either side (resolved through its owner) is the player and the other is in his group.
bool raid_member(const TargetRelations& r) {
    if (!r.player || !r.candidate || !r.player_guid || !r.candidate_guid) return false;
    if (!controlled(r.player) || !controlled(r.candidate)) return false;
    const auto me = group_relation::controller(*r.player, *r.player_guid, r.player_owner);
    const auto them = group_relation::controller(*r.candidate, *r.candidate_guid, r.candidate_owner);
    if (!me || !them || !me->is_player || !them->is_player) return false;
    const GroupRoster empty;
    // An empty roster stands in for a missing one so that in_group still makes its self test: a
    // pet of the player resolves to the player's GUID and passes without any group.
    const GroupRoster& roster = r.roster ? *r.roster : empty;
    if (me->guid == *r.player_guid) return roster.in_group(true, r.player_guid, them->guid);
    // The reverse case: the player is under another player's control and the candidate resolves to
    // the player, so it is the controller who is looked up in the group.
    if (them->guid == *r.player_guid) return roster.in_group(true, r.player_guid, me->guid);
    return false;
}

}  // namespace detail

bool unit_alive(const ObjectFields* store) {
    if (!store) return false;
    const auto health = store->unit_health();
    return health && *health > 0;
}

bool TargetRelations::assistable(bool is_self) const {
    if (is_self) return true;
    return can_assist && can_assist(candidate);
}

bool TargetRelations::attackable(bool is_self) const {
    if (is_self) return false;
    // The candidate's own GUID decides here, not its owner's, unlike the group tests, which go
    // through the controller.
    const bool is_player = candidate_guid && quarnel_app::net::is_player_guid(*candidate_guid);
    return can_attack_from_player && can_attack_from_player(candidate, is_player);
}

bool TargetRelations::in_party(bool is_self) const {
    if (is_self) return true;
    if (!player || !candidate || !player_guid || !candidate_guid) return false;
    if (!detail::controlled(player) || !detail::controlled(candidate)) return false;
    const auto me = group_relation::controller(*player, *player_guid, player_owner);
    const auto them = group_relation::controller(*candidate, *candidate_guid, candidate_owner);
    if (!me || !them || !me->is_player || !them->is_player) return false;
    // The lookups leave the player himself out, so his GUID is compared by hand below. That way
    // his own pet counts as in the party even when there is no roster.
    const bool them_in_party = roster && roster->in_party(false, player_guid, them->guid);
    const bool me_in_party = roster && roster->in_party(false, player_guid, me->guid);
    if (me->guid == *player_guid && (them->guid == *player_guid || them_in_party)) return true;
    if (them->guid == *player_guid && me_in_party) return true;
    return false;
}

// The function members take the candidate as an argument, so their copies serve the player
// unchanged. The owner is cleared because it belonged to the former candidate and must not be
// paired with the player's fields.
TargetRelations TargetRelations::with_self_as_candidate() const {
    TargetRelations r = *this;
    r.candidate_guid = player_guid;
    r.candidate = player;
    r.candidate_owner = nullptr;
    return r;
}

// Only the first effect's target and the low 16 flag bits are read. With flags 0, implicit target
// 21 gives mask 0x0100 with unit_only set, while 6 gives 0x0080 without it.
AcceptedMask accepted_mask(const SpellDisplay& spell) {
    uint16_t mask = uint16_t(spell.target_flags);
    const uint32_t t = spell.effect_targets_a[0];
    switch (t) {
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

CastTargetOutcome resolve_cast_target(const SpellDisplay* spell, const SelectionFacts& facts, bool auto_self_cast,
                                      const TargetRelations& relations) {
    if (!spell) return facts.selection ? CastTargetOutcome::unit(*facts.selection) : CastTargetOutcome::none();
    const auto [mask, unit_only] = accepted_mask(*spell);
    if (!unit_only) {
        // Tested after the adjustment, so flags of 0 still lead to a target when the implicit
        // target added a bit. It also comes before the next test: implicit target 16 with an empty
        // mask takes no target.
        if (mask == 0) return CastTargetOutcome::none();
        // The location bit is added even if the spell's flags lack it, so 0x0002 becomes a pick
        // with 0x0042. Returning here keeps a selected unit from being taken.
        if (spell->effect_targets_a[0] == 16) return CastTargetOutcome::pick(uint16_t(mask | kDestLocation));
    }
    if (spell->attributes & detail::kTargetsMainHand) {
        if (!facts.main_hand_exists || !facts.main_hand) return CastTargetOutcome::refuse_later(kEquippedItemRequired);
        // 0x4010 is kItem | kOpenable and 0xbfef its complement, so no other bit may be set. Mask
        // 0x0010 takes the weapon at once; 0x0012 also has a unit bit and goes on to the cursor
        // pick below.
        if ((mask & 0x4010) != 0 && (mask & 0xbfef) == 0) return CastTargetOutcome::item(*facts.main_hand);
    }
    // 0x7871 is the complement of kUnitBits, so past this block the mask holds unit bits only.
    // Item, object and openable bits lead to the cursor; a location does so only when no unit bit
    // is set. 0x0040 gives a pick, while 0x0042 and 0x1000 are refused.
    if (mask & 0x7871) {
        if ((mask & 0x4810) == 0 && ((mask & 0x878e) != 0 || (mask & 0x0060) == 0))
            return CastTargetOutcome::refuse(kBadTargets);
        return CastTargetOutcome::pick(mask);
    }
    if (facts.selection) {
        const bool is_self = facts.player && *facts.player == *facts.selection;
        if (unit_binds(spell, mask, is_self, relations)) return CastTargetOutcome::unit(*facts.selection);
    }
    // Reached when nothing is selected or the selection did not bind. With mask 0x0100 and an
    // enemy selected, the player meets kFriendly and the cast goes to him; with 0x0080 he cannot,
    // and the refusal below follows.
    if (auto_self_cast && facts.player && unit_binds(spell, mask, true, relations.with_self_as_candidate()))
        return CastTargetOutcome::unit(*facts.player);
    // A hostile mask does not fall back to the cursor. The code tells a wrong selection from an
    // absent one.
    if (mask & kHostile) return CastTargetOutcome::refuse(facts.selection ? kBadTargets : kBadImplicitTargets);
    return CastTargetOutcome::pick(mask);
}

// Each unit bit is a demand, not an alternative: it is cleared when the candidate meets it, and
// only an empty remainder binds. Mask 0x0180 needs a unit that is both assistable and attackable,
// which the player himself never is. A null spell skips the gates.
bool unit_binds(const SpellDisplay* spell, uint16_t mask, bool is_self, const TargetRelations& r) {
    uint16_t left = mask & kUnitBits;
    if (left == 0) return false;
    if (spell && !bind_gates(*spell, mask, is_self, r)) return false;
    const bool assistable = is_self || r.assistable(false);
    const bool dead = detail::dead(r.candidate);
    if ((left & kPartyMember) && assistable && r.in_party(is_self)) left &= uint16_t(~kPartyMember);
    if ((left & kRaidMember) && assistable && (is_self || detail::raid_member(r))) left &= uint16_t(~kRaidMember);
    if ((left & kFriendly) && assistable) left &= uint16_t(~kFriendly);
    if ((left & kHostile) && !is_self && r.attackable(false)) left &= uint16_t(~kHostile);
    // kUnit asks for nothing beyond the gates, so a selected unit whose store is missing still
    // binds for mask 0x0002.
    left &= uint16_t(~kUnit);
    if ((left & kDead) && dead) left &= uint16_t(~kDead);
    if ((left & kFriendlyCorpse) && dead && assistable) left &= uint16_t(~kFriendlyCorpse);
    if ((left & kDeadOther) && dead && !is_self) left &= uint16_t(~kDeadOther);
    return left == 0;
}

bool bind_gates(const SpellDisplay& spell, uint16_t mask, bool is_self, const TargetRelations& r) {
    if (is_self && (spell.attributes_ex & detail::kCannotTargetSelf)) return false;
    const ObjectFields* c = r.candidate;
    if (!c) return true;
    if (c->unit_flags() & detail::kNotSelectable) return false;
    if (spell.target_creature_type != 0) {
        const uint32_t type = r.creature_type ? r.creature_type(*c) : 0;
        // Types count from 1, so type 7 is bit 6, 0x40. An unknown type (0) fails any restricted
        // spell, and the upper limit keeps the shift within the 32-bit word.
        if (type == 0 || type > 32 || (spell.target_creature_type & (1u << (type - 1))) == 0) return false;
    }
    // Only kDead is refused here for a living unit. kDeadOther and kFriendlyCorpse stay uncleared
    // in unit_binds, so they fail there.
    if (unit_alive(c)) return (mask & kDead) == 0;
    // From here the unit is not alive. 0x8600 joins the three corpse bits; without one of them,
    // the unit's dynamic dead flag or the spell's attribute has to let it through.
    if ((mask & 0x8600) != 0 || c->unit_dynflag_dead()) return true;
    return (spell.attributes_ex2 & detail::kDeadTargetAllowed) != 0;
}

std::optional<uint8_t> RangeInputs::refusal(const SpellDisplay& spell,
                                            const quarnel_formats::spells::ranges::SpellRange* range,
                                            const mods::SpellModifiers& modifiers) const {
    // The distance counts only when both positions are there; otherwise the 0 is passed along with
    // known = false. It stays squared: an offset of (3, 4, 0) gives 25, not 5.
    const bool known = caster_position && target_position;
    float squared = 0;
    if (known) {
        const glm::vec3 d = *target_position - *caster_position;
        squared = d.x * d.x + d.y * d.y + d.z * d.z;
    }
    return validator::cast_range_refusal(spell, range, {caster, target}, known, squared, modifiers);
}

// Null comes back at whichever step fails: no owner, no index, an owner without an entity, or an
// entity without a store. group_relation::controller then cannot name a controller for an owned
// unit.
const ObjectFields* owner_store(engine::World& w, const ObjectFields* unit) {
    if (!unit) return nullptr;
    const auto owner = unit->unit_owner(false);
    const auto* index = w.res<quarnel_app::net::GuidIndex>();
    if (!owner || !index) return nullptr;
    const auto e = index->find(*owner);
    const auto* store = e ? w.get<quarnel_app::net::ObjectStore>(*e) : nullptr;
    return store ? &store->fields : nullptr;
}

CastContext CastTargeting::context() const {
    engine::World& w = *world;
    CastContext c;
    const auto* selection = w.res<target::Selection>();
    if (selection) c.selection = selection->target;
    if (const auto* self = w.res<quarnel_app::net::SelfGuid>()) c.player = self->guid;

    std::optional<engine::Entity> me;
    for (auto [e] : w.query<engine::Entity, engine::With<quarnel_app::net::SelfPlayer>>()) {
        me = e;
        break;
    }
    const auto store_of = [&](std::optional<engine::Entity> e) -> const ObjectFields* {
        const auto* s = e ? w.get<quarnel_app::net::ObjectStore>(*e) : nullptr;
        return s ? &s->fields : nullptr;
    };
    // The selection's GUID and its entity are separate: with a GUID but no entity, the candidate's
    // store, owner and position stay empty while the GUID is still set.
    const std::optional<engine::Entity> selected = selection ? selection->entity : std::nullopt;

    TargetRelations& r = c.relations;
    r.player_guid = c.player;
    r.candidate_guid = c.selection;
    r.player = store_of(me);
    r.candidate = store_of(selected);
    r.player_owner = owner_store(w, r.player);
    r.candidate_owner = owner_store(w, r.candidate);
    r.roster = w.res<GroupRoster>();
    const auto* factions = w.res<target::relations::Factions>();
    // Static because can_assist and can_attack_from_player keep a reference to it after this
    // function has returned.
    static const quarnel_app::net::Reputations kNoReputations;
    const auto* reps = w.res<quarnel_app::net::Reputations>();
    const quarnel_app::net::Reputations& reputations = reps ? *reps : kNoReputations;
    const ObjectFields* viewer = r.player;
    // The lambdas take this copy instead of `this`, so the context does not depend on the
    // CastTargeting object staying alive.
    engine::World* world_ptr = world;
    r.can_assist = [factions, &reputations, viewer, world_ptr](const ObjectFields* candidate) {
        const target::relations::OwnerFields owners = [world_ptr](uint64_t guid) -> const ObjectFields* {
            const auto* index = world_ptr->res<quarnel_app::net::GuidIndex>();
            const auto e = index ? index->find(guid) : std::nullopt;
            const auto* s = e ? world_ptr->get<quarnel_app::net::ObjectStore>(*e) : nullptr;
            return s ? &s->fields : nullptr;
        };
        return target::relations::can_assist(candidate, factions, reputations, viewer, owners);
    };
    r.can_attack_from_player = [factions, &reputations, viewer](const ObjectFields* candidate, bool is_player) {
        return target::relations::can_attack_from_player(factions, reputations, candidate, viewer, is_player);
    };
    // Without the name cache creature_type stays unset, bind_gates reads type 0, and spells
    // limited to certain creature types refuse every candidate whose store is known.
    const auto* names = w.res<names::NameCache>();
    if (names) {
        const auto* spells = w.res<ui_action::Spells>();
        r.creature_type = [types = entities::creature_types::CreatureTypeSources::over(
                               &names->creatures, spells ? &spells->forms : nullptr)](const ObjectFields& candidate) {
            return types.of(candidate);
        };
    }

    if (const auto* t = me ? w.get<engine::Transform>(*me) : nullptr) c.range.caster_position = t->translation;
    if (const auto* t = selected ? w.get<engine::Transform>(*selected) : nullptr) c.range.target_position = t->translation;
    const range_units::RangeUnits units(w);
    c.range.caster = units.caster();
    c.range.target = selected ? units.unit(*selected) : RangeFacts{};
    if (r.player) c.main_hand = r.player->player_inv_slot(15);
    if (const auto* player = w.res<player::Player>()) c.move_flags = player->move_flags;
    if (const auto* setting = w.res<AutoSelfCast>()) c.auto_self_cast = setting->value;
    return c;
}

void on_cvar(engine::Trigger<cvars::CvarChanged> change, engine::ResMut<AutoSelfCast> auto_self_cast) {
    const auto& c = change.event();
    if (!c.is("autoSelfCast")) return;
    const bool on = c.flag();
    // Written only on a difference, so setting the same value again leaves the resource untouched.
    if (auto_self_cast.get().value != on) auto_self_cast->value = on;
}

}  // namespace quarnel_app::spell::cast_target
