/*
 * Follows the selected unit with a ground decal and drops the selection when that unit vanishes or
 * dies. update_ring works out size, angle, triangles and colour in that order and leaves them in
 * RingState, from which push_ring draws through push_decal. RingMemory carries what must survive
 * between calls: the last usable angle, the death watch and the registered systems that let the
 * selection go. Colour is kept apart from the triangles and applied only when drawing, so a change
 * of relation needs no new projection.
 */
#include "quarnel_app/game/target/ring.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>
#include <set>

#include <fmt/format.h>

#include "engine/assets/server.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/image.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_app/game/creature_anim/types.hpp"
#include "quarnel_app/game/entities/mount.hpp"
#include "quarnel_app/session/net/io/command.hpp"
#include "quarnel_app/session/net/io/writer.hpp"
#include "quarnel_app/session/net/session_world.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/game/target/scan.hpp"
#include "quarnel_app/game/target/flash.hpp"
#include "quarnel_app/game/target/relations.hpp"
#include "quarnel_app/game/target/state.hpp"
#include "quarnel_app/session/ui_party/group_state.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_world/lane/decal.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_app::target::ring {

namespace detail {

namespace lane = quarnel_world::lane;

// Selects which of the two systems cached in RingMemory let_go runs.
enum class LetGo { Clear, Deselect };

// The debug form of an optional number: "Some(n)" with n in decimal, or "None".
std::string optional_text(std::optional<uint64_t> v) { return v ? fmt::format("Some({})", *v) : std::string("None"); }

// Radius, centre and angle stay as they were; the cleared visible flag alone is enough to force a
// projection when a unit is next selected.
void hide(RingState& ring) {
    if (!ring.visible && ring.vertices.empty()) return;
    ring.visible = false;
    ring.vertices.clear();
}

using EngagedSelf = engine::Query<engine::Entity, engine::With<net::SelfPlayer>, engine::With<creature_anim::Engaged>>;

// The selection goes, which tells the server and ends a running swing: a unit that is gone is
// cleared, one that died while selected is deselected and so becomes the previous target.
void clear_now(engine::ResMut<Selection> selection, creature_anim::AttackSeam seam, EngagedSelf engaged) {
    scan::clear(selection.edit(), seam, !engaged.is_empty());
}
void deselect_now(engine::ResMut<Selection> selection, creature_anim::AttackSeam seam, EngagedSelf engaged) {
    scan::deselect(selection.edit(), seam, !engaged.is_empty());
}

// Clearing needs an attack seam and a query, which a plain world reference does not supply, so the
// work runs as a registered system. Its id is kept in memory so that each variant is registered
// once and then reused.
void let_go(engine::World& w, RingMemory& memory, LetGo how) {
    auto& id = how == LetGo::Clear ? memory.clear : memory.deselect;
    if (!id)
        id = how == LetGo::Clear ? w.register_system("quarnel_app::target::ring::clear", &clear_now)
                                 : w.register_system("quarnel_app::target::ring::deselect", &deselect_now);
    if (!w.run_system(*id)) engine::log::warn("ring: the selection could not be let go (the attack seam is missing)");
}

bool grouped(const ui_party::GroupState* group, uint64_t guid) {
    if (!group) return false;
    return std::ranges::any_of(group->roster, [&](const auto& m) { return m.guid == guid; });
}

std::optional<engine::Entity> self_player(engine::World& w) {
    for (auto [e] : w.query<engine::Entity, engine::With<net::SelfPlayer>>()) return e;
    return std::nullopt;
}

// The size of a unit, or of its mount when it rides.
float radius_of(engine::World& w, engine::Entity unit, const engine::Transform& t) {
    // A rider's own radius is replaced by its mount's even when the mount has none, in which case
    // the default applies. The scales multiply: a unit at 1.5 on a mount at 2 with selection
    // radius 1 gets 1 * 3 = 3.
    const SelectionRadius* size = w.get<SelectionRadius>(unit);
    float scale = t.scale.x;
    if (const auto* rides = w.get<entities::mount::MountChild>(unit)) {
        size = w.get<SelectionRadius>(rides->mount);
        if (const auto* ne = w.get<net::NetEntity>(rides->mount)) scale *= ne->scale;
    }
    return size ? ring_radius(size->radius, scale) : ring_radius(std::nullopt, scale);
}

}  // namespace detail

// The scale is floored at 0.01, so scale 0 with no selection radius gives 1.2 * 0.01 = 0.012.
// std::fmax also turns a NaN scale into the floor, and project_ring, which divides by the radius,
// depends on a result above zero.
float ring_radius(std::optional<float> selection_radius, float scale) {
    return selection_radius.value_or(kDefaultRadius) * std::fmax(scale, 0.01f);
}

