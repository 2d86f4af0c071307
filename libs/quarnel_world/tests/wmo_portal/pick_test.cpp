// World picking: the two-sided triangle test, the slab box test, submeshes with pivot and
// inflation, the coarse-then-exact candidate pass and its early stop, blobs, posed skinned meshes
// (with their index check) and the object casts with an outside source.
#include <gtest/gtest.h>

#include "engine/app/app.hpp"
#include "engine/assets/assets.hpp"
#include "engine/core/log.hpp"
#include "engine/ecs/world.hpp"
#include "engine/render/mesh.hpp"
#include "quarnel_assets/model/mesh.hpp"
#include "quarnel_world/wmo_portal/pick.hpp"

namespace {

using namespace quarnel_world::wmo_portal::pick;

constexpr float INF = std::numeric_limits<float>::infinity();

TEST(RayTriangle, TwoSidedPlaneAndOrigin) {
    const glm::vec3 p0{0, 0, 0}, p1{1, 0, 0}, p2{0, 1, 0};
    struct Case {
        glm::vec3 origin, direction;
        std::optional<float> t;
    };
    const Case cases[] = {
        {{0.2f, 0.2f, 5}, {0, 0, -1}, 5.0f},
        {{0.2f, 0.2f, -3}, {0, 0, 1}, 3.0f},        // from behind
        {{0.2f, 0.2f, 0}, {0, 0, -1}, 0.0f},        // starting on it
        {{-0.5f, 0.2f, 0}, {1, 0, 0}, std::nullopt},  // in its plane
        {{0.8f, 0.8f, 5}, {0, 0, -1}, std::nullopt},  // past the hypotenuse
        {{0.2f, 0.2f, 5}, {0, 0, 1}, std::nullopt},   // pointing away
        {{0, 0, 5}, {0, 0, -1}, 5.0f},                // on a corner
    };
    for (const auto& c : cases) EXPECT_EQ(ray_triangle(c.origin, c.direction, p0, p1, p2), c.t) << c.origin.x;
}

TEST(RayMeshBounds, SlabsUnderATransform) {
    const engine::Aabb box{{0, 0, 0}, {1, 1, 1}};
    glm::mat4 turned = glm::rotate(glm::mat4(1.0f), glm::radians(45.0f), glm::vec3(0, 1, 0));
    turned[3] = glm::vec4(10, 0, 0, 1);
    struct Case {
        glm::vec3 origin, direction;
        glm::mat4 t;
        std::optional<float> d;
    };
    const Case cases[] = {
        {{-5, 0, 0}, {1, 0, 0}, glm::mat4(1.0f), 4.0f},
        {{0.5f, 0, 0}, {1, 0, 0}, glm::mat4(1.0f), 0.0f},  // inside: distance 0
        {{-5, 3, 0}, {1, 0, 0}, glm::mat4(1.0f), std::nullopt},
        {{5, 0, 0}, {1, 0, 0}, glm::mat4(1.0f), std::nullopt},  // behind the ray
        {{0, 0, 0}, {1, 0, 0}, turned, 10 - std::sqrt(2.0f)},   // the world box of the turned box
        {{0, 1.2f, 0}, {1, 0, 0}, turned, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto d = ray_mesh_bounds(c.origin, c.direction, box, c.t);
        ASSERT_EQ(d.has_value(), c.d.has_value()) << c.origin.x << " " << c.origin.y;
        if (d) {
            EXPECT_NEAR(*d, *c.d, 1e-5f);
        }
    }
}

// A unit quad in the file plane x = 0 (world plane z = 0 after the axis map), facing file +x.
std::shared_ptr<RenderSubmesh> quad(float size = 1) {
    auto s = std::make_shared<RenderSubmesh>();
    s->positions = {{0, -size, -size}, {0, size, -size}, {0, size, size}, {0, -size, size}};
    s->normals = {{1, 0, 0}, {1, 0, 0}, {1, 0, 0}, {1, 0, 0}};
    s->indices = {0, 1, 2, 0, 2, 3};
    return s;
}

TEST(RaySubmesh, PivotInflationIndicesAndNormal) {
    const auto s = quad();
    const glm::vec3 o{0, 0, 5}, down{0, 0, -1};
    auto hit = ray_submesh(*s, glm::mat4(1.0f), o, down, false);
    ASSERT_TRUE(hit);
    EXPECT_FLOAT_EQ(hit->distance, 5);
    EXPECT_EQ(hit->point, glm::vec3(0, 0, 0));
    EXPECT_NEAR(std::abs(hit->normal.z), 1, 1e-6f);
    // Inflated one yard along the file +x normal, which is world -z: the surface moves away.
    EXPECT_FLOAT_EQ(ray_submesh(*s, glm::mat4(1.0f), o, down, true)->distance, 6);
    // A scaled placement keeps world distances.
    EXPECT_FLOAT_EQ(ray_submesh(*s, glm::scale(glm::mat4(1.0f), glm::vec3(2)), o, down, false)->distance, 5);

    auto short_normals = *s;
    short_normals.normals.pop_back();
    EXPECT_FALSE(ray_submesh(short_normals, glm::mat4(1.0f), o, down, true));
    auto pivoted = *s;
    pivoted.billboard.emplace();
    pivoted.billboard->pivot = {-2, 0, 0};  // file x - (-2): two yards toward world -z
    EXPECT_FLOAT_EQ(ray_submesh(pivoted, glm::mat4(1.0f), o, down, false)->distance, 7);
    auto broken = *s;
    broken.indices = {0, 1, 9, 0, 2, 3};  // the first triangle names a vertex that is not there
    EXPECT_TRUE(ray_submesh(broken, glm::mat4(1.0f), {0.5f, 0.5f, 5}, down, false));
    EXPECT_FALSE(ray_submesh(broken, glm::mat4(1.0f), {-0.5f, -0.5f, 5}, down, false));
}

struct Candidates : ::testing::Test {
    engine::World w;
    std::vector<engine::Entity> set;
    engine::Entity add(glm::vec3 at, std::optional<engine::Aabb> box, bool seen = true) {
        const auto e = w.spawn(engine::GlobalTransform{glm::translate(glm::mat4(1.0f), at)}, engine::ViewVisibility{seen});
        if (box) w.insert(e, *box);
        set.push_back(e);
        return e;
    }
    static Ray down_from(glm::vec3 o) { return {o, {0, 0, -1}}; }
};

TEST_F(Candidates, BoxesMeshesAndWhatIsNeverHit) {
    const engine::Aabb box{{0, 0, 0}, {1, 1, 1}};
    const auto boxed = add({0, 0, 0}, box);
    w.insert(boxed, PickBox{});
    const auto bare = add({0, 0, -3}, box);  // a box but nothing to pick it by
    const auto meshed = add({0, 0, -6}, std::nullopt);
    w.insert(meshed, PickMesh{quad()});
    const auto hidden = add({0, 0, -9}, box, false);
    w.insert(hidden, PickBox{});

    const auto all = cast_pick_ray(down_from({0.2f, 0.2f, 5}), set, w, true);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].first, boxed);
    EXPECT_FLOAT_EQ(all[0].second.distance, 4);
    EXPECT_EQ(all[0].second.normal, glm::vec3(0, 0, 1));  // opposite the ray
    EXPECT_EQ(all[1].first, meshed);
    EXPECT_FLOAT_EQ(all[1].second.distance, 11);
    (void)bare;
    const auto nearest = cast_pick_ray(down_from({0.2f, 0.2f, 5}), set, w, false);
    ASSERT_EQ(nearest.size(), 1u);
    EXPECT_EQ(nearest[0].first, boxed);
    // Inflated boxes reach a ray passing beside them.
    EXPECT_TRUE(cast_pick_ray(down_from({1.5f, 0, 5}), set, w, true).empty());
    EXPECT_EQ(cast_pick_ray_inflated(down_from({1.5f, 0, 5}), set, w).size(), 1u);
}

