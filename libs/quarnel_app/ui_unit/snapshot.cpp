/*
 * Flattens one unit's update fields and some shared lookups into a plain UnitState.
 * snapshot_sources gathers the lookups from the world, and one set can serve many units;
 * stored_unit_snapshot finds a GUID's fields in the object store and hands them to unit_snapshot.
 * A missing lookup leaves the values that depend on it at their UnitState defaults, apart from
 * reputations, which fall back to an empty set. The sources are raw pointers into the world, so
 * they must not outlive what they point at.
 */
#include "quarnel_app/ui_unit/snapshot.hpp"

#include <array>
#include <string>
#include <string_view>

#include "engine/ecs/world.hpp"
#include "quarnel_app/names/names.hpp"
#include "quarnel_app/net/io/writer.hpp"
#include "quarnel_app/target/relations.hpp"
#include "quarnel_app/ui_party/group_state.hpp"

namespace quarnel_app::ui_unit {

namespace snapshot_detail {

constexpr uint32_t kTypeMaskPlayer = 0x10;
constexpr uint32_t kUnitFlagSkinnable = 0x4000000;

bool fields_are_player(const net::ObjectFields& fields) {
    // A missing mask counts as 0, so such an object is treated as no player. 0x19 has the bit 0x10
    // and passes, 0x09 does not.
    return (fields.get_u32(2).value_or(0) & kTypeMaskPlayer) != 0;
}

}  // namespace snapshot_detail

std::optional<std::string_view> class_token(uint8_t class_id) {
    static constexpr std::array<std::string_view, 12> kTokens = {
        "", "WARRIOR", "PALADIN", "HUNTER", "ROGUE", "PRIEST", "", "SHAMAN", "MAGE", "WARLOCK", "", "DRUID"};
    // Ids 0, 6 and 10 are empty slots and 12 upwards lies past the table; all of them give none.
    // The size test must come first, as it guards the lookup.
    if (class_id >= kTokens.size() || kTokens[class_id].empty()) return std::nullopt;
    return kTokens[class_id];
}

SnapshotSources snapshot_sources(engine::World& world) {
    SnapshotSources s;
    s.names = world.res<names::NameCache>();
    s.factions = world.res<target::relations::Factions>();
    s.reputations = world.res<net::Reputations>();
    s.group = world.res<ui_party::GroupState>();
    s.commands = world.res_mut<net::NetCommands>();
    // The viewer stays null unless the player's GUID is known, indexed and has an object store;
    // unit_snapshot then leaves out reaction and attackable.
    if (const auto* self = world.res<net::SelfGuid>(); self && self->guid) {
        s.self = *self->guid;
        if (const auto* index = world.res<net::GuidIndex>())
            if (const auto e = index->find(s.self))
                if (const auto* store = world.get<net::ObjectStore>(*e)) s.viewer = &store->fields;
    }
    return s;
}

UnitState unit_snapshot(uint64_t guid, const net::ObjectFields& f, const SnapshotSources& sources) {
    namespace flag = target::relations::unit_flag;
    UnitState u;
    const bool player = snapshot_detail::fields_are_player(f);
    u.guid = guid;
    u.exists = true;
    u.visible = true;
    u.is_player = player;
    if (sources.names) u.name = sources.names->resolve_unit(guid, &f, sources.commands);
    u.health = f.unit_health().value_or(0);
    u.max_health = f.unit_max_health().value_or(0);
    u.level = f.unit_level().value_or(0);
    u.power_type = f.unit_power_type();
    // The power type picks which pair of power fields is read, so it has to be set before these
    // two lines.
    u.power = f.unit_power(u.power_type).value_or(0);
    u.max_power = f.unit_max_power(u.power_type).value_or(0);
    u.unit_flags = f.unit_flags();
    u.dynamic_flags = f.unit_dynamic_flags();
    // Player flags are read for players alone; other units keep 0 here.
    u.player_flags = player ? f.player_flags() : 0;
    u.owner = f.unit_owner(true).value_or(0);
    u.charmed = f.unit_charmed_by().value_or(0) != 0;
    u.dead = f.unit_is_dead();
    u.ghost = player && f.player_is_ghost();
    u.tapped = f.unit_tapped();
    u.tapped_by_player = f.unit_tapped_by_player();
    u.player_controlled = (u.unit_flags & flag::kPlayerControlled) != 0;
    u.pvp = (u.unit_flags & flag::kPvp) != 0;
    u.in_combat = (u.unit_flags & flag::kInCombat) != 0;
    u.skinnable = (u.unit_flags & snapshot_detail::kUnitFlagSkinnable) != 0;
    u.pvp_free_for_all = player && (u.player_flags & target::relations::player_flag::kFreeForAll) != 0;
    u.connected = player;
    // Gender 0 becomes 2 and gender 1 becomes 3; a larger value gives 0, and a missing one leaves
    // the default.
    if (const auto gender = f.unit_gender()) u.sex = uint8_t(*gender <= 1 ? *gender + 2 : 0);
    if (player) {
        u.group_leader = f.player_is_group_leader();
        if (const auto c = f.unit_class())
            if (const auto token = class_token(*c)) u.class_file = std::string(*token);
    } else if (sources.names) {
        // The creature record is looked up by the object's entry, so rank, civilian, leader and
        // subname stay at their defaults when either is missing.
        if (const auto entry = f.object_entry())
            if (const auto* record = sources.names->creature_record(*entry)) {
                u.classification = names::gated_rank(record, &f);
                u.civilian = record->civilian;
                u.racial_leader = record->racial_leader;
                u.subname = record->subname;
            }
    }
    if (sources.viewer) {
        // Static, so that the reference below has an object to bind to when the world holds no
        // reputations.
        static const net::Reputations kNoStanding;
        const net::Reputations& standing = sources.reputations ? *sources.reputations : kNoStanding;
        // The ladder's seven rungs (0 hated … 6 revered) are the interface's standings 1 … 7.
        u.reaction = uint8_t(target::relations::reaction_from_player(sources.factions, standing, &f, sources.viewer) + 1);
        u.attackable =
            target::relations::can_attack_from_player(sources.factions, standing, &f, sources.viewer, player);
    }
    // Icons count from 1: a match in slot 0 gives 1. GUID 0 is shut out because it would match
    // empty slots, and a GUID found in two slots keeps the later one.
    if (sources.group)
        for (size_t i = 0; i < sources.group->raid_targets.size(); ++i)
            if (sources.group->raid_targets[i] == guid && guid != 0) u.raid_target = uint8_t(i + 1);
    return u;
}

std::optional<UnitState> stored_unit_snapshot(engine::World& world, uint64_t guid, const SnapshotSources& sources) {
    if (guid == 0) return std::nullopt;
    const auto* index = world.res<net::GuidIndex>();
    const auto entity = index ? index->find(guid) : std::nullopt;
    const auto* store = entity ? world.get<net::ObjectStore>(*entity) : nullptr;
    // An unindexed GUID, an entity without a store and an object that is no unit all end here as
    // none.
    if (!store || !store->is_unit()) return std::nullopt;
    return unit_snapshot(guid, store->fields, sources);
}

}  // namespace quarnel_app::ui_unit
