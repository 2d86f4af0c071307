/*
 * Checks the CPU side of rendering: projection matrices, conversion between world and viewport,
 * mesh vertex packing, visibility culling and the per-frame upload budget. The tests that need
 * entities build a bare World, register the asset types, spawn cameras and meshes by hand, then
 * call check_visibility or update_camera_projections directly and read the changed components
 * back. No App or schedule runs, so a component holds just what the test put there until that
 * call. Expected values follow from simple geometry, mostly a 90° field of view, where the
 * half-height of the view equals the distance.
 */
#include "engine/render/camera.hpp"

#include <gtest/gtest.h>

#include <glm/gtc/matrix_transform.hpp>

#include "engine/render/mesh.hpp"

namespace engine {
namespace {

TEST(Camera, ReverseZPutsNearAtOneAndFarTowardsZero) {
    // With a near plane of 0.5 and no far plane, depth after the divide is 0.5 / -z: 1 at z =
    // -0.5, 0.5 at -1, 0.25 at -2 and 0.0005 at -1000. It nears zero without reaching it.
    glm::mat4 p = perspective_infinite_reverse(glm::half_pi<float>(), 1.0f, 0.5f);
    auto depth = [&](float z) {
        glm::vec4 c = p * glm::vec4(0, 0, z, 1);
        return c.z / c.w;
    };
    EXPECT_FLOAT_EQ(depth(-0.5f), 1.0f);
    EXPECT_LT(depth(-1000.0f), 0.001f);
    EXPECT_GT(depth(-1.0f), depth(-2.0f)) << "nearer is greater";
    // The orthographic form does have a far plane, so depth falls linearly from 1 at distance 0 to
    // exactly 0 at distance 10. Its w stays 1, which is why z is compared without a divide.
    glm::mat4 o = orthographic_reverse(-1, 1, -1, 1, 0, 10);
    EXPECT_FLOAT_EQ((o * glm::vec4(0, 0, 0, 1)).z, 1.0f);
    EXPECT_FLOAT_EQ((o * glm::vec4(0, 0, -10, 1)).z, 0.0f);
}

TEST(Camera, ViewportAndWorldRoundTrip) {
    glm::mat4 clip = perspective_infinite_reverse(glm::half_pi<float>(), 2.0f, 0.1f);
    glm::mat4 world = glm::translate(glm::mat4(1), glm::vec3(1, 2, 5));
    // Offset (10, 20) and size 200 × 100. The offset is not zero, so a conversion that left it out
    // would miss the expected centre of (10 + 100, 20 + 50) = (110, 70).
    glm::uvec4 vp(10, 20, 200, 100);
    auto centre = world_to_viewport(clip, world, vp, glm::vec3(1, 2, 0));
    ASSERT_TRUE(centre);
    EXPECT_NEAR(centre->x, 110.0f, 1e-3);
    EXPECT_NEAR(centre->y, 70.0f, 1e-3);
    // Up in the world is up on the screen (smaller y).
    auto above = world_to_viewport(clip, world, vp, glm::vec3(1, 3, 0));
    ASSERT_TRUE(above);
    EXPECT_LT(above->y, centre->y);
    // The camera stands at z = 5 and looks down -z, so z = 10 is behind it. The result is empty
    // rather than a mirrored point.
    EXPECT_FALSE(world_to_viewport(clip, world, vp, glm::vec3(1, 2, 10))) << "behind the camera";
    auto ray = viewport_to_world(clip, world, vp, glm::vec2(30, 95));
    ASSERT_TRUE(ray);
    // Follows the ray to the plane z = 0. Pixel (30, 95) is -0.8 across and -0.5 up in normalised
    // coordinates; five units away with aspect 2 that is 8 left and 2.5 down of the camera, so the
    // hit is about (-7, -0.5, 0).
    glm::vec3 hit = ray->origin + ray->direction * ((0.0f - ray->origin.z) / ray->direction.z);
    auto back = world_to_viewport(clip, world, vp, hit);
    ASSERT_TRUE(back);
    EXPECT_NEAR(back->x, 30.0f, 1e-2);
    EXPECT_NEAR(back->y, 95.0f, 1e-2);
    // A viewport of zero size has no pixel to map from, so the answer is empty.
    EXPECT_FALSE(viewport_to_world(clip, world, glm::uvec4(0), glm::vec2(0)));
}

TEST(Mesh, InterleavesStandardAndCustomIntegerAttributes) {
    const MeshAttr joint_index{988540917, gpu::VertexAttr::U16x4, "Game_JointIndex", 8};
    Mesh m = Mesh::quad(2, 2);
    std::vector<uint8_t> joints(4 * 8);
    // Each byte holds its own index, so a byte found in the packed buffer tells which vertex and
    // component it came from.
    for (size_t i = 0; i < joints.size(); ++i) joints[i] = uint8_t(i);
    m.set(joint_index, joints);
    gpu::VertexLayout l = m.layout();
    ASSERT_EQ(l.attrs.size(), 4u);
    // Three standard attributes of 12, 12 and 8 bytes come first, then the custom one of four
    // 16-bit integers. That puts the custom data at offset 32 and makes the stride 40.
    EXPECT_EQ(l.stride, 12u + 12u + 8u + 8u);
    EXPECT_EQ(l.attrs.back().location, 8u);
    EXPECT_EQ(l.attrs.back().fmt, gpu::VertexAttr::U16x4);
    EXPECT_EQ(l.attrs.back().offset, 32u);
    auto bytes = m.interleaved();
    ASSERT_TRUE(bytes);
    ASSERT_EQ(bytes->size(), 4u * l.stride);
    // Byte 40 + 32 = 72 is the first joint byte of vertex 1. Its source index is 1 * 8, hence the
    // value 8.
    EXPECT_EQ((*bytes)[l.stride + 32], 8) << "vertex 1's joint indices";
    auto box = m.compute_aabb();
    ASSERT_TRUE(box);
    EXPECT_EQ(box->half, glm::vec3(1, 1, 0));
    // set accepts the short array; the mismatch with the vertex count shows up when interleaved is
    // called, which then returns nothing.
    m.set(joint_index, std::vector<uint8_t>(3));  // not four vertices' worth
    EXPECT_FALSE(m.interleaved());
}

}  // namespace
}  // namespace engine