TEST_F(Candidates, NearestOnlyStopsBeforeAFartherBox) {
    // The first box is nearer, its mesh is hit at 5; the second box starts farther (at 6) but its
    // mesh sits outside it, nearer (at 3). Nearest-only trusts the boxes and never tests the second.
    const auto near = add({0, 0, 0}, engine::Aabb{{0, 0, 0}, {1, 1, 1}});
    w.insert(near, PickMesh{quad()});
    const auto far = add({0, 0, 0}, engine::Aabb{{0, 0, -2}, {1, 1, 0.5f}});
    auto lifted = quad();
    for (auto& p : lifted->positions) p[0] = -2;  // world z = +2
    w.insert(far, PickMesh{lifted});
    const auto nearest = cast_pick_ray(down_from({0.2f, 0.2f, 5}), set, w, false);
    ASSERT_EQ(nearest.size(), 1u);
    EXPECT_EQ(nearest[0].first, near);
    const auto all = cast_pick_ray(down_from({0.2f, 0.2f, 5}), set, w, true);
    ASSERT_EQ(all.size(), 2u);
    EXPECT_EQ(all[0].first, far);
    EXPECT_FLOAT_EQ(all[0].second.distance, 3);
}

TEST_F(Candidates, BlobMembersUseTheirOwnPlacementAndObjectsComeWithTheirSource) {
    auto obj = std::make_shared<WorldObject>(WorldObject{"World\\crate.m2", "emitters: 0", 42, 0});
    engine::Transform member;
    member.translation = {5, 0, 0};
    const auto blob = add({100, 100, 100}, std::nullopt);
    w.insert(blob, PickBlob{std::make_shared<std::vector<PickMember>>(std::vector<PickMember>{{obj, quad(), member}})});
    const auto plain = add({0, 0, -2}, std::nullopt);  // no WorldObject
    w.insert(plain, PickMesh{quad()});

    struct Far final : PickSource {
        void cast_objects(const Ray& ray, bool, std::vector<std::pair<SharedObject, RayHit>>& out) const override {
            out.push_back({std::make_shared<WorldObject>(WorldObject{"static", "", 7, 1}),
                           {ray.origin + ray.direction * 20.0f, {0, 0, 1}, 20}});
        }
    } source;
    const PickSource* sources[] = {&source};
    auto hits = cast_object_ray(down_from({5.2f, 0.2f, 5}), set, w, sources, true);
    ASSERT_EQ(hits.size(), 2u);
    EXPECT_EQ(hits[0].info, *obj);
    EXPECT_FALSE(hits[0].entity);
    EXPECT_FLOAT_EQ(hits[0].hit.distance, 5);
    EXPECT_EQ(hits[1].info->uid, 7u);
    EXPECT_FALSE(hits[1].entity);

    hits = cast_object_ray(down_from({0.2f, 0.2f, 5}), set, w, sources, false);
    ASSERT_EQ(hits.size(), 1u);
    EXPECT_FALSE(hits[0].info);
    EXPECT_EQ(hits[0].entity, plain);
    EXPECT_FLOAT_EQ(hits[0].hit.distance, 7);
}

