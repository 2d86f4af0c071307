/*
 * Marks the models of what is hovered and selected by comparing this frame's wanted set with the
 * one remembered from the last frame. Entities that left the set are cleared, the rest are set,
 * and the set is then stored for the next run.
 */
#include "quarnel_app/game/target/highlight.hpp"

#include <algorithm>

#include "engine/ecs/world.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/target/state.hpp"

namespace quarnel_app::target::highlight {

namespace detail {
void set_one(engine::World& w, engine::Entity e, bool on) {
    const auto* tag = w.get<engine::MeshTag>(e);
    if (!tag) return;
    // Only the highlight bit changes; the other 31 bits of the tag belong to other uses and are
    // kept.
    const uint32_t next = on ? (tag->v | kHighlightBit) : (tag->v & ~kHighlightBit);
    if (next != tag->v) w.get_mut<engine::MeshTag>(e)->v = next;
}
}  // namespace detail

void set_bit(engine::World& w, engine::Entity entity, bool on) {
    if (!w.alive(entity)) return;
    detail::set_one(w, entity, on);
    for (const engine::Entity d : engine::descendants(w, entity)) detail::set_one(w, d, on);
}

std::vector<engine::Entity> wanted(const Hovered& hovered, const HoveredObject& object, const Selection& selection,
                                   bool corpse_shows) {
    // With neither unit nor corpse hovered the object wins at any distance; otherwise it must be
    // strictly nearer.
    const bool object_wins = object.entity && ((!hovered.unit_entity && !hovered.corpse_entity) ||
                                               hovered.distance > object.distance);
    std::vector<engine::Entity> out;
    auto add = [&](std::optional<engine::Entity> e) {
        if (e && std::ranges::find(out, *e) == out.end()) out.push_back(*e);
    };
    if (!object_wins) {
        add(hovered.unit_entity);
        if (corpse_shows) add(hovered.corpse_entity);
    } else {
        add(object.entity);
    }
    // The selection stays marked whatever is hovered, and add drops it when it is the hovered
    // entity.
    add(selection.entity);
    return out;
}

void apply_highlight(engine::World& w) {
    const auto* hovered = w.res<Hovered>();
    const auto* object = w.res<HoveredObject>();
    const auto* selection = w.res<Selection>();
    if (!hovered || !object || !selection) return;
    bool corpse_shows = false;
    if (hovered->corpse_entity)
        if (const auto* store = w.get<net::ObjectStore>(*hovered->corpse_entity))
            corpse_shows = !store->fields.corpse_is_bones() || store->fields.corpse_lootable();
    std::vector<engine::Entity> set = wanted(*hovered, *object, *selection, corpse_shows);
    auto& memory = w.init_resource<HighlightMemory>();
    // Clearing has to come before setting: a dropped entity may have a still wanted one among its
    // descendants, and clearing last would wipe that mark.
    for (const engine::Entity e : memory.last)
        if (std::ranges::find(set, e) == set.end()) set_bit(w, e, false);
    // Entities already marked are visited again so that children attached since the last frame get
    // the bit too.
    for (const engine::Entity e : set) set_bit(w, e, true);
    w.res_mut<HighlightMemory>()->last = std::move(set);
}

}  // namespace quarnel_app::target::highlight
