/*
 * Turns replicated game-object state into collision: one system adds or removes the
 * ColliderDisabled marker on single colliders, the other refills a shared exclusion set while the
 * player is a ghost. The first acts only on entities that just gained a collider or had their
 * state field change; the second works out its whole result anew on each run.
 */
#include "quarnel_app/game/go_anim/colliders.hpp"
#include "quarnel_app/game/go_anim/clips.hpp"

#include <algorithm>
#include <vector>

namespace quarnel_app::go_anim {

namespace {
constexpr uint32_t kDoor = 0;
}  // namespace

bool follows_state(uint32_t type) { return type <= 1; }

// An object without a state value compares unequal to 1 and so counts as not closed.
bool closed(const net::ObjectFields& fields) { return fields.gameobject_state() == 1u; }

void drive_go_collision(
    engine::Commands commands,
    engine::Query<engine::Entity, const net::ObjectStore&, engine::Opt<const quarnel_world::collision::ColliderDisabled>,
                  engine::With<quarnel_world::collision::Collider>>
        colliders,
    engine::Query<engine::Entity, engine::Added<quarnel_world::collision::Collider>> added,
    engine::MessageReader<net::FieldChanged> changes) {
    using quarnel_world::collision::ColliderDisabled;
    std::vector<engine::Entity> due;
    for (auto [e] : added) due.push_back(e);
    for (const auto* m : changes.read())
        if (m->object_type == kGameObjectType && m->field == kStateField) due.push_back(m->entity);
    // Sorting brings duplicates together for unique, so an entity whose collider arrived in the
    // same run as a state change is handled once.
    std::ranges::sort(due);
    due.erase(std::unique(due.begin(), due.end()), due.end());
    for (engine::Entity e : due) {
        const auto hit = colliders.get(e);
        // A message can name an entity that has no collider yet; the added list brings it back
        // when the collider arrives.
        if (!hit) continue;
        const net::ObjectStore& store = std::get<1>(*hit);
        const bool disabled = std::get<2>(*hit) != nullptr;
        if (!follows_state(store.fields.gameobject_type_id())) continue;
        // The replicated state alone moves the collider; a lid the player's own action predicts
        // open stays solid until the server says so.
        if (closed(store.fields)) {
            if (disabled) commands.entity(e).remove<ColliderDisabled>();
        } else if (!disabled) {
            commands.entity(e).insert(ColliderDisabled{});
        }
    }
}

void publish_ghost_door_exclusions(
    engine::ResMut<quarnel_world::collision::MoverTraceExclusions> exclusions,
    engine::Query<const net::ObjectStore&, engine::With<net::Embodied>> embodied,
    engine::Query<engine::Entity, const net::ObjectStore&, const net::NetEntity&, engine::With<quarnel_world::collision::Collider>>
        colliders) {
    const net::ObjectStore* player = nullptr;
    size_t bodies = 0;
    for (auto [store] : embodied) {
        player = &store;
        ++bodies;
    }
    // The count is tested first, which keeps the null player pointer from being read when nothing
    // is embodied.
    if (bodies != 1 || !player->fields.player_is_ghost()) {
        if (!exclusions.get().entities.empty()) exclusions.edit().entities.clear();
        return;
    }
    auto& set = exclusions.edit().entities;
    // Starting from empty drops doors that have gone since the last run.
    set.clear();
    for (auto [e, store, net_entity] : colliders)
        if (net_entity.kind == net::EntityKind::GameObject && store.fields.gameobject_type_id() == kDoor) set.insert(e);
}

}  // namespace quarnel_app::go_anim
