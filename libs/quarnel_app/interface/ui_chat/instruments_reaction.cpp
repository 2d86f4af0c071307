// The reaction instrument's report: a unit's fields as the relation predicates read them, each
// predicate's answer, and what the cursor and the name plate make of them.
#include <fmt/format.h>

#include "engine/ecs/world.hpp"
#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/interface/ui_chat/instruments.hpp"
#include "quarnel_app/interface/ui_duel/streamed_player.hpp"

namespace quarnel_app::ui_chat::instruments {

namespace {

namespace relations = target::relations;
using net::ObjectFields;

// Keeps a missing value apart from a zero one: an absent template prints as None, a template of 0
// as Some(0).
std::string optional_text(const std::optional<uint32_t>& value) {
    return value ? fmt::format("Some({})", *value) : std::string("None");
}

std::string fields_line(std::string_view who, const ObjectFields* fields) {
    // A missing store still yields a line, so the report has its target line and its self line in
    // every case.
    if (fields == nullptr) return fmt::format("reaction: {} — no ObjectStore", who);
    const uint32_t flags = fields->unit_flags();
    return fmt::format("reaction: {} flags 0x{:08x} (player-controlled {}) faction_tpl {} duel_team {} duel_arbiter "
                       "0x{:016x}",
                       who, flags, (flags & relations::unit_flag::kPlayerControlled) != 0,
                       optional_text(fields->unit_faction_template()), fields->player_duel_team(),
                       fields->player_duel_arbiter());
}

// Follows a chain from the unit's template id to the template row, then to its faction and that
// faction's reputation slot. A break in the chain ends in a text that says how far it got. The
// reaction in leg_three is only printed here; the caller works it out.
std::string faction_line(const relations::Factions* factions, const net::Reputations& reputations,
                         const ObjectFields* unit, uint8_t leg_three) {
    const std::optional<uint32_t> template_id = unit != nullptr ? unit->unit_faction_template() : std::nullopt;
    // Null when the tables, the template id or the row itself is missing, so the one check below
    // covers all three cases.
    const auto* row = factions != nullptr && template_id ? factions->catalog.get_template(*template_id) : nullptr;
    if (row == nullptr) return "at-war not evaluated (no catalog, store or template)";
    const std::string name(factions->catalog.faction_name(row->faction).value_or("<unnamed>"));
    const auto* info = factions->catalog.reputation_faction(row->faction);
    // Slot 0 is a valid slot; a negative index means the faction has none.
    if (info == nullptr || info->reputation_index < 0)
        return fmt::format("faction {} {} has NO reputation slot → the template comparator answers; "
                           "at-war does not apply",
                           row->faction, name);
    // No answer from the predicate is printed as false.
    const bool at_war = relations::at_war_with(factions, reputations, row->faction).value_or(false);
    return fmt::format("faction {} {} owns reputation slot {} → leg 3 answers with AT WAR = {} (reaction "
                       "{}); the standing is never read",
                       row->faction, name, info->reputation_index, at_war, leg_three);
}

// Absent prints as "none", so it cannot be mistaken for an empty mask of 0.
std::string mask_text(const std::optional<uint32_t>& mask) {
    return mask ? fmt::format("{}", *mask) : std::string("none");
}

}  // namespace

// Resolves a name or the current target to a guid, an entity and its stores, then puts the same
// pair of objects through each predicate. A failed step leaves a null pointer and the report goes
// on, so it also shows what the predicates answer for a missing unit.
std::vector<std::string> reaction_lines(engine::World& w, const ChatProbes& p, const std::optional<std::string>& name) {
    // Static, so the reference below stays valid when the probes carry no reputations.
    static const net::Reputations kNoReputations;
    const net::Reputations& reputations = p.reputations != nullptr ? *p.reputations : kNoReputations;
    const auto* names = w.res<names::NameCache>();
    // A given name that is not found gives no guid; it does not fall back to the selection, which
    // would report on the wrong unit.
    const std::optional<uint64_t> guid =
        name ? (p.index != nullptr && names != nullptr ? ui_duel::streamed_player_named(*name, *p.index, *names)
                                                       : std::nullopt)
             : (p.selection != nullptr ? p.selection->target : std::nullopt);
    const std::optional<engine::Entity> entity = guid ? p.entity_of(*guid) : std::nullopt;
    // The entity must be alive before its components are read. A dead one is treated like a unit
    // without a store.
    const auto* store = entity && w.alive(*entity) ? w.get<net::ObjectStore>(*entity) : nullptr;
    const auto* net_entity = entity && w.alive(*entity) ? w.get<net::NetEntity>(*entity) : nullptr;
    const ObjectFields* unit = store != nullptr ? &store->fields : nullptr;
    const ObjectFields* self = p.self_store != nullptr ? &p.self_store->fields : nullptr;
    const relations::Factions* factions = p.factions;
    // Taken from the network entity's kind, not from the object's fields; the plate line below
    // prints both answers side by side.
    const bool is_player = net_entity != nullptr && net_entity->kind == net::EntityKind::Player;

    std::vector<std::string> lines;
    lines.push_back(fmt::format("reaction: subject {} guid {} · self store present {}",
                                name ? *name : std::string("<current target>"),
                                guid ? fmt::format("0x{:016x}", *guid) : std::string("none"), self != nullptr));
    lines.push_back(fields_line("target", unit));
    lines.push_back(fields_line("self", self));
    // The duel rung is asked for only with both stores present, while the predicates after it
    // receive the pointers even when they are null.
    if (unit != nullptr && self != nullptr) {
        const relations::DuelRung rung = relations::duel_rung(unit, self);
        lines.push_back(fmt::format("reaction: duel rung {}", relations::duel_rung_debug(rung)));
    } else {
        lines.emplace_back("reaction: duel rung not evaluated (a store is missing)");
    }
    const uint8_t rung = relations::ring_reaction(factions, reputations, unit, self);
    const bool attack = relations::can_attack_from_player(factions, reputations, unit, self, is_player);
    lines.push_back(fmt::format("reaction: RANK {} → can_attack {}", rung, attack));
    // The faction line names what the at-war leg answers for the player, not the standing's rank above.
    lines.push_back(
        faction_line(factions, reputations, unit, relations::reaction_from_player(factions, reputations, unit, self)));

    // Without a unit both flag words are 0, so the NPC branch below cannot match.
    const uint32_t unit_flags = unit != nullptr ? unit->unit_flags() : 0;
    const uint32_t npc_flags = unit != nullptr ? unit->unit_npc_flags() : 0;
    std::string_view cursor = "nothing matched → Point";
    // The NPC test comes first, so it wins over the sword when both would match. With npc_flags
    // 0x2 and a rank of 4 the service ladder is named; with a rank of 2 the test fails and
    // can_attack decides. A unit that is not selectable skips the ladder too.
    if ((unit_flags & relations::unit_flag::kNotSelectable) == 0 && npc_flags != 0 && rung >= 3)
        cursor = "the NPC service ladder (a bit it consults → its cursor; none → Point)";
    else if (attack)
        cursor = "the ATTACK sword (grayed past 10.45 yd)";
    lines.push_back(fmt::format("reaction: {}", cursor));
    lines.push_back(fmt::format("reaction: CURSOR npc_flags 0x{:04x} · can_interact {} · can_attack {} → {}", npc_flags,
                                relations::can_interact_from_player(factions, reputations, unit, self), attack,
                                cursor));
    // Type 4 in the object's type mask is a player.
    const bool typed_player = unit != nullptr && unit->object_type() == 4;
    lines.push_back(fmt::format("reaction: plate is_player {} (OBJECT_FIELD_TYPE says {}; the two must agree — the "
                                "predicates read the field) · faction-group mask self {} target {} · can_cooperate {} · "
                                "can_attack(player→unit) {}",
                                is_player, typed_player, mask_text(relations::faction_group_mask(factions, self)),
                                mask_text(relations::faction_group_mask(factions, unit)),
                                relations::can_cooperate_with_player(factions, unit, self), attack));
    // Uses the same is_player as can_attack above, so both answers rest on the same view of the
    // unit.
    const bool friendly = relations::plate_is_friendly(factions, reputations, unit, self, is_player);
    lines.push_back(fmt::format("reaction: PLATE CATEGORY {} — this unit plates under {}",
                                friendly ? "FRIENDLY" : "ENEMY", friendly ? "SHIFT-V" : "V"));
    return lines;
}

}  // namespace quarnel_app::ui_chat::instruments
