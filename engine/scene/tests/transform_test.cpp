// Transform propagation, early global poses, decomposition and visibility inheritance.
#include <gtest/gtest.h>

#include <functional>

#include <glm/gtc/constants.hpp>

#include "engine/app/app.hpp"
#include "engine/scene/hierarchy.hpp"
#include "engine/scene/transform.hpp"
#include "engine/scene/visibility.hpp"

namespace {

using namespace engine;

// Compares with a tolerance because rotations round: the cosine of a quarter turn does not come
// out as exactly zero in floats.
void expect_near(glm::vec3 a, glm::vec3 b) {
    EXPECT_NEAR(a.x, b.x, 1e-5f);
    EXPECT_NEAR(a.y, b.y, 1e-5f);
    EXPECT_NEAR(a.z, b.z, 1e-5f);
}

// `w` is bound to the world inside `app`, so `app` has to be declared first: members are
// initialised in declaration order.
struct SceneApp : ::testing::Test {
    App app;
    World& w = app.world();
    void SetUp() override { app.add_plugin(HierarchyPlugin{}).add_plugin(TransformPlugin{}).add_plugin(VisibilityPlugin{}); }
};

TEST_F(SceneApp, PropagatesDownTheHierarchyInPostUpdate) {
    Transform turned = Transform::from_xyz(10, 0, 0);
    turned.rotation = glm::angleAxis(glm::half_pi<float>(), glm::vec3(0, 1, 0));
    turned.scale = glm::vec3(2);
    Entity root = w.spawn(turned);
    Entity child = w.spawn(Transform::from_xyz(1, 0, 0), ChildOf{root});
    // The child adds no rotation or scale, so this point is (1, 0, 1) in root space: doubled and
    // turned it is (2, 0, -2), and root's x of 10 makes it (12, 0, -2).
    Entity grandchild = w.spawn(Transform::from_xyz(0, 0, 1), ChildOf{child});
    Entity bare = w.spawn(ChildOf{root});  // no transform: propagation stops there
    Entity below_bare = w.spawn(Transform::from_xyz(5, 5, 5), ChildOf{bare});
    app.update();
    struct Case {
        Entity e;
        glm::vec3 want;
    } cases[] = {
        {root, {10, 0, 0}},
        {child, {10, 0, -2}},      // +x turned a quarter about y is -z, scaled by 2
        {grandchild, {12, 0, -2}}, // +z turned is +x
    };
    for (auto& c : cases) expect_near(w.get<GlobalTransform>(c.e)->translation(), c.want);
    // It has a parent, so it is no starting point for the walk, and the walk ends at `bare` above
    // it. What remains is the value the add hook made from its own Transform.
    EXPECT_EQ(w.get<GlobalTransform>(below_bare)->translation(), glm::vec3(5, 5, 5));  // untouched since spawn
    // Multiplying up the parent chain must give the same pose as the propagated matrices.
    expect_near(compute_global(w, grandchild).translation(), glm::vec3(12, 0, -2));
}

TEST_F(SceneApp, MovesReparentingAndUnparentingReachTheSubtree) {
    Entity a = w.spawn(Transform::from_xyz(10, 0, 0));
    Entity b = w.spawn(Transform::from_xyz(0, 20, 0));
    Entity child = w.spawn(Transform::from_xyz(1, 0, 0), ChildOf{a});
    Entity grandchild = w.spawn(Transform::from_xyz(0, 0, 1), ChildOf{child});
    auto at = [&](Entity e) { return w.get<GlobalTransform>(e)->translation(); };
    // The rows run in order on one world, each edit on top of the last. "child moved" leaves a
    // local x of 2, so under b at (0, 20, 0) the child lands on (2, 20, 0), and without a parent
    // on (2, 0, 0).
    struct Step {
        const char* what;
        std::function<void()> edit;
        glm::vec3 child, grandchild;
    } steps[] = {
        {"first frame", [] {}, {11, 0, 0}, {11, 0, 1}},
        {"still", [] {}, {11, 0, 0}, {11, 0, 1}},
        {"root moved", [&] { w.get_mut<Transform>(a)->translation.x = 30; }, {31, 0, 0}, {31, 0, 1}},
        {"child moved", [&] { w.get_mut<Transform>(child)->translation.x = 2; }, {32, 0, 0}, {32, 0, 1}},
        {"reparented", [&] { w.insert(child, ChildOf{b}); }, {2, 20, 0}, {2, 20, 1}},
        {"unparented", [&] { w.remove<ChildOf>(child); }, {2, 0, 0}, {2, 0, 1}},
    };
    for (auto& s : steps) {
        s.edit();
        app.update();
        // Exact comparison holds because these poses only add small whole numbers, which floats
        // represent without rounding.
        EXPECT_EQ(at(child), s.child) << s.what;
        EXPECT_EQ(at(grandchild), s.grandchild) << s.what;
    }
}

TEST_F(SceneApp, GlobalTransformChangesOnlyWhenItMoves) {
    Entity e = w.spawn(Transform::from_xyz(1, 2, 3));
    int changes = 0;
    // Only one entity has a GlobalTransform, so an update adds at most one to the count. The
    // watcher sits in Last so that it looks after the propagation in PostUpdate.
    app.add_systems(Last, system("watch", [&](Query<Entity, Changed<GlobalTransform>> q) { changes += int(q.count()); }));
    app.update();
    app.update();
    w.get_mut<Transform>(e)->translation.x = 4;
    app.update();
    // An update without an edit follows each counted one, to show that a still entity is not
    // reported again.
    app.update();
    EXPECT_EQ(changes, 2);  // the first frame (added) and the move
}

TEST_F(SceneApp, DeepChainsPropagateAndDespawnWithoutRecursion) {
    Entity root = w.spawn(Transform::from_xyz(0, 1, 0));
    Entity last = root;
    // Each new entity hangs below the one before, giving 5001 levels with the root. Each adds 1 to
    // y, hence the expected 5001, and a walk that called itself per level would go that deep on
    // the call stack.
    for (int i = 0; i < 5000; ++i) last = w.spawn(Transform::from_xyz(0, 1, 0), ChildOf{last});
    app.update();
    EXPECT_EQ(w.get<GlobalTransform>(last)->translation(), glm::vec3(0, 5001, 0));
    despawn_recursive(w, root);
    EXPECT_EQ(w.entity_count(), 0u);
}

TEST(Transform, LookingAtAndDecomposition) {
    Transform t = Transform::looking_at({0, 0, 5}, {0, 0, 0}, {0, 1, 0});
    expect_near(t.forward(), {0, 0, -1});
    Transform side = Transform::looking_at({0, 0, 0}, {3, 0, 0}, {0, 1, 0});
    expect_near(side.forward(), {1, 0, 0});
    Transform straight_up = Transform::looking_at({0, 0, 0}, {0, 4, 0}, {0, 1, 0});  // up parallel: still sane
    expect_near(straight_up.forward(), {0, 1, 0});

    Transform s{{1, 2, 3}, glm::angleAxis(0.7f, glm::normalize(glm::vec3(1, 1, 0))), {2, 3, 4}};
    // The scale is positive on all axes, so it comes back as it went in; a mirrored one could
    // return with its sign on another axis.
    Transform back = GlobalTransform::from(s).compute_transform();
    expect_near(back.translation, s.translation);
    expect_near(back.scale, s.scale);
    // A quaternion and its negation are the same rotation, so the dot product may be 1 or -1 and
    // only its size is compared.
    EXPECT_NEAR(std::abs(glm::dot(back.rotation, s.rotation)), 1.0f, 1e-5f);
    Transform parent = Transform::from_xyz(1, 0, 0);
    // The product of components and the product of matrices must place the child alike, here at
    // (1, 0, 0) + (1, 2, 3) = (2, 2, 3).
    expect_near(parent.mul(s).translation, GlobalTransform::from(parent).mul(s).translation());
}

// Covers both ways a parent's state is overridden or followed: Visible under a hidden parent still
// shows, while Inherited under the same parent does not.
TEST_F(SceneApp, VisibilityInheritsDownTheHierarchy) {
    Entity root = w.spawn(Visibility::Inherited);
    Entity hidden = w.spawn(Visibility::Hidden, ChildOf{root});
    Entity under_hidden = w.spawn(Visibility::Inherited, ChildOf{hidden});
    Entity forced = w.spawn(Visibility::Visible, ChildOf{hidden});
    Entity shown = w.spawn(Visibility::Inherited, ChildOf{root});
    app.update();
    struct Case {
        Entity e;
        bool want;
    } cases[] = {{root, true}, {hidden, false}, {under_hidden, false}, {forced, true}, {shown, true}};
    for (auto& c : cases) EXPECT_EQ(w.get<InheritedVisibility>(c.e)->v, c.want) << c.e.index;
    // The add hook supplies this component; the spawn named only Visibility.
    EXPECT_TRUE(w.has<ViewVisibility>(root));
    *w.get_mut<Visibility>(root) = Visibility::Hidden;
    app.update();
    // Hiding the root reaches `shown` through Inherited, while `forced` asks for Visible and
    // ignores what is above it.
    EXPECT_FALSE(w.get<InheritedVisibility>(shown)->v);
    EXPECT_TRUE(w.get<InheritedVisibility>(forced)->v);
    // The removed link can no longer carry a change tick, so this case depends on the propagation
    // being told of removals.
    w.remove<ChildOf>(under_hidden);  // a root now: visible
    w.insert(shown, ChildOf{forced});  // under a visible parent
    app.update();
    EXPECT_TRUE(w.get<InheritedVisibility>(under_hidden)->v);
    EXPECT_TRUE(w.get<InheritedVisibility>(shown)->v);
}

TEST(RenderLayers, Masks) {
    EXPECT_TRUE(RenderLayers{}.intersects(RenderLayers::only(0)));
    // Bit 33 lies beyond 32 bits, so this also needs the shift to be done in 64 bits.
    EXPECT_FALSE(RenderLayers::only(33).intersects(RenderLayers::only(0)));
    EXPECT_TRUE(RenderLayers::only(33).with(2).intersects(RenderLayers::only(2)));
    // Clearing the only layer leaves an empty mask, which intersects nothing.
    EXPECT_FALSE(RenderLayers::only(2).without(2).intersects(RenderLayers::only(2)));
    EXPECT_EQ(RenderLayers::only(64), RenderLayers::none());  // out of range: on no layer
}

}  // namespace
