// Parent links and Children upkeep, recursive despawn.
#include <gtest/gtest.h>

#include <vector>

#include "engine/ecs/commands.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"

namespace {

using namespace engine;
using List = std::vector<Entity>;

List kids(const World& w, Entity e) {
    auto* c = w.get<Children>(e);
    return c ? c->list : List{};
}

struct Hierarchy : ::testing::Test {
    World w;
    void SetUp() override { install_hierarchy_hooks(w); }
};

TEST_F(Hierarchy, ChildrenKeepCreationOrderAndFollowReparenting) {
    Entity a = w.spawn();
    Entity b = w.spawn();
    Entity c1 = w.spawn(ChildOf{a});
    Entity c2 = w.spawn(ChildOf{a});
    Entity c3 = w.spawn(ChildOf{a});
    EXPECT_EQ(kids(w, a), (List{c1, c2, c3}));
    w.insert(c2, ChildOf{b});  // moves
    EXPECT_EQ(kids(w, a), (List{c1, c3}));
    EXPECT_EQ(kids(w, b), (List{c2}));
    w.remove<ChildOf>(c2);
    EXPECT_FALSE(w.has<Children>(b));  // the last child gone: no Children
    w.despawn(c1);
    EXPECT_EQ(kids(w, a), (List{c3}));
}

TEST_F(Hierarchy, DespawningAParentAloneMakesItsChildrenRoots) {
    Entity a = w.spawn();
    Entity c = w.spawn(ChildOf{a});
    w.despawn(a);
    EXPECT_TRUE(w.alive(c));
    EXPECT_FALSE(w.has<ChildOf>(c));
}

TEST_F(Hierarchy, RecursiveDespawnTakesTheSubtreeOnly) {
    Entity root = w.spawn();
    Entity a = w.spawn(ChildOf{root});
    Entity a1 = w.spawn(ChildOf{a});
    Entity a2 = w.spawn(ChildOf{a});
    Entity a11 = w.spawn(ChildOf{a1});
    Entity b = w.spawn(ChildOf{root});
    EXPECT_EQ(descendants(w, root), (List{a, a1, a11, a2, b}));
    despawn_recursive(w, a);
    for (Entity e : {a, a1, a2, a11}) EXPECT_FALSE(w.alive(e));
    EXPECT_TRUE(w.alive(b));
    EXPECT_EQ(kids(w, root), (List{b}));
}

TEST_F(Hierarchy, CyclesAndSelfLinksAreRefused) {
    Entity a = w.spawn();
    Entity b = w.spawn(ChildOf{a});
    w.insert(a, ChildOf{b});  // b is a's child already
    w.flush();
    EXPECT_FALSE(w.has<ChildOf>(a));
    EXPECT_EQ(kids(w, b), List{});
    Entity s = w.spawn();
    w.insert(s, ChildOf{s});
    w.flush();
    EXPECT_FALSE(w.has<ChildOf>(s));
    EXPECT_EQ(kids(w, a), (List{b}));
}

TEST(HierarchyCommands, SetParentAddChildAndRecursiveDespawn) {
    World w;  // the command forms install the hooks themselves
    Commands c = w.commands();
    Entity p = c.spawn().id();
    auto first = c.spawn();
    set_parent(first, p);
    Entity second = c.spawn().id();
    auto pc = c.entity(p);
    add_child(pc, second);
    w.flush();
    EXPECT_EQ(kids(w, p), (List{first.id(), second}));
    despawn_recursive(pc);
    w.flush();
    EXPECT_EQ(w.entity_count(), 0u);
}

}  // namespace
