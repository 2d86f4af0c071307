/*
 * Finds the unit or corpse under the pointer once per frame and writes it to Hovered.
 * UnitHover::run first handles the cases that need no ray, then builds the ray and the candidate
 * rules, collects posed rigs, and tries exact meshes, pick boxes and finally inflated meshes. The
 * nearest hit survives only if the world does not hide it. The last hovered unit is carried
 * between frames and serves only to steady the inflated pass.
 */
#include "quarnel_app/game/target/hover.hpp"

#include <algorithm>
#include <cmath>
#include <memory>
#include <unordered_set>

#include "engine/assets/assets.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/window.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/game/dressing/types.hpp"
#include "quarnel_app/game/entities/mount.hpp"
#include "quarnel_app/game/player/camera.hpp"
#include "quarnel_app/game/spell/cast_target.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/session/ui_script_host.hpp"
#include "quarnel_app/game/vplates.hpp"
#include "quarnel_assets/model/anims/anims.hpp"
#include "quarnel_world/rig_palette.hpp"
#include "quarnel_world/view.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"

namespace quarnel_app::target::hover {

namespace pick = quarnel_world::wmo_portal::pick;
using net::EntityKind;

// ---- the cursor ray ----------------------------------------------------------------------------

std::optional<Ray> CursorView::ray_at(glm::vec2 logical) const {
    // The viewport is kept in physical pixels, so the logical point is scaled back: the same ray
    // as through a logical viewport, without rounding the window's logical size.
    return engine::viewport_to_world(clip_from_view, camera.m, viewport, logical * scale);
}

// The way back from ray_at: the projection yields physical pixels, and dividing by the scale makes
// them logical. Writing the test as !(scale > 0) also rejects NaN.
std::optional<glm::vec2> CursorView::project(glm::vec3 world) const {
    const auto at = engine::world_to_viewport(clip_from_view, camera.m, viewport, world);
    if (!at || !(scale > 0)) return std::nullopt;
    return *at / scale;
}

// Needs exactly one world camera and one primary window. A returned view can still lack a cursor,
// which callers must test separately.
std::optional<CursorView> cursor_view(engine::World& w) {
    auto cams = w.query<const engine::GlobalTransform&, const engine::Camera&, const engine::Projection&,
                        engine::With<quarnel_world::view::WorldCamera>>();
    auto wins = w.query<const engine::platform::Window&, engine::With<engine::platform::PrimaryWindow>>();
    auto cam = cams.single();
    auto win = wins.single();
    if (!cam || !win) return std::nullopt;
    const auto& [g, camera, projection] = *cam;
    const auto& [window] = *win;
    CursorView v;
    v.clip_from_view = projection.clip_from_view();
    v.camera = g;
    v.scale = window.scale();
    // The scale divides everything below, so zero, negative, NaN and infinite values are refused
    // here.
    if (!(v.scale > 0) || !std::isfinite(v.scale)) return std::nullopt;
    v.logical_size = glm::vec2(window.physical) / v.scale;
    // A camera without a viewport of its own covers the whole window.
    v.viewport = camera.viewport ? glm::uvec4(camera.viewport->pos, camera.viewport->size)
                                 : glm::uvec4(0, 0, window.physical.x, window.physical.y);
    if (window.cursor_physical) {
        const glm::dvec2 c = *window.cursor_physical;
        // The upper bounds are exclusive: at a width of 1920, x = 1920 is outside. At scale 1.5 a
        // physical x of 960 is stored as 640.
        if (c.x >= 0 && c.y >= 0 && c.x < double(window.physical.x) && c.y < double(window.physical.y))
            v.cursor = glm::vec2(c) / v.scale;
    }
    return v;
}

// ---- candidate rules ---------------------------------------------------------------------------

namespace detail {

constexpr uint32_t kPossessed = 0x01000000;
constexpr uint32_t kNotSelectable = 0x02000000;
constexpr uint32_t kImmuneToPlayers = 0x100;

}  // namespace detail

bool TargetHoverState::is_candidate(engine::Entity unit, EntityKind kind, bool is_self,
                                    const net::ObjectStore* store) const {
    // Corpses answer to the corpse pick alone. While it is active, a corpse without a store, or a
    // missing admission rule, is refused.
    if (kind == EntityKind::Corpse) {
        if (!corpse_pick.active) return true;
        if (!store) return false;
        return corpse_admits && corpse_admits(corpse_pick.mask, *store);
    }
    if (kind != EntityKind::Player && kind != EntityKind::Unit) return false;
    if (is_self && !picks_self) return false;
    if (!is_self && !picks_self && store && self_guid) {
        const auto& f = store->fields;
        // A unit that carries this flag and has the player as its owner is left out of the hover
        // unless the current pick accepts the player himself.
        if ((f.unit_flags() & detail::kPossessed) && f.unit_owner(false) == self_guid) return false;
    }
    // Everything below applies only while a spell is picking a unit; in ordinary hovering the
    // candidate has already passed.
    if (!unit_pick.active) return true;
    const uint32_t m = unit_pick.mask;
    if (!(m & (0x08 | 0x10))) return false;
    // The relation bits are alternatives: with several requested, one that holds is enough. The
    // player passes 0x20000 without the relation callback being asked.
    if (m & (0x10000 | 0x20000 | 0x40000)) {
        bool passed = false;
        for (const uint32_t bit : {0x10000u, 0x20000u, 0x40000u}) {
            if (!(m & bit)) continue;
            if (bit == 0x20000u && is_self) passed = true;
            else if (relation && relation(bit, unit, is_self, store)) passed = true;
            if (passed) break;
        }
        if (!passed) return false;
    }
    // The life bits are alternatives as well. With mask 0x100000 a unit at health 0 is tested
    // against 0x200000 and refused; missing health counts as not living.
    if (m & (0x100000 | 0x200000)) {
        const auto health = store ? store->fields.unit_health() : std::nullopt;
        const bool living = health && *health > 0;
        if (!(m & (living ? 0x100000u : 0x200000u))) return false;
    }
    return !(store && (store->fields.unit_flags() & detail::kImmuneToPlayers));
}

// The callbacks made here capture the world by reference, so this state is meant for the frame
// that reads it. They stay empty when their pick is inactive, which is why is_candidate tests them
// before calling.
TargetHoverState TargetHoverState::read(engine::World& w) {
    TargetHoverState s;
    if (const auto* self = w.res<net::SelfGuid>()) s.self_guid = self->guid;
    if (const auto* p = w.res<spell::targeting::PicksSelf>()) s.picks_self = p->value;
    if (const auto* p = w.res<spell::targeting::UnitPick>()) s.unit_pick = *p;
    if (const auto* p = w.res<spell::targeting::CorpsePick>()) s.corpse_pick = *p;
    if (s.corpse_pick.active)
        s.corpse_admits = [&w](uint16_t mask, const net::ObjectStore& corpse) {
            const net::ObjectFields* player = nullptr;
            for (auto [store] : w.query<const net::ObjectStore&, engine::With<net::SelfPlayer>>()) {
                player = &store.fields;
                break;
            }
            return spell::targeting::corpse::corpse_pick_admits(mask, corpse.fields, w.res<relations::Factions>(), player);
        };
    if (!s.unit_pick.active) return s;
    // The player's side of the relations is the same for every candidate: gathered once per run.
    auto base = std::make_shared<const spell::cast_target::TargetRelations>(
        spell::cast_target::CastTargeting{&w}.context().relations);
    s.relation = [&w, base](uint32_t relation, engine::Entity unit, bool is_self, const net::ObjectStore* store) {
        // Each call works on its own copy, since the candidate's fields differ per unit while the
        // shared base must stay unchanged.
        spell::cast_target::TargetRelations r = *base;
        const auto* guid = w.get<net::Guid>(unit);
        r.candidate_guid = guid ? std::optional<uint64_t>(guid->value) : std::nullopt;
        r.candidate = store ? &store->fields : nullptr;
        r.candidate_owner = spell::cast_target::owner_store(w, r.candidate);
        if (relation == 0x10000u) return r.in_party(is_self);
        if (relation == 0x20000u) return r.assistable(is_self);
        // is_candidate passes one of three bits, so what remains here is 0x40000.
        return r.attackable(is_self);
    };
    return s;
}

// Decides whether a hit may be reported as a unit. Missing data answers yes; a unit flagged as not
// selectable is still open to the player who created it.
bool selectable_pick(bool in_query, const net::ObjectStore* store, std::optional<uint64_t> self_guid) {
    if (!in_query || !store) return true;
    const uint8_t type = store->object_type();
    if (type != 3 && type != 4 && type != 255) return false;
    const auto& f = store->fields;
    if (!(f.unit_flags() & detail::kNotSelectable)) return true;
    return self_guid && f.unit_created_by() == self_guid;
}

// A higher rank wins in the lenient pass: 3 for a living unit or one without a store, 2 for a dead
// unit or lootable corpse, 0 for other corpses.
uint8_t hover_rank(EntityKind kind, const net::ObjectStore* store) {
    if (kind == EntityKind::Corpse) return store && store->fields.corpse_lootable() ? 2 : 0;
    if (!store) return 3;
    return store->fields.unit_is_dead() ? 2 : 3;
}

std::optional<uint16_t> base_state_anim(const creature_anim::AnimDriver& driver) { return driver.wanted_anim(); }

bool sphere_culls(const quarnel_assets::model::anims::AnimClip& clip, const glm::mat4& world, const Ray& ray) {
    // A radius that is zero, negative or NaN gives no usable bounds, so the unit is kept for the
    // exact tests.
    if (!(clip.radius > 0)) return false;
    const glm::vec3 centre = glm::vec3(world * glm::vec4(clip.center, 1.0f));
    // The largest axis scale; a mirrored transform's x scale is negative and so never the largest.
    const engine::GlobalTransform g{world};
    const glm::vec3 s = g.compute_transform().scale;
    // A radius of 2 under scales 1, 1.5 and 1 becomes 3, so the ray may pass up to 3 from the
    // centre.
    const float radius = clip.radius * std::max({s.x, s.y, s.z});
    // The distance along the ray to the point nearest the centre, which relies on a direction of
    // unit length. Clamping to 0 measures a sphere behind the viewer from the ray's origin, so one
    // that encloses the origin is not culled.
    const float t = std::max(0.0f, glm::dot(centre - ray.origin, ray.direction));
    const glm::vec3 d = centre - (ray.origin + t * ray.direction);
    return glm::dot(d, d) > radius * radius;
}

std::vector<PosedPart> posed_parts(engine::World& w, engine::Entity owner, bool local_player) {
    std::vector<PosedPart> out;
    const auto* children = w.get<engine::Children>(owner);
    if (!children) return out;
    // Only direct children are looked at; held items and mounts are separate owners and are passed
    // in by their own calls.
    for (const engine::Entity c : *children) {
        const auto* mesh = w.get<engine::Mesh3d>(c);
        const auto* part = w.get<quarnel_world::rig_palette::RigPart>(c);
        if (!mesh || !part) continue;
        // Hidden parts are dropped for the local player alone. A part without a visibility
        // component counts as visible.
        if (local_player) {
            const auto* seen = w.get<engine::InheritedVisibility>(c);
            if (seen && !seen->get()) continue;
        }
        out.push_back({c, mesh->h, part->owner});
    }
    return out;
}

// ---- update_hover ------------------------------------------------------------------------------

namespace detail {

struct Best {
    engine::Entity unit;
    float distance = 0;
};

bool looking(engine::World& w) {
    const auto* control = w.res<player::camera::CameraControl>();
    return control && control->look != player::camera::LookButton::None;
}

bool pointer_over_ui(engine::World& w) {
    const auto* frame = w.res<PlayerUiHover>();
    const auto* panel = w.res<PointerOverUiPanel>();
    return (frame && frame->hovered) || (panel && panel->over);
}

// One frame of the unit hover after the ray is built: the candidates and their rigs, then the
// three passes, each a step of its own.
struct Frame {
    engine::World& w;
    const Ray& ray;
    const TargetHoverState& rules;
    const quarnel_world::rig_palette::RigPalettes* palettes = nullptr;
    const engine::Assets<engine::Mesh>* meshes = nullptr;
    HoverCounts& counts;
    std::vector<RigCandidate> rigs;
    std::unordered_set<engine::Entity> seen;  // units the posed test covers; the box pass skips them
    std::optional<Best> best;

