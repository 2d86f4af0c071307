/*
 * Decides per frame which entities some active camera can see, and keeps perspective aspects in
 * step with the size drawn to. Both systems derive that size through camera_size, so they agree on
 * viewports, windows and image targets. check_visibility first gives boxes to meshes that lack
 * them, then reduces the active cameras to a list of planes and layer masks, and finally tests
 * each entity against that list.
 */
#include "engine/render/check_visibility.hpp"

#include <vector>

#include "engine/assets/assets.hpp"
#include "engine/ecs/query.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/camera.hpp"
#include "engine/render/mesh.hpp"
#include "engine/scene/transform.hpp"

namespace engine {

// Each clip condition becomes a plane: -w ≤ x gives r3 + r0, z ≤ w gives r3 - r2. The planes are
// not normalised, so their dot products serve for sign tests and are not distances. An infinite
// projection has a far row of 0,0,0,near, which is positive everywhere.
std::array<glm::vec4, 6> frustum_planes(const glm::mat4& m) {
    glm::mat4 t = glm::transpose(m);  // rows of m
    glm::vec4 r0 = t[0], r1 = t[1], r2 = t[2], r3 = t[3];
    // Reverse-Z with a 0…1 depth range: 0 ≤ z ≤ w.
    return {r3 + r0, r3 - r0, r3 + r1, r3 - r1, r3 - r2, r2};
}

bool aabb_in_frustum(const std::array<glm::vec4, 6>& planes, const Aabb& box, const glm::mat4& world) {
    glm::vec3 c = glm::vec3(world * glm::vec4(box.center, 1.0f));
    // The world box around the transformed local box.
    glm::mat3 a(world);
    // The absolute columns give the world extent for any rotation or scale, so h never shrinks
    // below the turned box.
    glm::vec3 h = glm::abs(a[0]) * box.half.x + glm::abs(a[1]) * box.half.y + glm::abs(a[2]) * box.half.z;
    for (const glm::vec4& p : planes) {
        glm::vec3 n(p);
        float r = glm::dot(glm::abs(n), h);
        // r is the reach of the box along the normal. With normal 1,0,0 and p.w 5, a centre at x =
        // -6 is out with half size 0.5 (-0.5) but kept with 2 (1). A box outside the frustum yet
        // not wholly behind a single plane is kept, so the test errs towards drawing.
        if (glm::dot(n, c) + p.w + r < 0.0f) return false;
    }
    return true;
}

namespace {
// The primary window's physical size and scale factor; none open: 0 × 0 at scale 1.
struct WindowMetrics {
    glm::uvec2 size{0};
    float scale = 1.0f;
};
WindowMetrics primary_window(World& w) {
    WindowMetrics m;
    for (auto [e, win] : w.query<Entity, const platform::Window&, With<platform::PrimaryWindow>>()) {
        (void)e;
        m = {win.physical, win.scale()};
    }
    return m;
}
// An image target that is not loaded counts as 0 × 0, which makes both callers skip the camera. A
// viewport larger than its target is cut to it: 1920 x 1080 on 1280 x 720 gives 1280 x 720.
glm::uvec2 camera_size(const Camera& cam, glm::uvec2 window, const Assets<Image>* images) {
    glm::uvec2 size = window;
    if (cam.target.kind == RenderTarget::ToImage)
        size = images && images->get(cam.target.image) ? images->get(cam.target.image)->size() : glm::uvec2(0);
    if (cam.viewport) size = glm::min(cam.viewport->size, size);
    return size;
}
}  // namespace

void update_camera_projections(World& w) {
    glm::uvec2 window = primary_window(w).size;
    const Assets<Image>* images = w.res<Assets<Image>>();
    for (auto [e, cam, proj] : w.query<Entity, const Camera&, Mut<Projection>>()) {
        (void)e;
        glm::uvec2 size = camera_size(cam, window, images);
        if (size.x == 0 || size.y == 0) continue;
        // The work is done on a copy, so the component is edited only when the aspect really
        // differs. A custom projection is held by shared pointer, so the copy updates the same
        // object.
        Projection p = proj.get();
        p.update(float(size.x), float(size.y));
        if (const auto* a = std::get_if<Perspective>(&p.p)) {
            const auto* b = std::get_if<Perspective>(&proj.get().p);
            if (b && a->aspect != b->aspect) proj.edit() = p;
        } else if (std::holds_alternative<std::shared_ptr<CustomProjection>>(p.p)) {
            // A custom projection updated itself in place.
        }
    }
}

void check_visibility(World& w) {
    // Boxes for meshes that have none yet (their mesh may still be loading).
    if (const Assets<Mesh>* meshes = w.res<Assets<Mesh>>()) {
        // Boxes are gathered first and inserted after the loops, because an insert changes the
        // component set of entities the queries are walking.
        std::vector<std::pair<Entity, Aabb>> add;
        auto box_of = [&](Entity e, const Handle<Mesh>& h) {
            if (const Mesh* m = meshes->get(h))
                if (auto b = m->compute_aabb()) add.emplace_back(e, *b);
        };
        for (auto [e, m] : w.query<Entity, const Mesh3d&, Without<Aabb, NoAutoAabb>>()) box_of(e, m.h);
        for (auto [e, m] : w.query<Entity, const Mesh2d&, Without<Aabb, NoAutoAabb>>()) box_of(e, m.h);
        for (auto& [e, b] : add) w.insert(e, b);
    }

    const auto [window, window_scale] = primary_window(w);
    struct View {
        std::array<glm::vec4, 6> planes;
        uint64_t layers;
    };
    std::vector<View> views;
    const Assets<Image>* images = w.res<Assets<Image>>();
    for (auto [e, cam, gt, proj, two_d, layers] :
         w.query<Entity, const Camera&, const GlobalTransform&, Opt<const Projection>, Opt<const Camera2d>, Opt<const RenderLayers>>()) {
        (void)e;
        if (!cam.active) continue;
        glm::uvec2 size = camera_size(cam, window, images);
        if (size.x == 0 || size.y == 0) continue;
        Projection p = proj ? *proj : Projection{};
        // A 2-D camera on a 1600 x 1200 target at scale 2 sees 800 x 600 world units.
        if (!proj && two_d) p.p = default_2d_ortho(size, target_scale_factor(cam.target, window_scale));
        p.update(float(size.x), float(size.y));
        views.push_back({frustum_planes(p.clip_from_view() * glm::inverse(gt.m)), layers ? layers->mask : 1});
    }

    for (auto [e, vis, gt, box, inherited, layers, no_cull] :
         w.query<Entity, Mut<ViewVisibility>, const GlobalTransform&, Opt<const Aabb>, Opt<const InheritedVisibility>,
                 Opt<const RenderLayers>, Opt<const NoFrustumCulling>>()) {
        (void)e;
        // With no usable view this stays false, even for entities that have NoFrustumCulling.
        bool seen = false;
        if (!inherited || inherited->v) {
            uint64_t mask = layers ? layers->mask : 1;
            for (const View& v : views) {
                // Without RenderLayers both sides use mask 1, so plain entities and plain cameras
                // meet on the first layer.
                if ((v.layers & mask) == 0) continue;
                if (no_cull || !box || aabb_in_frustum(v.planes, *box, gt.m)) {
                    seen = true;
                    break;
                }
            }
        }
        vis.set_if_neq(ViewVisibility{seen});
    }
}

}  // namespace engine
