/*
 * Turns the update fields of units other than the player into the views the interface shows.
 * HeldUnits::state does the work on sources it borrows and does not own; WorldHeldUnits gathers
 * those sources once from the world's resources, and held_view does so for a single lookup.
 * Lookups go from GUID to entity to store, and a step that finds nothing yields none.
 */
#include "quarnel_app/interface/ui_unit/held/held_units.hpp"

#include "engine/ecs/world.hpp"
#include "quarnel_app/session/entities/chr_classes.hpp"
#include "quarnel_app/session/names/names.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/session/ui_action/spells.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"

namespace quarnel_app::ui_unit::held {

// The pointer leads to the component itself, not to a copy, so it must not be kept once the entity
// or its store may have changed.
const net::ObjectStore* held_store(const net::GuidIndex* index, const engine::Query<const net::ObjectStore&>& stores,
                                   uint64_t guid) {
    const auto entity = index ? index->find(guid) : std::nullopt;
    const auto item = entity ? stores.get(*entity) : std::nullopt;
    return item ? &std::get<0>(*item) : nullptr;
}

// Unknown name, missing factions and missing player are passed on as they are, so a view can be
// built with part of its sources absent.
UnitState HeldUnits::state(const ObjectFields& fields, uint64_t guid) const {
    std::optional<std::string> name = names.resolve_unit(guid, &fields, net);
    const FactionCatalog* catalog = catalog_of(factions);
    // The ladder's seven rungs (0 hated … 6 revered) are the interface's reactions 1 … 7.
    const uint8_t rung = target::relations::ring_reaction(factions, reputations, &fields, player);
    UnitState view = snapshot(fields, guid, std::move(name), uint8_t(rung + 1), classes, creature_types);
    view.raid_target = group.raid_target_index(guid);
    view.faction_group = faction_group(fields, catalog);
    view.faction_group_localized = faction_group_localized(fields, catalog);
    view.attackable = target::relations::can_attack_from_player(factions, reputations, &fields, player,
                                                                fields.object_type() == object_type::kPlayer);
    // Runs last because it takes the view already filled and adds to it.
    enrich_unit(view, guid, names, fields, catalog, player);
    return view;
}

WorldHeldUnits::WorldHeldUnits(engine::World& world) : world_(&world) {
    const auto* names = world.res<names::NameCache>();
    // Without names the context stays empty, and view() and player() then answer none and null.
    if (!names) return;
    static const net::Reputations kNoStanding;
    static const ui_party::GroupState kNoGroup;
    const auto* reputations = world.res<net::Reputations>();
    const auto* group = world.res<ui_party::GroupState>();
    const auto* index = world.res<net::GuidIndex>();
    const ObjectFields* player = nullptr;
    if (const auto* self = world.res<net::SelfGuid>(); self && self->guid && index)
        if (const auto e = index->find(*self->guid))
            if (const auto* own = world.get<net::ObjectStore>(*e)) player = &own->fields;
    const auto* class_table = world.res<entities::chr_classes::ChrClassTable>();
    // The context refers to this member rather than holding its own copy, so both must live
    // together in the object that was built here.
    creature_types_ = creature_type_sources(*names, world.res<ui_action::Spells>());
    context_.emplace(HeldUnits{*names,
                               world.res_mut_untracked<net::NetCommands>(),
                               reputations ? *reputations : kNoStanding,
                               group ? *group : kNoGroup,
                               world.res<target::relations::Factions>(),
                               player,
                               class_table ? &class_table->table : nullptr,
                               creature_types_});
}

std::optional<UnitState> WorldHeldUnits::view(uint64_t guid) const {
    const auto* index = world_->res<net::GuidIndex>();
    // GUID 0 means no unit and is never looked up. The index is fetched on each call, whereas the
    // player's fields stay those found at construction.
    const auto entity = guid != 0 && index ? index->find(guid) : std::nullopt;
    const auto* store = entity ? world_->get<net::ObjectStore>(*entity) : nullptr;
    if (!context_ || !store || !store->is_unit()) return std::nullopt;
    return context_->state(store->fields, guid);
}

// Builds a whole context for one answer; for several units in one pass, make one WorldHeldUnits
// and ask it repeatedly.
std::optional<UnitState> held_view(engine::World& world, uint64_t guid) { return WorldHeldUnits(world).view(guid); }

}  // namespace quarnel_app::ui_unit::held