    void offer(engine::Entity unit, float d) {
        // The strict comparison lets the earlier offer keep a tie.
        if (!best || d < best->distance) best = Best{unit, d};
    }

    // Pushes the rig of one owner (the unit, a held item or the mount) when it can be posed.
    void push_rig(engine::Entity unit, engine::Entity owner, uint8_t rank, bool local_player) {
        if (!w.has<engine::Children>(owner) || !palettes) return;
        auto parts = posed_parts(w, owner, local_player);
        if (parts.empty()) return;
        // The first part's skin supplies the joints for every mesh of the rig, so the parts under
        // one owner are taken to share one skin. A missing skin or palette drops the rig without a
        // hit.
        const auto* skin = w.get<quarnel_world::rig_palette::RigSkin>(parts.front().skin_owner);
        if (!skin) return;
        auto joints = palettes->world_palette(skin->slot, skin->bones);
        if (!joints) return;
        RigCandidate c{unit, rank, std::move(*joints), {}};
        c.meshes.reserve(parts.size());
        for (auto& p : parts) c.meshes.push_back(p.mesh);
        rigs.push_back(std::move(c));
    }

    // The candidates that pass the cheap tests, with their rigs (none when `cull_only`).
    void collect(bool cull_only) {
        for (auto [e, net, g, is_self, store, children, seen_flag, anims, driver, mount, held] :
             w.query<engine::Entity, const net::NetEntity&, const engine::GlobalTransform&,
                     engine::Opt<const net::SelfPlayer>, engine::Opt<const net::ObjectStore>,
                     engine::Opt<const engine::Children>, engine::Opt<const engine::InheritedVisibility>,
                     engine::Opt<const quarnel_assets::model::anims::ModelAnimations>,
                     engine::Opt<const creature_anim::AnimDriver>, engine::Opt<const entities::mount::MountChild>,
                     engine::Opt<const dressing::HeldAttached>, engine::With<net::Guid>>()) {
            const bool self = is_self != nullptr;
            if (!rules.is_candidate(e, net.kind, self, store)) continue;
            if ((seen_flag && !seen_flag->get()) || !children) continue;
            // A unit counts as modelled with a rigged mesh child or a filled held slot. Others are
            // not added to `seen`, which leaves them to the box pass.
            bool modelled = std::ranges::any_of(*children, [&](engine::Entity c) {
                return w.has<engine::Mesh3d>(c) && w.has<quarnel_world::rig_palette::RigPart>(c);
            });
            if (!modelled && held) modelled = std::ranges::any_of(held->slots, [](const auto& s) { return s.has_value(); });
            if (!modelled) continue;
            // Recorded before the cull below, so a unit whose sphere the ray misses is not picked
            // up again through its box.
            seen.insert(e);
            ++counts.units;
            // A mounted unit is never culled: its mount reaches past the rider's own clip bounds.
            if (driver && anims && !mount)
                if (const auto id = base_state_anim(*driver))
                    if (const auto* clip = anims->find(*id); clip && sphere_culls(*clip, g.m, ray)) {
                        ++counts.culled;
                        continue;
                    }
            if (cull_only) continue;
            const uint8_t rank = hover_rank(net.kind, store);
            push_rig(e, e, rank, self);
            // Held items and the mount are pushed under the rider's entity and rank, so pointing
            // at any of them hovers the rider.
            if (held)
                for (size_t i = 0; i < held->slots.size(); ++i)
                    if (held->slots[i] && held->roots[i]) push_rig(e, *held->roots[i], rank, self);
            if (mount) push_rig(e, mount->mount, rank, self);
        }
        counts.rigs = uint32_t(rigs.size());
    }

