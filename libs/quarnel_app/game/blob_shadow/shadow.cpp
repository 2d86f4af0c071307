/*
 * Keeps one shadow entity per eligible owner and turns the owner's animation box, position,
 * rotation and fade into textured triangles on the ground. sync_shadows settles which shadows
 * exist, update_shadows fills their ShadowVerts or empties them, and push_shadows hands the
 * non-empty ones to the effect lane. ShadowKey links the steps: it stores the inputs of the last
 * projection, so an unchanged owner keeps its triangles, and an invalid key forces a new attempt.
 * An empty vertex list is what marks a shadow as hidden.
 */
#include "quarnel_app/game/blob_shadow/shadow.hpp"

#include <algorithm>
#include <cmath>
#include <limits>
#include <optional>
#include <set>
#include <string>

#include "engine/assets/assets.hpp"
#include "engine/assets/server.hpp"
#include <fmt/format.h>

#include "engine/core/log.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/type_index.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"
#include "quarnel_app/game/creature_anim/playback.hpp"
#include "quarnel_app/game/entities/mount.hpp"
#include "quarnel_app/session/net/types.hpp"
#include "quarnel_app/session/vec_text.hpp"
#include "quarnel_app/game/world_touch/view.hpp"
#include "quarnel_assets/model/anims/anims.hpp"
#include "quarnel_world/collision.hpp"
#include "quarnel_world/lane/decal.hpp"
#include "quarnel_world/model_mat/fade.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_app::blob_shadow {