// Only the horizontal part of the axis counts: (0, 0, 1) gives -pi/2 - atan2(-1, 0) = 0. When that
// part is nearly nil its direction is noise and the ring would spin, so the previous angle is
// kept, as it is for a zero-length or NaN axis.
float ring_angle(glm::vec3 camera_z, float previous) {
    const float len = glm::length(camera_z);
    if (!(len > 0.0f)) return previous;
    const glm::vec3 z = camera_z / len;
    if (z.x * z.x + z.z * z.z < 0.000001f) return previous;
    return -std::numbers::pi_v<float> / 2.0f - std::atan2(-z.z, -z.x);
}

// The order of the tests decides. The flash beats everything, and a player never turns grey,
// orange or yellow: at rung 2 without the pvp flag it is blue. For other units death comes before
// the rung, so a dead one at rung 1 is grey and not red.
glm::vec4 ring_colour(const RingFacts& f, glm::vec4 flash) {
    if (f.flashing) return flash;
    auto rgb = [](float r, float g, float b) { return glm::vec4(r, g, b, 1.0f); };
    if (f.player) {
        if (f.rung <= 1) return rgb(1, 0, 0);
        if (f.pvp) return f.grouped ? rgb(0.667f, 1, 0.667f) : rgb(0, 1, 0);
        return f.grouped ? rgb(0.667f, 0.667f, 1) : rgb(0.376f, 0.376f, 1);
    }
    if (f.dead) return rgb(0.498f, 0.498f, 0.498f);
    if (f.rung <= 1) return rgb(1, 0, 0);
    if (f.rung == 2) return rgb(1, 0.502f, 0);
    if (f.rung == 3) return rgb(1, 1, 0);
    return rgb(0, 1, 0);
}

bool project_ring(std::vector<quarnel_world::lane::EffectVertex>& out, const quarnel_world::lane::decal::WorldDecal& receivers,
                  glm::vec3 centre, float radius, float angle) {
    namespace decal = quarnel_world::lane::decal;
    // The angle enters twice, with its sine negated in the frame and as it stands in uv; turning
    // the ring the other way means changing both.
    const float c = std::cos(angle), s = std::sin(angle);
    decal::DecalFrame frame;
    frame.origin = centre;
    frame.cos = c;
    frame.sin = -s;
    frame.x_min = frame.z_min = -radius;
    frame.x_max = frame.z_max = radius;
    frame.y_min = -2.0f * radius;
    frame.y_max = 2.0f * radius;
    const auto uv = [=](glm::vec3 p) {
        const float dx = p.x - centre.x, dz = p.z - centre.z;
        return glm::vec2((c * dx - s * dz + radius) / (2.0f * radius), (s * dx + c * dz + radius) / (2.0f * radius));
    };
    // Alpha stays 1 within half a radius of the centre's height, then falls to 0 at two radii.
    // With radius 2, a vertex 3 above gets (4 - 3) / 3, about 0.33.
    const auto colour = [=](glm::vec3 p) {
        const float a = std::clamp((2.0f * radius - std::fabs(p.y - centre.y)) / (1.5f * radius), 0.0f, 1.0f);
        return glm::vec4(1.0f, 1.0f, 1.0f, a);
    };
    return decal::project_decal(out, receivers, frame, uv, colour);
}

void setup_ring(engine::World& w) {
    RingAssets assets;
    if (auto* server = w.res_mut<engine::AssetServer>()) assets.texture = server->load<engine::Image>(kRingTexture);
    w.insert_resource(std::move(assets));
    w.init_resource<RingState>();
}

