/*
 * Turns a model's ground quad into a decal entity, projects it onto the receiver colliders and
 * adds it to the effect lane each frame. The decal caches its projected vertices together with the
 * world corners and receiver count they were made from, so reproject does its costly work only
 * when one of these differs. Colour curve, tint and fade stay out of the cache and are applied by
 * draw_decal while copying. The per-frame system looks up the anchor, reprojects, then draws, and
 * removes decals whose anchor lookup fails.
 */
#include "quarnel_world/lane/ground_fx.hpp"

#include <algorithm>
#include <cmath>
#include <set>

#include "engine/app/app.hpp"
#include "engine/core/time.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/system_param.hpp"
#include "engine/scene/transform.hpp"
#include "quarnel_world/billboard.hpp"
#include "quarnel_world/doodad_anim/mat_anim.hpp"
#include "quarnel_world/lane/buffer.hpp"
#include "quarnel_world/view.hpp"

namespace quarnel_world::lane::ground_fx {

// The additive flag overrides the class. Only the low three bits of the class count: 11 % 8 is 3,
// which gives Multiply, while 5, 6 and 7 fall through to Add.
EffectBlend blend_of(uint8_t blend_class, bool additive) {
    if (additive) return EffectBlend::Add;
    switch (blend_class % 8) {
        case 0: return EffectBlend::Opaque;
        case 1:
        case 2: return EffectBlend::Alpha;
        case 3: return EffectBlend::Multiply;
        case 4: return EffectBlend::Mod2x;
        default: return EffectBlend::Add;
    }
}

// Class 0 and classes above 4 take the scene's fog; only class 4 turns fog off.
EffectFog fog_of(uint32_t fog_class) {
    switch (fog_class) {
        case 1: return EffectFog::Black;
        case 2: return EffectFog::White;
        case 3: return EffectFog::Grey;
        case 4: return EffectFog::Off;
        default: return EffectFog::Scene;
    }
}

// The test is the sign of a cross product between the quad's two averaged edge directions, that
// is, its winding. Corners (0,0), (1,0), (0,1), (1,1) give ax * ay = 4 against bx * by = 0, so the
// pairs are swapped. reproject builds its X axis from one edge direction alone and relies on this
// order for that axis to run from corners 0 and 1 towards 2 and 3; with the other winding the
// texture would come out mirrored. A quad without area keeps its stored order.
std::array<uint32_t, 4> corner_order(const std::array<quarnel_m2::Vec3, 4>& c) {
    const float ax = c[0][0] - c[1][0] + c[2][0] - c[3][0], ay = c[0][1] + c[1][1] - c[2][1] - c[3][1];
    const float bx = c[0][0] + c[1][0] - c[2][0] - c[3][0], by = c[0][1] - c[1][1] + c[2][1] - c[3][1];
    if (ax * ay > bx * by) return {2, 3, 0, 1};
    return {0, 1, 2, 3};
}

GroundFxDecal make_ground_fx_decal(engine::Handle<engine::Image> texture, uint8_t blend_class, bool additive, uint32_t fog_class,
                                   ColourTrack colour, float born, const quarnel_m2::models::types::GroundQuad& quad,
                                   engine::Entity anchor, const glm::mat4& local) {
    GroundFxDecal d;
    d.local = local;
    const auto order = corner_order(quad.corners);
    for (int k = 0; k < 4; ++k) {
        const auto& c = quad.corners[order[k]];
        // Model axes to engine axes: (1, 2, 3) becomes (-2, 3, -1). The texture coordinate below
        // uses the same order[k], so it stays with its corner.
        d.corners[k] = glm::vec3(-c[1], c[2], -c[0]);
        d.uvs[k] = glm::vec2(quad.uvs[order[k]][0], quad.uvs[order[k]][1]);
    }
    d.colour_track = std::move(colour);
    d.born = born;
    d.anchor_entity = anchor;
    d.texture = std::move(texture);
    d.tint = glm::vec3(quad.color[0], quad.color[1], quad.color[2]);
    d.blend = blend_of(blend_class, additive);
    d.fog = fog_of(fog_class);
    return d;
}

engine::Entity spawn_ground_fx_decal(engine::Commands& commands, engine::Handle<engine::Image> texture, uint8_t blend_class,
                                     bool additive, uint32_t fog_class, ColourTrack colour, float born,
                                     const quarnel_m2::models::types::GroundQuad& quad, engine::Entity anchor, const glm::mat4& local) {
    return commands.spawn(make_ground_fx_decal(std::move(texture), blend_class, additive, fog_class, std::move(colour), born, quad, anchor, local))
        .id();
}

bool reproject(GroundFxDecal& d, const glm::mat4& anchor_world, const decal::WorldDecal& receivers) {
    const glm::mat4 w = anchor_world * d.local;
    std::array<glm::vec3, 4> s;
    std::array<float, 12> flat;
    for (int k = 0; k < 4; ++k) {
        s[k] = glm::vec3(w * glm::vec4(d.corners[k], 1.0f));
        for (int j = 0; j < 3; ++j) flat[size_t(k) * 3 + j] = s[k][j];
    }
    const size_t count = receivers.receiver_count();
    // The comparison is exact, without a tolerance. A new decal's cache holds NaN, so its first
    // call gets past this test.
    bool same = count == d.cached_receivers;
    for (size_t i = 0; same && i < 12; ++i) same = flat[i] == d.cached_corners[i];  // NaN never equals
    if (same) return false;
    d.cached_corners = flat;
    d.cached_receivers = count;
    // Cleared before the size check, so a quad that has become too small loses its old projection
    // and draw_decal skips it.
    d.vertices.clear();
    // Averaged edges in the ground plane: e1 runs from corners 0 and 1 to 2 and 3, e2 from 0 and 2
    // to 1 and 3.
    const glm::vec2 e1 = 0.5f * (glm::vec2(s[3].x - s[1].x, s[3].z - s[1].z) + glm::vec2(s[2].x - s[0].x, s[2].z - s[0].z));
    const glm::vec2 e2 = 0.5f * (glm::vec2(s[3].x - s[2].x, s[3].z - s[2].z) + glm::vec2(s[1].x - s[0].x, s[1].z - s[0].z));
    const float hx = glm::length(e1) / 2, hz = glm::length(e2) / 2;
    // Also stops NaN lengths, and keeps the divisions by len2, hx and hz below away from zero. The
    // result is still true because the cache fields have changed and the caller has to store them.
    if (!(hz >= 0.001f) || !(hx >= 0.001f)) return true;
    const glm::vec3 centre = (s[0] + s[1] + s[2] + s[3]) / 4.0f;
    d.centre = centre;
    // The box reaches this far both above and below the centre: half sizes 2 and 1.5 give 4 each
    // way.
    const float h = 2 * (hz > hx ? hz : hx);
    const float len2 = glm::length(e2);
    decal::DecalFrame f;
    f.origin = centre;
    // Makes the frame's Z axis (sin, 0, -cos) equal to e2 normalized; X is then perpendicular to
    // it, even if the quad is skewed.
    f.cos = -e2.y / len2;
    f.sin = e2.x / len2;
    f.z_min = -hz, f.z_max = hz, f.x_min = -hx, f.x_max = hx, f.y_min = -h, f.y_max = h;
    const auto uv = [&](glm::vec3 p) {
        const float a = (f.local_z(p) + hz) / (2 * hz), b = (f.local_x(p) + hx) / (2 * hx);
        const glm::vec2 near = glm::mix(d.uvs[0], d.uvs[1], a), far = glm::mix(d.uvs[2], d.uvs[3], a);
        return glm::mix(near, far, b);
    };
    const auto colour = [&](glm::vec3 p) {
        // Opaque within a quarter of h from the centre's height, then fading linearly to nothing
        // at h. With h = 4, a point 2.5 away gets 1.5 / 3 = 0.5.
        return glm::vec4(1, 1, 1, std::clamp((h - std::fabs(p.y - centre.y)) / (0.75f * h), 0.0f, 1.0f));
    };
    decal::project_decal(d.vertices, receivers, f, uv, colour);
    return true;
}

void draw_decal(const GroundFxDecal& d, engine::Entity self, engine::Entity camera, float elapsed, float fade, EffectQuads& quads) {
    if (d.vertices.empty()) return;
    glm::vec3 c(1.0f);
    if (d.colour_track) {
        // The curve is sampled by the decal's age, so born must be on the same clock as elapsed.
        const auto v = d.colour_track->sample(elapsed - d.born);
        c = glm::vec3(v[0], v[1], v[2]);
    }
    c *= d.tint;
    const uint32_t start = quads.vertex_count();
    quads.vertices.reserve(quads.vertices.size() + d.vertices.size());
    for (const EffectVertex& v : d.vertices) quads.vertices.push_back(EffectVertex{v.position, v.uv, glm::vec4(c, v.color.a * fade)});
    EffectDrawSpec spec;
    spec.view = camera;
    spec.owner = self;
    spec.texture = d.texture.id();
    spec.anchor = d.centre;
    spec.sort_bias = sort_bias::ground_fx;
    // A non-zero bias also marks the draw as a decal, which keeps prepare_effects from subtracting
    // the camera position from these world positions.
    spec.depth_bias = kDecalDepthBias;
    spec.blend = d.blend;
    spec.fog = d.fog;
    quads.commit_tris(start, std::move(spec));
}

namespace {

void update_ground_fx_decals(engine::Commands commands, engine::Res<engine::FrameTime> time,
                             engine::Query<engine::Entity, engine::With<view::WorldCamera>> cameras,
                             engine::Query<engine::Entity, engine::With<collision::GroundDecalSurface>, engine::With<collision::Collider>> receivers,
                             engine::Option<engine::Res<collision::CollisionWorld>> collision_world,
                             engine::Query<const engine::GlobalTransform&, engine::Without<GroundFxDecal>> anchors,
                             engine::ResMut<EffectQuads> quads,
                             engine::Query<engine::Entity, engine::Mut<GroundFxDecal>, engine::Opt<const doodad_anim::MatAnim>> decals) {
    if (cameras.count() != 1) return;
    const engine::Entity camera = std::get<0>(*cameras.single());
    std::optional<decal::WorldDecal> world;  // counted once per run, when a decal needs it
    // WorldDecal keeps a pointer to its world, so the empty one has to outlive it.
    static const collision::CollisionWorld empty_world;
    const float elapsed = time->elapsed_secs();
    for (auto [e, d, anim] : decals) {
        auto anchor = anchors.get(d.get().anchor_entity);
        // The anchor query leaves out decals, so a decal anchored to another decal is despawned as
        // well.
        if (!anchor) {
            commands.entity(e).despawn();
            continue;
        }
        if (!world) {
            std::set<engine::Entity> rs;
            for (auto [r] : receivers) rs.insert(r);
            world.emplace(collision_world ? **collision_world : empty_world, std::move(rs));
        }
        // Compare on a copy so that a still decal is not marked changed.
        GroundFxDecal probe = d.get();
        if (reproject(probe, std::get<0>(*anchor).m, *world)) d.edit() = std::move(probe);
        draw_decal(d.get(), e, camera, elapsed, anim ? anim->value : 1.0f, quads.edit());
    }
}

}  // namespace

void plugin(engine::App& app) {
    app.init_resource<EffectQuads>();
    app.add_systems(engine::PostUpdate, engine::system<&update_ground_fx_decals>()
                                            .in_set(billboard::BillboardPlace)
                                            .after<&begin_effect_frame>());
}

}  // namespace quarnel_world::lane::ground_fx
