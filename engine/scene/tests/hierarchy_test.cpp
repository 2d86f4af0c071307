// Parent links and Children upkeep, recursive despawn.
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "engine/ecs/commands.hpp"
#include "engine/ecs/world.hpp"
#include "engine/scene/hierarchy.hpp"

namespace {

using namespace engine;
using List = std::vector<Entity>;

// A missing Children and an empty one both read as an empty list here, so tests that care whether
// the component is gone check has<Children> themselves.
List kids(const World& w, Entity e) {
    auto* c = w.get<Children>(e);
    return c ? c->to_vector() : List{};
}

// The hooks go in before any link is made, so the Children lists are kept from the first ChildOf
// on.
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

// A plain despawn unlinks the children and leaves them alive; only despawn_recursive takes them
// along.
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
    // Depth first, each parent before its children and siblings in link order: a11 was spawned
    // after a2 but comes ahead of it, right below a1.
    EXPECT_EQ(descendants(w, root), (List{a, a1, a11, a2, b}));
    despawn_recursive(w, a);
    for (Entity e : {a, a1, a2, a11}) EXPECT_FALSE(w.alive(e));
    EXPECT_TRUE(w.alive(b));
    EXPECT_EQ(kids(w, root), (List{b}));
}

TEST_F(Hierarchy, CyclesAndSelfLinksAreRefused) {
    Entity a = w.spawn();
    Entity b = w.spawn(ChildOf{a});
    // The checks wait for the flush, so the test does not demand that a refusal take effect at
    // once.
    w.insert(a, ChildOf{b});  // b is a's child already
    w.flush();
    EXPECT_FALSE(w.has<ChildOf>(a));
    EXPECT_EQ(kids(w, b), List{});
    Entity s = w.spawn();
    w.insert(s, ChildOf{s});
    w.flush();
    EXPECT_FALSE(w.has<ChildOf>(s));
    // Refusing a's link to b must leave the earlier link from b to a as it was.
    EXPECT_EQ(kids(w, a), (List{b}));
}

TEST_F(Hierarchy, ManyLinksAndUnlinksKeepLinkOrder) {
    // Unlinks leave holes that compactions close; the order seen must stay the order of linking,
    // against a plain list doing the same edits.
    Entity a = w.spawn();
    Entity b = w.spawn();
    List model_a, model_b, all;
    for (int i = 0; i < 300; ++i) {
        all.push_back(w.spawn(ChildOf{a}));
        model_a.push_back(all.back());
    }
    // A fixed seed repeats the same edits in each run, so the step printed on failure can be
    // reached again. The shift drops the low bits, which repeat quickly in a generator of this
    // kind.
    uint32_t rng = 12345;
    auto next = [&] { return rng = rng * 1103515245u + 12345u, (rng >> 8) % 1000; };
    for (int step = 0; step < 3000 && !all.empty(); ++step) {
        Entity c = all[next() % all.size()];
        // The entity may be under a, under b or under neither, so it is erased from both models
        // before it is appended to one.
        auto move = [&](List& to, Entity parent) {  // relinking, even to the same parent, moves to the end
            std::erase(model_a, c);
            std::erase(model_b, c);
            w.insert(c, ChildOf{parent});
            to.push_back(c);
        };
        switch (next() % 4) {
            case 0: move(model_b, b); break;
            case 1: move(model_a, a); break;
            // The entity stays in `all`, so a later step can link it again.
            case 2:
                std::erase(model_a, c);
                std::erase(model_b, c);
                w.remove<ChildOf>(c);
                break;
            case 3:
                // Only a third of these draws go on, about one step in twelve: some 250 despawns
                // over 3000 steps, against 300 entities.
                if (next() % 3 != 0) break;  // despawns rarer than links
                despawn_recursive(w, c);
                std::erase(model_a, c);
                std::erase(model_b, c);
                std::erase(all, c);
                break;
        }
        ASSERT_EQ(kids(w, a), model_a) << step;
        ASSERT_EQ(kids(w, b), model_b) << step;
        ASSERT_EQ(w.has<Children>(b), !model_b.empty());
        // size() must count the children and not the holes between them; with no child left there
        // is no component to ask.
        if (auto* k = w.get<Children>(a)) {
            ASSERT_EQ(k->size(), model_a.size());
        }
    }
    // None of these children has children of its own, so the descendants are exactly the direct
    // list.
    EXPECT_EQ(descendants(w, a), model_a);
    despawn_recursive(w, a);
    for (Entity c : model_a) EXPECT_FALSE(w.alive(c));
    EXPECT_EQ(kids(w, b), model_b);
}

TEST(HierarchyCommands, SetParentAddChildAndRecursiveDespawn) {
    World w;  // the command forms install the hooks themselves
    Commands c = w.commands();
    // The id is used by later commands before the flush, so links can be queued to entities that
    // are queued themselves.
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
