/*
 * Works out how a unit and the viewing player stand to each other and derives from that what the
 * player may do: attack, interact, assist, select or get a discount. Two reactions carry most of
 * it, on a scale from 0 to 6 where 3 is the neutral fallback: `ring_reaction` looks from the unit
 * to the viewer, `reaction_from_player` the other way. Both ask `pair_rung` first, so a duel or a
 * free-for-all pair overrides reputation and templates. The functions keep no state;
 * `load_factions` supplies the catalog they read as a resource.
 */
#include "quarnel_app/game/target/relations.hpp"

#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "quarnel_assets/world_assets.hpp"

namespace quarnel_app::target::relations {

namespace detail {

inline constexpr engine::log::Target kLog{"quarnel_app::target::relations"};

using quarnel_formats::factions::FactionTemplate;

// Null stands for a missing catalog, missing fields, an absent template id or whatever the catalog
// does not find, so callers need one test for them.
const FactionTemplate* template_of(const Factions* factions, const ObjectFields* unit) {
    if (!factions || !unit) return nullptr;
    const auto id = unit->unit_faction_template();
    return id ? factions->catalog.get_template(*id) : nullptr;
}

bool controlled(const ObjectFields& f) { return (f.unit_flags() & unit_flag::kPlayerControlled) != 0; }

// Step 1 of both reactions: a duel's rank, then a free-for-all pair is hostile.
std::optional<uint8_t> pair_rung(const ObjectFields* unit, const ObjectFields* viewer) {
    if (!unit || !viewer) return std::nullopt;
    const DuelRung duel = duel_rung(unit, viewer);
    // The other duel kinds do not settle the reaction; they fall through to the free-for-all test.
    if (duel.kind == DuelRung::Kind::Engaged) return duel.rank;
    if (ffa_reaction(unit, viewer)) return uint8_t(1);
    return std::nullopt;
}

}  // namespace detail

// Lower bounds are inclusive: -6000 gives 1, 0 gives 3, 2999 still 3, 3000 gives 4 and 21000 gives
// 6.
uint8_t rung_of_total(int64_t total) {
    if (total < -6000) return 0;
    if (total < -3000) return 1;
    if (total < 0) return 2;
    if (total < 3000) return 3;
    if (total < 9000) return 4;
    if (total < 21000) return 5;
    return 6;
}

// `own` is the viewer's side and `target` the unit's, and what they hold depends on the kind:
// control flags, then duel teams, then arbiter ids, then teams again. Tests run in that order and
// the first failure names the kind. When engaged, teams 1 and 2 give rank 1, and equal teams give
// rank 4.
DuelRung duel_rung(const ObjectFields* unit, const ObjectFields* viewer) {
    const bool own = viewer && detail::controlled(*viewer);
    const bool target = unit && detail::controlled(*unit);
    if (!own || !target) return {DuelRung::Kind::NotPlayerControlled, own, target};
    const uint32_t own_team = viewer->player_duel_team(), target_team = unit->player_duel_team();
    if (own_team == 0 || target_team == 0) return {DuelRung::Kind::NoTeam, own_team, target_team};
    const uint64_t own_arbiter = viewer->player_duel_arbiter(), target_arbiter = unit->player_duel_arbiter();
    if (own_arbiter == 0 || own_arbiter != target_arbiter)
        return {DuelRung::Kind::ArbiterMismatch, own_arbiter, target_arbiter};
    return {DuelRung::Kind::Engaged, own_team, target_team, uint8_t(own_team == target_team ? 4 : 1)};
}

std::string duel_rung_debug(const DuelRung& rung) {
    switch (rung.kind) {
        case DuelRung::Kind::NotPlayerControlled:
            return fmt::format("NotPlayerControlled {{ own: {}, target: {} }}", rung.own != 0, rung.target != 0);
        case DuelRung::Kind::NoTeam: return fmt::format("NoTeam {{ own: {}, target: {} }}", rung.own, rung.target);
        case DuelRung::Kind::ArbiterMismatch:
            return fmt::format("ArbiterMismatch {{ own: {}, target: {} }}", rung.own, rung.target);
        case DuelRung::Kind::Engaged:
            return fmt::format("Engaged {{ rank: {}, own_team: {}, target_team: {} }}", rung.rank, rung.own, rung.target);
    }
    return {};
}

bool ffa_reaction(const ObjectFields* unit, const ObjectFields* viewer) {
    if (!unit || !viewer) return false;
    return detail::controlled(*unit) && detail::controlled(*viewer) &&
           (unit->player_flags() & player_flag::kFreeForAll) && (viewer->player_flags() & player_flag::kFreeForAll);
}

// After the pair test, a unit whose faction has a reputation is judged by the player's total
// alone; the template comparison serves the other factions. Missing fields, catalog or template
// give 3.
uint8_t ring_reaction(const Factions* factions, const Reputations& reputations, const ObjectFields* unit,
                      const ObjectFields* viewer) {
    if (auto r = detail::pair_rung(unit, viewer)) return *r;
    if (!unit || !factions || !viewer) return 3;
    const auto* own = detail::template_of(factions, unit);
    if (!own) return 3;
    if (const auto* faction = factions->catalog.reputation_faction(own->faction)) {
        const auto index = size_t(faction->reputation_index);
        // An index past the entries counts as standing 0, so the base for the viewer's race and
        // class decides alone.
        const int64_t standing = index < reputations.entries.size() ? reputations.entries[index].standing : 0;
        const int32_t base = faction->base_for(viewer->unit_race().value_or(0), viewer->unit_class().value_or(0));
        // Standing counts on top of the base: 500 with a base of 2500 makes 3000, which is rung 4.
        return rung_of_total(standing + int64_t(base));
    }
    const auto* theirs = detail::template_of(factions, viewer);
    return theirs ? own->reaction_toward(*theirs) : 3;
}

// For a reputation faction the at-war flag decides and the standing is not read, so the answer is
// 1 or 4. Otherwise the viewer's template is asked about the unit's, the reverse of
// `ring_reaction`.
uint8_t reaction_from_player(const Factions* factions, const Reputations& reputations, const ObjectFields* unit,
                             const ObjectFields* viewer) {
    if (auto r = detail::pair_rung(unit, viewer)) return *r;
    const auto* own = detail::template_of(factions, unit);
    if (!own) return 3;
    if (const auto* faction = factions->catalog.reputation_faction(own->faction)) {
        const auto index = size_t(faction->reputation_index);
        // A missing entry means not at war, as in `at_war_with`.
        if (index >= reputations.entries.size()) return 4;
        return (reputations.entries[index].flags & 0x02) ? 1 : 4;
    }
    const auto* theirs = detail::template_of(factions, viewer);
    return theirs ? theirs->reaction_toward(*own) : 3;
}

// None means the faction has no reputation or the catalog is missing; false means it has one and
// the player is not at war with it.
std::optional<bool> at_war_with(const Factions* factions, const Reputations& reputations, uint32_t faction) {
    if (!factions) return std::nullopt;
    const auto* info = factions->catalog.reputation_faction(faction);
    if (!info) return std::nullopt;
    const auto index = size_t(info->reputation_index);
    if (index >= reputations.entries.size()) return false;
    return (reputations.entries[index].flags & 0x02) != 0;
}

// Flag refusals come first, then the choice of test depends on which sides are player controlled.
// The lambdas delay the reaction lookups until a branch needs them.
bool can_attack_from_player(const Factions* factions, const Reputations& reputations, const ObjectFields* unit,
                            const ObjectFields* viewer, bool unit_is_player) {
    using namespace unit_flag;
    if (!unit || !viewer) return false;
    const uint32_t u = unit->unit_flags(), v = viewer->unit_flags();
    if (u & kNeverAttackable) return false;
    if (unit_is_player && (unit->player_flags() & player_flag::kGhost)) return false;
    const bool uc = u & kPlayerControlled, vc = v & kPlayerControlled;
    if ((u & kNotAttackableByPlayers) && vc) return false;
    if ((u & kNotAttackableByNpcs) && !vc) return false;
    if (uc && (v & kNotAttackableByPlayers)) return false;
    const auto from_player = [&] { return reaction_from_player(factions, reputations, unit, viewer); };
    // Between a player-controlled side and another, neutral is enough: rung 3 can be attacked,
    // rung 4 cannot.
    const auto mixed = [&] { return from_player() < 4; };
    // Between two player-controlled sides a low reaction is not enough; the unit also needs the
    // PvP flag, an engaged duel or a free-for-all pair. Duel opponents get rank 1 and pass at the
    // duel test, while duel partners get rank 4 and stop at the first line.
    const auto both = [&] {
        if (from_player() > 3) return false;
        if (u & kPvp) return true;
        if (duel_rung(unit, viewer).kind == DuelRung::Kind::Engaged) return true;
        return ffa_reaction(unit, viewer);
    };
    if (v & kNotAttackableByNpcs) {
        if (!uc) return false;
        return vc ? both() : mixed();
    }
    // With neither side player controlled, hostility from either direction suffices, but it must
    // be below 2, so neutral does not count.
    if (!vc && !uc) return from_player() < 2 || ring_reaction(factions, reputations, unit, viewer) < 2;
    if (vc != uc) return mixed();
    return both();
}

bool can_interact_from_player(const Factions* factions, const Reputations& reputations, const ObjectFields* unit,
                              const ObjectFields* viewer) {
    if (!unit) return false;
    if (unit->unit_flags() & unit_flag::kNotSelectable) return false;
    if (unit->unit_npc_flags() == 0) return false;
    if (ring_reaction(factions, reputations, unit, viewer) < 3) return false;
    // Both directions must be at least neutral: a total of 5000 gives ring rung 4, yet the at-war
    // flag makes this reaction 1 and refuses.
    return reaction_from_player(factions, reputations, unit, viewer) >= 3;
}

bool can_cooperate_with_player(const Factions* factions, const ObjectFields* unit, const ObjectFields* viewer) {
    if (!unit || !viewer || unit == viewer || !factions) return false;
    if (unit->unit_charmed_by() || viewer->unit_charmed_by()) return false;
    const auto* a = detail::template_of(factions, unit);
    const auto* b = detail::template_of(factions, viewer);
    // The groups must be equal, not merely share a bit: 1 and 3 do not cooperate.
    return a && b && a->faction_group == b->faction_group;
}

bool plate_is_friendly(const Factions* factions, const Reputations& reputations, const ObjectFields* unit,
                       const ObjectFields* viewer, bool unit_is_player) {
    const bool attackable = can_attack_from_player(factions, reputations, unit, viewer, unit_is_player);
    // A player who cannot be attacked must also share the viewer's faction group to be friendly;
    // for other units, not being attackable is enough.
    if (unit_is_player) return !attackable && can_cooperate_with_player(factions, unit, viewer);
    return !attackable;
}

std::optional<uint32_t> faction_group_mask(const Factions* factions, const ObjectFields* unit) {
    const auto* t = detail::template_of(factions, unit);
    if (!t) return std::nullopt;
    return t->faction_group;
}

bool can_attack(const ObjectFields* unit, const Factions* factions, const Reputations& reputations,
                const ObjectFields* viewer) {
    // Object type 4 is treated as a player, which turns on the ghost test.
    const bool is_player = unit && unit->object_type() == 4;
    return can_attack_from_player(factions, reputations, unit, viewer, is_player);
}

bool can_interact(const ObjectFields* unit, const Factions* factions, const Reputations& reputations,
                  const ObjectFields* viewer) {
    return can_interact_from_player(factions, reputations, unit, viewer);
}

bool can_assist(const ObjectFields* unit, const Factions* factions, const Reputations& reputations,
                const ObjectFields* viewer, const OwnerFields& owner_fields) {
    if (!unit || (unit->unit_flags() & unit_flag::kNotSelectable)) return false;
    if (ring_reaction(factions, reputations, unit, viewer) < 4) return false;
    if (unit->unit_flags() & unit_flag::kPlayerControlled) return true;
    // The owner's PvP flag replaces the unit's own when its fields can be found. With no owner, no
    // lookup function or a null result, the unit's own flag decides.
    if (const auto owner = unit->unit_owner(false); owner && owner_fields)
        if (const ObjectFields* fields = owner_fields(*owner)) return (fields->unit_flags() & unit_flag::kPvp) != 0;
    return (unit->unit_flags() & unit_flag::kPvp) != 0;
}

// Missing fields count as selectable. A unit flagged not selectable can still be picked by the
// player who created it, which needs `self`.
bool is_selectable(const ObjectFields* unit, std::optional<uint64_t> self) {
    if (!unit) return true;
    const uint8_t type = unit->object_type();
    if (type != 3 && type != 4 && type != 255) return false;
    if (!(unit->unit_flags() & unit_flag::kNotSelectable)) return true;
    return self && unit->unit_created_by() == self;
}

bool corpse_friendly(const ObjectFields* corpse, const Factions* factions, const ObjectFields* viewer) {
    if (!corpse) return false;
    const auto* own = detail::template_of(factions, viewer);
    if (!own) return false;
    // The race is the second-lowest byte of field 32, so 0x0401 gives 4. `own` being found proves
    // that `factions` is not null here.
    const auto* race = factions->catalog.race_template(uint8_t(corpse->raw(32) >> 8));
    return race && own->reaction_toward(*race) >= 4;
}

bool is_possessed_by(const ObjectFields* unit, std::optional<uint64_t> guid) {
    if (!unit || !guid) return false;
    if (!(unit->unit_flags() & unit_flag::kPossessed)) return false;
    // Ownership alone is not enough; the possessed flag was required above.
    return unit->unit_owner(false) == guid;
}

double vendor_price_discount(const Factions* factions, const Reputations& reputations, const ObjectFields* vendor,
                             const ObjectFields* viewer) {
    const uint8_t rung = ring_reaction(factions, reputations, vendor, viewer);
    // Rung 5 starts at a total of 9000. The constants are floats widened to double, so the result
    // keeps float rounding and is not exactly 0.1.
    double discount = rung >= 5 ? double(0.1f) : 0.0;
    if (vendor && (vendor->unit_flags() & unit_flag::kPvp)) {
        const uint8_t rank = viewer ? viewer->player_pvp_rank().value_or(0) : 0;
        // The rank steps add up: a PvP-flagged vendor at rung 5 gives a rank 8 viewer about 0.2,
        // and rank 6 about 0.15.
        if (rank >= 6) discount += double(0.05f);
        if (rank >= 8) discount += double(0.05f);
    }
    return discount;
}

void load_factions(engine::Commands commands, engine::Option<engine::Res<quarnel_assets::WorldAssets>> assets) {
    if (!assets || !(*assets)->chain) return;
    auto catalog = quarnel_formats::factions::load_faction_catalog(*(*assets)->chain);
    if (!catalog) {
        // No resource is inserted on failure. With null factions both reactions return 3 unless a
        // duel or free-for-all pair decides.
        engine::log::warn(detail::kLog, "faction catalog unavailable, ring stays neutral: {}", catalog.error());
        return;
    }
    // The row count is read before the catalog is moved into the resource.
    engine::log::info(detail::kLog, "faction catalog: {} template rows", catalog->templates.size());
    commands.insert_resource(Factions{std::move(*catalog)});
}

}  // namespace quarnel_app::target::relations
