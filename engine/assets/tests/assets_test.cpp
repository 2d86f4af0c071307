/*
 * These tests drive an asset store directly, with no server or loader. Changes to the store queue
 * events that take_events() hands out and clears, and a dropped handle has no effect on the stored
 * value until handle_drops() runs, so the order of these calls decides what each check sees. The
 * last test goes through a World, where asset_upkeep moves the queued events into the message
 * resource that a cursor reads.
 */
#include "engine/assets/assets.hpp"

#include <gtest/gtest.h>

#include "engine/assets/asset_app.hpp"

namespace engine {
namespace {

struct Mesh {
    int v = 0;
};
using Ev = AssetEvent<Mesh>;

TEST(Assets, AddGetModifyAndMessages) {
    Assets<Mesh> a;
    Handle<Mesh> h = a.add(Mesh{1});
    EXPECT_TRUE(h.is_strong());
    ASSERT_NE(a.get(h), nullptr);
    EXPECT_EQ(a.get(h)->v, 1);
    a.get_mut(h)->v = 2;
    EXPECT_EQ(a.get(h.id())->v, 2);
    EXPECT_EQ(a.len(), 1u);
    EXPECT_EQ(a.take_events(), (std::vector<Ev>{{Ev::Added, h.id()}, {Ev::Modified, h.id()}}));
    // The id already holds a value, so this insert replaces it and reports Modified, not Added.
    EXPECT_TRUE(a.insert(h.id(), Mesh{3}));
    EXPECT_EQ(a.take_events(), (std::vector<Ev>{{Ev::Modified, h.id()}}));
}

TEST(Assets, LastStrongHandleDropRemovesAtUpkeep) {
    Assets<Mesh> a;
    Handle<Mesh> h = a.add(Mesh{1});
    AssetId<Mesh> id = h.id();
    Handle<Mesh> copy = h;
    Handle<Mesh> weak = h.make_weak();
    EXPECT_FALSE(weak.is_strong());
    EXPECT_EQ(weak, h) << "handles compare by id";
    // Discards the Added event, so the comparison below sees the removal events alone.
    a.take_events();
    h = {};
    a.handle_drops();
    EXPECT_TRUE(a.contains(id)) << "a copy still holds it";
    // The weak handle is still alive here, yet the asset goes: weak handles don't keep it.
    copy = {};
    a.handle_drops();
    EXPECT_FALSE(a.contains(id));
    EXPECT_EQ(a.take_events(), (std::vector<Ev>{{Ev::Unused, id}, {Ev::Removed, id}}));
    // The id is given out again under a new generation; the old one stays dead.
    Handle<Mesh> next = a.add(Mesh{5});
    EXPECT_EQ(next.id().index, id.index);
    EXPECT_NE(next.id().gen, id.gen);
    EXPECT_EQ(a.get(id), nullptr);
    EXPECT_FALSE(a.insert(id, Mesh{9})) << "stale id";
}

TEST(Assets, ReserveThenInsertRemoveAndFixedIds) {
    Assets<Mesh> a;
    Handle<Mesh> h = a.reserve_handle();
    EXPECT_FALSE(a.contains(h.id()));
    EXPECT_TRUE(a.insert(h.id(), Mesh{7}));
    EXPECT_EQ(a.get(h)->v, 7);
    auto removed = a.remove(h.id());
    ASSERT_TRUE(removed);
    EXPECT_EQ(removed->v, 7);
    EXPECT_FALSE(a.remove(h.id()));
    EXPECT_TRUE(a.insert(h.id(), Mesh{8})) << "the handle still holds the id";

    Handle<Mesh> fixed = Handle<Mesh>::fixed(42);
    EXPECT_TRUE(a.insert(fixed.id(), Mesh{42}));
    EXPECT_EQ(a.get(fixed)->v, 42);
    EXPECT_EQ(a.len(), 2u);
    int sum = 0;
    // The re-inserted 8 plus the fixed 42 gives 50; the removed 7 is not visited.
    a.for_each([&](AssetId<Mesh>, const Mesh& m) { sum += m.v; });
    EXPECT_EQ(sum, 50);
    // A fixed id has no strong handle to give, unlike the id from reserve_handle().
    EXPECT_FALSE(a.get_strong_handle(fixed.id()).is_strong());
    EXPECT_TRUE(a.get_strong_handle(h.id()).is_strong());
}

TEST(Assets, UpkeepWritesMessages) {
    World w;
    init_asset<Mesh>(w);
    auto h = w.res_mut<Assets<Mesh>>()->add(Mesh{1});
    asset_upkeep<Mesh>(w);
    MessageCursor cur;
    auto got = w.res<Messages<Ev>>()->read(cur);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0]->kind, Ev::Added);
}

}  // namespace
}  // namespace engine
