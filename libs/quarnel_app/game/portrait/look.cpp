/*
 * Turns a unit's model hierarchy into lists of records, and those into keys that can be compared
 * later. DressedLook::collect walks the entities; the two build functions then reduce the records
 * to ids, raw bits and counts, so a key stays usable after the record pointers have gone stale.
 * LookKey keeps the walk's order and everything collected, while SnapKey is sorted and leaves out
 * what counts_for_snap rejects.
 */
#include "quarnel_app/game/portrait/look.hpp"

#include <algorithm>
#include <bit>

#include "quarnel_app/game/portrait/preview_bakes.hpp"

namespace quarnel_app::portrait {

namespace {

// Gives the address of the component itself, not of the query's temporary item, or null when the
// entity has no such component.
template <class C>
const C* one(const engine::Query<const C&>& q, engine::Entity e) {
    auto item = q.get(e);
    return item ? &std::get<0>(*item) : nullptr;
}

template <class R>
MeshKey mesh_key(const R& r) {
    return {r.mesh.id(), r.material.id()};
}

// Only the number of emitters enters the key, not their contents: two sets of three on the same
// joint at the same offset give equal keys.
EffectKey effect_key(const PortraitEffects& fx) {
    // Bits, not values: +0 and -0, or two NaNs of different payloads, are different looks.
    return {fx.joint,
            {std::bit_cast<uint32_t>(fx.offset.x), std::bit_cast<uint32_t>(fx.offset.y),
             std::bit_cast<uint32_t>(fx.offset.z)},
            uint32_t(fx.emitters.size())};
}

template <class R>
bool holds(std::span<const R* const> records, uint16_t attachment) {
    // An absent attachment equals no id, not even 0, so records that hang on no attachment point
    // never match.
    return std::ranges::any_of(records, [&](const R* r) { return r->attachment == attachment; });
}

}  // namespace

bool portrait_excluded(std::optional<uint16_t> attachment) {
    if (!attachment) return false;
    const uint16_t a = *attachment;
    // Both ends of the range are excluded: 15 and 25 are hidden, 14 and 26 are shown.
    return (a >= 15 && a <= 25) || a == 29 || a == 34 || a == 35;
}

bool counts_for_snap(std::optional<uint16_t> attachment) {
    if (!attachment) return true;
    // These ids pass portrait_excluded, so collect still gathers them. An item on attachment 1
    // therefore changes LookKey and hand_grip but leaves SnapKey as it was.
    switch (*attachment) {
        case 0: case 1: case 2: case 26: case 27: case 28: case 30: case 31: case 32: case 33: return false;
        default: return true;
    }
}

CollectedLook DressedLook::collect(engine::Entity root) const {
    CollectedLook look;
    std::vector<std::pair<engine::Entity, bool>> stack{{root, false}};
    while (!stack.empty()) {
        // The pair is copied out, because pop_back destroys the element it came from.
        const auto [e, inherited] = stack.back();
        stack.pop_back();
        // The flag holds for the mount body and everything below it; no descendant can reset it.
        const bool in_mount = inherited || mounts.contains(e);
        // A mount's own body is not the unit's; what the unit hangs on it still is.
        if (!in_mount)
            if (const auto* p = one(parts, e)) look.parts.push_back(p);
        // Mounts are not tested here or for effects, so riders and emitters found under a mount
        // are taken as well.
        if (const auto* r = one(riders, e); r && !portrait_excluded(r->attachment)) look.riders.push_back(r);
        // Under a mount, only the cards of an attachment (they carry an offset) are the unit's.
        if (const auto* b = one(billboards, e); b && !(in_mount && !b->offset) && !portrait_excluded(b->attachment))
            look.billboards.push_back(b);
        if (const auto* fx = one(effects, e); fx && !portrait_excluded(fx->attachment)) look.effects.push_back(fx);
        // The last child pushed is popped first. For a root with children A and B, where A has a
        // child C, the order is root, B, A, C.
        if (const auto* kids = one(children, e))
            for (engine::Entity c : *kids) stack.emplace_back(c, in_mount);
    }
    return look;
}

// Nothing is sorted or merged, so the same records found in another order make a different key,
// and repeats count.
LookKey LookKey::build(const CollectedLook& look) {
    LookKey key;
    key.meshes.reserve(look.parts.size() + look.riders.size() + look.billboards.size());
    for (const auto* p : look.parts) key.meshes.push_back(mesh_key(*p));
    for (const auto* r : look.riders) key.meshes.push_back(mesh_key(*r));
    for (const auto* b : look.billboards) key.meshes.push_back(mesh_key(*b));
    key.effects.reserve(look.effects.size());
    for (const auto* fx : look.effects) key.effects.push_back(effect_key(*fx));
    return key;
}

SnapKey SnapKey::build(const CollectedLook& look, const dressing::DressKey* dress, engine::Entity entity,
                       uint32_t revision, uint32_t pane_epoch, float aspect) {
    SnapKey key;
    for (const auto* p : look.parts) key.meshes.push_back(mesh_key(*p));
    for (const auto* r : look.riders)
        if (counts_for_snap(r->attachment)) key.meshes.push_back(mesh_key(*r));
    for (const auto* b : look.billboards)
        if (counts_for_snap(b->attachment)) key.meshes.push_back(mesh_key(*b));
    for (const auto* fx : look.effects)
        if (counts_for_snap(fx->attachment)) key.effects.push_back(effect_key(*fx));
    // Sorting makes keys equal when the walk met the same records in another order. Repeats stay,
    // so two copies of a mesh still differ from one.
    std::ranges::sort(key.meshes);
    std::ranges::sort(key.effects);
    // Without a dress key the field stays empty, which compares unequal to any dress that is
    // present.
    if (dress) key.dress = *dress;
    key.entity = entity;
    key.revision = revision;
    key.pane_epoch = pane_epoch;
    // Bits make the key equal to itself even for a NaN aspect; compared as a float, NaN would
    // never match and the key would look changed at each comparison.
    key.aspect_bits = std::bit_cast<uint32_t>(aspect);
    return key;
}

uint16_t hand_grip(std::span<const PortraitRider* const> riders, std::span<const PortraitBillboard* const> billboards,
                   std::span<const PortraitEffects* const> effects) {
    // A hand counts as holding when any of the three record kinds sits on its point, so a glow or
    // an emitter alone is enough. Right only gives 0x0001, both hands 0x0101.
    const auto held = [&](uint16_t attachment) {
        return holds(riders, attachment) || holds(billboards, attachment) || holds(effects, attachment);
    };
    return glue_booth::grips_of(held(1), held(2));
}

namespace look_detail {
void wake_texture(const MaterialHandle& material, const quarnel_world::model_mat::MaterialStore& materials,
                  std::vector<engine::Handle<engine::Image>>& out) {
    // A stored material without a base-colour texture adds nothing either, so `out` can end up
    // shorter than the list of materials.
    const auto* m = materials.get(material);
    if (m && m->base.base_color_texture) out.push_back(*m->base.base_color_texture);
}
}  // namespace look_detail

}  // namespace quarnel_app::portrait