    // The nearest hit over all meshes wins and ranks play no part. The final false asks for the
    // meshes as they are, where the lenient pass gives true.
    void exact_pass() {
        if (!meshes) return;
        for (const auto& rig : rigs)
            for (const auto& mesh : rig.meshes)
                if (auto d = pick::ray_posed_mesh(*meshes, mesh, ray.origin, ray.direction, rig.joints, false))
                    offer(rig.unit, *d);
    }

    // The creature pick boxes stand in for units the posed test did not cover.
    void box_pass() {
        for (auto [parent, box, g, part_seen] :
             w.query<const engine::ChildOf&, const engine::Aabb&, const engine::GlobalTransform&,
                     engine::Opt<const engine::InheritedVisibility>, engine::With<pick::CreaturePickPart>>()) {
            if (part_seen && !part_seen->get()) continue;
            const engine::Entity unit = parent.parent;
            if (seen.contains(unit)) continue;
            const auto* net = w.get<net::NetEntity>(unit);
            if (!net || !w.has<net::Guid>(unit)) continue;
            // A parent outside the unit query (no world transform) counts as not the player, without a store.
            const bool in_query = w.has<engine::GlobalTransform>(unit);
            if (!rules.is_candidate(unit, net->kind, in_query && w.has<net::SelfPlayer>(unit),
                                    in_query ? w.get<net::ObjectStore>(unit) : nullptr))
                continue;
            // A box hit competes with the mesh hits already offered and replaces the best only
            // when strictly nearer.
            if (auto d = pick::ray_mesh_bounds(ray.origin, ray.direction, box, g.m)) offer(unit, *d);
        }
    }