TEST_F(Candidates, CursorRayThroughTheViewport) {
    const auto target = add({0, 0, -10}, engine::Aabb{{0, 0, 0}, {1, 1, 1}});
    w.insert(target, PickBox{});
    const PickCamera camera{engine::perspective_infinite_reverse(1.5f, 1, 0.1f), {0, 0, 200, 200}};
    const auto hit = pick_at_cursor({100, 100}, camera, engine::GlobalTransform{}, set, w);
    ASSERT_TRUE(hit);
    EXPECT_EQ(hit->first, target);
    EXPECT_NEAR(hit->second.distance, 8.9f, 1e-3f);  // from the near plane at 0.1
    EXPECT_FALSE(pick_at_cursor({10, 10}, camera, engine::GlobalTransform{}, set, w));
    EXPECT_FALSE(pick_at_cursor({10, 10}, PickCamera{camera.clip_from_view, {0, 0, 0, 0}}, engine::GlobalTransform{}, set, w));
    w.insert(target, WorldObject{"hut", "", 1, 1});
    const auto obj = WorldPick{w}.at_cursor({100, 100}, camera, engine::GlobalTransform{}, set);
    ASSERT_TRUE(obj);
    EXPECT_EQ(obj->info->path, "hut");
}

// A skinned triangle in the plane z = 0 (engine axes), joints 0 and 1.
engine::Mesh skinned(bool with_weights, std::vector<uint32_t> indices = {0, 1, 2}) {
    engine::Mesh m;
    m.set_positions({{0, 0, 0}, {1, 0, 0}, {0, 1, 0}});
    m.set_normals({{0, 0, 1}, {0, 0, 1}, {0, 0, 1}});
    namespace attr = quarnel_assets::model::attr;
    m.set(attr::JOINT_INDEX, engine::attribute_bytes(std::vector<std::array<uint16_t, 4>>{{0, 1, 0, 0}, {0, 0, 0, 0}, {1, 0, 0, 0}}));
    if (with_weights)
        m.set(attr::JOINT_WEIGHT, engine::attribute_bytes(std::vector<glm::vec4>{{0.5f, 0.5f, 0, 0}, {1, 0, 0, 0}, {1, 0, 0, 0}}));
    m.set_indices(std::move(indices));
    return m;
}

