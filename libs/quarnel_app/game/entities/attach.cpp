#include "quarnel_app/game/entities/attach.hpp"

#include <algorithm>

#include "engine/anim/player.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/material.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/entities/catalogs.hpp"
#include "quarnel_app/game/entities/corpse.hpp"
#include "quarnel_app/session/net/objects.hpp"
#include "quarnel_world/mesh_tag.hpp"
#include "quarnel_world/model_mat/material.hpp"
#include "quarnel_world/rig_anim/compose_scratch.hpp"
#include "quarnel_world/rig_anim/global_seq.hpp"
#include "quarnel_world/rig_anim/pose.hpp"
#include "quarnel_world/rig_palette.hpp"

namespace quarnel_app::entities::attach {

namespace {

using net::EntityKind;
namespace mm = quarnel_world::model_mat;
namespace rig_anim = quarnel_world::rig_anim;
namespace rig_palette = quarnel_world::rig_palette;

// What a unit shows: a display record (null while it has none usable) and whether to wait for it.
struct Choice {
    // Points into a cache entry without owning it, and is used within the same run that picked it.
    const display::DisplayModel* display = nullptr;
    bool wait = false;
    // Filled even when display stays null, so the record on a boxed unit still names the id or
    // skeleton it asked for.
    AppliedDisplay applied;
};

// An id with no entry waits just like a pending one. A finished entry is returned even if it is
// unusable; the usable() test in attach_entity_visuals then picks the box.
template <class Cache>
Choice from_cache(const Cache* cache, uint32_t id) {
    Choice c;
    c.applied.display = id;
    if (!cache) return c;  // no catalog: the stand-in box
    auto it = cache->displays.find(id);
    if (it == cache->displays.end() || it->second.pending()) {
        c.wait = true;
        return c;
    }
    c.display = &it->second;
    return c;
}

// An empty result means no visuals at all, not even the box, while a Choice with a null display
// and no wait means the box. A corpse without a bones key falls through to the ordinary lookup by
// display id.
std::optional<Choice> choose(const engine::World& w, const net::NetEntity& ne, const net::ObjectStore* store) {
    if (ne.kind == EntityKind::DynamicObject || ne.kind == EntityKind::Other) return std::nullopt;
    if (ne.kind == EntityKind::Corpse) {
        if (const auto key = corpse::bones_key(ne, store ? &store->fields : nullptr)) {
            Choice c;
            c.applied.bones = key;
            const auto* bones = w.res<corpse::BonesModels>();
            // Without both resources there is no entry to wait for, so the corpse gets the box at
            // once.
            if (!w.res<CharCreate>() || !bones) return c;
            auto it = bones->models.find(*key);
            if (it == bones->models.end() || it->second.pending()) {
                c.wait = true;
                return c;
            }
            c.display = &it->second;
            return c;
        }
    }
    if (!ne.display) return Choice{};
    if (ne.kind == EntityKind::GameObject) return from_cache(w.res<GameObjects>(), *ne.display);
    return from_cache(w.res<Creatures>(), *ne.display);
}

// Parts without bounds are skipped. Two parts spanning 0 to 1 and 0.5 to 3 in height give a box
// from 0 to 3. If no part has bounds, the result is a box one wide and two high standing on the
// origin.
engine::Aabb union_of(const std::vector<display::EntityPart>& parts) {
    // lowest() is needed here because min() is the smallest positive float, which would beat the
    // upper corner of a box lying wholly below zero.
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(std::numeric_limits<float>::lowest());
    bool any = false;
    for (const auto& p : parts) {
        if (!p.bounds) continue;
        lo = glm::min(lo, p.bounds->center - p.bounds->half_extents);
        hi = glm::max(hi, p.bounds->center + p.bounds->half_extents);
        any = true;
    }
    return any ? engine::Aabb::from_min_max(lo, hi) : engine::Aabb{glm::vec3(0, 1, 0), glm::vec3(0.5f, 1, 0.5f)};
}

// A display with a skeleton and clips gets its pose on the unit; with a skin and palette room the
// unit also holds a palette slot and its parts draw the skinned forms tagged with that slot, so the
// played clip (a corpse's death pose among them) moves the mesh. Without room the parts keep their
// rest meshes and the unit is marked starved, for a later rebuild.
std::optional<rig_palette::RigSkin> rig_unit(engine::World& w, engine::Entity unit, const display::DisplayModel& d) {
    // A pose needs both clips and joints. From here on, an empty result only means that the parts
    // draw rest meshes; the pose and clips inserted below stay on the unit.
    if (!d.animations || d.pivots.empty()) return std::nullopt;
    const auto& anims = *d.animations;
    w.insert(unit, rig_anim::RigPose::make(unit, d.pivots));
    w.insert(unit, anims);
    w.insert(unit, engine::AnimationGraphHandle{anims.graph});
    // Player and transitions are added only when missing, so those already on the unit are not
    // replaced by blank ones.
    if (!w.has<engine::AnimationPlayer>(unit)) w.insert(unit, engine::AnimationPlayer{});
    if (!w.has<engine::AnimationTransitions>(unit)) w.insert(unit, engine::AnimationTransitions{});
    if (auto drive = rig_anim::GlobalSeqDrive::make_rig(anims.global_bones, d.pivots.size()))
        w.insert(unit, std::move(*drive));
    const bool skinned = std::any_of(d.parts->begin(), d.parts->end(), [](const auto& p) { return p.skinned_mesh; });
    // This pointer serves only to test that the resource exists; the allocation below fetches it
    // again through res_mut.
    auto* palettes = w.res_mut_untracked<rig_palette::RigPalettes>();
    if (!skinned || !d.inverse_bindposes || !palettes) return std::nullopt;
    auto skin = rig_palette::RigSkin::allocate_bones(*w.res_mut<rig_palette::RigPalettes>(), uint32_t(d.pivots.size()),
                                                     *d.inverse_bindposes);
    if (!skin) {
        // Only an exhausted palette earns the mark; after any other refusal the unit keeps its
        // rest meshes without one.
        if (skin.error() == rig_palette::RigRefusal::Exhausted) w.insert(unit, rig_palette::RigStarved{});
        return std::nullopt;
    }
    // The rows start at rest, so the first frame never draws the mesh collapsed onto zero rows.
    const auto* ibps = w.res<engine::Assets<engine::SkinnedMeshInverseBindposes>>();
    if (const auto* ibp = ibps ? ibps->get(*d.inverse_bindposes) : nullptr) {
        // Seeding reads the RigPose inserted earlier in this function, so that insert must come
        // first. A unit with no GlobalTransform is seeded with a default one.
        const auto* g = w.get<engine::GlobalTransform>(unit);
        rig_anim::seed_rig_rows(*w.get<rig_anim::RigPose>(unit), g ? *g : engine::GlobalTransform{}, *skin, ibp->matrices,
                                *w.res_mut<rig_palette::RigPalettes>());
    }
    w.insert(unit, *skin);
    return *skin;
}

// The unit's scale goes on the part's own transform, and ChildOf ties the part to the unit.
engine::Entity spawn_part(engine::World& w, engine::Entity unit, float scale) {
    engine::Transform t;
    t.scale = glm::vec3(scale);
    const engine::Entity part = w.spawn(t, engine::GlobalTransform{}, engine::Visibility::Inherited,
                                        engine::InheritedVisibility{}, engine::ViewVisibility{}, AttachedPart{});
    w.insert(part, engine::ChildOf{unit});
    return part;
}

}  // namespace

void attach_entity_visuals(engine::World& w) {
    const auto* cubes = w.res<CubeAssets>();
    // Without the box assets nothing is attached, not even units whose real model is ready.
    if (!cubes) return;
    struct Plan {
        engine::Entity unit;
        Choice choice;
        EntityKind kind;
        float scale;
    };
    // Plans are gathered first because the second loop spawns entities and inserts components,
    // which must not happen while the query is being walked.
    std::vector<Plan> plans;
    for (auto [e, ne, store] : w.query<engine::Entity, const net::NetEntity&, engine::Opt<const net::ObjectStore>,
                                       engine::Without<VisualAttached, net::DespawnFade>>()) {
        auto c = choose(w, ne, store);
        if (!c || c->wait) continue;
        plans.push_back({e, *c, ne.kind, ne.scale});
    }
    for (Plan& p : plans) {
        const display::DisplayModel* d = p.choice.display;
        if (d && d->usable()) {
            const mm::PartClass cls = p.kind == EntityKind::GameObject ? mm::PartClass::GameObject : mm::PartClass::Creature;
            const auto skin = rig_unit(w, p.unit, *d);
            for (const auto& part : *d->parts) {
                const engine::Entity e = spawn_part(w, p.unit, p.scale);
                // Both conditions count: a part without a skinned form keeps its rest mesh even
                // when the unit holds a palette slot.
                if (skin && part.skinned_mesh) {
                    w.insert(e, engine::Mesh3d{*part.skinned_mesh});
                    w.insert(e, engine::MeshTag{quarnel_world::mesh_tag::spawn_tag(skin->slot, 1.0f)});
                    w.insert(e, rig_palette::RigPart{p.unit});
                } else {
                    w.insert(e, engine::Mesh3d{part.mesh});
                }
                w.insert(e, engine::MeshMaterial3d<mm::ModelMaterial>{part.material});
                w.insert(e, mm::ModelPart{cls, mm::blend_class_of(part.batch.flags.blend_mode)});
                if (part.bounds) w.insert(e, engine::Aabb{part.bounds->center, part.bounds->half_extents});
            }
            w.insert(p.unit, ModelBound{union_of(*d->parts)});
            // A model with clips but no joints still hands its clips to the animation code.
            if (d->animations && d->pivots.empty()) {
                // rig_unit returned at its first test for such a model, so nothing has put the
                // clips on the unit yet.
                w.insert(p.unit, *d->animations);
                if (!w.has<engine::AnimationPlayer>(p.unit)) w.insert(p.unit, engine::AnimationPlayer{});
                if (!w.has<engine::AnimationTransitions>(p.unit)) w.insert(p.unit, engine::AnimationTransitions{});
            }
        } else {
            // No usable model: the stand-in box stands on the unit's feet.
            const bool player = p.kind == EntityKind::Player;
            // Half extents of the slim and tall meshes built in setup_entities; the two places
            // must agree or the bounds no longer fit the drawn box.
            const glm::vec3 half = player ? glm::vec3(0.4f, 1.0f, 0.4f) : glm::vec3(1.0f, 2.0f, 1.0f);
            const engine::Entity e = spawn_part(w, p.unit, 1.0f);
            // The box mesh is centred on its origin, so it is lifted by its scaled half height. A
            // tall box at scale 1.5 has its centre at 3 and reaches from 0 to 6.
            w.get_mut<engine::Transform>(e)->translation = glm::vec3(0, half.y * p.scale, 0);
            w.get_mut<engine::Transform>(e)->scale = glm::vec3(p.scale);
            w.insert(e, engine::Mesh3d{player ? cubes->slim : cubes->tall});
            w.insert(e, engine::MeshMaterial3d<engine::StandardMaterial>{player ? cubes->cyan : cubes->red});
            // This box is in the part's own space, hence centred on zero; the ModelBound below is
            // in the unit's model space, hence raised by half.y and left unscaled.
            w.insert(e, engine::Aabb{glm::vec3(0.0f), half});
            p.choice.applied.stand_in = true;
            w.insert(p.unit, ModelBound{engine::Aabb{glm::vec3(0, half.y, 0), half}});
        }
        // Written after stand_in is settled, so the record tells a box from a real model with the
        // same display id.
        w.insert(p.unit, p.choice.applied);
        // The query excludes this marker, so the unit is not attached a second time.
        w.insert(p.unit, VisualAttached{});
    }
}

}  // namespace quarnel_app::entities::attach