    // Inflated meshes catch near misses; the last hovered unit outranks every rank, then the rank,
    // then the strictly nearer (the earlier candidate keeps a tie).
    void lenient_pass(std::optional<engine::Entity> last) {
        // Runs only when neither earlier pass found anything, so a near miss can never displace a
        // real hit.
        if (best || rigs.empty() || !meshes) return;
        struct Lenient {
            size_t rig;
            unsigned priority;
            float distance;
        };
        std::optional<Lenient> winner;
        for (size_t i = 0; i < rigs.size(); ++i) {
            std::optional<float> nearest;
            for (const auto& mesh : rigs[i].meshes)
                if (auto d = pick::ray_posed_mesh(*meshes, mesh, ray.origin, ray.direction, rigs[i].joints, true))
                    if (!nearest || std::strong_order(*d, *nearest) < 0) nearest = d;
            if (!nearest) continue;
            // 256 lies above what an 8-bit rank can hold. The last unit at distance 12 therefore
            // beats a rank 3 unit at distance 4, which keeps the hover from flickering between
            // neighbours.
            const unsigned priority = rigs[i].unit == last ? 256u : rigs[i].rank;
            if (!winner || priority > winner->priority ||
                (priority == winner->priority && std::strong_order(*nearest, winner->distance) < 0))
                winner = Lenient{i, priority, *nearest};
        }
        if (winner) best = Best{rigs[winner->rig].unit, winner->distance};
    }
};

void publish(engine::World& w, Hovered& hovered, const Best& best, std::optional<uint64_t> self_guid) {
    const engine::Entity e = best.unit;
    const auto* guid = w.get<net::Guid>(e);
    const auto* net = w.get<net::NetEntity>(e);
    // The store is trusted for the selectable test only when the entity has the GUID, net entity
    // and world transform together; otherwise selectable_pick gets no store and answers yes.
    const bool in_query = guid && net && w.has<engine::GlobalTransform>(e);
    if (guid && net && net->kind == EntityKind::Corpse) {
        hovered.corpse_entity = e;
        hovered.corpse = guid->value;
    } else if (selectable_pick(in_query, in_query ? w.get<net::ObjectStore>(e) : nullptr, self_guid)) {
        hovered.unit_entity = e;
        if (guid && net) hovered.unit = guid->value;
    } else {
        // The hit is still reported, with its distance but no entity, so that it can block a game
        // object behind it.
        hovered.unselectable = true;
    }
    hovered.distance = best.distance;
}

}  // namespace detail

void UnitHover::run(engine::World& w) {
    counts = {};
    auto* hovered = w.res_mut<Hovered>();
    if (!hovered) return;
    *hovered = Hovered{};
    // Every early return below leaves this cleared result behind, so no hover from the previous
    // frame lingers.
    hovered->distance = kNoHit;

    if (detail::looking(w)) {
        // Forgetting the unit ends its priority in the lenient pass, so it has to be hit afresh
        // once looking stops.
        last.reset();
        return;
    }
    // A name plate under the pointer wins over the world, without any test.
    if (const auto* plate = w.res<vplates::PlateHover>(); plate && plate->unit) {
        const engine::Entity e = *plate->unit;
        hovered->unit_entity = e;
        if (const auto* guid = w.get<net::Guid>(e); guid && w.has<net::NetEntity>(e)) hovered->unit = guid->value;
        hovered->distance = 0;
        // Remembering the plate's unit lets it keep priority when the pointer slides from the
        // plate to the model.
        last = e;
        return;
    }
    // Tested after the plates, so a hovered plate wins even when the pointer also counts as being
    // over the interface.
    if (detail::pointer_over_ui(w)) {
        last.reset();
        return;
    }
    const auto view = cursor_view(w);
    // Without a usable view, cursor or ray the hover is empty but `last` is kept, unlike in the
    // returns above.
    if (!view || !view->cursor) return;
    const auto ray = view->ray_at(*view->cursor);
    if (!ray) return;

    const TargetHoverState rules = TargetHoverState::read(w);
    // The frame holds references to the ray, the rules and the counters, so it must not outlive
    // this call.
    detail::Frame frame{w, *ray, rules, w.res<quarnel_world::rig_palette::RigPalettes>(),
                        w.res<engine::Assets<engine::Mesh>>(), counts, {}, {}, {}};
    frame.collect(cull_only);
    // The counters are filled by now, while the hover stays empty and `last` is unchanged.
    if (cull_only) return;
    // Mesh hits are offered before boxes and so keep ties; the lenient pass has to come last
    // because it looks at whether a best exists.
    frame.exact_pass();
    frame.box_pass();
    frame.lenient_pass(last);
    // World geometry in front of the hit hides it; a hit exactly at the occluder counts.
    if (const auto* occlusion = w.res<PickOcclusion>(); frame.best && occlusion && frame.best->distance > occlusion->distance)
        frame.best.reset();
    if (!frame.best) {
        last.reset();
        return;
    }
    detail::publish(w, *hovered, *frame.best, rules.self_guid);
    // Set even when publish reports the unit as unselectable, so it too keeps priority in the next
    // lenient pass.
    last = frame.best->unit;
}

void update_hover(engine::World& w) {
    // The state lives in the world as a resource, created on the first run, so that `last`
    // persists between frames.
    if (!w.res<UnitHover>()) w.insert_resource(UnitHover{});
    w.res_mut<UnitHover>()->run(w);
}

}  // namespace quarnel_app::target::hover