void update_ring(engine::World& w) {
    auto* selection = w.res_mut<Selection>();
    auto* ring = w.res_mut<RingState>();
    auto* memory = w.res_mut<RingMemory>();
    if (!selection || !ring || !memory) return;
    // Resetting the death watch matters when the same unit is selected again: if it is dead by
    // then, it counts as dead from the start and is kept. The angle and the system ids survive.
    auto forget = [&] {
        detail::hide(*ring);
        memory->dead_watch.reset();
        memory->logged.reset();
    };
    if (!selection->entity) return forget();
    const engine::Entity unit = *selection->entity;
    const auto* transform = w.alive(unit) ? w.get<engine::Transform>(unit) : nullptr;
    const auto* guid = w.alive(unit) ? w.get<net::Guid>(unit) : nullptr;
    if (!transform || !guid) {
        detail::let_go(w, *memory, detail::LetGo::Clear);
        return forget();
    }

    // Size and rotation.
    const float radius = detail::radius_of(w, unit, *transform);
    for (auto [t] : w.query<const engine::Transform&, engine::With<quarnel_world::view::WorldCamera>>()) {
        memory->angle = ring_angle(t.rotation * glm::vec3(0.0f, 0.0f, 1.0f), memory->angle);
        break;
    }
    const float angle = memory->angle;

    // Projection, only when something it depends on moved.
    namespace coll = quarnel_world::collision;
    std::set<engine::Entity> receivers;
    for (auto [r] : w.query<engine::Entity, engine::With<coll::GroundDecalSurface, coll::Collider>>()) receivers.insert(r);
    // An empty projection leaves visible false and is therefore retried on the next call, for
    // instance until ground colliders appear under the unit.
    if (!ring->visible || ring->radius != radius || ring->angle != angle || ring->centre != transform->translation ||
        ring->receivers != receivers.size()) {
        static const coll::CollisionWorld empty_world;
        const auto* cw = w.res<coll::CollisionWorld>();
        const size_t count = receivers.size();
        const quarnel_world::lane::decal::WorldDecal world(cw ? *cw : empty_world, std::move(receivers));
        ring->vertices.clear();
        ring->visible = project_ring(ring->vertices, world, transform->translation, radius, angle);
        ring->receivers = count;
        ring->centre = transform->translation;
        ring->radius = radius;
        ring->angle = angle;
    }

    // Relation.
    const auto player = detail::self_player(w);
    const auto* store = w.get<net::ObjectStore>(unit);
    const auto* me = player ? w.get<net::ObjectStore>(*player) : nullptr;
    const auto* factions = w.res<relations::Factions>();
    static const net::Reputations no_reputations{};
    const auto* reputations = w.res<net::Reputations>();
    RingFacts facts;
    facts.rung = relations::ring_reaction(factions, reputations ? *reputations : no_reputations,
                                          store ? &store->fields : nullptr, me ? &me->fields : nullptr);
    const auto* body = w.get<net::NetEntity>(unit);
    facts.player = body && body->kind == net::EntityKind::Player;
    facts.pvp = store && (store->fields.unit_flags() & 0x1000) != 0;
    facts.grouped = detail::grouped(w.res<ui_party::GroupState>(), guid->value);

    // A unit that dies while selected is let go; one already dead when selected stays, grey.
    if (store && store->fields.unit_is_dead()) {
        // The watch pairs the guid with whether it was dead when first seen. Unit 7 selected alive
        // is stored as (7, false), so its death takes the second branch and deselects it; selected
        // as a corpse it becomes (7, true) and stays. A watch left from another guid is replaced,
        // so switching straight to a corpse does not drop it.
        if (!memory->dead_watch || memory->dead_watch->first != guid->value) {
            memory->dead_watch = std::pair{guid->value, true};
        } else if (!memory->dead_watch->second) {
            detail::let_go(w, *memory, detail::LetGo::Deselect);
            return forget();
        }
        facts.dead = true;
    } else {
        // Rewritten on every living call, so a corpse that revives while selected becomes false
        // here and its next death does let it go.
        memory->dead_watch = std::pair{guid->value, false};
    }

    if (memory->logged != guid->value) {
        memory->logged = guid->value;
        engine::log::info("target: guid {} ftpl {} (self ftpl {}) → rank {}{}{}", detail::optional_text(guid->value),
                          detail::optional_text(store ? store->fields.unit_faction_template() : std::nullopt),
                          detail::optional_text(me ? me->fields.unit_faction_template() : std::nullopt), facts.rung,
                          facts.player ? " [player→blue]" : "", facts.dead ? " [dead→gray]" : "");
    }

    const auto* flash = w.res<CombatFlash>();
    facts.flashing = flash && flash->entity == unit;
    // The red fallback never shows: flashing is true only when a flash exists, and ring_colour
    // ignores its second argument otherwise.
    ring->colour = ring_colour(facts, flash ? flash->colour : glm::vec4(1, 0, 0, 1));
}

void push_decal(engine::World& w, const std::vector<quarnel_world::lane::EffectVertex>& vertices, glm::vec3 tint,
                engine::AssetId<engine::Image> texture, glm::vec3 anchor, float sort_bias) {
    auto* quads = w.res_mut<quarnel_world::lane::EffectQuads>();
    if (!quads || vertices.empty()) return;
    std::optional<engine::Entity> camera;
    for (auto [e] : w.query<engine::Entity, engine::With<quarnel_world::view::WorldCamera>>()) {
        camera = e;
        break;
    }
    // Checked before anything is appended, so that no vertices are left in the shared buffer
    // without a draw to cover them.
    if (!camera) return;
    namespace lane = quarnel_world::lane;
    // Must be read before the loop, because it marks where this decal's vertices begin for
    // commit_tris.
    const uint32_t start = quads->vertex_count();
    for (const lane::EffectVertex& v : vertices)
        quads->vertices.push_back(lane::EffectVertex{v.position, v.uv, glm::vec4(tint, v.color.a)});
    lane::EffectDrawSpec spec;
    spec.view = *camera;
    spec.texture = texture;
    spec.anchor = anchor;
    spec.sort_bias = sort_bias;
    spec.depth_bias = lane::kDecalDepthBias;
    spec.blend = lane::EffectBlend::Alpha;
    quads->commit_tris(start, std::move(spec));
}

void push_ring(engine::World& w) {
    const auto* assets = w.res<RingAssets>();
    const auto* ring = w.res<RingState>();
    if (!assets || !ring || !ring->visible) return;
    // The colour's alpha is dropped here; transparency comes from the fade stored in the vertices.
    push_decal(w, ring->vertices, glm::vec3(ring->colour), assets->texture.id(), ring->centre,
               quarnel_world::lane::sort_bias::ring);
}

}  // namespace quarnel_app::target::ring