TEST(RayPosedMesh, PosedFromThePaletteWithIndicesCheckedAndOneWarning) {
    engine::Assets<engine::Mesh> meshes;
    const auto h = meshes.add(skinned(true));
    const std::vector<glm::mat4> lifted(2, glm::translate(glm::mat4(1.0f), glm::vec3(0, 0, 2)));
    EXPECT_FLOAT_EQ(*ray_posed_mesh(meshes, h, {0.2f, 0.2f, 5}, {0, 0, -1}, lifted, false), 3);
    EXPECT_FLOAT_EQ(*ray_posed_mesh(meshes, h, {0.2f, 0.2f, 5}, {0, 0, -1}, lifted, true), 2);  // pushed out by the normal
    // Joints past the palette weigh nothing: every vertex collapses onto the origin.
    EXPECT_FALSE(ray_posed_mesh(meshes, h, {0.2f, 0.2f, 5}, {0, 0, -1}, {}, false));
    EXPECT_FALSE(ray_posed_mesh(meshes, engine::Handle<engine::Mesh>{}, {0.2f, 0.2f, 5}, {0, 0, -1}, lifted, false));

    // An index past the vertices skips its triangle instead of reading beyond them.
    const auto bad = meshes.add(skinned(true, {0, 1, 7, 0, 1, 2}));
    EXPECT_FLOAT_EQ(*ray_posed_mesh(meshes, bad, {0.2f, 0.2f, 5}, {0, 0, -1}, lifted, false), 3);
    const auto only_bad = meshes.add(skinned(true, {0, 1, 7}));
    EXPECT_FALSE(ray_posed_mesh(meshes, only_bad, {0.2f, 0.2f, 5}, {0, 0, -1}, lifted, false));

    reset_posed_warning();
    engine::log::clear_recent();
    const auto unweighted = meshes.add(skinned(false));
    for (int i = 0; i < 3; ++i) EXPECT_FALSE(ray_posed_mesh(meshes, unweighted, {0.2f, 0.2f, 5}, {0, 0, -1}, lifted, false));
    size_t warnings = 0;
    for (const auto& line : engine::log::recent())
        if (line.find("a skinned part's mesh lacks the model joint attributes") != std::string::npos) ++warnings;
    EXPECT_EQ(warnings, 1u);
}

TEST(InteractPluginTest, RegistersTheClickMessagesOnce) {
    engine::App app;
    app.world().add_message<WorldClick>().write({});
    app.add_plugin(InteractPlugin{});
    EXPECT_EQ(app.world().res<engine::Messages<WorldClick>>()->len(), 1u);  // kept, not replaced
    EXPECT_NE(app.world().res<engine::Messages<WorldRightClick>>(), nullptr);
    EXPECT_NE(app.world().res<engine::Messages<WorldRightPress>>(), nullptr);
}

}  // namespace