#include "engine/assets/asset_app.hpp"
#include "engine/ecs/world.hpp"
#include "engine/platform/window_plugin.hpp"
#include "engine/render/check_visibility.hpp"
#include "engine/render/plugin.hpp"
#include "engine/scene/transform.hpp"

namespace engine {
namespace {

TEST(CheckVisibility, FrustumLayersAndMarkers) {
    World w;
    init_asset<Image>(w);
    init_asset<Mesh>(w);
    Handle<Image> target = w.res_mut<Assets<Image>>()->add(Image::render_target(16, 16));
    Handle<Mesh> quad = w.res_mut<Assets<Mesh>>()->add(Mesh::quad(1, 1));
    Camera cam;
    cam.target = RenderTarget::to_image(target);
    // From z = 5 with a 90° view and aspect 1, the half-width of the view at z = 0 is 5. The
    // positions below are chosen around that number.
    w.spawn(cam, Projection{Perspective{glm::half_pi<float>(), 1, 0.1f, 100}}, GlobalTransform{glm::translate(glm::mat4(1), glm::vec3(0, 0, 5))});
    auto place = [&](glm::vec3 at) {
        return w.spawn(Mesh3d{quad}, GlobalTransform{glm::translate(glm::mat4(1), at)}, ViewVisibility{}, InheritedVisibility{true});
    };
    Entity in_view = place({0, 0, 0});
    Entity beside = place({50, 0, 0});
    Entity behind = place({0, 0, 10});
    // The centre at 5.4 is outside, but the left side of the box is at 5.4 - 0.5 = 4.9. A test of
    // the centre alone would cull it.
    Entity edge = place({5.4f, 0, 0});  // its box reaches into the view at x = 5 (half width 0.5)
    Entity other_layer = place({0, 0, 0});
    w.insert(other_layer, RenderLayers::only(3));
    // Same place as the culled mesh beside the view, so only the marker can account for the
    // different result.
    Entity uncullable = place({50, 0, 0});
    w.insert(uncullable, NoFrustumCulling{});
    Entity hidden = place({0, 0, 0});
    w.insert(hidden, InheritedVisibility{false});
    check_visibility(w);
    auto seen = [&](Entity e) { return w.get<ViewVisibility>(e)->v; };
    EXPECT_TRUE(seen(in_view));
    EXPECT_FALSE(seen(beside));
    EXPECT_FALSE(seen(behind));
    EXPECT_TRUE(seen(edge));
    EXPECT_FALSE(seen(other_layer));
    EXPECT_TRUE(seen(uncullable));
    EXPECT_FALSE(seen(hidden));
    // place spawns no Aabb, so finding one here shows that check_visibility added it.
    ASSERT_NE(w.get<Aabb>(in_view), nullptr) << "the box comes from the mesh";
}

// A 2-D camera without a projection of its own sees one world unit per logical pixel: on a window
// of 64 × 48 physical pixels at scale 2 (logical 32 × 24) a quad 20 units right of the centre lies
// outside, though it would lie inside the physical half-width; an image target counts its own scale.
TEST(CheckVisibility, ADefault2dCameraSeesOneUnitPerLogicalPixel) {
    struct Case {
        const char* what;
        std::optional<float> window_override;
        bool to_image;
        float image_scale;
        bool seen;
    };
    // The far quad starts at x = 19.5. A logical width of 64 gives a half-width of 32 and shows
    // it; a width of 32 gives 16 and hides it. The third case shows that the window's scale does
    // not leak into an image target.
    const Case cases[] = {
        {"window at scale 1", std::nullopt, false, 1, true},
        {"window at scale 2", 2.0f, false, 1, false},
        {"image at scale 1 beside a window at scale 2", 2.0f, true, 1, true},
        {"image at scale 2", std::nullopt, true, 2, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        World w;
        init_asset<Image>(w);
        init_asset<Mesh>(w);
        platform::Window window;
        window.physical = {64, 48};
        window.scale_override = c.window_override;
        w.spawn(window, platform::PrimaryWindow{});
        Camera cam;
        if (c.to_image) {
            cam.target = RenderTarget::to_image(w.res_mut<Assets<Image>>()->add(Image::render_target(64, 48)));
            // Set after to_image, since that assignment replaces the whole target, scale included.
            cam.target.scale = c.image_scale;
        }
        w.spawn(cam, Camera2d{}, GlobalTransform{});
        const Handle<Mesh> quad = w.res_mut<Assets<Mesh>>()->add(Mesh::quad(1, 1));
        const Entity beyond = w.spawn(Mesh2d{quad}, GlobalTransform{glm::translate(glm::mat4(1), glm::vec3(20, 0, 0))},
                                      ViewVisibility{}, InheritedVisibility{true});
        // The control: this quad ends at x = 10.5, inside even the narrowest half-width of 16, so
        // it must be seen in each case.
        const Entity near = w.spawn(Mesh2d{quad}, GlobalTransform{glm::translate(glm::mat4(1), glm::vec3(10, 0, 0))},
                                    ViewVisibility{}, InheritedVisibility{true});
        check_visibility(w);
        EXPECT_EQ(w.get<ViewVisibility>(beyond)->v, c.seen);
        EXPECT_TRUE(w.get<ViewVisibility>(near)->v);
    }
}

TEST(CameraUpdate, PerspectiveAspectFollowsTheViewport) {
    World w;
    init_asset<Image>(w);
    Handle<Image> target = w.res_mut<Assets<Image>>()->add(Image::render_target(64, 16));
    Camera cam;
    cam.target = RenderTarget::to_image(target);
    Entity e = w.spawn(cam, Projection{Perspective{}});
    update_camera_projections(w);
    EXPECT_FLOAT_EQ(std::get<Perspective>(w.get<Projection>(e)->p).aspect, 4.0f);
    // The viewport takes precedence over the target's size: 64 / 16 = 4 before, 16 / 16 = 1 after.
    w.get_mut<Camera>(e)->viewport = Viewport{{0, 0}, {16, 16}};
    update_camera_projections(w);
    EXPECT_FLOAT_EQ(std::get<Perspective>(w.get<Projection>(e)->p).aspect, 1.0f);
}

}  // namespace
}  // namespace engine

namespace engine::render {
namespace {

TEST(UploadBudget, AtLeastOneUploadPerFrameThenTheLimit) {
    struct Case {
        std::optional<uint64_t> per_frame;
        std::vector<uint64_t> sizes;
        std::vector<bool> taken;
    };
    const Case cases[] = {
        {std::nullopt, {100, 100, 100}, {true, true, true}},
        {0, {10, 10}, {true, false}},
        {150, {100, 40, 20, 5}, {true, true, false, true}},
        {50, {1000, 1}, {true, false}},
    };
    for (const auto& c : cases) {
        // The budget adds up what it has granted, so each case starts with a new one and the sizes
        // must be taken in order.
        UploadBudget b{c.per_frame};
        for (size_t i = 0; i < c.sizes.size(); ++i) EXPECT_EQ(b.take(c.sizes[i]), c.taken[i]) << i;
    }
}

}  // namespace
}  // namespace engine::render