namespace detail {

using quarnel_assets::model::anims::ModelAnimations;
using quarnel_app::entities::mount::MountBody;
using quarnel_app::entities::mount::MountChild;
namespace lane = quarnel_world::lane;

// The removal logs sync_shadows watches, with its own read positions.
struct SyncCursors {
    engine::MessageCursor anims, mounts;
};

bool shadow_kind(const net::NetEntity& n) {
    return n.kind == net::EntityKind::Player || n.kind == net::EntityKind::Unit;
}

// Reads the log to its end, so the same removals do not count as a change again on the next call.
// A type without a log counts as unchanged.
bool unread(engine::World& w, engine::TypeIndex type, engine::MessageCursor& cursor) {
    const auto* log = w.removals(type);
    if (!log || log->unread(cursor) == 0) return false;
    while (log->next(cursor)) {
    }
    return true;
}

// Both halves matter: empty vertices make push_shadows skip the shadow, and the invalid key makes
// key_matches fail, so the triangles are rebuilt once the owner can be drawn again.
void hide(ShadowKey& key, ShadowVerts& verts) {
    key.valid = false;
    verts.vertices.clear();
}

// One tally per outcome in update_shadows. Shadows hidden for zero alpha are counted in shadows
// alone, so the other columns need not add up to it.
struct Counts {
    size_t shadows = 0, shown = 0, ownerless = 0, undrawn = 0, no_clip = 0, degenerate = 0, no_ground = 0;
};

// The texture's state for the summary line; writes the middle row's texels first when it has data.
std::string texture_status(const engine::World& w) {
    const auto* assets = w.res<ShadowAssets>();
    if (!assets) return "no-resource";
    const auto* images = w.res<engine::Assets<engine::Image>>();
    const engine::Image* image = images ? images->get(assets->texture.id()) : nullptr;
    if (!image) return "MISSING";
    const glm::uvec2 size = image->size();
    const auto texel = [&](uint64_t x, uint64_t y) -> const uint8_t* {
        // Four bytes per texel, rows packed without gaps: in a 64 wide image, texel (32, 32)
        // starts at (32 * 64 + 32) * 4 = 8320. The check that follows yields null when the data
        // ends before the texel does.
        const uint64_t at = (y * size.x + x) * 4;
        return at + 4 <= image->data.size() ? &image->data[at] : nullptr;
    };
    std::string centre = "no-data";
    if (!image->data.empty()) {
        std::string row;
        for (uint32_t x = 0; x < size.x; ++x)
            if (const uint8_t* t = texel(x, size.y / 2)) row += fmt::format("{}{}/{}", row.empty() ? "" : " ", t[0], t[3]);
        engine::log::debug("blob row {}: {}", size.y / 2, row);
        if (const uint8_t* t = texel(size.x / 2, size.y / 2)) centre = fmt::format("[{}, {}, {}, {}]", t[0], t[1], t[2], t[3]);
    }
    return fmt::format("loaded {}x{} center {} id {}", size.x, size.y, centre, assets->texture.id().index);
}

// The debug lines about the player's own shadow, written when it was rebuilt in a report frame.
void report_self(const engine::Transform& owner, const ShadowBox& box, const std::vector<lane::EffectVertex>& verts) {
    // Starts inverted so that the first vertex sets both ends; with no vertices the span is reset
    // to zero below, which keeps the extreme values out of the log.
    glm::vec3 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    std::string uvs;
    for (const auto& v : verts) {
        lo = glm::min(lo, v.position);
        hi = glm::max(hi, v.position);
        uvs += fmt::format("{}({:.3f},{:.3f})", uvs.empty() ? "" : " ", v.uv.x, v.uv.y);
    }
    if (verts.empty()) lo = hi = glm::vec3(0.0f);
    const glm::quat& q = owner.rotation;
    // The turn about the vertical y axis, taken from the quaternion; a pure turn by 90 degrees
    // about y gives 90.
    const float yaw = std::atan2(2.0f * (q.w * q.y + q.x * q.z), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
    const glm::vec3 at = owner.translation;
    engine::log::debug("self shadow world span: x [{:.3f}, {:.3f}] ({:.3f}), z [{:.3f}, {:.3f}] ({:.3f}); "
                       "feet ({:.3f}, {:.3f}), yaw {:.1f} deg",
                       lo.x, hi.x, hi.x - lo.x, lo.z, hi.z, hi.z - lo.z, at.x, at.z, glm::degrees(yaw));
    engine::log::debug("self shadow: feet y {:.3f}, box y [{:.3f}, {:.3f}], {} verts, vert y [{:.3f}, {:.3f}]", at.y, box.min.y,
                       box.max.y, verts.size(), lo.y, hi.y);
    engine::log::debug("self shadow uvs: {}", uvs);
    // The rectangle's second component is world z, so rlo.y and rhi.y are printed as z.
    const auto [rlo, rhi] = shadow_rect(q, box);
    engine::log::debug("self shadow box: bmin {} bmax {} rect x [{:.3f}, {:.3f}] z [{:.3f}, {:.3f}] "
                       "(extent {:.3f}x{:.3f}, centre offset ({:.3f}, {:.3f}))",
                       vec_plain(box.min), vec_plain(box.max), rlo.x, rhi.x, rlo.y, rhi.y, rhi.x - rlo.x, rhi.y - rlo.y,
                       (rlo.x + rhi.x) * 0.5f, (rlo.y + rhi.y) * 0.5f);
}

}  // namespace detail

float shadow_ramp(float x) {
    const float r = 12.0f * std::clamp(x, 0.0f, 1.0f);
    if (r < 2.0f) return r * 0.5f;
    if (r < 10.0f) return 1.0f;
    return std::max((12.0f - r) * 0.5f, 0.0f);
}

// The limit applies before the scale, so a bound of 8 at scale 2 becomes 10, not 5. A negative
// scale counts as 0 and collapses the box, which is_degenerate then catches.
ShadowBox shadow_box(glm::vec3 clip_min, glm::vec3 clip_max, float scale) {
    const float s = std::max(scale, 0.0f);
    const auto clamp = [&](glm::vec3 v) { return glm::clamp(v, glm::vec3(-kBoxLimit), glm::vec3(kBoxLimit)) * s; };
    return ShadowBox{clamp(clip_min), clamp(clip_max)};
}

// Looks at the ground extent alone; a box without height is turned away in project_shadow.
bool is_degenerate(const ShadowBox& box) {
    // Written as "not wider" so that a NaN bound counts as degenerate.
    return !(box.max.x - box.min.x > kDegenerateWidth) || !(box.max.z - box.min.z > kDegenerateWidth);
}

// The position test compares a squared distance, so 1e-6 allows a move of about 0.001. The negated
// comparisons make a NaN position or rotation fail the match, which leads to a rebuild rather than
// stale triangles.
bool key_matches(const ShadowKey& key, glm::vec3 position, const glm::quat& rotation, const ShadowBox& box, float alpha,
                 uint64_t receivers) {
    if (!key.valid || key.receivers != receivers) return false;
    const glm::vec3 d = key.position - position;
    if (!(glm::dot(d, d) <= kPositionTolerance)) return false;
    // A quaternion and its negative are the same rotation, hence the absolute value. The cap at 1
    // keeps rounding from pushing acos out of its domain, where it would return NaN.
    const float dot = std::min(std::fabs(glm::dot(key.rotation, rotation)), 1.0f);
    if (!(2.0f * std::acos(dot) <= kAngleTolerance)) return false;
    const auto near = [](glm::vec3 a, glm::vec3 b) {
        return glm::all(glm::lessThanEqual(glm::abs(a - b), glm::vec3(kBoxTolerance)));
    };
    if (!near(key.box_min, box.min) || !near(key.box_max, box.max)) return false;
    return std::fabs(key.alpha - alpha) <= kAlphaTolerance;
}

// The result stays aligned to the world axes and grows as the box turns: a box of ±1 in x and ±2
// in z turned 90 degrees about y gives ±2 in x and ±1 in z.
std::pair<glm::vec2, glm::vec2> shadow_rect(const glm::quat& rotation, const ShadowBox& box) {
    glm::vec2 lo(std::numeric_limits<float>::max()), hi(-std::numeric_limits<float>::max());
    for (float x : {box.min.x, box.max.x})
        for (float z : {box.min.z, box.max.z}) {
            // The corners are taken at height 0, so the box's height has no effect on the
            // footprint even under a tilted rotation.
            const glm::vec3 p = rotation * glm::vec3(x, 0.0f, z);
            lo = glm::min(lo, glm::vec2(p.x, p.z));
            hi = glm::max(hi, glm::vec2(p.x, p.z));
        }
    return {lo, hi};
}

bool project_shadow(std::vector<quarnel_world::lane::EffectVertex>& out, const quarnel_world::lane::decal::WorldDecal& receivers,
                    glm::vec3 position, const glm::quat& rotation, const ShadowBox& box, float alpha) {
    namespace decal = quarnel_world::lane::decal;
    const auto [lo, hi] = shadow_rect(rotation, box);
    const float h = box.max.y - box.min.y;
    // down is negative, being an offset from the feet. For h = 2, up is 1, down about -1.667 and
    // depth about 2.667. A zero, negative or NaN height fails the next test, which also protects
    // the division by depth.
    const float up = 0.5f * h, down = kBelowFactor * 0.5f * h, depth = up - down;
    if (!(depth > 0.0f)) return false;
    decal::DecalFrame frame;
    frame.origin = position;
    // The lane's frame looks along −z at yaw 0, so the world z range enters it negated.
    frame.x_min = lo.x;
    frame.x_max = hi.x;
    // Negating swaps the ends, so the minimum comes from hi: a z range of -1 to 3 becomes -3 to 1.
    frame.z_min = -hi.y;
    frame.z_max = -lo.y;
    frame.y_min = down;
    frame.y_max = up;
    // Maps the footprint to 0 to 1 on both axes. The coordinates follow the world axes, so the
    // texture does not turn with the owner. The divisors are the rectangle's sides, which is why
    // update_shadows rejects thin boxes before calling.
    const auto uv = [=](glm::vec3 p) {
        return glm::vec2((p.x - position.x - lo.x) / (hi.x - lo.x), (p.z - position.z - lo.y) / (hi.y - lo.y));
    };
    const auto colour = [=](glm::vec3 p) {
        // Ground level with the feet sits at 0.625 of the depth whatever the box height, on the
        // flat part of the ramp, so it gets the full alpha. Ground near either end of the range
        // fades towards 0.
        return glm::vec4(1.0f, 1.0f, 1.0f, shadow_ramp((p.y - position.y - down) / depth) * alpha);
    };
    return decal::project_decal(out, receivers, frame, uv, colour);
}

// Without an asset server no ShadowAssets is inserted, and push_shadows then draws nothing.
void setup_shadow_assets(engine::World& w) {
    auto* server = w.res_mut<engine::AssetServer>();
    if (!server) return;
    w.insert_resource(ShadowAssets{server->load<engine::Image>(kShadowTexture)});
}

void sync_shadows(engine::World& w) {
    using namespace detail;
    auto& cursors = w.init_resource<SyncCursors>();
    bool changed = unread(w, engine::type_index<ModelAnimations>(), cursors.anims);
    // unread stands first in the expression so that it runs even when changed is already true; the
    // other way round, short-circuiting would leave the mount log undrained and cause another pass
    // next time.
    changed = unread(w, engine::type_index<MountBody>(), cursors.mounts) || changed;
    if (!changed) {
        // Additions are looked for only when no removal was seen, and one hit is enough, since the
        // pass below looks at all owners anyway.
        for (auto [e] : w.query<engine::Entity, engine::Or<engine::Added<ModelAnimations>, engine::Added<MountBody>>>()) {
            (void)e;
            changed = true;
            break;
        }
    }
    if (!changed) return;

    // Losing MountBody is a change too: the entity passes this test again and gets a shadow of its
    // own.
    const auto keeps_shadow = [&](engine::Entity owner) {
        return w.alive(owner) && w.has<net::NetEntity>(owner) && w.has<ModelAnimations>(owner) && !w.has<MountBody>(owner);
    };
    // Entities are collected first and spawned or despawned after the queries, so the world's
    // structure does not change during iteration. The owned set prevents a second shadow for an
    // owner that already has one.
    std::set<engine::Entity> owned;
    std::vector<engine::Entity> gone;
    for (auto [e, shadow] : w.query<engine::Entity, const BlobShadow&>()) {
        if (keeps_shadow(shadow.owner)) owned.insert(shadow.owner);
        else gone.push_back(e);
    }
    for (engine::Entity e : gone) w.despawn(e);
    std::vector<engine::Entity> fresh;
    for (auto [e, body] : w.query<engine::Entity, const net::NetEntity&, engine::With<ModelAnimations>, engine::Without<MountBody>>())
        if (shadow_kind(body) && !owned.count(e)) fresh.push_back(e);
    // The default key is invalid, so the first update_shadows to reach the shadow does not mistake
    // it for up to date.
    for (engine::Entity owner : fresh) w.spawn(BlobShadow{owner}, ShadowKey{}, ShadowVerts{});
}

void update_shadows(engine::World& w) {
    using namespace detail;
    const auto* time = w.res<engine::FrameTime>();
    const float now = time ? time->elapsed_secs() : 0.0f;
    auto& report = w.init_resource<ShadowReport>();
    // next starts at 0, so the first run reports, and later ones wait until kReportInterval has
    // passed.
    const bool reporting = now >= report.next;
    if (reporting) report.next = now + kReportInterval;

    namespace coll = quarnel_world::collision;
    std::set<engine::Entity> receivers;
    for (auto [r] : w.query<engine::Entity, engine::With<coll::GroundDecalSurface, coll::Collider>>()) receivers.insert(r);
    // Must be read before the set is moved into the WorldDecal. This count is what the key stores,
    // so a change in the number of receivers makes the shadows rebuild.
    const uint64_t surfaces = receivers.size();
    // Stands in when there is no CollisionWorld resource, so the projection needs no separate
    // case.
    static const coll::CollisionWorld empty_world;
    const auto* cw = w.res<coll::CollisionWorld>();
    const quarnel_world::lane::decal::WorldDecal world(cw ? *cw : empty_world, std::move(receivers));
    const auto* anim_data = w.res<creature_anim::AnimData>();

    std::vector<engine::Entity> shadows;
    for (auto [e] : w.query<engine::Entity, engine::With<BlobShadow, ShadowKey, ShadowVerts>>()) shadows.push_back(e);
    Counts counts;
    counts.shadows = shadows.size();
    for (engine::Entity e : shadows) {
        const engine::Entity owner = w.get<BlobShadow>(e)->owner;
        const ShadowKey* key = w.get<ShadowKey>(e);
        // Hiding marks both components changed, as a rebuild does.
        const auto do_hide = [&] { hide(*w.get_mut<ShadowKey>(e), *w.get_mut<ShadowVerts>(e)); };
        // An owner that is itself a shadow is treated like a dead one.
        const bool owned = w.alive(owner) && !w.has<BlobShadow>(owner);
        const auto* transform = owned ? w.get<engine::Transform>(owner) : nullptr;
        const ModelAnimations* anims = owned ? w.get<ModelAnimations>(owner) : nullptr;
        if (!transform || !anims) {
            do_hide();
            ++counts.ownerless;
            continue;
        }
        // An owner without the visibility component counts as visible.
        if (const auto* vis = w.get<engine::InheritedVisibility>(owner); vis && !vis->get()) {
            do_hide();
            ++counts.undrawn;
            continue;
        }
        // A rider's shadow is sized by the mount: its model supplies the box and its scale
        // multiplies the rider's own transform scale, so 1.5 and 1 give 1.5. The mount body has no
        // shadow itself, so this one serves for both. Position, rotation and alpha still come from
        // the rider.
        const ModelAnimations* bounds = anims;
        float factor = 1.0f;
        if (const auto* child = w.get<MountChild>(owner); child && w.alive(child->mount) && w.has<MountBody>(child->mount)) {
            const auto* mount_body = w.get<net::NetEntity>(child->mount);
            const auto* mount_anims = w.get<ModelAnimations>(child->mount);
            if (mount_body && mount_anims) {
                bounds = mount_anims;
                factor = mount_body->scale;
            }
        }
        // With animation data, id 0 is first resolved through the catalogue for this model;
        // without it, the clip is looked up directly.
        const auto* clip = anim_data ? bounds->find(bounds->resolve(0, anim_data->catalog).first) : bounds->find(0);
        if (!clip) {
            do_hide();
            ++counts.no_clip;
            continue;
        }
        const ShadowBox box = shadow_box(clip->box_min, clip->box_max, factor * transform->scale.x);
        if (is_degenerate(box)) {
            do_hide();
            ++counts.degenerate;
            continue;
        }
        const float alpha = quarnel_world::model_mat::unit_render_alpha(w, owner);
        // Also true for NaN, so a fully faded or undefined alpha hides the shadow instead of
        // projecting it.
        if (!(alpha > 0.0f)) {
            do_hide();
            continue;
        }
        // A match means the last projection produced triangles, since valid holds its result, so
        // the shadow counts as shown without new work.
        if (key_matches(*key, transform->translation, transform->rotation, box, alpha, surfaces)) {
            ++counts.shown;
            continue;
        }
        std::vector<quarnel_world::lane::EffectVertex> out;
        const bool built = project_shadow(out, world, transform->translation, transform->rotation, box, alpha);
        auto& new_key = *w.get_mut<ShadowKey>(e);
        // Storing built as valid means that a projection that found no ground is tried again on
        // the next run, even if the owner has not moved.
        new_key = ShadowKey{transform->rotation, surfaces, transform->translation, box.min, box.max, alpha, built};
        w.get_mut<ShadowVerts>(e)->vertices = std::move(out);
        if (built) ++counts.shown;
        else ++counts.no_ground;
        if (reporting && w.has<net::Embodied>(owner)) report_self(*transform, box, w.get<ShadowVerts>(e)->vertices);
    }
    if (reporting && counts.shadows > 0)
        engine::log::debug("blob shadows: {} ({} shown, {} ownerless, {} undrawn, {} no-clip, {} degenerate, {} no-ground; "
                           "{} surfaces; texture {})",
                           counts.shadows, counts.shown, counts.ownerless, counts.undrawn, counts.no_clip, counts.degenerate,
                           counts.no_ground, surfaces, texture_status(w));
}

// Draws nothing until the texture resource, the effect quads and a single world camera are all
// there.
void push_shadows(engine::World& w) {
    using namespace detail;
    const auto* assets = w.res<ShadowAssets>();
    auto* quads = w.res_mut<lane::EffectQuads>();
    if (!assets || !quads) return;
    const auto camera = world_touch::single_world_camera(w);
    if (!camera) return;
    for (auto [e, key, verts] : w.query<engine::Entity, const ShadowKey&, const ShadowVerts&>()) {
        if (verts.vertices.empty()) continue;
        lane::EffectDrawSpec spec;
        spec.view = *camera;
        spec.owner = e;
        spec.texture = assets->texture.id();
        // The key's position is the one the vertices were built from, which may differ from the
        // owner's current one by less than the tolerance.
        spec.anchor = key.position;
        spec.sort_bias = lane::sort_bias::shadow;
        spec.depth_bias = lane::kDecalDepthBias;
        spec.blend = lane::EffectBlend::Multiply;
        spec.fog = lane::EffectFog::Off;
        auto batch = quads->batch(std::move(spec));
        batch.vertices(verts.vertices);
        // The vertices are already complete triangles in groups of three, so the batch needs no
        // further assembly here.
        std::move(batch).tris();
    }
}

}  // namespace quarnel_app::blob_shadow
